// Scheduled runs: a form's controls stored as a snapshot in GER_AGENDAMENTO and written back,
// and the period dates of a restored snapshot moved to today.

#include "modules/funcoes/Agenda.h"

#include "app/Aplicacao.h"
#include "app/DialetoBanco.h"
#include "db/Conexao.h"
#include "db/EscritaApartada.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/FusoDoProcesso.h"
#include "tests/support/LinhaPresa.h"
#include "tests/updater/test_InicioBase.h"
#include "ui/ConfiguracaoControles.h"
#include "ui/DatePicker.h"
#include "ui/EditSelRegistro.h"
#include "ui/MAEdit.h"
#include "ui/RadioGroup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>

namespace {

// The parent owns the control. The object name matters as much as the type, because the snapshot
// stores each value under it.
template <class T>
T* Novo(QWidget* pai, const char* sNome)
{
  auto* w = new T(pai);
  w->setObjectName(QString::fromLatin1(sNome));
  return w;
}

// A form with one control of every stored kind under its panel, containers included.
struct TFormTeste
{
  // The tests expect the snapshot to list the controls in the order they are created here, so a
  // control added in the middle changes the texts they compare.
  TFormTeste()
  {
    form.setObjectName("frmTeste");
    pnlGeral = Novo<QFrame>(&form, "pnlGeral");
    edtTexto = Novo<QLineEdit>(pnlGeral, "edtTexto");
    chkMarca = Novo<QCheckBox>(pnlGeral, "chkMarca");
    cbxLista = Novo<QComboBox>(pnlGeral, "cbxLista");
    cbxLista->addItems({"Peças", "Veículos", "Serviços"});
    cbxEditavel = Novo<QComboBox>(pnlGeral, "cbxEditavel");
    cbxEditavel->setEditable(true);
    spnNumero = Novo<QSpinBox>(pnlGeral, "spnNumero");
    // A spin box stops at 99 by default, which would turn the 321 of Preenche into 99.
    spnNumero->setRange(0, 99999);
    rbtA = Novo<QRadioButton>(pnlGeral, "rbtA");
    rbtB = Novo<QRadioButton>(pnlGeral, "rbtB");
    mmoTexto = Novo<QPlainTextEdit>(pnlGeral, "mmoTexto");
    lstLinhas = Novo<QListWidget>(pnlGeral, "lstLinhas");
    clbItens = Novo<QListWidget>(pnlGeral, "clbItens");
    // The item texts become part of the stored names, as in "clbItens[Um]".
    for (const char* s : {"Um", "Dois"}) {
      auto* item = new QListWidgetItem(QString::fromLatin1(s), clbItens);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    edtDataIni = Novo<QDateEdit>(pnlGeral, "edtDataIni");
    edtDataFim = Novo<QDateEdit>(pnlGeral, "edtDataFim");
    // A label has nothing to store; it is here so that a test can see it left out.
    Novo<QLabel>(pnlGeral, "lblIgnorado");
    grpInterno = Novo<QGroupBox>(pnlGeral, "grpInterno");
    edtNoGrupo = Novo<QLineEdit>(grpInterno, "edtNoGrupo");
    pcPaginas = Novo<QTabWidget>(pnlGeral, "pcPaginas");
    // Created without a parent, since addTab gives the page to the tab widget. The field inside it
    // is expected in the snapshot.
    auto* tsPagina = Novo<QWidget>(nullptr, "tsPagina");
    pcPaginas->addTab(tsPagina, "Página");
    edtNaPagina = Novo<QLineEdit>(tsPagina, "edtNaPagina");
    // The contrast to the tab page: a field inside a scroll area is expected neither in the
    // snapshot nor to change on a restore.
    auto* scr = Novo<QScrollArea>(pnlGeral, "scrRolagem");
    auto* conteudo = Novo<QWidget>(nullptr, "conteudoRolagem");
    scr->setWidget(conteudo);
    edtNaRolagem = Novo<QLineEdit>(conteudo, "edtNaRolagem");
    dtpEmissao = Novo<TDatePicker>(pnlGeral, "dtpEmissao");
    edtMesAno = Novo<TMesAnoEdit>(pnlGeral, "edtMesAno");
    edtRevenda = Novo<TEditSelRegistro>(pnlGeral, "edtRevenda");
    rgpOpcao = new TRadioGroup("Opção", 1, pnlGeral);
    rgpOpcao->setObjectName("rgpOpcao");
    // Each button gets the last letter of its string, "A" from "rgpOpcaoA", along with the whole
    // string, which is the entry name an older snapshot uses for it.
    for (const char* s : {"rgpOpcaoA", "rgpOpcaoB", "rgpOpcaoC"})
      rgpOpcao->AdicionaItem(QString::fromLatin1(s).right(1), QString::fromLatin1(s));
    rgpOpcao->SetItemIndex(0);
    // A child of the form and not of the panel, so it lies outside what the tests store and
    // restore.
    edtFora = Novo<QLineEdit>(&form, "edtFora");
  }

  // Gives each stored control a value that Limpa does not use, so that a restored value cannot be
  // mistaken for a leftover. The list lines are appended, so a second call needs the list cleared
  // first, and clbItens must hold at least two items.
  void Preenche()
  {
    // The "||" inside the value checks that an entry is split at its first separator only, and the
    // accents that the text survives the database.
    edtTexto->setText("texto com || e acentuação");
    chkMarca->setChecked(true);
    cbxLista->setCurrentIndex(2);
    cbxEditavel->setEditText("livre");
    spnNumero->setValue(321);
    rbtB->setChecked(true);
    mmoTexto->setPlainText("linha 1\nlinha 2");
    lstLinhas->addItems({"A", "B"});
    clbItens->item(1)->setCheckState(Qt::Checked);
    edtDataIni->setDate(QDate(2024, 3, 1));
    edtDataFim->setDate(QDate(2024, 3, 31));
    edtNoGrupo->setText("no grupo");
    edtNaPagina->setText("na página");
    edtNaRolagem->setText("rolagem");
    edtFora->setText("fora");
    dtpEmissao->SetDate(QDate(2024, 2, 29));
    edtMesAno->SetText("02/2024");
    edtRevenda->SetText("1.2");
    rgpOpcao->SetItemIndex(1);
  }

  // Sets values that differ from those of Preenche instead of just emptying the controls. The
  // fields that are not stored change too, so "mudou" still standing after a restore proves that
  // it did not touch them. Like Preenche, it needs a second item in clbItens.
  void Limpa()
  {
    for (QLineEdit* e : {edtTexto, edtNoGrupo, edtNaPagina, edtNaRolagem, edtFora})
      e->setText("mudou");
    chkMarca->setChecked(false);
    cbxLista->setCurrentIndex(0);
    cbxEditavel->setEditText("");
    spnNumero->setValue(0);
    // Checking this button unchecks rbtB, its sibling under the same parent.
    rbtA->setChecked(true);
    mmoTexto->clear();
    lstLinhas->clear();
    // One line that was never stored: a restore that appended instead of replacing would end with
    // three lines, not two.
    lstLinhas->addItem("Z");
    clbItens->item(1)->setCheckState(Qt::Unchecked);
    edtDataIni->setDate(QDate(2000, 1, 1));
    edtDataFim->setDate(QDate(2000, 1, 1));
    dtpEmissao->Clear();
    edtMesAno->SetText("01/2000");
    edtRevenda->SetText("9.9");
    rgpOpcao->SetItemIndex(0);
  }

  // The form is held by value and owns the controls below through their parents, so the pointers
  // are valid as long as this object and nothing deletes them one by one.
  QWidget form;
  QFrame* pnlGeral;
  QLineEdit* edtTexto;
  QCheckBox* chkMarca;
  QComboBox* cbxLista;
  QComboBox* cbxEditavel;
  QSpinBox* spnNumero;
  QRadioButton* rbtA;
  QRadioButton* rbtB;
  QPlainTextEdit* mmoTexto;
  QListWidget* lstLinhas;
  QListWidget* clbItens;
  QDateEdit* edtDataIni;
  QDateEdit* edtDataFim;
  QGroupBox* grpInterno;
  QLineEdit* edtNoGrupo;
  QTabWidget* pcPaginas;
  QLineEdit* edtNaPagina;
  QLineEdit* edtNaRolagem;
  QLineEdit* edtFora;
  TDatePicker* dtpEmissao;
  TMesAnoEdit* edtMesAno;
  TEditSelRegistro* edtRevenda;
  TRadioGroup* rgpOpcao;
};

class Agenda : public ::testing::Test
{
protected:
  // agenda is built from Con, so Con has to stay declared before it. Each test gets a connection,
  // an agenda and a form of its own.
  Agenda() : agenda(Con.Apl(), Con.Conexao()) {}

  int Linhas(const QString& sCondicao = "MENU = 42900 and CONTADOR = 1")
  {
    return Con.Valor("select count(*) from GER_AGENDAMENTO where " + sCondicao).toInt();
  }

  TConexaoTeste Con;
  TAgenda agenda;
  TFormTeste f;
};

TEST_F(Agenda, GravaERestauraCadaTipoDeControle)
{
  f.Preenche();
  agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
  EXPECT_EQ(Linhas(), 1);
  const QString sConfig = Con.Valor("select CONFIGURACAO from GER_AGENDAMENTO").toString();
  // Config gives the text of the last store, which lets other tests check it without a query.
  EXPECT_EQ(sConfig, agenda.Config());
  // An entry is name, "||", value, ";;". A fixed list stores its index, 2 for the third item,
  // while an editable one stores its text.
  EXPECT_TRUE(
      sConfig.startsWith("edtTexto||texto com || e acentuação;;chkMarca||True;;cbxLista||2;;cbxEditavel||livre;;"))
      << sConfig.toStdString();
  // A check list has one entry per item, unchecked ones included, so that a restore can also
  // remove a mark.
  EXPECT_TRUE(sConfig.contains("clbItens[Um]||False;;clbItens[Dois]||True;;"));
  EXPECT_TRUE(sConfig.contains("edtDataIni||01/03/2024;;edtDataFim||31/03/2024;;"));
  EXPECT_TRUE(sConfig.contains("mmoTexto||linha 1\nlinha 2;;"));
  EXPECT_TRUE(sConfig.contains("dtpEmissao||29/02/2024;;edtMesAno||02/2024;;edtRevenda||1.2;;"));
  // A radio group is its item index, never one entry per button.
  EXPECT_TRUE(sConfig.contains(";;rgpOpcao||1;;")) << sConfig.toStdString();
  EXPECT_FALSE(sConfig.contains("rgpOpcaoB"));
  EXPECT_FALSE(sConfig.contains("lblIgnorado"));
  EXPECT_FALSE(sConfig.contains("edtNaRolagem"));
  EXPECT_FALSE(sConfig.contains("edtFora"));
  // A container's controls follow the container's own place.
  EXPECT_LT(sConfig.indexOf("edtNoGrupo"), sConfig.indexOf("edtNaPagina"));

  f.Limpa();
  agenda.RestauraAgenda(&f.form, f.pnlGeral, 1, 42900);
  EXPECT_EQ(f.edtTexto->text(), "texto com || e acentuação");
  EXPECT_TRUE(f.chkMarca->isChecked());
  EXPECT_EQ(f.cbxLista->currentIndex(), 2);
  EXPECT_EQ(f.cbxEditavel->currentText(), "livre");
  EXPECT_EQ(f.spnNumero->value(), 321);
  EXPECT_TRUE(f.rbtB->isChecked());
  EXPECT_EQ(f.mmoTexto->toPlainText(), "linha 1\nlinha 2");
  // Stops the test here if the count is wrong, because item(1) would be null and the next line
  // would read through it.
  ASSERT_EQ(f.lstLinhas->count(), 2);
  EXPECT_EQ(f.lstLinhas->item(1)->text(), "B");
  EXPECT_EQ(f.clbItens->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(f.clbItens->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(f.edtDataIni->date(), QDate(2024, 3, 1));
  EXPECT_EQ(f.edtDataFim->date(), QDate(2024, 3, 31));
  EXPECT_EQ(f.edtNoGrupo->text(), "no grupo");
  EXPECT_EQ(f.edtNaPagina->text(), "na página");
  // Neither field is in the snapshot, so both keep what Limpa wrote.
  EXPECT_EQ(f.edtNaRolagem->text(), "mudou");
  EXPECT_EQ(f.edtFora->text(), "mudou");
  EXPECT_EQ(f.dtpEmissao->Date(), QDate(2024, 2, 29));
  EXPECT_EQ(f.edtMesAno->Text(), "02/2024");
  EXPECT_EQ(f.edtRevenda->Text(), "1.2");
  EXPECT_EQ(f.rgpOpcao->ItemIndex(), 1);
}

// Radio groups as the suite's schedule maintenance writes them (the item index), and as an
// older form wrote them (one entry per button): both are read; the index wins over the buttons.
// A stored date comes back as the date, and a date-time as written, in the users' own zone
// too: there a date edit's midnight is 03:00 in UTC, and 4 November 2018 had no midnight.
TEST_F(Agenda, DatasVoltamComoForamGravadasNoFusoDosUsuarios)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  // Added after the fixture built the form, as the last control of the panel. It is the one
  // control here that carries a time of day besides the date.
  auto* edtHora = Novo<QDateTimeEdit>(f.pnlGeral, "edtHora");
  f.Preenche();
  agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
  // The text is written by hand, so the restore is checked against a known text and not against
  // whatever the store produced. The store further down must then give the same dates back, which
  // covers both directions.
  Con.Banco().Executa({"update GER_AGENDAMENTO set CONFIGURACAO = 'edtDataIni||01/03/2024;;edtDataFim||31/03/2024;;"
                       "dtpEmissao||04/11/2018;;edtHora||10/03/2024 14:30:00;;'"});
  f.Limpa();
  agenda.RestauraAgenda(&f.form, f.pnlGeral, 1, 42900);
  EXPECT_EQ(f.edtDataIni->date(), QDate(2024, 3, 1));
  EXPECT_EQ(edtHora->date(), QDate(2024, 3, 10));
  EXPECT_EQ(edtHora->time(), QTime(14, 30));

  agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
  const QString sConfig = Con.Valor("select CONFIGURACAO from GER_AGENDAMENTO").toString();
  EXPECT_TRUE(sConfig.contains("edtDataIni||01/03/2024;;edtDataFim||31/03/2024;;")) << sConfig.toStdString();
  EXPECT_TRUE(sConfig.contains("dtpEmissao||04/11/2018;;")) << sConfig.toStdString();
  EXPECT_TRUE(sConfig.contains("edtHora||10/03/2024 14:30:00;;")) << sConfig.toStdString();
}

TEST_F(Agenda, GrupoDeOpcoesPeloIndiceOuPorBotao)
{
  // iEsperado is the index after the restore, counted from 0. The group has three items, so a
  // stored 9 ends at 2, and -1 means that no item is chosen. When both forms are present, button B
  // says 1 but the group's own entry says 2, and 2 is expected.
  const struct
  {
    const char* sConfig;
    int iEsperado;
  } Casos[] = {
      {"edtTexto||x;;rgpOpcao||2;;", 2},
      {"rgpOpcao||-1;;", -1},
      {"rgpOpcao||9;;", 2}, // past the last item: the last one
      {"rgpOpcaoA||False;;rgpOpcaoB||True;;rgpOpcaoC||False;;", 1},
      {"rgpOpcaoA||False;;rgpOpcaoB||True;;rgpOpcao||2;;", 2},
      {"rgpOpcaoA||False;;rgpOpcaoB||False;;rgpOpcaoC||False;;", 0}, // no checked button: unchanged
      {"edtTexto||x;;", 0},
  };
  for (const auto& c : Casos) {
    // The row is inserted directly because a store could not produce the older form with one entry
    // per button.
    Con.Banco().Executa({"delete from GER_AGENDAMENTO",
                         QStringLiteral("insert into GER_AGENDAMENTO (MENU, CONTADOR, CONFIGURACAO) values "
                                        "(42900, 1, '%1')")
                             .arg(QString::fromLatin1(c.sConfig))});
    // Back to the first item before each restore, so an expected 0 means that the snapshot left
    // the group alone and not that the case before it did.
    f.rgpOpcao->SetItemIndex(0);
    agenda.RestauraAgenda(&f.form, f.pnlGeral, 1, 42900);
    EXPECT_EQ(f.rgpOpcao->ItemIndex(), c.iEsperado) << c.sConfig;
  }
  // Stored back in the suite's form.
  agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
  // The last case left the first item chosen, hence the 0.
  EXPECT_TRUE(agenda.Config().contains(";;rgpOpcao||0;;")) << agenda.Config().toStdString();
  EXPECT_FALSE(agenda.Config().contains("rgpOpcaoA"));

  // An index that is not a number is an error, not a value to skip, and not the caption of a
  // button either.
  Con.Banco().Executa({"update GER_AGENDAMENTO set CONFIGURACAO = 'rgpOpcao||B;;'"});
  EXPECT_THROW(agenda.RestauraAgenda(&f.form, f.pnlGeral, 1, 42900), std::invalid_argument);
}

TEST_F(Agenda, LinhaNovaRecebeOsPadroesQueAManutencaoDepoisMantem)
{
  // A user number other than a default, so that finding 7 in the row shows it came from the
  // application object.
  Con.Apl().SetUsuario(7);
  f.Preenche();
  agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
  QSqlQuery q(Con.Banco().Conexao());
  ASSERT_TRUE(q.exec("select FORMULARIO, PANEL, BOTAO, EMPRESA, REVENDA, USUARIO, SITUACAO, PROGRAMA, FREQUENCIA, "
                     "DIA_GERACAO, HORA_GERACAO, DIRETORIO, PERIODO from GER_AGENDAMENTO") &&
              q.next());
  EXPECT_EQ(q.value(0).toString(), "frmTeste");
  EXPECT_EQ(q.value(1).toString(), "pnlGeral");
  EXPECT_EQ(q.value(2).toString(), "btnExecutar");
  // Company and dealership are taken from the connected application, not from the controls:
  // edtRevenda holds "1.2", yet the row says 1 and 1.
  EXPECT_EQ(q.value(3).toInt(), 1);
  EXPECT_EQ(q.value(4).toInt(), 1);
  EXPECT_EQ(q.value(5).toInt(), 7);
  EXPECT_EQ(q.value(6).toString().trimmed(), "A");
  EXPECT_EQ(q.value(7).toString(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  EXPECT_EQ(q.value(8).toString(), "M");
  EXPECT_EQ(q.value(9).toString(), "1");
  // The hour is the moment of the store; a minute is allowed between it and this check.
  EXPECT_LE(std::abs(q.value(10).toTime().secsTo(QTime::currentTime())), 60);
  EXPECT_EQ(q.value(11).toString(), "C:\\");
  EXPECT_EQ(q.value(12).toString(), "AU");
  // Ends the open select before the row is changed, and the same query object is used again below.
  q.finish();

  // The schedule maintenance changes the frequency; a second save keeps it and only the last values.
  Con.Banco().Executa({"update GER_AGENDAMENTO set FREQUENCIA = 'D', DIRETORIO = '/dados', PERIODO = 'ME'"});
  // One field changes, which is enough to tell the second snapshot from the first.
  f.edtTexto->setText("segundo");
  agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
  EXPECT_EQ(Linhas(), 1);
  ASSERT_TRUE(q.exec("select FREQUENCIA, DIRETORIO, PERIODO, CONFIGURACAO from GER_AGENDAMENTO") && q.next());
  // The three columns changed by hand survive the second store; the snapshot, in contrast, is
  // replaced whole and not merged, so the old text is gone.
  EXPECT_EQ(q.value(0).toString(), "D");
  EXPECT_EQ(q.value(1).toString(), "/dados");
  EXPECT_EQ(q.value(2).toString(), "ME");
  EXPECT_TRUE(q.value(3).toString().startsWith("edtTexto||segundo;;"));
  EXPECT_FALSE(q.value(3).toString().contains("acentuação"));
}

// A store of the schedule while another workstation holds its row (its run of the same schedule):
// refused with what the user is to do, the engine's own words after it.
TEST_F(Agenda, LinhaPresaPorOutraEstacaoDizQueEla)
{
  f.Preenche();
  agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
  // Setting a column to its own value changes nothing in the row but still locks it for the other
  // transaction.
  TLinhaPresa outraEstacao(Con.Banco().Arquivo(),
                           "update GER_AGENDAMENTO set SITUACAO = SITUACAO where MENU = 42900 and CONTADOR = 1",
                           "UPDATE GER_AGENDAMENTO");
  // Without the lock the store below would succeed for a reason that has nothing to do with the
  // test.
  ASSERT_TRUE(outraEstacao.Presa());
  f.edtTexto->setText("outro valor");
  try {
    agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
    // Reached only when no exception came; without it a store that went through would pass
    // unnoticed.
    ADD_FAILURE() << "a held schedule was stored";
  } catch (const EDatabaseError& e) {
    // Only the beginning is compared, because the engine's own words follow "Detalhe: "; the next
    // check looks for the part of them that tells the conflict.
    EXPECT_TRUE(
        e.Mensagem().startsWith("Não foi possível gravar o agendamento [42900/1]. Outra estação está "
                                "atualizando as mesmas notas; execute novamente quando ela terminar. Detalhe: "))
        << e.Mensagem().toStdString();
    EXPECT_TRUE(e.Mensagem().contains("update conflicts with concurrent update")) << e.Mensagem().toStdString();
  }
  EXPECT_TRUE(outraEstacao.Esperada());
}

// The store of a scheduled run on the row it holds: kept when its write is committed, and a row
// deleted meanwhile is refused, not taken for stored.
TEST_F(Agenda, GravacaoNaLinhaRetidaOuSemLinha)
{
  f.Preenche();
  agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
  f.edtTexto->setText("outro valor");
  const TDialetoBanco& dialeto = TDialetoBanco::DoTipo(Con.Apl().BancoDados());
  {
    // The write has a transaction of its own: until Comita the test's connection still reads the
    // old text, and afterwards the new one. The block ends this write before the second one is
    // opened.
    TEscritaApartada escrita(*Con.Conexao().SQLConnection(), dialeto);
    agenda.GravaAgenda(escrita, &f.form, f.pnlGeral, 1, 42900, "btnExecutar", false);
    EXPECT_FALSE(
        Con.Valor("select CONFIGURACAO from GER_AGENDAMENTO").toString().startsWith("edtTexto||outro valor;;"));
    escrita.Comita();
  }
  EXPECT_TRUE(Con.Valor("select CONFIGURACAO from GER_AGENDAMENTO").toString().startsWith("edtTexto||outro valor;;"));

  TEscritaApartada escrita(*Con.Conexao().SQLConnection(), dialeto);
  try {
    // Counter 9 was never stored. This form of the store updates an existing row, so it has to
    // report the missing one instead of inserting it.
    agenda.GravaAgenda(escrita, &f.form, f.pnlGeral, 9, 42900, "btnExecutar", false);
    ADD_FAILURE() << "a schedule without its row was stored";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(), "Não foi possível gravar o agendamento [42900/9]. O agendamento não existe mais.");
  }
  EXPECT_EQ(Linhas("CONTADOR = 9"), 0);
}

TEST_F(Agenda, ApagaERestauraSemLinha)
{
  f.Preenche();
  agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
  agenda.GravaAgenda(&f.form, f.pnlGeral, true, 2, 42900, "btnExecutar");
  // With false the call deletes the row, and the form's values play no part. Counter 2 of the same
  // menu must stay, so both numbers have to be in the condition.
  agenda.GravaAgenda(&f.form, f.pnlGeral, false, 1, 42900, "");
  EXPECT_EQ(Linhas(), 0);
  EXPECT_EQ(Linhas("MENU = 42900 and CONTADOR = 2"), 1);
  // Deleting a schedule that does not exist passes without an exception.
  agenda.GravaAgenda(&f.form, f.pnlGeral, false, 9, 42900, "");

  // No row: nothing changes, the process number keeps its last value.
  Con.Apl().SetProcessoAgenda(5);
  f.Limpa();
  // Row 1 was deleted above. The fields keep the values of Limpa and the process number keeps its
  // 5, so a caller cannot tell from that number whether a row was found.
  agenda.RestauraAgenda(&f.form, f.pnlGeral, 1, 42900);
  EXPECT_EQ(f.edtTexto->text(), "mudou");
  EXPECT_EQ(Con.Apl().ProcessoAgenda(), 5);

  // The process number of the row; an empty one is -1.
  agenda.RestauraAgenda(&f.form, f.pnlGeral, 2, 42900);
  // The row was stored without a process number, and the 5 from before must not survive a restore
  // that did find a row.
  EXPECT_EQ(Con.Apl().ProcessoAgenda(), -1);
  Con.Banco().Executa({"update GER_AGENDAMENTO set PROCESSO = 12 where CONTADOR = 2"});
  agenda.RestauraAgenda(&f.form, f.pnlGeral, 2, 42900);
  EXPECT_EQ(Con.Apl().ProcessoAgenda(), 12);
}

// Entries are applied in their stored order and nothing is undone on an error. edtTexto is set to
// "novo", "x" is no index for cbxLista and throws, and spnNumero never gets its 5 and keeps the 0
// of Limpa.
TEST_F(Agenda, ValorQueNaoConverteParaNoControle)
{
  Con.Banco().Executa({"insert into GER_AGENDAMENTO (MENU, CONTADOR, CONFIGURACAO) values "
                       "(42900, 1, 'edtTexto||novo;;cbxLista||x;;spnNumero||5;;')"});
  f.Limpa();
  EXPECT_THROW(agenda.RestauraAgenda(&f.form, f.pnlGeral, 1, 42900), std::invalid_argument);
  EXPECT_EQ(f.edtTexto->text(), "novo");
  EXPECT_EQ(f.spnNumero->value(), 0);
}

// The suite's format has no escaping: a value holding ";;" or ending in ";" would come back cut
// (and what follows a ";;" would set another control), so the store refuses it, naming the
// field, and the stored row stays as it was. Every other value comes back as it was, a list of
// one empty line and one with empty lines among others included.
TEST_F(Agenda, ValoresVoltamComoForamOuSaoRecusadosAoGravar)
{
  const auto linhas = [](const QListWidget* lista) {
    QStringList l;
    for (int i = 0; i < lista->count(); ++i)
      l << lista->item(i)->text();
    return l;
  };
  // The refusal names a field by the label whose buddy it is, without the "&" and the colon:
  // "&Texto livre:" becomes "Texto livre". lstLinhas has no label, so its object name is expected
  // instead.
  auto* lblTexto = Novo<QLabel>(f.pnlGeral, "lblTexto");
  lblTexto->setText("&Texto livre:");
  lblTexto->setBuddy(f.edtTexto);
  // A single ";" inside or at the start of a value is kept. At the end it is refused: "lista;"
  // followed by the closing ";;" would be cut one character early. A list holding one empty line
  // must not come back as a list with no lines.
  const struct
  {
    QString sTexto;
    QStringList lLinhas;
    QString sRecusado; // the field named by the refusal; empty: kept
  } casos[] = {
      {"a;b", {"x"}, ""},
      {";no começo", {}, ""},
      {"lista", {""}, ""},
      {"lista", {"", "a", "", ""}, ""},
      {"lista;", {}, "Texto livre"},
      {"a;;b", {}, "Texto livre"},
      {"a;;cbxLista||0", {}, "Texto livre"},
      {"ok", {"x;;y"}, "lstLinhas"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sTexto.toStdString() + " / " + c.lLinhas.join("|").toStdString());
    // Preenche appends "A" and "B", so the lines of the case before have to go first.
    f.lstLinhas->clear();
    f.Preenche();
    // The stored baseline that a refused case must leave in place.
    f.edtTexto->setText("guardado");
    agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
    const QString sGuardado = Con.Valor("select CONFIGURACAO from GER_AGENDAMENTO").toString();
    f.edtTexto->setText(c.sTexto);
    f.lstLinhas->clear();
    f.lstLinhas->addItems(c.lLinhas);
    if (c.sRecusado.isEmpty()) {
      agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
    } else {
      try {
        agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
        // Fails the case if the store accepts a value that would come back cut.
        ADD_FAILURE() << "stored cut";
      } catch (const ConfiguracaoControles::EValorNaoGuardavel& e) {
        EXPECT_EQ(e.Mensagem(), "O valor do campo \"" + c.sRecusado +
                                    "\" termina em \";\" ou contém \";;\" e não pode ser gravado inteiro. Nada foi "
                                    "gravado; altere o valor e grave novamente.");
      }
      // The whole text is compared, so a refusal that had already written some of the fields would
      // show.
      EXPECT_EQ(Con.Valor("select CONFIGURACAO from GER_AGENDAMENTO").toString(), sGuardado);
    }
    f.Limpa();
    agenda.RestauraAgenda(&f.form, f.pnlGeral, 1, 42900);
    // An accepted case brings its own values back; a refused one brings back the baseline,
    // "guardado" with the lines A and B.
    EXPECT_EQ(f.edtTexto->text(), c.sRecusado.isEmpty() ? c.sTexto : "guardado");
    EXPECT_EQ(linhas(f.lstLinhas), c.sRecusado.isEmpty() ? c.lLinhas : (QStringList{"A", "B"}));
    // Limpa chose index 0 and the baseline holds 2. Had "a;;cbxLista||0" been stored as it is, its
    // second half would have set this list to 0.
    EXPECT_EQ(f.cbxLista->currentIndex(), 2);
  }
  EXPECT_EQ(Linhas(), 1);
}

// Check-list items are stored under their text: a list whose entries would not come back as
// they were (two items of one text, an item holding "||" or ";;") is refused when stored, naming
// the field, and so is a list item holding a line break (it would come back as two); the stored
// row stays as it was. Other texts come back item by item.
TEST_F(Agenda, ListasQueOFormatoNaoGuardaSaoRecusadasAoGravar)
{
  // Gives the check list a label, so the messages are expected to say "Itens" and not clbItens.
  auto* lblItens = Novo<QLabel>(f.pnlGeral, "lblItens");
  lblItens->setText("&Itens:");
  lblItens->setBuddy(f.clbItens);
  // The marks as one letter per item, "X" checked and "-" not: Um unchecked and Dois checked read
  // "-X".
  const auto marcados = [this] {
    QString s;
    for (int i = 0; i < f.clbItens->count(); ++i)
      s += f.clbItens->item(i)->checkState() == Qt::Checked ? u'X' : u'-';
    return s;
  };
  // sMarcados is read by the item's position, so it needs at least as many letters as there are
  // items.
  const auto poeItens = [this](const QStringList& lItens, const QString& sMarcados) {
    f.clbItens->clear();
    for (qsizetype i = 0; i < lItens.size(); ++i) {
      auto* item = new QListWidgetItem(lItens[i], f.clbItens);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(sMarcados[i] == u'X' ? Qt::Checked : Qt::Unchecked);
    }
  };
  // The ending shared by the three refusals; %1 takes what the user should change, "os itens" for
  // a repeated text and "o item" for the others.
  const QString sFim = " e não pode ser gravado inteiro. Nada foi gravado; altere %1 e grave novamente.";
  const QString sDoisIgual = "O campo \"Itens\" tem mais de um item \"Igual\"" + sFim.arg("os itens");
  const auto separadores = [&sFim](const QString& sItem) {
    return "O item \"" + sItem + "\" do campo \"Itens\" contém \"||\" ou \";;\"" + sFim.arg("o item");
  };
  const QString sQuebra = "Um item do campo \"lstLinhas\" contém uma quebra de linha" + sFim.arg("o item");
  // Brackets and a single ";" in an item's text are accepted, even at its end, as the text stands
  // inside the entry's name and not at its end. Two equal texts are refused also when another item
  // stands between them. Both "\r\n" and "\n" count as a line break.
  const struct
  {
    QStringList lItens;
    QString sMarcados; // X: checked
    QStringList lLinhas;
    QString sRecusa; // the refusal's message; empty: kept
  } casos[] = {
      {{"Um", "Dois"}, "-X", {"A"}, ""},
      {{"a;b", "[x]", "a;", "c]"}, "X-XX", {}, ""},
      {{"Igual", "Igual"}, "-X", {}, sDoisIgual},
      {{"Igual", "Outro", "Igual"}, "X--", {}, sDoisIgual},
      {{"a||b", "c"}, "X-", {}, separadores("a||b")},
      {{"x;;edtTexto||outro"}, "X", {}, separadores("x;;edtTexto||outro")},
      {{"Um"}, "X", {"um\r\ndois"}, sQuebra},
      {{"Um"}, "X", {"A", "um\ndois"}, sQuebra},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.lItens.join("|").toStdString() + " / " + c.sMarcados.toStdString());
    f.lstLinhas->clear();
    // Preenche checks the second item, and the case before may have left a list with just one.
    poeItens({"Um", "Dois"}, "-X");
    f.Preenche();
    f.edtTexto->setText("guardado");
    agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
    const QString sGuardado = Con.Valor("select CONFIGURACAO from GER_AGENDAMENTO").toString();
    // The case's values replace the baseline on the form only; the row changes if the store
    // accepts them.
    poeItens(c.lItens, c.sMarcados);
    f.edtTexto->setText("novo");
    f.lstLinhas->clear();
    f.lstLinhas->addItems(c.lLinhas);
    if (c.sRecusa.isEmpty()) {
      agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
      // The same items again, all unchecked, so marks such as "X-XX" can only come from the stored
      // row. The restore finds items by their text and does not create them here.
      poeItens(c.lItens, QString(c.lItens.size(), u'-'));
      f.Limpa();
      agenda.RestauraAgenda(&f.form, f.pnlGeral, 1, 42900);
      EXPECT_EQ(marcados(), c.sMarcados);
      EXPECT_EQ(f.edtTexto->text(), "novo");
      EXPECT_EQ(f.lstLinhas->count(), c.lLinhas.size());
      // An accepted case ends here; what follows expects a refusal and an unchanged row.
      continue;
    }
    try {
      agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
      ADD_FAILURE() << "stored what does not come back";
    } catch (const ConfiguracaoControles::EValorNaoGuardavel& e) {
      EXPECT_EQ(e.Mensagem(), c.sRecusa);
    }
    EXPECT_EQ(Con.Valor("select CONFIGURACAO from GER_AGENDAMENTO").toString(), sGuardado);
  }
  EXPECT_EQ(Linhas(), 1);
}

TEST_F(Agenda, DataEscondidaNaoEGravadaEMantemSeuValor)
{
  f.Preenche();
  // The form is never shown in this test, so none of its controls is on screen. What sets this one
  // apart is that it was hidden explicitly, while the other dates are still stored.
  f.edtDataFim->hide();
  // The two kinds of empty field differ: an empty month and year leaves no entry, while a cleared
  // date picker leaves an entry with an empty value.
  f.edtMesAno->SetText("");
  f.dtpEmissao->Clear();
  agenda.GravaAgenda(&f.form, f.pnlGeral, true, 1, 42900, "btnExecutar");
  EXPECT_FALSE(agenda.Config().contains("edtDataFim"));
  EXPECT_FALSE(agenda.Config().contains("edtMesAno"));
  EXPECT_TRUE(agenda.Config().contains(";;dtpEmissao||;;"));
  // New values in all three fields show the difference after the restore: a field without an entry
  // keeps its value, and one with an empty entry is cleared.
  f.edtDataFim->setDate(QDate(2030, 5, 5));
  f.edtMesAno->SetText("05/2030");
  f.dtpEmissao->SetDate(QDate(2030, 5, 5));
  agenda.RestauraAgenda(&f.form, f.pnlGeral, 1, 42900);
  EXPECT_EQ(f.edtDataFim->date(), QDate(2030, 5, 5));
  EXPECT_EQ(f.edtMesAno->Text(), "05/2030");
  EXPECT_FALSE(f.dtpEmissao->Date().isValid());
}

// ---- AtualizaDatas --------------------------------------------------------------------------------

struct TFormDatas
{
  // The end of a name decides how a date moves: "Ini" is the start of a period and "Fim" its end.
  // edtReferencia is neither, the group holds a nested pair, and edtForaIni has a start's name but
  // lies outside the panel.
  TFormDatas()
  {
    form.setObjectName("frmDatas");
    pnl = Novo<QFrame>(&form, "pnlGeral");
    edtDataIni = Novo<QDateEdit>(pnl, "edtDataIni");
    edtDataFim = Novo<QDateEdit>(pnl, "edtDataFim");
    edtOutra = Novo<QDateEdit>(pnl, "edtReferencia");
    grp = Novo<QGroupBox>(pnl, "grpPeriodo");
    edtGrupoIni = Novo<QDateEdit>(grp, "edtGrupoIni");
    edtGrupoFim = Novo<QDateEdit>(grp, "edtGrupoFim");
    edtFora = Novo<QDateEdit>(&form, "edtForaIni");
  }
  QWidget form;
  QFrame* pnl;
  QDateEdit* edtDataIni;
  QDateEdit* edtDataFim;
  QDateEdit* edtOutra;
  QGroupBox* grp;
  QDateEdit* edtGrupoIni;
  QDateEdit* edtGrupoFim;
  QDateEdit* edtFora;
};

TEST_F(Agenda, DatasDoPeriodo)
{
  // Each case moves the dates from the last run to today. With "AU", 10/01 to 20/01 is ten days,
  // so 01/01 becomes 11/01. With "MD", 28/03 to 02/04 moves the end by five days to 02/04 and the
  // start to 01/04, the first day of the new month.
  const struct
  {
    const char* sTipo;
    // An invalid date stands for a schedule that has not run yet.
    QDate dAnterior; // last run
    QDate dHoje;
    QDate dIni, dFim; // as stored
    QDate dIniEsperada, dFimEsperada;
    // Only "AU" moves a date that is neither a start nor an end, so the other kinds expect
    // 10/01/2024 again.
    QDate dOutraEsperada; // "edtReferencia" stored as 10/01/2024
  } Casos[] = {
      // Never ran: nothing moves.
      {"AU", QDate(), QDate(2024, 1, 20), {2024, 1, 1}, {2024, 1, 10}, {2024, 1, 1}, {2024, 1, 10}, {2024, 1, 10}},
      // "AU": every date under the panel moves by the days elapsed.
      {"AU", {2024, 1, 10}, {2024, 1, 20}, {2024, 1, 1}, {2024, 1, 10}, {2024, 1, 11}, {2024, 1, 20}, {2024, 1, 20}},
      // "ME" in the same month: nothing; from an earlier month: the month reached.
      {"ME", {2024, 3, 2}, {2024, 3, 20}, {2024, 2, 1}, {2024, 2, 29}, {2024, 2, 1}, {2024, 2, 29}, {2024, 1, 10}},
      {"ME", {2024, 1, 31}, {2024, 3, 5}, {2024, 1, 1}, {2024, 1, 31}, {2024, 3, 1}, {2024, 3, 31}, {2024, 1, 10}},
      // "AC": the start stays, the end moves.
      {"AC", {2024, 1, 10}, {2024, 1, 20}, {2023, 1, 1}, {2024, 1, 10}, {2023, 1, 1}, {2024, 1, 20}, {2024, 1, 10}},
      // "AD" across a new year.
      {"AD", {2023, 12, 20}, {2024, 1, 5}, {2023, 1, 1}, {2023, 12, 20}, {2024, 1, 1}, {2024, 1, 5}, {2024, 1, 10}},
      {"AD", {2024, 3, 1}, {2024, 3, 5}, {2024, 1, 1}, {2024, 3, 1}, {2024, 1, 1}, {2024, 3, 5}, {2024, 1, 10}},
      // "MD" within a month, then into the next one.
      {"MD", {2024, 3, 10}, {2024, 3, 15}, {2024, 3, 1}, {2024, 3, 10}, {2024, 3, 1}, {2024, 3, 15}, {2024, 1, 10}},
      {"MD", {2024, 3, 28}, {2024, 4, 2}, {2024, 3, 1}, {2024, 3, 28}, {2024, 4, 1}, {2024, 4, 2}, {2024, 1, 10}},
      // "AM": the end goes to the last day of the month reached; the start a year later across a new year.
      {"AM", {2023, 12, 31}, {2024, 1, 31}, {2023, 1, 1}, {2023, 12, 31}, {2024, 1, 1}, {2024, 1, 31}, {2024, 1, 10}},
      // Unknown code: nothing.
      {"XX", {2024, 1, 10}, {2024, 2, 20}, {2024, 1, 1}, {2024, 1, 10}, {2024, 1, 1}, {2024, 1, 10}, {2024, 1, 10}},
  };
  for (const auto& c : Casos) {
    // A new form for each case, so no moved date is carried into the next one.
    TFormDatas f;
    f.edtDataIni->setDate(c.dIni);
    f.edtDataFim->setDate(c.dFim);
    f.edtOutra->setDate(QDate(2024, 1, 10));
    f.edtFora->setDate(QDate(2024, 1, 1));
    agenda.AtualizaDatas(&f.form, f.pnl, c.sTipo, c.dAnterior, c.dHoje);
    const std::string sCaso = std::string(c.sTipo) + " " + c.dAnterior.toString("dd/MM/yyyy").toStdString() + " -> " +
                              c.dHoje.toString("dd/MM/yyyy").toStdString();
    EXPECT_EQ(f.edtDataIni->date(), c.dIniEsperada) << sCaso;
    EXPECT_EQ(f.edtDataFim->date(), c.dFimEsperada) << sCaso;
    EXPECT_EQ(f.edtOutra->date(), c.dOutraEsperada) << sCaso;
    // Outside the panel, so it must not move even with "AU" and a name ending in "Ini".
    EXPECT_EQ(f.edtFora->date(), QDate(2024, 1, 1)) << sCaso;
  }
}

// The program's own date picker follows the same rules as a date edit. The end moves by the 16
// days from 20/12 to 05/01, and the start goes a year ahead because a new year was crossed. An
// empty picker stays empty instead of receiving a date.
TEST_F(Agenda, DatasDoSeletorDeDatas)
{
  TFormDatas f;
  auto* dtpIni = Novo<TDatePicker>(f.pnl, "dtpPeriodoIni");
  auto* dtpFim = Novo<TDatePicker>(f.pnl, "dtpPeriodoFim");
  auto* dtpVazio = Novo<TDatePicker>(f.pnl, "dtpVazioIni");
  dtpIni->SetDate(QDate(2023, 1, 1));
  dtpFim->SetDate(QDate(2023, 12, 20));
  dtpVazio->Clear();
  agenda.AtualizaDatas(&f.form, f.pnl, "AD", QDate(2023, 12, 20), QDate(2024, 1, 5));
  EXPECT_EQ(dtpIni->Date(), QDate(2024, 1, 1));
  EXPECT_EQ(dtpFim->Date(), QDate(2024, 1, 5));
  EXPECT_FALSE(dtpVazio->Date().isValid());
}

// The pair sits in a group box under the panel, so the search has to go below the panel's direct
// children. Five days take the end from 28/03 to 02/04, and the new month takes the start to
// 01/04.
TEST_F(Agenda, DatasDentroDeContainerSaoMovidas)
{
  TFormDatas f;
  f.edtGrupoIni->setDate(QDate(2024, 3, 1));
  f.edtGrupoFim->setDate(QDate(2024, 3, 28));
  agenda.AtualizaDatas(&f.form, f.pnl, "MD", QDate(2024, 3, 28), QDate(2024, 4, 2));
  EXPECT_EQ(f.edtGrupoIni->date(), QDate(2024, 4, 1));
  EXPECT_EQ(f.edtGrupoFim->date(), QDate(2024, 4, 2));
}

} // namespace
