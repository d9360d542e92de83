/*
 * Tests the two-way copy between the edits of a form and the properties of a TTabela object, and a
 * combo box that stores one value while showing another text. For the copy, each edit names a
 * binder and a property; Abrir then fills the edits from an object and Salvar fills an object from
 * the edits. The combo is tied to a field of a client data set, and values are followed from field
 * to combo and back.
 */
#include "tests/ui/FixtureUI.h"

#include "ui/DBComboBoxZEP.h"
#include "ui/DatePicker.h"
#include "ui/EditNumero.h"
#include "ui/TrovTabelaORM.h"
#include "ui/cxCurrencyCalcEdit.h"

#include <QWidget>

namespace {

// The CampoBD entries decide what Fields() lists, here NOME and LIMITE. The other properties can
// still be bound to an edit by name, as NASCIMENTO and SALDO are below.
class TClienteORM : public TTabela
{
  Q_OBJECT
  Q_PROPERTY(QString NOME MEMBER sNome)
  Q_PROPERTY(QDate NASCIMENTO MEMBER dNascimento)
  Q_PROPERTY(double LIMITE MEMBER dLimite)
  Q_PROPERTY(double SALDO MEMBER dSaldo)
  Q_PROPERTY(QString OBS MEMBER sObs)
  Q_CLASSINFO("CampoBD", "NOME")
  Q_CLASSINFO("CampoBD", "LIMITE")
public:
  QString sNome;
  QDate dNascimento;
  double dLimite = 0;
  double dSaldo = 0;
  QString sObs;
  void MoveToObj() override {}
};

class TVazioORM : public TTabela
{
  Q_OBJECT
  Q_PROPERTY(int CODIGO MEMBER iCodigo)
public:
  int iCodigo = 0;
  void MoveToObj() override {}
};

TEST(TabelaORM, NewObjectsAndTheirMarkedFields)
{
  TVazioORM vazio;
  EXPECT_EQ(vazio.OperacaoOrm(), "C");
  EXPECT_TRUE(vazio.Fields().isEmpty());
  EXPECT_EQ(vazio.Old(), nullptr);
  TClienteORM cliente;
  EXPECT_EQ(cliente.Fields(), QStringList({"NOME", "LIMITE"}));
}

TEST(TabelaORM, EachBinderCopiesItsOwnEditsBothWays)
{
  TDialogoRoteirizado dialogos;
  QWidget form;
  TTrovTabelaORM orm1(&form), orm2(&form);
  auto* edtNome = new TTrovEditORM(&form);
  edtNome->TabelaORM = &orm1;
  edtNome->NomeCampo = "NOME";
  // OBS is bound to orm2, so orm1.Abrir must leave this edit empty and orm1.Salvar must leave sObs
  // empty in the target object.
  auto* edtObs = new TTrovEditORM(&form);
  edtObs->TabelaORM = &orm2; // the other binder's
  edtObs->NomeCampo = "OBS";
  auto* dtp = new TDatePicker(&form);
  dtp->TabelaORM = &orm1;
  dtp->NomeCampo = "NASCIMENTO";
  auto* num = new TEditNumero(&form);
  num->SetMascaraEdicao("#,##0.00");
  num->TabelaORM = &orm1;
  num->NomeCampo = "LIMITE";
  auto* moeda = new TcxMoedaEdit(&form);
  moeda->TabelaORM = &orm1;
  moeda->NomeCampo = "SALDO";
  // Bound to orm1 but without a NomeCampo: Abrir and Salvar each add one message instead of
  // throwing, hence the counts 1 and 2. The gap in "Campo  da" is where the empty name goes.
  auto* semCampo = new TTrovEditORM(&form);
  semCampo->TabelaORM = &orm1;

  TClienteORM c;
  c.sNome = "Ana";
  c.dNascimento = QDate(1990, 5, 31);
  c.dLimite = 1234.5;
  c.dSaldo = 1234.56;
  c.sObs = "outro";
  orm1.Abrir(&form, &c);
  EXPECT_EQ(edtNome->text(), "Ana");
  EXPECT_EQ(edtObs->text(), "");
  EXPECT_EQ(dtp->Text(), "31/05/1990");
  EXPECT_EQ(num->text(), "1.234,50");
  EXPECT_EQ(moeda->text(), "1.234,56");
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, "Campo  da integração ORM inválido.");

  edtNome->setText("Bia");
  edtObs->setText("não vai");
  dtp->SetText("01/02/2000");
  num->SetText("99,9");
  TClienteORM d;
  orm1.Salvar(&form, &d);
  EXPECT_EQ(d.sNome, "Bia");
  EXPECT_EQ(d.sObs, "");
  EXPECT_EQ(d.dNascimento, QDate(2000, 2, 1));
  EXPECT_DOUBLE_EQ(d.dLimite, 99.9);
  EXPECT_DOUBLE_EQ(d.dSaldo, 1234.56); // "1.234,56" saved as "1234,56"
  EXPECT_EQ(dialogos.Mensagens.size(), 2);

  // A text the property cannot take ends the walk.
  num->TabelaORM = nullptr;
  // With num unbound, this is the one edit left that writes LIMITE, a double that "abc" cannot
  // become.
  edtNome->NomeCampo = "LIMITE";
  edtNome->setText("abc");
  EXPECT_THROW(orm1.Salvar(&form, &d), std::runtime_error);
}

TEST(ValueComboBox, ChoosesByStoredValueAndWritesTheField)
{
  TClientDataSet cds;
  // The second row is null, so Next() below moves the combo from "A" to an empty value.
  PreencheDataSet(cds, {{"PERIODO", ftString, 1}}, {{"A"}, {QVariant()}});
  TDBComboBoxZEP cb;
  cb.SetItems({"Mensal", "Anual"});
  cb.SetValues({"M", "A"});
  int iMudancas = 0;
  cb.OnChange = [&](TDBComboBoxZEP*) { ++iMudancas; };
  cb.SetDataSet(&cds);
  cb.SetDataField("PERIODO");
  EXPECT_EQ(cb.currentText(), "Anual");
  EXPECT_EQ(cb.Value(), "A");
  cds.Next();
  EXPECT_EQ(cb.Value(), "");
  cb.SetValue("M");
  EXPECT_EQ(cb.currentText(), "Mensal");
  EXPECT_EQ(cds.State(), dsEdit);
  EXPECT_EQ(cds.FieldByName("PERIODO")->AsString(), "M");
  // Loading the field and moving to the null row raised no OnChange; the single call comes from
  // SetValue.
  EXPECT_EQ(iMudancas, 1);
  cb.SetValue("M"); // already chosen: no change
  EXPECT_EQ(iMudancas, 1);
  // The field becomes null here; the unknown "X" is not written.
  cb.SetValue("X"); // no entry has it
  EXPECT_EQ(cb.currentIndex(), -1);
  EXPECT_EQ(cb.Value(), "");
  EXPECT_TRUE(cds.FieldByName("PERIODO")->IsNull());
  cds.Cancel();

  // Without a list of values, the item texts themselves serve as values.
  TDBComboBoxZEP semValores;
  semValores.SetItems({"Mensal", "Anual"});
  semValores.SetValue("Anual");
  EXPECT_EQ(semValores.currentIndex(), 1);
  EXPECT_EQ(semValores.Value(), "Anual");
}

} // namespace

#include "test_TrovTabelaORM.moc"
