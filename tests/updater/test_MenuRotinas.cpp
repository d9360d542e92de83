// Routines of the main window that the suite's other windows use, on a signed-in window and a
// real database: the menu builder over GER_MENU, the launcher of outside programs, the user's
// form defaults in GER_DEFAULT, the read-only switch of data controls, and the about box.

#include "tests/support/CapturaComandos.h"
#include "tests/support/Espera.h"
#include "tests/support/FusoDoProcesso.h"
#include "tests/updater/test_InicioBase.h"

#include "app/Aplicacao.h"
#include "ui/DBComboBoxZEP.h"
#include "ui/DataLink.h"
#include "ui/DatePicker.h"
#include "ui/EditSelRegistro.h"
#include "updater/Login.h"
#include "updater/MntSenha.h"
#include "updater/Sobre.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTabWidget>
#include <QToolButton>

#include "db/ClientDataSet.h"

namespace {

// Fixture of the tests that need the signed-in window. TProgramaComando brings the shared state
// the bodies use: the database and folder in Programa, the window in Janela and the messages
// caught in Dialogos. The helpers turn menus, number lists and program output into plain lists, so
// one comparison checks content and order together.
class RotinasMenu : public ::testing::Test, public TProgramaComando
{
protected:
  // A fatal failure in SetUp makes gtest skip the test body, so the tests use Janela without
  // checking it first.
  void SetUp() override { ASSERT_TRUE(Inicia()); }
  // A separator becomes "-" and any other action its number and caption, so data 12000 with text
  // Login gives "12000 Login".
  QStringList Itens(const QList<QAction*>& lst)
  {
    QStringList l;
    for (const QAction* a : lst)
      l << (a->isSeparator() ? QStringLiteral("-") : QStringLiteral("%1 %2").arg(a->data().toInt()).arg(a->text()));
    return l;
  }
  // Copies the list into a QList, which can be compared with a literal list and printed by gtest
  // when they differ.
  QList<int> Numeros(const TIntList& lst)
  {
    QList<int> l;
    for (int i = 0; i < lst.Count(); ++i)
      l << int(lst.GetInts(i));
    return l;
  }
  // A program of the test folder that writes its arguments and the password variable to a file.
  QString ProgramaDeTeste(const QString& sNome)
  {
    // The full path returned here is also the key to the output: the script writes beside itself
    // and Saida adds ".saida" to the same path.
    const QString sArquivo = QDir(Programa.Pasta()).filePath(sNome);
    QFile arq(sArquivo);
    arq.open(QIODevice::WriteOnly);
    // The lines go to a ".tmp" file first and mv gives it the final name at the end, so a reader
    // waiting for ".saida" never meets a half-written file. The quoted "$@" keeps an argument with
    // spaces in one piece, and an unset password variable leaves the bare line "senha:".
    arq.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"arg:$a\"; done > \"%1.tmp\"\n"
                             "echo \"senha:$%2\" >> \"%1.tmp\"\nmv \"%1.tmp\" \"%1.saida\"\n")
                  .arg(sArquivo, QString::fromLatin1(VariavelSenhaPrograma))
                  .toUtf8());
    // The text must be flushed and the file closed before anything starts it. The execute
    // permission is added afterwards because a new file does not have it, and the script is
    // started by its path.
    arq.close();
    arq.setPermissions(arq.permissions() | QFileDevice::ExeOwner);
    return sArquivo;
  }
  // What the started program wrote (waits for it to end).
  QStringList Saida(const QString& sPrograma)
  {
    // Running out of time or failing to open the file gives an empty list, so the caller's
    // comparison fails instead of hanging. qWaitFor keeps the event loop running meanwhile.
    // Skipping empty parts drops the piece after the last line break; an empty argument still
    // shows, as "arg:".
    QFile arq(sPrograma + ".saida");
    if (!QTest::qWaitFor([&] { return arq.exists(); }, iEsperaTeste) || !arq.open(QIODevice::ReadOnly))
      return {};
    return QString::fromUtf8(arq.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
};

TEST_F(RotinasMenu, MontaMenuPorNivelSemSeparadoresSobrando)
{
  // The rows cover what the builder has to sort out: a separator with nothing before it, two
  // separators in a row, inactive entries at both levels, an active entry that is not expected in
  // this menu, and a parent with children.
  Programa.Banco().Executa({
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (10000, null, '-', 'F', 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (12000, null, 'Login', 'F', 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (14000, null, 'Senha', 'F', 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (50000, null, 'Outro sistema', 'F', 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (220010, null, '-', 'F', 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (220011, null, '-', 'F', 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (220020, null, 'Cadastros', 'M', 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (220030, null, 'Desligado', 'F', 'N')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (999000, null, 'Sobre', 'F', 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO, PROGRAMA) "
      "values (220021, 220020, 'Programa A', 'V', 'S', '/bin/true')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (220022, 220020, 'Inativo', 'F', 'N')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (220023, 220020, '-', 'F', 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (220024, 220020, 'Ambiente', 'F', 'S')",
  });
  Janela->MontaMenu(nullptr);
  const QList<QAction*> lstRaiz = Janela->menuBar()->actions();
  // The separator 10000 is gone because nothing stands before it, 220010 and 220011 leave a single
  // "-", and the inactive 220030 is missing. 50000 is active and still not shown.
  EXPECT_EQ(Itens(lstRaiz), (QStringList{"12000 Login", "14000 Senha", "-", "220020 Cadastros", "999000 Sobre"}));
  // Holds the numbers of what was really built: the surviving separator 220010 is in it, and so is
  // 220021, the one child made ahead of the parent's opening.
  EXPECT_EQ(Numeros(Janela->lstMenus), (QList<int>{12000, 14000, 220010, 220020, 220021, 999000}));
  // 0 stands for the root level, whose children are all built. 220020 joins the list only after it
  // is opened.
  EXPECT_EQ(Numeros(Janela->lstPossuiTodosFilhos), QList<int>{0});
  const QAction* pSobre = lstRaiz.last();
  EXPECT_EQ(pSobre->objectName(), "mni999000");
  EXPECT_EQ(pSobre->statusTip(), "MenuOpcao:999000");

  // The parent shows its first entry until it is opened; then the rest comes (the entry built
  // before does not count for the separator rule: a separator after it is left out).
  QAction* pCadastros = lstRaiz[3];
  // Fatal on purpose: the next lines go through the submenu pointer.
  ASSERT_TRUE(pCadastros->menu());
  EXPECT_EQ(Itens(pCadastros->menu()->actions()), QStringList{"220021 Programa A"});
  // Called directly, as if the user had opened the entry, so no mouse or shown popup is needed.
  Janela->MenuPrincipalHighlighted(pCadastros);
  EXPECT_EQ(Itens(pCadastros->menu()->actions()), (QStringList{"220021 Programa A", "220024 Ambiente"}));
  EXPECT_EQ(Numeros(Janela->lstPossuiTodosFilhos), (QList<int>{0, 220020}));
  // Opened again: nothing doubled.
  Janela->MenuPrincipalHighlighted(pCadastros);
  EXPECT_EQ(pCadastros->menu()->actions().size(), 2);

  // A fixed entry runs its command and records the access.
  const_cast<QAction*>(pSobre)->trigger();
  // Triggering the action leaves three traces: the number kept in the window, one access recorded
  // for 999000, and the about box open.
  EXPECT_EQ(Janela->iPbUltimoTagMenu, 999000);
  EXPECT_EQ(AcessosMenu(999000), 1);
  ASSERT_TRUE(FrmSobre);
  EXPECT_TRUE(Janela->JaExiste(FrmSobre));
}

TEST_F(RotinasMenu, ProgramasDeFora)
{
  // Each program has its own file name, so the output of one start cannot be taken for the
  // other's.
  const QString sComParametros = ProgramaDeTeste("prog_parametros");
  const QString sComUsuario = ProgramaDeTeste("prog_usuario");
  Programa.Banco().Executa({
      QStringLiteral("insert into GER_MENU (MENU, DES_MENU, TIPO, ATIVO, PROGRAMA, PARAMETROS) "
                     "values (220050, 'Com parâmetros', 'V', 'S', '%1', '-x \"dois termos\"; rm -rf /')")
          .arg(sComParametros),
      QStringLiteral("insert into GER_MENU (MENU, DES_MENU, TIPO, ATIVO, PROGRAMA, PARAMETROS) "
                     "values (40001, 'Mesmo usuário', 'V', 'S', '%1', 'ignorados')")
          .arg(sComUsuario),
      "insert into GER_MENU (MENU, DES_MENU, TIPO, ATIVO, PROGRAMA) "
      "values (220051, 'Sumido', 'V', 'S', '/nao/existe/programa')",
  });
  // The parameters are arguments, never a shell line.
  Janela->mniItemVariavelClick(220050);
  // The quotes keep "dois termos" together, and the ";" that touches the closing quote joins the
  // same argument, giving "dois termos;". rm, -rf and / arrive as ordinary words. The password
  // line is empty because this program is not one that gets the user.
  EXPECT_EQ(Saida(sComParametros), (QStringList{"arg:-x", "arg:dois termos;", "arg:rm", "arg:-rf", "arg:/", "senha:"}));
  // The programs of the same user get the login; the password only in their environment.
  Janela->mniItemVariavelClick(40001);
  // The stored parameter "ignorados" does not arrive: for this entry the login is the only
  // argument, and the password comes through the variable.
  EXPECT_EQ(Saida(sComUsuario), (QStringList{"arg:DEMO", "senha:SEGREDO"}));
  EXPECT_TRUE(Dialogos.Mensagens.isEmpty()) << UltimaMensagem().toStdString();

  // The menu row exists but its path does not, which gives error 2014 with the path in the text.
  // The number 220099 further down has no row at all and gives error 2013.
  Janela->mniItemVariavelClick(220051);
  EXPECT_EQ(UltimaMensagem(), "[Erro 2014] Programa não encontrado no Diretório: [/nao/existe/programa]. \r\n"
                              "Acesse: Configuração > Cadastros > Menus/Usuários > Manutenção de Menus.\r\n"
                              "Encontre a aplicação desejada e Ajuste o diretório correspondente à localização "
                              "correta do programa.");
  EXPECT_EQ(Dialogos.Mensagens.last().Tipo, mtError);
  Janela->mniItemVariavelClick(220099);
  EXPECT_EQ(UltimaMensagem(), "[Erro 2013] Programa não foi encontrado.");
}

// A form with one control of each kind the defaults keep.
struct TFormularioDefaults
{
  // Each control gets an object name because the stored text is keyed by it, as in "edtNome||...".
  // Two copies of this form therefore exchange values through the names alone.
  TFormularioDefaults()
  {
    // This name is what the FORMULARIO column of GER_DEFAULT holds for the form.
    Form.setObjectName("frmFiltroTeste");
    edtNome = Cria<QLineEdit>("edtNome", &Form);
    cbxTipo = Cria<QComboBox>("cbxTipo", &Form);
    cbxTipo->addItems({"A", "B", "C"});
    cbxLookup = Cria<QComboBox>("cbxLookup", &Form);
    cbxLookup->addItem("Um", "U1");
    cbxLookup->addItem("Dois", "D2");
    // Sets this combo apart from cbxTipo, which is stored by its position. Here the item data,
    // "U1" or "D2", is the key that the tests expect back.
    cbxLookup->setProperty("lookup", true);
    chkAtivo = Cria<QCheckBox>("chkAtivo", &Form);
    spnDias = Cria<QSpinBox>("spnDias", &Form);
    dtpInicio = Cria<TDatePicker>("dtpInicio", &Form);
    lstMarcas = Cria<QListWidget>("lstMarcas", &Form);
    for (const char* s : {"FIAT", "FORD"}) {
      // Passing the list to the constructor appends the item. With a check state the list is
      // stored item by item, as "lstMarcas[0]||False", while lstLinhas has none and is stored as
      // lines of text.
      auto* item = new QListWidgetItem(s, lstMarcas);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    lstLinhas = Cria<QListWidget>("lstLinhas", &Form);
    grpOpcoes = Cria<QGroupBox>("grpOpcoes", &Form);
    // These two sit inside a group box, one level below the form, so the routines have to walk
    // nested children to find them.
    edtDentro = Cria<QLineEdit>("edtDentro", grpOpcoes);
    memObs = Cria<QPlainTextEdit>("memObs", grpOpcoes);
    rgpOrdem = Cria<QGroupBox>("rgpOrdem", &Form);
    // The creation order matters: the group is stored as the position of the checked button, so
    // rdbData, the third, gives "rgpOrdem||2".
    for (const char* s : {"rdbCodigo", "rdbNome", "rdbData"})
      Cria<QRadioButton>(s, rgpOrdem);
    edtCliente = Cria<TEditSelRegistro>("edtCliente", &Form);
  }
  template <typename T>
  static T* Cria(const char* sNome, QWidget* pPai)
  {
    // The parent owns the new widget and deletes it, so callers keep the plain pointer and never
    // free it.
    auto* w = new T(pPai);
    w->setObjectName(sNome);
    return w;
  }
  // Sets every control to something a new form does not have, so a value found after a restore can
  // only have come from the stored text.
  void Preenche()
  {
    // A single ";" and a "||" inside the value are both allowed: only ";;" ends an entry, and the
    // name stops at the first "||".
    edtNome->setText("Oficina; centro||x");
    cbxTipo->setCurrentIndex(2);
    cbxLookup->setCurrentIndex(1);
    chkAtivo->setChecked(true);
    spnDias->setValue(42);
    dtpInicio->SetDate(QDate(2026, 3, 28));
    lstMarcas->item(1)->setCheckState(Qt::Checked);
    lstLinhas->addItems({"linha 1", "linha 2"});
    edtDentro->setText("dentro do grupo");
    memObs->setPlainText("observação");
    rgpOrdem->findChild<QRadioButton*>("rdbData")->setChecked(true);
    edtCliente->SetText("123");
  }

  // Parent of all the controls below, directly or through a group box. Destroying it frees them,
  // so the pointers are valid only as long as this object lives.
  QWidget Form;
  QLineEdit* edtNome;
  QComboBox* cbxTipo;
  QComboBox* cbxLookup;
  QCheckBox* chkAtivo;
  QSpinBox* spnDias;
  TDatePicker* dtpInicio;
  QListWidget* lstMarcas;
  QListWidget* lstLinhas;
  QGroupBox* grpOpcoes;
  QLineEdit* edtDentro;
  QPlainTextEdit* memObs;
  QGroupBox* rgpOrdem;
  TEditSelRegistro* edtCliente;
};

TEST_F(RotinasMenu, DefaultsDoUsuarioPorFormulario)
{
  auto Gravado = std::make_unique<TFormularioDefaults>();
  Gravado->Preenche();
  // The last argument chooses the action: true stores the values of the form, false removes the
  // stored row. The text that was stored is left in Config.
  Janela->GravaDefault(&Gravado->Form, &Gravado->Form, true);
  const QString sConfig = Janela->Config;
  EXPECT_TRUE(sConfig.contains("edtNome||Oficina; centro||x;;")) << sConfig.toStdString();
  EXPECT_TRUE(sConfig.contains("cbxTipo||2;;"));
  EXPECT_TRUE(sConfig.contains("chkAtivo||True;;"));
  // A checkable list gives one entry per item, with the index in brackets and the check state as
  // the value.
  EXPECT_TRUE(sConfig.contains("lstMarcas[0]||False;;lstMarcas[1]||True;;"));
  EXPECT_TRUE(sConfig.contains("rgpOrdem||2;;"));
  EXPECT_TRUE(sConfig.contains("edtCliente||123;;"));
  QSqlQuery q(Programa.Banco().Conexao());
  // A row is identified by company, branch, form name, user and counter. Exactly one must exist
  // after the first store.
  q.exec("select count(*) from GER_DEFAULT where EMPRESA = 1 and REVENDA = 1 and FORMULARIO = 'frmFiltroTeste' "
         "and USUARIO = 1 and CONTADOR = 0");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);

  // Another copy of the form gets every value back.
  TFormularioDefaults Novo;
  // Emptied so that the values can only come back through the database, not from the text the
  // store left in memory.
  Janela->Config.clear();
  Janela->RestauraDefault(&Novo.Form, &Novo.Form);
  EXPECT_EQ(Novo.edtNome->text(), "Oficina; centro||x");
  EXPECT_EQ(Novo.cbxTipo->currentIndex(), 2);
  EXPECT_EQ(Novo.cbxLookup->currentData().toString(), "D2");
  EXPECT_TRUE(Novo.chkAtivo->isChecked());
  EXPECT_EQ(Novo.spnDias->value(), 42);
  EXPECT_EQ(Novo.dtpInicio->Date(), QDate(2026, 3, 28));
  EXPECT_EQ(Novo.lstMarcas->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(Novo.lstMarcas->item(1)->checkState(), Qt::Checked);
  ASSERT_EQ(Novo.lstLinhas->count(), 2);
  EXPECT_EQ(Novo.lstLinhas->item(1)->text(), "linha 2");
  EXPECT_EQ(Novo.edtDentro->text(), "dentro do grupo");
  EXPECT_EQ(Novo.memObs->toPlainText(), "observação");
  EXPECT_TRUE(Novo.rgpOrdem->findChild<QRadioButton*>("rdbData")->isChecked());
  EXPECT_EQ(Novo.edtCliente->Text(), "123");

  // Stored again: the same row changes.
  Gravado->spnDias->setValue(7);
  Janela->GravaDefault(&Gravado->Form, &Gravado->Form, true);
  TFormularioDefaults Terceiro;
  Janela->RestauraDefault(&Terceiro.Form, &Terceiro.Form);
  EXPECT_EQ(Terceiro.spnDias->value(), 7);
  // Removed: nothing to restore.
  Janela->GravaDefault(&Gravado->Form, &Gravado->Form, false);
  // Counts the whole table, so the earlier second store must not have left an extra row behind
  // either.
  q.exec("select count(*) from GER_DEFAULT");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 0);
  // With no row stored, a new form keeps the values it was built with: 0 in the spin box and an
  // empty name.
  TFormularioDefaults Vazio;
  Janela->RestauraDefault(&Vazio.Form, &Vazio.Form);
  EXPECT_EQ(Vazio.spnDias->value(), 0);
  EXPECT_TRUE(Vazio.edtNome->text().isEmpty());
}

// A stored date comes back as the date in the users' own zone too: there a date edit's midnight
// is 03:00 in UTC, and 4 November 2018 had no midnight.
TEST_F(RotinasMenu, DefaultsDeDatasNoFusoDosUsuarios)
{
  // Declared before the widgets, so they are created, filled and destroyed while this object
  // lives.
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  QWidget Form;
  auto* edtData = new QDateEdit(&Form);
  edtData->setObjectName("edtData");
  auto* dtpDia = new TDatePicker(&Form);
  dtpDia->setObjectName("dtpDia");
  const QString sGravado = "edtData||01/03/2024;;dtpDia||04/11/2018;;";
  // Config is set by hand and the two conversion routines are called directly, so this test needs
  // no stored row. The dates are day/month/year: 01/03/2024 is 1 March.
  Janela->Config = sGravado;
  Janela->DefaultToObjeto(&Form, &Form);
  EXPECT_EQ(edtData->date(), QDate(2024, 3, 1));
  EXPECT_EQ(dtpDia->Date(), QDate(2018, 11, 4));
  Janela->Config.clear();
  Janela->ObjetoToDefault(&Form, &Form);
  // Compares the whole text, so the order of the entries, the two-digit day and month and the
  // closing ";;" must all come back the same.
  EXPECT_EQ(Janela->Config, sGravado);
}

TEST_F(RotinasMenu, DefaultsComValoresQueNaoConvertem)
{
  // A date that does not convert and an empty lookup key leave the controls as they are.
  TFormularioDefaults Form;
  // Values are set beforehand so that "left alone" and "changed" can be told apart afterwards.
  Form.dtpInicio->SetDate(QDate(2020, 1, 1));
  Form.cbxLookup->setCurrentIndex(0);
  Janela->Config = "dtpInicio||não é data;;cbxLookup||;;spnDias||x;;lstLinhas||;;";
  Form.lstLinhas->addItem("antiga");
  Janela->DefaultToObjeto(&Form.Form, &Form.Form);
  EXPECT_EQ(Form.dtpInicio->Date(), QDate(2020, 1, 1));
  // The date above kept its value, but the empty key takes the combo from item 0 to no selection,
  // which is -1. The empty list entry likewise removes the line "antiga".
  EXPECT_EQ(Form.cbxLookup->currentIndex(), -1);
  EXPECT_EQ(Form.spnDias->value(), 0);
  EXPECT_EQ(Form.lstLinhas->count(), 0);
}

// The defaults text has the suite's format, with no escaping: a value holding ";;" or ending in
// ";", or a list line holding a line break, is refused when stored, in a message naming the field,
// and the stored defaults stay as they were. Every other value comes back as it was, a list of one empty line included; a list
// is written as the suite's other programs write it, each line followed by CR LF.
TEST_F(RotinasMenu, DefaultsQueOFormatoNaoGuardaSaoRecusados)
{
  const auto linhas = [](const QListWidget* lista) {
    QStringList l;
    for (int i = 0; i < lista->count(); ++i)
      l << lista->item(i)->text();
    return l;
  };
  // Runs a new query on each call to see the current row. One row is enough to read because every
  // case stores under the same form name; with no row the result is a null string.
  const auto guardado = [this] {
    QSqlQuery q(Programa.Banco().Conexao());
    q.exec("select CONFIGURACAO from GER_DEFAULT");
    return q.next() ? q.value(0).toString() : QString();
  };
  // Each case gives new texts for edtNome, lstLinhas and memObs. A value ending in ";" is refused
  // because "lista;" plus the closing ";;" makes ";;;", where the end of the value is unclear.
  // "a;;cbxTipo||0" would be read back as an entry for another control. A ";" at the start or in
  // the middle does no harm.
  const struct
  {
    QString sNome;
    QStringList lLinhas;
    QString sObs;
    QString sRecusado; // the field named by the refusal; empty: kept
    bool bQuebra = false; // refused for a line break
  } casos[] = {
      {"a;b", {"x"}, "obs", ""},
      {"nome", {""}, ";obs", ""},
      {"nome", {"", "a", "", ""}, "obs", ""},
      {"lista;", {}, "obs", "Nome do cliente"},
      {"a;;b", {}, "obs", "Nome do cliente"},
      {"a;;cbxTipo||0", {}, "obs", "Nome do cliente"},
      {"nome", {"x;;y"}, "obs", "lstLinhas"},
      {"nome", {}, "obs;", "Opções"},
      {"nome", {"a\r\nb"}, "obs", "lstLinhas", true},
      {"nome", {"a", "b\nc"}, "obs", "lstLinhas", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sNome.toStdString() + " / " + c.lLinhas.join("|").toStdString() + " / " + c.sObs.toStdString());
    TFormularioDefaults Gravado;
    // The refusal names the field as the user sees it. edtNome takes the caption of its buddy
    // label without "&" and ":", memObs has no label and takes the title of its group, and
    // lstLinhas has neither and appears by its object name.
    auto* lblNome = TFormularioDefaults::Cria<QLabel>("lblNome", &Gravado.Form);
    lblNome->setText("&Nome do cliente:");
    lblNome->setBuddy(Gravado.edtNome);
    Gravado.grpOpcoes->setTitle("Opções");
    Gravado.Preenche();
    Gravado.edtNome->setText("guardado");
    // First stores acceptable values, so a refusal later in the case has an earlier row that must
    // survive it.
    Janela->GravaDefault(&Gravado.Form, &Gravado.Form, true);
    const QString sGuardado = guardado();
    EXPECT_TRUE(sGuardado.contains("lstLinhas||linha 1\r\nlinha 2\r\n;;")) << sGuardado.toStdString();
    Gravado.edtNome->setText(c.sNome);
    Gravado.lstLinhas->clear();
    Gravado.lstLinhas->addItems(c.lLinhas);
    Gravado.memObs->setPlainText(c.sObs);
    // From here on only the messages of the second store count, which lets the checks expect none
    // or exactly one.
    Dialogos.Mensagens.clear();
    Janela->GravaDefault(&Gravado.Form, &Gravado.Form, true);
    TFormularioDefaults Novo;
    Janela->RestauraDefault(&Novo.Form, &Novo.Form);
    // True for every case, kept or refused: no text typed in another field may change this combo.
    EXPECT_EQ(Novo.cbxTipo->currentIndex(), 2);
    if (c.sRecusado.isEmpty()) {
      EXPECT_TRUE(Dialogos.Mensagens.isEmpty()) << UltimaMensagem().toStdString();
      EXPECT_EQ(Novo.edtNome->text(), c.sNome);
      EXPECT_EQ(linhas(Novo.lstLinhas), c.lLinhas);
      EXPECT_EQ(Novo.memObs->toPlainText(), c.sObs);
      continue;
    }
    // Fatal because the next check reads message 0. A failure here ends the whole test, not just
    // this case.
    ASSERT_EQ(Dialogos.Mensagens.size(), 1);
    EXPECT_EQ(Dialogos.Mensagens[0].sMensagem,
              c.bQuebra ? "Um item do campo \"" + c.sRecusado +
                              "\" contém uma quebra de linha e não pode ser gravado inteiro. Nada foi gravado; altere "
                              "o item e grave novamente."
                        : "O valor do campo \"" + c.sRecusado +
                              "\" termina em \";\" ou contém \";;\" e não pode ser gravado inteiro. Nada foi "
                              "gravado; altere o valor e grave novamente.");
    // The stored text must be identical to the one before the refused store, so the fields that
    // were acceptable are not saved on their own.
    EXPECT_EQ(guardado(), sGuardado);
    EXPECT_EQ(Novo.edtNome->text(), "guardado");
    EXPECT_EQ(linhas(Novo.lstLinhas), (QStringList{"linha 1", "linha 2"}));
  }
}

TEST_F(RotinasMenu, SomenteLeituraDosCamposDeDados)
{
  QWidget Form;
  auto* memo = new QPlainTextEdit(&Form);
  auto* edtDados = new QLineEdit(&Form);
  // Creating the link on the control is enough, and the pointer is not kept. It is the only
  // difference between edtDados and edtSolto, and it decides which of them becomes read-only.
  new TFieldDataLink(edtDados);
  auto* edtSolto = new QLineEdit(&Form);
  auto* chkDados = new QCheckBox(&Form);
  new TFieldDataLink(chkDados);
  auto* cbxZep = new TDBComboBoxZEP(&Form);
  auto* btnNovo = new QToolButton(&Form);
  // The two buttons differ only in object name, yet btnNovo is disabled and btnFechar stays
  // usable, so a read-only form can still be closed.
  btnNovo->setObjectName("btnNovo");
  auto* btnFechar = new QToolButton(&Form);
  btnFechar->setObjectName("btnFechar");

  Janela->HabilitaDesabilitaCampos(&Form, false);
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_TRUE(edtDados->isReadOnly());
  EXPECT_FALSE(edtSolto->isReadOnly());
  // A Qt check box has no read-only mode. It is made to let mouse events through and to refuse
  // focus, which stops the user from changing it without greying it out.
  EXPECT_TRUE(chkDados->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(chkDados->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(cbxZep->isEnabled());
  EXPECT_FALSE(btnNovo->isEnabled());
  EXPECT_TRUE(btnFechar->isEnabled());

  // Switching back must undo each of the changes, including the focus policy, which only has to be
  // something other than NoFocus.
  Janela->HabilitaDesabilitaCampos(&Form, true);
  EXPECT_FALSE(memo->isReadOnly());
  EXPECT_FALSE(edtDados->isReadOnly());
  EXPECT_FALSE(chkDados->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_NE(chkDados->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(cbxZep->isEnabled());
  EXPECT_TRUE(btnNovo->isEnabled());
}

TEST_F(RotinasMenu, CaixaSobre)
{
  // Gives the last search a known moment, so the label's day/month/year text can be compared
  // exactly.
  Programa.Banco().Executa({"update GER_EMPRESA set ULTIMA_BUSCA_SCRIPT = '2026-03-27 18:05:09' where EMPRESA = 1"});
  Janela->ExecutaMenuFixo(999000);
  ASSERT_TRUE(FrmSobre);
  // Kept to prove later that a second request reuses the same window. It dangles once the box is
  // freed, so after that only FrmSobre is looked at.
  TFrmSobre* pSobre = FrmSobre;
  EXPECT_EQ(pSobre->windowTitle(), "Sobre");
  EXPECT_EQ(pSobre->lblVerPrograma->text(), "Programa versão: 5.19");
  EXPECT_EQ(pSobre->lblVersao->text(), "Trov DMS");
  EXPECT_EQ(pSobre->lblDtaComp->text(), "Data de compilação: 28/03/2026 - 04:14");
  EXPECT_EQ(pSobre->lblDriverConexao->text(), "Driver da conexão: " + Janela->AplicacaoPrograma()->DriverBanco());
  EXPECT_EQ(pSobre->lblUltimaBuscaScript->text(), "Última busca atualização BD: 27/03/2026 18:05:09");
  EXPECT_EQ(pSobre->PageControl1->currentWidget(), pSobre->tabBanco);
  // No module library on this workstation: the six names with "ND".
  QStringList lstModulos;
  // Walks the dataset from the first record, joining name, version and build date, so that one
  // list comparison covers all records and their order.
  for (pSobre->cdsModulos->First(); !pSobre->cdsModulos->Eof(); pSobre->cdsModulos->Next())
    lstModulos << pSobre->cdsModulos->FieldByName("MODULO")->AsString() + " " +
                      pSobre->cdsModulos->FieldByName("VERSAO")->AsString() + " " +
                      pSobre->cdsModulos->FieldByName("DTA_BUILD")->AsString();
  EXPECT_EQ(lstModulos,
            (QStringList{"TrovDmsNfeCon.dll ND ND", "TrovDmsNfeDb.dll ND ND", "TrovDmsNfeDanfe.dll ND ND",
                         "TrovDmsNfseCon.dll ND ND", "TrovDmsNfseDb.dll ND ND", "TrovDmsNfseImp.dll ND ND"}));
  EXPECT_EQ(TFrmSobre::UrlNotasAlteracoes().scheme(), "https");
  EXPECT_EQ(TFrmSobre::UrlNotasAlteracoes().path(), "/pages/viewpage.action");
  EXPECT_EQ(TFrmSobre::UrlNotasAlteracoes().query(), "pageId=304502307");
  // A second request shows the open box; OK closes and frees it.
  Janela->ExecutaMenuFixo(999000);
  EXPECT_EQ(FrmSobre, pSobre);
  pSobre->Button1->click();
  // A deferred deletion waits for the event loop, which does not run here. Sending the
  // DeferredDelete events carries it out at once, and FrmSobre must then be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FrmSobre, nullptr);
}

// Needs no window or database, since the command is built from the name of the database kind
// alone. All three texts give the date in the same form: in SQL Server, style 103 is dd/mm/yyyy
// and 108 is hh:mm:ss, joined by a space to match the DD/MM/YYYY HH24:MI:SS mask of the others.
TEST(ComandoUltimaBusca, ExpressaoPorBanco)
{
  EXPECT_EQ(TFrmSobre::ComandoUltimaBusca("ORACLE"),
            "select TO_CHAR(ULTIMA_BUSCA_SCRIPT, 'DD/MM/YYYY HH24:MI:SS') ULTIMA_BUSCA from GER_EMPRESA  where "
            "EMPRESA = 1");
  EXPECT_EQ(TFrmSobre::ComandoUltimaBusca("SQLSERVER"),
            "select convert(varchar, ULTIMA_BUSCA_SCRIPT, 103) + ' ' + convert(varchar, ULTIMA_BUSCA_SCRIPT, 108) "
            "ULTIMA_BUSCA from GER_EMPRESA  where EMPRESA = 1");
  // DB2 refuses SQL Server's convert() and "+" between texts.
  EXPECT_EQ(TFrmSobre::ComandoUltimaBusca("DB2"),
            "select VARCHAR_FORMAT(ULTIMA_BUSCA_SCRIPT, 'DD/MM/YYYY HH24:MI:SS') ULTIMA_BUSCA from GER_EMPRESA  where "
            "EMPRESA = 1");
  // The other kinds' texts go to their dialect check.
  for (const char* sBanco : {"ORACLE", "SQLSERVER", "DB2"})
    CapturaTextoDoTipo(QLatin1String(sBanco), TFrmSobre::ComandoUltimaBusca(QLatin1String(sBanco)));
}

// A program run with the user gets the signed-in user as its argument and his current password
// in its environment, whatever a later sign-in left typed: after Trocar Usuário with another user
// and password typed and cancelled, and after Alterar Senha.
TEST_F(RotinasMenu, ProgramaComUsuarioRecebeOUsuarioDaSessao)
{
  const QString sPrograma = ProgramaDeTeste("prog_sessao");
  Programa.Banco().Executa({QStringLiteral("insert into GER_MENU (MENU, DES_MENU, TIPO, ATIVO, PROGRAMA) "
                                           "values (100001, 'Mesmo usuário', 'V', 'S', '%1')")
                                .arg(sPrograma)});
  // The offscreen platform activates no window by itself.
  const auto ativa = [](QWidget* w) {
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, iEsperaTeste));
  };
  // Selecting everything and deleting it first keeps text already in the field from mixing with
  // what is typed.
  const auto digita = [](QLineEdit* edt, const char* sTexto) {
    edt->setFocus();
    edt->selectAll();
    QTest::keyClick(edt, Qt::Key_Delete);
    QTest::keyClicks(edt, QString::fromUtf8(sTexto));
  };
  // The order of the cases matters: the second changes the password, so the first, which expects
  // the old one, has to run before it. sComo also serves as the expected value of sModal, so the
  // space at its end counts.
  const struct
  {
    const char* sComo;
    int iMenu;
    std::function<void(QWidget*)> fResponde;
    QStringList lRecebido;
  } Casos[] = {
      {"Identificação ", 12000,
       [&](QWidget* w) {
         auto* login = qobject_cast<TfrmLogin*>(w);
         ativa(w);
         // Another user and password are typed and then dropped with Escape. The program started
         // afterwards must still receive DEMO and SEGREDO.
         digita(login->edtUsuario, "OUTRO");
         digita(login->edtSenha, "segredo");
         QTest::keyClick(login->edtSenha, Qt::Key_Escape);
       },
       {"arg:DEMO", "senha:SEGREDO"}},
      {"Altera Senha", 14000,
       [&](QWidget* w) {
         auto* senha = qobject_cast<TfrmMntSenha*>(w);
         ativa(w);
         digita(senha->edtSenhaAtual, "SEGREDO");
         digita(senha->edtNovaSenha, "Nova1");
         digita(senha->edtConfirmacao, "Nova1");
         QTest::keyClick(senha->edtConfirmacao, Qt::Key_Return);
         // Closes the window if Return did not, so the modal call ends and the test goes on to
         // report the difference.
         if (w->isVisible())
           w->close();
       },
       {"arg:DEMO", "senha:Nova1"}},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sComo);
    sModal.clear();
    // The answer is registered before the menu runs, because the modal window holds up
    // ExecutaMenuFixo until it is closed.
    RespondeProximoModal(c.fResponde);
    Janela->ExecutaMenuFixo(c.iMenu);
    EXPECT_EQ(sModal, QString::fromUtf8(c.sComo));
    EXPECT_EQ(Janela->TextoPainel(1), "Usuário: DEMO");
    Janela->mniItemVariavelClick(100001);
    EXPECT_EQ(Saida(sPrograma), c.lRecebido);
    // Saida returns as soon as the file exists, so without this removal the second case would read
    // the output of the first.
    QFile::remove(sPrograma + ".saida");
  }
  // Confirms that the password really was changed, and that starting the program afterwards raised
  // no further message.
  EXPECT_EQ(UltimaMensagem(), "Senha alterada com sucesso.");
}

} // namespace
