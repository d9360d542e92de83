// The working window's controls, by part of the form: its top (kind and buttons), each option page,
// the cleaning of the parts' code, each tab; then their signals and the keyboard's order.
#include "updater/AtualizaDados.h"
#include "updater/AtualizaDadosComum.h"

#include "ui/DBGridZEP.h"
#include "ui/DatePicker.h"
#include "ui/RadioGroup.h"
#include "ui/SelRegistro.h"
#include "ui/TextoColuna.h"

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A CNPJ of digits, or an alphanumeric one (letters in its first twelve characters, upper case).
const QString sMascaraCNPJ = QStringLiteral(">NN.NNN.NNN/NNNN-99;_");

// Names a control and hands back the same pointer with its own type, so that creation, naming and
// assignment to a member fit in one expression. The name is read as Latin-1, which suits the plain
// ASCII literals used here.
template <class T>
T* Nomeado(T* w, const char* sNome)
{
  // findChild and the style sheets look a control up by this name, so renaming one can break a
  // lookup without any error from the compiler.
  w->setObjectName(QString::fromLatin1(sNome));
  return w;
}

// The button belongs to pai through Qt's ownership, but it is neither laid out nor connected yet:
// GrupoSelecao places it and ConectaControles gives it its action.
QToolButton* BotaoSelecao(QWidget* pai, const char* sNome)
{
  auto* b = Nomeado(new QToolButton(pai), sNome);
  b->setText(QStringLiteral("..."));
  return b;
}

// A group box holding an edit and its picker button side by side.
QGroupBox* GrupoSelecao(QWidget* pai, const char* sNome, const QString& sTitulo, QLineEdit*& edt, const char* sEdit,
                        QToolButton*& btn, const char* sBotao)
{
  // The edit and the button go back through reference parameters, straight into the form's
  // members. Those members point to nothing usable until this call has run, which is why signals
  // and tab order are dealt with after all the pages.
  auto* g = Nomeado(new QGroupBox(sTitulo, pai), sNome);
  auto* l = new QHBoxLayout(g);
  edt = Nomeado(new QLineEdit(g), sEdit);
  btn = BotaoSelecao(g, sBotao);
  l->addWidget(edt);
  l->addWidget(btn);
  return g;
}

// Both pickers come back through references, as in GrupoSelecao. They have to be created before
// the loop, because its list copies the two pointers as they are at that moment.
QGroupBox* GrupoPeriodo(QWidget* pai, const char* sNome, const QString& sTitulo, TDatePicker*& edtIni, const char* sIni,
                        TDatePicker*& edtFim, const char* sFim)
{
  auto* g = Nomeado(new QGroupBox(sTitulo, pai), sNome);
  auto* l = new QGridLayout(g);
  edtIni = Nomeado(new TDatePicker(g), sIni);
  edtFim = Nomeado(new TDatePicker(g), sFim);
  // The period is a filter: empty until the user fills it.
  for (TDatePicker* d : {edtIni, edtFim}) {
    d->AllowNoDate = true;
    d->Clear();
  }
  // Cells are given as row, column: captions in row 0 and pickers in row 1, so the start date
  // fills column 0 and the end date column 1.
  l->addWidget(new QLabel(QStringLiteral("Data Inicial"), g), 0, 0);
  l->addWidget(edtIni, 1, 0);
  l->addWidget(new QLabel(QStringLiteral("Data Final"), g), 0, 1);
  l->addWidget(edtFim, 1, 1);
  return g;
}

} // namespace

// Builds the form from top to bottom, and the order counts. pnlGeral must exist before CriaTopo
// and CriaRemoverCaracteres, which use it as a parent, and the signals, the tab order and the
// event filters come last because they need every control in place.
void TfrmAtualizaDados::CriaControles()
{
  auto* lForm = new QVBoxLayout(this);
  pnlGeral = Nomeado(new QWidget(this), "pnlGeral");
  // The stretch of 1 gives this panel all the spare height; the progress panel and the status bar,
  // added without one, keep their natural height.
  lForm->addWidget(pnlGeral, 1);
  auto* lGeral = new QVBoxLayout(pnlGeral);
  // lForm already has the margin of the window; a second one here would indent the content twice.
  lGeral->setContentsMargins(0, 0, 0, 0);

  // Kind of items and the form's buttons.
  lGeral->addLayout(CriaTopo());

  // Option pages, one visible at a time, without tabs, beside the cleaning of the parts' public code.
  auto* lOpcoes = new QHBoxLayout;
  lGeral->addLayout(lOpcoes);
  pcOptions = Nomeado(new QTabWidget(pnlGeral), "pcOptions");
  pcOptions->tabBar()->hide();
  // Its tab bar is hidden: the keyboard goes through the page's own controls only.
  pcOptions->tabBar()->setFocusPolicy(Qt::NoFocus);
  pcOptions->setFocusPolicy(Qt::NoFocus);
  lOpcoes->addWidget(pcOptions, 1);
  // The pages are created without a parent and addTab takes them over. The order of the calls
  // fixes their indexes, 0 for parts and vehicles and 1 for services; the empty captions do not
  // matter, as the tab bar is hidden.
  pcOptions->addTab(CriaPaginaPecasVeiculos(), QString());
  pcOptions->addTab(CriaPaginaServicos(), QString());
  lOpcoes->addWidget(CriaRemoverCaracteres());

  // Search, result and log; each tab reached by its mnemonic too.
  PageControl1 = Nomeado(new QTabWidget(pnlGeral), "PageControl1");
  lGeral->addWidget(PageControl1, 1);
  // The ampersands give Alt+N, Alt+D and Alt+O. No letter is repeated among the mnemonics set here
  // for tabs, buttons, options and labels; a shared letter would make the key ambiguous, so check
  // the others before adding one.
  PageControl1->addTab(CriaAbaBusca(), QStringLiteral("Busca &Notas"));
  PageControl1->addTab(CriaAbaResultado(), QStringLiteral("Resulta&do"));
  PageControl1->addTab(CriaAbaLog(), QStringLiteral("L&og de Execução"));

  // Bottom: progress and status bar.
  pnlProgresso = Nomeado(new QWidget(this), "pnlProgresso");
  auto* lProgresso = new QHBoxLayout(pnlProgresso);
  lProgresso->setContentsMargins(0, 0, 0, 0);
  cxProgressBar = Nomeado(new QProgressBar(pnlProgresso), "cxProgressBar");
  cxProgressBar->setTextVisible(true);
  // Starts hidden, and a hidden widget takes no room in its layout, so the panel stays thin until
  // the bar is shown.
  cxProgressBar->setVisible(false);
  lProgresso->addWidget(cxProgressBar);
  lForm->addWidget(pnlProgresso);
  bar = Nomeado(new QStatusBar(this), "bar");
  lForm->addWidget(bar);
  SelecionaRegistros = Nomeado(new TSelRegistro(this), "SelecionaRegistros");

  // Connected only now, after the first radio items are chosen and the tabs added. Those steps
  // change the current item and the current tab, and with the connections made earlier they would
  // run the handlers on a half-built form.
  ConectaControles();
  DefineOrdemTab();
  // findChildren goes down through all levels, so it reaches the edits inside groups and tabs,
  // even the line edit that each spin box keeps within itself. A control created after this point
  // would not be filtered.
  for (QLineEdit* e : findChildren<QLineEdit*>())
    e->installEventFilter(this);
  // The spin box itself is filtered as well as its inner edit, so the event filter can be called
  // for either object and has to tell them apart by the watched one.
  for (QAbstractSpinBox* e : findChildren<QAbstractSpinBox*>())
    e->installEventFilter(this);
}

// The controls already belong to pnlGeral, but the layout returned has no owner until
// CriaControles adds it to the panel's own layout.
QHBoxLayout* TfrmAtualizaDados::CriaTopo()
{
  auto* lTopo = new QHBoxLayout;
  rbtTipoItens = Nomeado(new TRadioGroup(QStringLiteral(" Tipo "), 3, pnlGeral), "rbtTipoItens");
  rbtTipoItensPecas = rbtTipoItens->AdicionaItem(QStringLiteral("&Peças"), QStringLiteral("rbtTipoItensPecas"));
  rbtTipoItensVeiculos =
      rbtTipoItens->AdicionaItem(QStringLiteral("Veí&culos"), QStringLiteral("rbtTipoItensVeiculos"));
  rbtTipoItensServicos =
      rbtTipoItens->AdicionaItem(QStringLiteral("Ser&viços"), QStringLiteral("rbtTipoItensServicos"));
  // The kind constant serves as an item index, so the items must be added in the order of those
  // constants. The choice is made after the three items exist and before its signal is connected.
  rbtTipoItens->SetItemIndex(tiPecas);
  lTopo->addWidget(rbtTipoItens);
  lTopo->addStretch(1);
  btnLimpar = Nomeado(new QPushButton(QStringLiteral("&Limpar"), pnlGeral), "btnLimpar");
  btnLimpar->setToolTip(QStringLiteral("Limpa os campos"));
  btnExecutar = Nomeado(new QPushButton(QStringLiteral("&Executar"), pnlGeral), "btnExecutar");
  btnExecutar->setDefault(true);
  // Starts disabled. Within this file only typing a folder turns it on, in ConectaControles; the
  // default button does not answer Enter while it is disabled.
  btnExecutar->setEnabled(false);
  btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), pnlGeral), "btnFechar");
  lTopo->addWidget(btnLimpar);
  lTopo->addWidget(btnExecutar);
  lTopo->addWidget(btnFechar);
  return lTopo;
}

// One page serves two kinds, parts and vehicles. Each group fills its edit and button members as
// it is created, and the grid then places the groups in two columns.
QWidget* TfrmAtualizaDados::CriaPaginaPecasVeiculos()
{
  tsPecasVeic = Nomeado(new QWidget, "tsPecasVeic");
  auto* lPecas = new QGridLayout(tsPecasVeic);
  grpEmpRev = GrupoSelecao(tsPecasVeic, "grpEmpRev", QStringLiteral("Empresa/Revenda"), edtEmpresaRevenda,
                           "edtEmpresaRevenda", btnSelEmpresaRevenda, "btnSelEmpresaRevenda");
  GrpTransacoes = GrupoSelecao(tsPecasVeic, "GrpTransacoes", QStringLiteral("Transações de Entrada"), edtTransacoes,
                               "edtTransacoes", bselTransacao, "bselTransacao");
  chkLerDiretorio =
      Nomeado(new QCheckBox(QStringLiteral("Ler X&MLs do diretório de backup"), tsPecasVeic), "chkLerDiretorio");
  gbxDiretorio = Nomeado(new QGroupBox(tsPecasVeic), "gbxDiretorio");
  auto* lDir = new QVBoxLayout(gbxDiretorio);
  lblDiretorioXML =
      Nomeado(new QLabel(QStringLiteral("Diretório de leitura dos XMLs:"), gbxDiretorio), "lblDiretorioXML");
  edtDirEntradaXML = Nomeado(new QLineEdit(gbxDiretorio), "edtDirEntradaXML");
  lDir->addWidget(lblDiretorioXML);
  lDir->addWidget(edtDirEntradaXML);
  lblPrefixos = Nomeado(new QLabel(QStringLiteral("Prefi&xos:"), tsPecasVeic), "lblPrefixos");
  edtPrefixos = Nomeado(new QLineEdit(tsPecasVeic), "edtPrefixos");
  // The mnemonic of a label acts through its buddy: Alt+X moves the focus to the prefixes edit.
  lblPrefixos->setBuddy(edtPrefixos);
  lPecas->addWidget(grpEmpRev, 0, 0);
  lPecas->addWidget(GrpTransacoes, 0, 1);
  // The last two numbers are the row span and the column span: the check box and the folder group
  // take one row each across both columns.
  lPecas->addWidget(chkLerDiretorio, 1, 0, 1, 2);
  lPecas->addWidget(gbxDiretorio, 2, 0, 1, 2);
  lPecas->addWidget(lblPrefixos, 3, 0);
  lPecas->addWidget(edtPrefixos, 3, 1);
  return tsPecasVeic;
}

// Has pickers and edits of its own, apart from those of the parts page and of the search tab, so
// what is typed in one place does not appear in the others.
QWidget* TfrmAtualizaDados::CriaPaginaServicos()
{
  tsServicos = Nomeado(new QWidget, "tsServicos");
  auto* lServ = new QGridLayout(tsServicos);
  grpPeriodoServ = GrupoPeriodo(tsServicos, "grpPeriodoServ", QStringLiteral(" Período de Emissão "), edtDataIniServ,
                                "edtDataIniServ", edtDataFimServ, "edtDataFimServ");
  grpTransacServ = GrupoSelecao(tsServicos, "grpTransacServ", QStringLiteral("Transações de Entrada"), edtTransacServ,
                                "edtTransacServ", bselTransacaoServ, "bselTransacaoServ");
  grpRevendas = GrupoSelecao(tsServicos, "grpRevendas", QStringLiteral(" Revendas "), edtRevendas, "edtRevendas",
                             btnSelRevendas, "btnSelRevendas");
  lServ->addWidget(grpPeriodoServ, 0, 0);
  lServ->addWidget(grpTransacServ, 0, 1);
  lServ->addWidget(grpRevendas, 1, 0, 1, 2);
  return tsServicos;
}

// Needs pnlGeral as parent. The box stands beside the option pages rather than inside one, so it
// is not swapped out when the visible page changes.
QGroupBox* TfrmAtualizaDados::CriaRemoverCaracteres()
{
  gbxRemoverCaracteres = Nomeado(
      new QGroupBox(QStringLiteral("Remover caracteres no código público do item"), pnlGeral), "gbxRemoverCaracteres");
  auto* lRemover = new QVBoxLayout(gbxRemoverCaracteres);
  // Creates, names and places one check box. Each call adds below the one before, so the order of
  // the calls is the order on screen; DefineOrdemTab repeats it for the keyboard and has to be
  // kept in step.
  const auto marca = [this, lRemover](const char* sNome, const QString& sTexto) {
    auto* c = Nomeado(new QCheckBox(sTexto, gbxRemoverCaracteres), sNome);
    lRemover->addWidget(c);
    return c;
  };
  ckbRemoverZeros = marca("ckbRemoverZeros", QStringLiteral("&Zeros à esquerda"));
  ckbRemoverEspacos = marca("ckbRemoverEspacos", QStringLiteral("Espa&ços"));
  ckbRemoverBarras = marca("ckbRemoverBarras", QStringLiteral("Ba&rras"));
  ckbRemoveponto = marca("ckbRemoveponto", QStringLiteral("Pon&tos"));
  ckbRemovertraco = marca("ckbRemovertraco", QStringLiteral("&Hífen"));
  auto* lRetirar = new QHBoxLayout;
  rgpRetirar = Nomeado(new TRadioGroup(QStringLiteral("Retirar"), 3, gbxRemoverCaracteres), "rgpRetirar");
  rgpRetirarPrefixo = rgpRetirar->AdicionaItem(QStringLiteral("Prefixo"), QStringLiteral("rgpRetirarPrefixo"));
  rgpRetirarSufixo = rgpRetirar->AdicionaItem(QStringLiteral("Sufixo"), QStringLiteral("rgpRetirarSufixo"));
  rgpRetirarNenhum = rgpRetirar->AdicionaItem(QStringLiteral("Nenhum"), QStringLiteral("rgpRetirarNenhum"));
  // The constant is used as an item index, so it depends on the order in which the three items
  // above were added.
  rgpRetirar->SetItemIndex(rtPrefixo);
  lRetirar->addWidget(rgpRetirar);
  EdtRetirar = Nomeado(new QLineEdit(gbxRemoverCaracteres), "EdtRetirar");
  // The limit holds for typed, pasted and assigned text alike: anything after the third character
  // is cut.
  EdtRetirar->setMaxLength(3);
  // textEdited comes only from the user's editing, not from setText. Rewriting the text inside the
  // handler therefore does not call it again, as textChanged would.
  connect(EdtRetirar, &QLineEdit::textEdited, EdtRetirar, [this](const QString& s) {
    if (s != s.toUpper()) {
      // setText sends the cursor to the end, so its place is kept and put back. Typing "a" before
      // "BC" gives "aBC" with the cursor at 1; the text becomes "ABC" and the cursor returns to 1
      // instead of jumping to 3.
      const int iCursor = EdtRetirar->cursorPosition();
      EdtRetirar->setText(s.toUpper());
      EdtRetirar->setCursorPosition(iCursor);
    }
  });
  lRetirar->addWidget(EdtRetirar);
  lRemover->addLayout(lRetirar);
  return gbxRemoverCaracteres;
}

QWidget* TfrmAtualizaDados::CriaAbaBusca()
{
  tabBusca = Nomeado(new QWidget, "tabBusca");
  auto* lBusca = new QVBoxLayout(tabBusca);
  auto* grpFiltro = Nomeado(new QGroupBox(QStringLiteral("Filtro Notas do Banco de Dados"), tabBusca), "grpFiltro");
  auto* lFiltro = new QGridLayout(grpFiltro);
  edtNumeroNota = Nomeado(new QSpinBox(grpFiltro), "edtNumeroNota");
  // The largest number has nine digits and still fits the int that a spin box works with; the
  // lower limit of 0 stands for no filter.
  edtNumeroNota->setRange(0, 999999999);
  edtSerie = Nomeado(new QSpinBox(grpFiltro), "edtSerie");
  edtSerie->setRange(0, 999);
  // An emptied box filters nothing: it reads as 0, not as the number it held.
  for (QSpinBox* e : {edtNumeroNota, edtSerie})
    e->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  edtCNPJ = Nomeado(new QLineEdit(grpFiltro), "edtCNPJ");
  // Because of the mask, text() keeps the separators even when nothing was typed: an empty field
  // reads "../-", not an empty string. Whoever reads it has to drop them before testing for empty.
  edtCNPJ->setInputMask(sMascaraCNPJ);
  grpPeriodoDatas = GrupoPeriodo(grpFiltro, "grpPeriodoDatas", QStringLiteral("Período de Emissão"), edtDataIni,
                                 "edtDataIni", edtDataFin, "edtDataFin");
  btnBuscar = Nomeado(new QPushButton(QStringLiteral("&Buscar"), grpFiltro), "btnBuscar");
  lFiltro->addWidget(new QLabel(QStringLiteral("Número"), grpFiltro), 0, 0);
  lFiltro->addWidget(edtNumeroNota, 1, 0);
  lFiltro->addWidget(new QLabel(QStringLiteral("Série"), grpFiltro), 0, 1);
  lFiltro->addWidget(edtSerie, 1, 1);
  lblCNPJ = Nomeado(new QLabel(TituloCNPJ(false), grpFiltro), "lblCNPJ");
  lFiltro->addWidget(lblCNPJ, 0, 2);
  lFiltro->addWidget(edtCNPJ, 1, 2);
  // Takes both rows, 0 and 1, so the group stands beside the captions and their edits rather than
  // under them.
  lFiltro->addWidget(grpPeriodoDatas, 0, 3, 2, 1);
  lFiltro->addWidget(btnBuscar, 1, 4);
  lBusca->addWidget(grpFiltro);
  // Takes the spare height, which keeps the filter group at the top of the tab.
  lBusca->addStretch(1);
  return tabBusca;
}

QWidget* TfrmAtualizaDados::CriaAbaResultado()
{
  tabResultado = Nomeado(new QWidget, "tabResultado");
  auto* lResultado = new QVBoxLayout(tabResultado);
  gridResultado = Nomeado(new TDBGridZEP(tabResultado), "gridResultado");
  // Connection and user are read once, while the form is being built, so conPv and aplPv must be
  // ready before CriaControles is called.
  gridResultado->SQLConnection = conPv.SQLConnection();
  gridResultado->Usuario = aplPv.Usuario();
  // With this policy a right click emits customContextMenuRequested, which the connection below
  // answers by opening the menu; under the default policy the signal is not emitted.
  gridResultado->setContextMenuPolicy(Qt::CustomContextMenu);
  // The text comes from CNPJMostrado by row number, so what is shown need not be what the cell
  // holds. It is only created here; no column of the grid is given it in this method.
  pPvTextoCNPJ = TTextoColuna::DaLinha([this](const QModelIndex& i) { return CNPJMostrado(i.row()); }, Qt::AlignLeft,
                                       gridResultado);
  // Tab leaves the grid (the arrows move between its cells); the last column takes the room left,
  // its contents shown whole.
  gridResultado->setTabKeyNavigation(false);
  gridResultado->SetUltimaColunaOcupaOResto(true);
  popResultado = Nomeado(new QMenu(this), "popResultado");
  AtualizaNota = Nomeado(popResultado->addAction(QStringLiteral("Atualiza Nota Selecionada")), "AtualizaNota");
  // In a scrolling view the point is relative to the viewport, not to the whole widget. Mapping it
  // from the grid itself would shift the menu by the size of the headers.
  connect(gridResultado, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popResultado->popup(gridResultado->viewport()->mapToGlobal(p)); });
  lResultado->addWidget(gridResultado);
  return tabResultado;
}

QWidget* TfrmAtualizaDados::CriaAbaLog()
{
  tabLog = Nomeado(new QWidget, "tabLog");
  auto* lLog = new QVBoxLayout(tabLog);
  pnlCabecalho = Nomeado(new QLabel(sCabecalhoLogNotas, tabLog), "pnlCabecalho");
  mmoLog = Nomeado(new TMemoLinhas(tabLog), "mmoLog");
  // A bar that is always there keeps the width of the text area constant while lines are added.
  mmoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont fonte(QStringLiteral("Courier New"));
  // Where Courier New is not installed, the hint makes Qt look for another typewriter face. The
  // heading and the log share this font so that the columns of the heading stay above those of the
  // lines.
  fonte.setStyleHint(QFont::TypeWriter);
  mmoLog->setFont(fonte);
  pnlCabecalho->setFont(fonte);
  pnlBotoes = Nomeado(new QWidget(tabLog), "pnlBotoes");
  auto* lBotoes = new QHBoxLayout(pnlBotoes);
  lBotoes->addStretch(1);
  btnSalvarLog = Nomeado(new QPushButton(QStringLiteral("&Salvar Log"), pnlBotoes), "btnSalvarLog");
  btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir Erros"), pnlBotoes), "btnImprimir");
  // Starts disabled, since a form just built has no errors to print.
  btnImprimir->setEnabled(false);
  lBotoes->addWidget(btnSalvarLog);
  lBotoes->addWidget(btnImprimir);
  lLog->addWidget(pnlCabecalho);
  lLog->addWidget(mmoLog, 1);
  lLog->addWidget(pnlBotoes);
  return tabLog;
}

// Each signal goes through a small lambda that drops its arguments and calls a handler of the
// form. Giving this as the context object ends the connection when the form is destroyed.
void TfrmAtualizaDados::ConectaControles()
{
  connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
  connect(btnExecutar, &QPushButton::clicked, this, [this] { btnExecutarClick(); });
  connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
  connect(rbtTipoItens, &TRadioGroup::ItemIndexChanged, this, [this] { rbtTipoItensClick(); });
  // toggled is also emitted when code changes the box, not only on a click, so the handler runs in
  // both cases.
  connect(chkLerDiretorio, &QCheckBox::toggled, this, [this] { chkLerDiretorioClick(); });
  connect(edtDirEntradaXML, &QLineEdit::returnPressed, this, [this] { edtDirEntradaXMLExit(); });
  // A folder being typed may be run at once: Executar checks it then.
  connect(edtDirEntradaXML, &QLineEdit::textEdited, this, [this] {
    // Both tests are needed: the folder counts only while the box is checked, and it belongs to
    // the page of parts and vehicles. This handler only enables the button; emptying the folder
    // does not disable it again here.
    if (chkLerDiretorio->isChecked() && TipoItens() != tiServicos)
      btnExecutar->setEnabled(true);
  });
  connect(btnSelEmpresaRevenda, &QToolButton::clicked, this, [this] { btnSelEmpresaRevendaClick(); });
  connect(bselTransacao, &QToolButton::clicked, this, [this] { bselTransacaoClick(); });
  // Both transaction buttons call the same handler, with nothing to say which one was pressed, so
  // it has to work that out itself.
  connect(bselTransacaoServ, &QToolButton::clicked, this, [this] { bselTransacaoClick(); });
  connect(btnSelRevendas, &QToolButton::clicked, this, [this] { btnSelRevendasClick(); });
  connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
  connect(AtualizaNota, &QAction::triggered, this, [this] { AtualizaNotaClick(); });
  // Emitted for any change of tab, by mouse, mnemonic or code, so the handler of the log tab runs
  // whichever way it is reached.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
    if (PageControl1->currentWidget() == tabLog)
      tabLogShow();
  });
  // Buscar's mnemonic from the other tabs as well: it brings the search tab back and searches.
  auto* atalhoBuscar = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_B), this);
  // Limits the key to this form and the controls inside it, so that Alt+B in another window of the
  // program does not start a search here.
  atalhoBuscar->setContext(Qt::WidgetWithChildrenShortcut);
  // Off at the start because the search tab is the current one and its button already owns Alt+B;
  // two active owners would make the key ambiguous. It is set by hand, as the connection below
  // only acts when the tab changes.
  atalhoBuscar->setEnabled(false);
  connect(atalhoBuscar, &QShortcut::activated, this, [this] {
    // The tab comes back first, so that the button is visible when it is pressed. animateClick
    // then emits clicked, and the search takes the same path as a click of the mouse.
    PageControl1->setCurrentWidget(tabBusca);
    if (btnBuscar->isEnabled())
      btnBuscar->animateClick();
  });
  // Keeps exactly one owner of Alt+B at a time: the button's mnemonic on the search tab, this
  // shortcut on the others.
  connect(PageControl1, &QTabWidget::currentChanged, atalhoBuscar,
          [this, atalhoBuscar] { atalhoBuscar->setEnabled(PageControl1->currentWidget() != tabBusca); });
  connect(btnSalvarLog, &QPushButton::clicked, this, [this] { btnSalvarLogClick(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
}

void TfrmAtualizaDados::DefineOrdemTab()
{
  // Radio groups: Tab stops at the checked button of each. Disabled controls and those of the
  // hidden page or tab are passed over.
  const QList<QWidget*> lOrdem{rbtTipoItensPecas,
                               rbtTipoItensVeiculos,
                               rbtTipoItensServicos,
                               btnLimpar,
                               btnExecutar,
                               btnFechar,
                               edtEmpresaRevenda,
                               btnSelEmpresaRevenda,
                               edtTransacoes,
                               bselTransacao,
                               chkLerDiretorio,
                               edtDirEntradaXML,
                               edtPrefixos,
                               edtDataIniServ,
                               edtDataFimServ,
                               edtTransacServ,
                               bselTransacaoServ,
                               edtRevendas,
                               btnSelRevendas,
                               ckbRemoverZeros,
                               ckbRemoverEspacos,
                               ckbRemoverBarras,
                               ckbRemoveponto,
                               ckbRemovertraco,
                               rgpRetirarPrefixo,
                               rgpRetirarSufixo,
                               rgpRetirarNenhum,
                               EdtRetirar,
                               PageControl1,
                               edtNumeroNota,
                               edtSerie,
                               edtCNPJ,
                               edtDataIni,
                               edtDataFin,
                               btnBuscar,
                               gridResultado,
                               mmoLog,
                               btnSalvarLog,
                               btnImprimir};
  // Each call puts the second control right after the first, so the pairs must go from the first
  // to the last. With i = 1 the vehicles item follows the parts item, with i = 2 services follows
  // vehicles. Starting at 1 keeps i - 1 within the list. A control left out of the list falls back
  // on the order of creation.
  for (qsizetype i = 1; i < lOrdem.size(); ++i)
    setTabOrder(lOrdem[i - 1], lOrdem[i]);
}
