/*
 * Builds the about window once and fills it when the program shows it: the labels come from
 * constants, the application and one database query, and the module grid from an in-memory
 * dataset. The constructor creates the widgets and registers the window in FrmSobre; showEvent
 * then calls FormShow, which rebuilds and loads the module list. The grid only displays
 * cdsModulos, so it is detached whenever that dataset is closed. Closing the window undoes this
 * link, clears FrmSobre and lets Qt delete the object.
 */
#include "updater/Sobre.h"

#include "updater/Login.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "platform/ModulosFiscais.h"
#include "ui/DBGridZEP.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared on closing or destruction, by the instance it points to.
TFrmSobre* FrmSobre = nullptr;

namespace {

// Stands in both the version and the build column of a module whose lookup fails.
const QString sNaoDisponivel = QStringLiteral("ND");

// The logos are bold text labels, six points larger than the default font. All are created at once
// and bVisivel sets the starting state, which the constructor changes for the brand editions.
QLabel* Logo(QWidget* pai, const char* sNome, const char* sTexto, bool bVisivel)
{
  auto* lbl = new QLabel(QString::fromUtf8(sTexto), pai);
  lbl->setObjectName(QString::fromLatin1(sNome));
  lbl->setAlignment(Qt::AlignCenter);
  QFont fonte = lbl->font();
  fonte.setBold(true);
  fonte.setPointSize(fonte.pointSize() + 6);
  lbl->setFont(fonte);
  lbl->setVisible(bVisivel);
  return lbl;
}

QLabel* Rotulo(QWidget* pai, const char* sNome)
{
  auto* lbl = new QLabel(pai);
  lbl->setObjectName(QString::fromLatin1(sNome));
  return lbl;
}

} // namespace

// The application and the connection are kept as pointers and read again at each FormShow, so both
// must outlive the window.
TFrmSobre::TFrmSobre(TAplicacao& apl, TdmConexao& con, QWidget* pParent)
    : QWidget(pParent),
      cdsModulos(std::make_unique<TClientDataSet>()),
      AbreNavegador([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      pPvAplicacao(&apl),
      pPvConexao(&con)
{
  setObjectName(QStringLiteral("FrmSobre"));
  setWindowTitle(QStringLiteral("Sobre"));
  // Closing deletes the object, so it must be created with new and not be used after it is closed.
  setAttribute(Qt::WA_DeleteOnClose);
  cdsModulos->SetName(QStringLiteral("cdsModulos"));

  Image1 = Logo(this, "Image1", "Trov DMS", true);
  imgQV = Logo(this, "imgQV", "QV", false);
  imgVarrick = Logo(this, "imgVarrick", "Varrick", false);
  imgTrov = Logo(this, "imgTrov", "Trov", false);
  lblVersao = Rotulo(this, "lblVersao");
  lblVersao->setText(QStringLiteral("Trov DMS"));
  lblVerPrograma = Rotulo(this, "lblVerPrograma");
  lblDtaComp = Rotulo(this, "lblDtaComp");
  lblDriverConexao = Rotulo(this, "lblDriverConexao");
  lblUltimaBuscaScript = Rotulo(this, "lblUltimaBuscaScript");

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // Created without a parent; addTab below hands the page to the tab control, which then owns it.
  tabBanco = new QWidget;
  tabBanco->setObjectName(QStringLiteral("tabBanco"));
  auto* lblConvite =
      new QLabel(QStringLiteral("Conheça as novidades e correções desta versão nas notas de alterações."), tabBanco);
  lblConvite->setWordWrap(true);
  btnAlteracoes = new QPushButton(QStringLiteral("Acessar Notas de Alterações"), tabBanco);
  btnAlteracoes->setObjectName(QStringLiteral("btnAlteracoes"));
  auto* laBanco = new QVBoxLayout(tabBanco);
  laBanco->addWidget(lblConvite);
  laBanco->addWidget(btnAlteracoes);
  laBanco->addStretch();
  tabModulo = new QWidget;
  tabModulo->setObjectName(QStringLiteral("tabModulo"));
  grdModulos = new TDBGridZEP(tabModulo);
  grdModulos->setObjectName(QStringLiteral("grdModulos"));
  (new QVBoxLayout(tabModulo))->addWidget(grdModulos);
  PageControl1->addTab(tabBanco, QStringLiteral("Alterações"));
  PageControl1->addTab(tabModulo, QStringLiteral("Módulos"));

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));

  auto* laLogos = new QHBoxLayout;
  for (QLabel* lbl : {Image1, imgQV, imgVarrick, imgTrov})
    laLogos->addWidget(lbl);
  auto* laBotao = new QHBoxLayout;
  laBotao->addStretch();
  laBotao->addWidget(Button1);
  auto* laForm = new QVBoxLayout(this);
  laForm->addLayout(laLogos);
  for (QLabel* lbl : {lblVersao, lblVerPrograma, lblDtaComp, lblDriverConexao, lblUltimaBuscaScript})
    laForm->addWidget(lbl);
  laForm->addWidget(PageControl1, 1);
  laForm->addLayout(laBotao);

  // The brand editions show their own logos.
  if (apl.MostrarParametrosVarrick()) {
    Image1->setVisible(false);
    imgVarrick->setVisible(true);
    imgTrov->setVisible(true);
  }
  // Both conditions are needed here. This test is independent of the previous one, so when both
  // hold, three brand logos stand side by side and the general one stays hidden.
  if (apl.OrvaneQV() && apl.MostrarParametrosQV()) {
    Image1->setVisible(false);
    imgQV->setVisible(true);
  }

  connect(btnAlteracoes, &QPushButton::clicked, this, &TFrmSobre::btnAlteracoesClick);
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);
  FrmSobre = this;
}

void TFrmSobre::keyPressEvent(QKeyEvent* pEvento)
{
  // Only Esc alone closes the window; with Shift, Ctrl or another modifier the key goes on to the
  // default handling.
  if (pEvento->key() == Qt::Key_Escape && pEvento->modifiers() == Qt::NoModifier) {
    pEvento->accept();
    close();
    return;
  }
  QWidget::keyPressEvent(pEvento);
}

TFrmSobre::~TFrmSobre()
{
  // Covers a window destroyed without being closed, for instance together with its parent. The
  // comparison keeps an older instance from clearing the pointer of a newer one.
  if (FrmSobre == this)
    FrmSobre = nullptr;
}

void TFrmSobre::showEvent(QShowEvent* pEvento)
{
  QWidget::showEvent(pEvento);
  // A spontaneous show comes from the window system, such as a restore after minimizing; the query
  // and the module lookup are not repeated for it.
  if (!pEvento->spontaneous()) {
    FormShow();
    // The keyboard is on the box: Enter takes OK, Esc closes it.
    Button1->setFocus();
  }
}

// Each dialect formats the time as text in the server, under the same column name, so the caller
// needs no conversion. An unlisted kind falls to the convert() form. In the INTERBASE form, lpad
// turns day 7 into 07, and the first eight characters of the time drop the fraction of a second.
QString TFrmSobre::ComandoUltimaBusca(const QString& sBancoDados)
{
  QString sExpressao;
  if (sBancoDados == u"ORACLE")
    sExpressao = QStringLiteral("TO_CHAR(ULTIMA_BUSCA_SCRIPT, 'DD/MM/YYYY HH24:MI:SS') ULTIMA_BUSCA");
  else if (sBancoDados == u"DB2")
    // DB2 has neither convert() nor "+" between texts: its own formatting, to the same text.
    sExpressao = QStringLiteral("VARCHAR_FORMAT(ULTIMA_BUSCA_SCRIPT, 'DD/MM/YYYY HH24:MI:SS') ULTIMA_BUSCA");
  else if (sBancoDados == u"INTERBASE")
    // Firebird has no convert(): the same "dd/mm/yyyy hh:mm:ss" text built from its parts.
    sExpressao = QStringLiteral(
        "lpad(extract(day from ULTIMA_BUSCA_SCRIPT), 2, '0') || '/' || "
        "lpad(extract(month from ULTIMA_BUSCA_SCRIPT), 2, '0') || '/' || extract(year from ULTIMA_BUSCA_SCRIPT) || "
        "' ' || substring(cast(cast(ULTIMA_BUSCA_SCRIPT as time) as varchar(13)) from 1 for 8) ULTIMA_BUSCA");
  else
    sExpressao = QStringLiteral(
        "convert(varchar, ULTIMA_BUSCA_SCRIPT, 103) + ' ' + convert(varchar, ULTIMA_BUSCA_SCRIPT, 108) ULTIMA_BUSCA");
  return QStringLiteral("select ") + sExpressao + QStringLiteral(" from GER_EMPRESA ") +
         QStringLiteral(" where EMPRESA = 1");
}

QUrl TFrmSobre::UrlNotasAlteracoes()
{
  return QUrl(QStringLiteral("https://documentacao.trovdms.com.br/pages/viewpage.action?pageId=304502307"));
}

// Runs at each show by the program, so version, driver and last search are current every time. The
// query runs in the calling thread, and the window waits for it.
void TFrmSobre::FormShow()
{
  const TAplicacao& apl = *pPvAplicacao;
  lblVerPrograma->setText(QStringLiteral("Programa versão: ") + QString::fromLatin1(VersaoProgramaSobre));
  lblVersao->setText(QStringLiteral("Trov DMS"));
  lblDtaComp->setText(QStringLiteral("Data de compilação: ") + QString::fromLatin1(DataCompilacaoPrograma));
  lblDriverConexao->setText(QStringLiteral("Driver da conexão: ") + apl.DriverBanco());
  // An error leaves the time empty (the connection keeps and logs it).
  lblUltimaBuscaScript->setText(QStringLiteral("Última busca atualização BD: ") +
                                pPvConexao->ExecutaSQLString(ComandoUltimaBusca(apl.BancoDados())));
  // Returns to the first tab, whichever one was left open.
  PageControl1->setCurrentWidget(tabBanco);
  // CarregaModulos only appends, so the list is emptied first; otherwise a second show would list
  // each module twice.
  LimpaModulos();
  CarregaModulos();
}

void TFrmSobre::LimpaModulos()
{
  // The grid lets go of the dataset before it is closed and gets it back once the new structure
  // exists, so it never displays a dataset without columns.
  grdModulos->SetDataSet(nullptr);
  cdsModulos->Close();
  // The columns must be defined before CreateDataSet, which builds the empty dataset from them.
  // AppendRecord in CarregaModulos fills them in this order.
  cdsModulos->FieldDefs() = {{QStringLiteral("MODULO"), ftString, 60},
                             {QStringLiteral("VERSAO"), ftString, 30},
                             {QStringLiteral("DTA_BUILD"), ftString, 30}};
  cdsModulos->CreateDataSet();
  grdModulos->SetDataSet(cdsModulos.get());
}

void TFrmSobre::CarregaModulos()
{
  for (const QString& sModulo : ModulosFiscais::Modulos()) {
    QString sVersao, sTexto, sDataBuild;
    const bool bAchou = ModulosFiscais::VersaoModulo(sModulo, sVersao, sTexto, sDataBuild);
    // A module that is not found still gets its row, so the list shows what is missing: its file
    // name followed by ND and ND.
    cdsModulos->AppendRecord(
        {sModulo + QStringLiteral(".dll"), bAchou ? sVersao : sNaoDisponivel, bAchou ? sDataBuild : sNaoDisponivel});
  }
  // Appending leaves the last row current; the grid should open on the first.
  cdsModulos->First();
  grdModulos->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void TFrmSobre::btnAlteracoesClick()
{
  const QUrl url = UrlNotasAlteracoes();
  // Without a browser the user gets the address as text, to open it by other means.
  if (!AbreNavegador(url))
    MensagemDlg(QStringLiteral("Não foi possível abrir o navegador. Acesse as notas de alterações no endereço:\n") +
                    url.toString(),
                mtWarning, mbOK);
}

void TFrmSobre::closeEvent(QCloseEvent* pEvento)
{
  // Done here and not left to the destructor: the grid is a child widget, destroyed only after the
  // members, so it would outlive the dataset it displays.
  grdModulos->SetDataSet(nullptr);
  cdsModulos->Close();
  // Qt deletes a closed window later, from the event loop; until then the pointer would still lead
  // to a window that is already closed.
  if (FrmSobre == this)
    FrmSobre = nullptr;
  QWidget::closeEvent(pEvento);
}
