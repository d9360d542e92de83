/*
 * Follows a change the database refused from its raw data to the answer given for it. The tests
 * build a TAlteracao by hand, wrap it in an EReconcileError and check the columns, rows, actions
 * and messages TDadosReconciliacao derives from them. The answer is then taken from whichever
 * service is registered, and from the real window driven through its widgets. The last test gets
 * its error text from a genuine row conflict in a Firebird test database. The registered service
 * outlives a test, so the one that sets it hands the former back.
 */
#include "app/DialetoBanco.h"
#include "db/ClientDataSet.h"
#include "db/EscritaApartada.h"
#include "db/ReconcileError.h"
#include "db/SQLConnection.h"
#include "db/widgets/ReconcileErrorForm.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSqlQuery>
#include <QTableWidget>

namespace {

// Field order matters here: the value and flag lists of the TAlteracao objects below go by
// position, 0 for CODIGO, 1 for NOME and 2 for FOTO.
std::unique_ptr<TClientDataSet> DataSet()
{
  auto cds = std::make_unique<TClientDataSet>();
  cds->SetName("cdsPecas");
  cds->FieldDefs() = {{"CODIGO", ftInteger}, {"NOME", ftString, 20}, {"FOTO", ftBlob}};
  cds->CreateDataSet();
  return cds;
}

// Answers in place of the window: bResposta true plays OK, false plays a window closed without it.
class TServicoRoteirizado : public TServicoReconciliacao
{
public:
  bool bResposta = true;
  std::vector<QStringList> vVisto;
  bool Mostra(TDadosReconciliacao& Dados) override
  {
    vVisto = Dados.DisplayFieldValues();
    return bResposta;
  }
};

} // namespace

TEST(ReconcileError, ColumnsByKindOfChange)
{
  auto cds = DataSet();
  // Taken as the row's present values: against the modify below only NOME differs from what was
  // read ("Outro" against "Velho"), so it alone conflicts.
  const std::vector<QVariant> vAtuais{1, "Outro", QByteArray("x")};

  // The lists are old values, new values and changed flags; an insert has no old ones, a delete no
  // new ones.
  TAlteracao inclusao{ukInsert, 0, {}, {1, "Novo", QByteArray("img")}, {true, true, true}};
  TDadosReconciliacao dInc(*cds, ukInsert, EReconcileError{"chave duplicada", {}, &inclusao, nullptr});
  EXPECT_EQ(dInc.Cabecalhos(), (QStringList{"Nome do Campo", "Inclusão Valor"}));
  EXPECT_EQ(dInc.Caption(), "Problema na alteração - cdsPecas");
  EXPECT_EQ(dInc.UpdateType(), "Inclusão");
  EXPECT_FALSE(dInc.ConflictsOnlyHabilitado);
  EXPECT_TRUE(dInc.ChangedOnlyHabilitado);
  ASSERT_EQ(dInc.Acoes().size(), 3u);
  EXPECT_EQ(dInc.Acoes()[0].sTexto, "Ignorar");
  auto vLinhas = dInc.DisplayFieldValues();
  // Row 0 holds the headings, so three fields give four rows and field i stands at row i + 1.
  ASSERT_EQ(vLinhas.size(), 4u);
  EXPECT_EQ(vLinhas[2], (QStringList{"NOME", "Novo"}));
  EXPECT_EQ(vLinhas[3], (QStringList{"FOTO", "(Binário)"}));

  // Passing current values is what adds the conflict column; dInc had a null pointer there.
  TDadosReconciliacao dIncConf(*cds, ukInsert, EReconcileError{"x", {}, &inclusao, &vAtuais});
  EXPECT_EQ(dIncConf.Cabecalhos(), (QStringList{"Nome do Campo", "Inclusão Valor", "Valor Conflitante"}));

  TAlteracao exclusao{ukDelete, 0, {1, "Velho", QVariant()}, {}, {}};
  TDadosReconciliacao dExc(*cds, ukDelete, EReconcileError{"em uso", "FK_PECA", &exclusao, nullptr});
  EXPECT_EQ(dExc.Cabecalhos(), (QStringList{"Nome do Campo", "Valor Original"}));
  EXPECT_EQ(dExc.ErrorMsg(), "em uso\nFK_PECA");
  EXPECT_FALSE(dExc.ChangedOnlyHabilitado);

  // A modify: unchanged fields read "<Não Modificado>"; only the name conflicts.
  TAlteracao alteracao{ukModify, 0, {1, "Velho", QByteArray("x")}, {1, "Novo", QByteArray("x")}, {false, true, false}};
  TDadosReconciliacao dAlt(*cds, ukModify, EReconcileError{"mudou", {}, &alteracao, &vAtuais});
  EXPECT_EQ(dAlt.Cabecalhos(),
            (QStringList{"Nome do Campo", "Alteração Valor", "Valor Conflitante", "Valor Original"}));
  EXPECT_TRUE(dAlt.ConflictsOnly);
  ASSERT_EQ(dAlt.Acoes().size(), 5u);
  EXPECT_EQ(dAlt.Acoes()[3].sTexto, "Reler");
  EXPECT_EQ(dAlt.Acoes()[4].sTexto, "Unir");
  vLinhas = dAlt.DisplayFieldValues();
  ASSERT_EQ(vLinhas.size(), 2u); // conflicts only
  EXPECT_EQ(vLinhas[1], (QStringList{"NOME", "Novo", "Outro", "Velho"}));
  dAlt.ConflictsOnly = false;
  vLinhas = dAlt.DisplayFieldValues();
  ASSERT_EQ(vLinhas.size(), 4u);
  // The present CODIGO equals the original 1, so the conflict column reads unmodified as well; the
  // original column still shows the value.
  EXPECT_EQ(vLinhas[1], (QStringList{"CODIGO", "<Não Modificado>", "<Não Modificado>", "1"}));
  dAlt.iAcaoSelecionada = 3; // refresh: no new values, the conflicting value as original
  vLinhas = dAlt.DisplayFieldValues();
  EXPECT_EQ(vLinhas[2], (QStringList{"NOME", "<Não Modificado>", "Outro", "Outro"}));
  dAlt.ChangedOnly = true;
  dAlt.iAcaoSelecionada = 2; // correct, with an edited value
  // With ChangedOnly on, NOME is the only field left and row 1 means field 1, although row 1 was
  // CODIGO in the rows last read: the edit is placed by the filters in force now.
  dAlt.UpdateDataSetEditText(1, 1, "Corrigido");
  vLinhas = dAlt.DisplayFieldValues();
  ASSERT_EQ(vLinhas.size(), 2u);
  EXPECT_EQ(vLinhas[1][1], "Corrigido");
  std::vector<std::pair<int, QVariant>> vCorrigidos;
  EXPECT_EQ(dAlt.Resultado(true, &vCorrigidos), raCorrect);
  ASSERT_EQ(vCorrigidos.size(), 1u);
  EXPECT_EQ(vCorrigidos[0].first, 1);
  EXPECT_EQ(vCorrigidos[0].second.toString(), "Corrigido");
  // A window not accepted aborts, whatever action was selected and whatever was typed.
  EXPECT_EQ(dAlt.Resultado(false, &vCorrigidos), raAbort);
}

TEST(ReconcileError, AnswerComesFromTheService)
{
  auto cds = DataSet();
  TAlteracao alteracao{ukModify, 0, {1, "A", QVariant()}, {1, "B", QVariant()}, {false, true, false}};
  const EReconcileError erro{"falhou", {}, &alteracao, nullptr};
  EXPECT_EQ(TrataErroReconciliacao(cds.get(), ukModify, erro, nullptr), raAbort); // no service: as closed

  TServicoRoteirizado servico;
  TServicoReconciliacao* pAnterior = DefineServicoReconciliacao(&servico);
  EXPECT_EQ(TrataErroReconciliacao(cds.get(), ukModify, erro, nullptr), raSkip); // OK: the first action
  servico.bResposta = false;
  EXPECT_EQ(TrataErroReconciliacao(cds.get(), ukModify, erro, nullptr), raAbort);
  // servico dies with this test; left registered, a later reconciliation would call a destroyed
  // object.
  DefineServicoReconciliacao(pAnterior);

  // No data fields: a single "<Nenhum Registro>" row.
  TClientDataSet semCampos;
  TDadosReconciliacao d(semCampos, ukModify, erro);
  const auto vLinhas = d.DisplayFieldValues();
  ASSERT_EQ(vLinhas.size(), 2u);
  EXPECT_EQ(vLinhas[1][0], "<Nenhum Registro>");
}

// The window works on the same dados object the test holds, so the final answer is read from dados
// together with the dialog's result.
TEST(ReconcileError, WindowShowsTheGrid)
{
  auto cds = DataSet();
  TAlteracao inclusao{ukInsert, 0, {}, {1, "Novo", QVariant()}, {true, true, true}};
  TDadosReconciliacao dados(*cds, ukInsert, EReconcileError{"x", {}, &inclusao, nullptr});
  TReconcileErrorForm form(dados);
  form.show();
  auto* pGrade = form.findChild<QTableWidget*>("UpdateData");
  ASSERT_NE(pGrade, nullptr);
  EXPECT_EQ(pGrade->columnCount(), 2);
  EXPECT_EQ(pGrade->rowCount(), 4);
  EXPECT_EQ(pGrade->item(0, 1)->text(), "Inclusão Valor");
  EXPECT_EQ(pGrade->item(2, 1)->text(), "Novo");
  auto* pAlterados = form.findChild<QCheckBox*>("ChangedOnly");
  pAlterados->setChecked(true);
  EXPECT_EQ(pGrade->rowCount(), 4); // every field of an insert is new
  form.reject();
  EXPECT_EQ(dados.Resultado(form.result() == QDialog::Accepted, nullptr), raAbort);
}

// A change refused because another workstation holds its row reads as that, the engine's own
// words after it; any other refusal keeps its text.
TEST(ReconcileError, LinhaDeOutraEstacaoLidaComoTal)
{
  TBancoTeste banco;
  banco.Executa({"create table PECA (CODIGO integer not null primary key, NOME varchar(20))",
                 "insert into PECA values (1, 'Vela')"});
  TSQLConnection outraEstacao;
  outraEstacao.DriverName = "Firebird";
  outraEstacao.Params = {"DataBase=" + banco.Arquivo(), "User_Name=SYSDBA"};
  outraEstacao.Open();
  // Stays open until the Rollback below, so the row of PECA updated here is still held when the
  // second update reaches it.
  outraEstacao.BeginTransaction();
  QSqlQuery q(outraEstacao.Banco());
  ASSERT_TRUE(q.exec("update PECA set NOME = 'Vela 2' where CODIGO = 1"));
  QString sErroBanco;
  try {
    TEscritaApartada escrita(outraEstacao, TDialetoBanco::DoTipo("INTERBASE"));
    escrita.Executa("update PECA set NOME = 'Vela 3' where CODIGO = 1");
  } catch (const EDatabaseError& e) {
    sErroBanco = e.Mensagem();
  }
  outraEstacao.Rollback(0);
  ASSERT_TRUE(sErroBanco.contains("update conflicts with concurrent update")) << sErroBanco.toStdString();

  auto cds = DataSet();
  TAlteracao alteracao{ukModify, 0, {1, "Vela", QVariant()}, {1, "Vela 3", QVariant()}, {false, true, false}};
  // The error carries no other sign of the conflict than this text, so it is recognized from its
  // wording.
  const TDadosReconciliacao dados(*cds, ukModify, EReconcileError{sErroBanco, {}, &alteracao, nullptr});
  EXPECT_TRUE(dados.ErrorMsg().startsWith(
      "Outra estação está atualizando as mesmas notas; execute novamente quando ela terminar. Detalhe: "))
      << dados.ErrorMsg().toStdString();
  // The engine's message may span lines; in the detail each line end is a blank.
  EXPECT_TRUE(dados.ErrorMsg().endsWith(QString(sErroBanco).replace('\n', ' ').trimmed()))
      << dados.ErrorMsg().toStdString();
  const TDadosReconciliacao outra(*cds, ukModify, EReconcileError{"violation of PRIMARY KEY", {}, &alteracao, nullptr});
  EXPECT_EQ(outra.ErrorMsg(), "violation of PRIMARY KEY");
}
