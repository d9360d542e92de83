/*
 * Shows one of several views at a time and saves or restores its layout per user in a database
 * table. Creating a view registers it in the stack, the tab bar and lPvViews, which share one
 * index order. Its first paint as active view leads through RestauraConfiguracaoPadrao and
 * RestauraPadraoGrid to AplicaConfiguracao, while GravaPadraoGrid writes the same blob format
 * back. These operations work on pPvViewAtiva and use fContador as part of the key. The style
 * objects belong to the grid and are shared by its views, so the connection, user and names should
 * be set before the first paint.
 */
#include "ui/cxDBGridZEP.h"

#include "app/Dialogos.h"
#include "db/SQLConnection.h"
#include "db/SQLDataSet.h"
#include "ui/VariaveisComponentes.h"

#include <QTabBar>
#include <QVBoxLayout>
#include <QVariant>

namespace {

const char* const sPropriedadeDonoNaoVisual = "eisDonoNaoVisual";
// Separates the view's layout from the colour text in a stored blob; StringConfigAuxiliar writes
// the same text literally, so both must change together.
const QString sMarcaConfiguracao = QStringLiteral("<CONFIGURACAO>");

const QString sSelectConfiguracao =
    QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO where USUARIO = :USUARIO and NOME_UNIT = :NOMEUNIT "
                   "and NOME_GRID = :NOMEGRID and CONTADOR = :CONTADOR");
// Leaves DES_CONFIGURACAO as it is, unlike the delete and insert pair.
const QString sUpdateConfiguracao = QStringLiteral(
    "update GER_GRID_USUARIO set CONFIGURACAO = :CONFIGURACAO where USUARIO = :USUARIO and NOME_UNIT = :NOMEUNIT "
    "and NOME_GRID = :NOMEGRID and CONTADOR = :CONTADOR");
const QString sDeleteConfiguracao =
    QStringLiteral("delete from GER_GRID_USUARIO where USUARIO = :USUARIO and NOME_UNIT = :NOMEUNIT "
                   "and NOME_GRID = :NOMEGRID and CONTADOR = :CONTADOR");
const QString sInsertConfiguracao = QStringLiteral(
    "insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONFIGURACAO, CONTADOR, DES_CONFIGURACAO) "
    "values (:USUARIO, :NOMEUNIT, :NOMEGRID, :CONFIGURACAO, :CONTADOR, :DESCONF)");

} // namespace

// A widget without a parent is its own window, so its own object name is returned. An empty result
// stands both for a null widget and for a marked window.
QString NomeFormDono(const QWidget* pWidget)
{
  const QWidget* pJanela = pWidget ? pWidget->window() : nullptr;
  if (!pJanela || pJanela->property(sPropriedadeDonoNaoVisual).toBool())
    return QString();
  return pJanela->objectName();
}

void MarcaDonoNaoVisual(QWidget* pJanela) { pJanela->setProperty(sPropriedadeDonoNaoVisual, true); }

TcxDBGridZEP::TcxDBGridZEP(QWidget* pPai) : QWidget(pPai)
{
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  tabPvViews = new QTabBar(this);
  tabPvViews->setObjectName(QStringLiteral("tabViews"));
  tabPvViews->setDocumentMode(true);
  tabPvViews->hide();
  lay->addWidget(tabPvViews);
  layPvViews = new QStackedLayout;
  layPvViews->setContentsMargins(0, 0, 0, 0);
  lay->addLayout(layPvViews, 1);
  // The comparison with pPvViewAtiva stops a tab change from activating a view that is already
  // active.
  connect(tabPvViews, &QTabBar::currentChanged, this, [this](int i) {
    if (i >= 0 && i < int(lPvViews.size()) && lPvViews[size_t(i)] != pPvViewAtiva)
      SetActiveView(lPvViews[size_t(i)]);
  });
  // The name may still be empty here if the window is not named yet; NomeUnit searches again when
  // a layout is read or written.
  NomeFormPai = NomeFormDono(this);
  fTecnologia = Variaveis().TecnologiaPadrao;
  // The vector holds pointers, so the address returned for a style stays valid when later styles
  // make the vector grow.
  auto cria = [this](const char* sNome, TColor cor) {
    lPvEstilos.push_back(std::make_unique<TcxStyle>(QString::fromLatin1(sNome), cor));
    return lPvEstilos.back().get();
  };
  cxEstiloTitulo = cria("cxEstiloTitulo", clDefault);
  cxEstiloGrupo = cria("cxEstiloGrupo", clDefault);
  cxEstiloLinha = cria("cxEstiloLinha", clDefault);
  cxEstiloTotalTitulo = cria("cxEstiloTotalTitulo", clDefault);
  cxEstiloGraficoLegenda = cria("cxEstiloGraficoLegenda", clDefault);
  // These two colours are neither stored with a layout nor touched by SetarVariaveisPadrao, so
  // they keep their values through a restore or reset.
  cxEstiloZebrado = cria("cxEstiloZebrado", TColor(0xF2E4D7));
  cxEstiloNormal = cria("cxEstiloNormal", clWhite);
  // Has to come after the styles are created, because it writes to them. With no active view yet,
  // only the style values are set.
  SetarVariaveisPadrao();
}

TcxDBGridZEP::~TcxDBGridZEP() = default;

// Ignores case and returns null for an unknown name; the grid keeps ownership of the style.
TcxStyle* TcxDBGridZEP::Estilo(const QString& sNome) const
{
  for (const auto& e : lPvEstilos)
    if (e->Name.compare(sNome, Qt::CaseInsensitive) == 0)
      return e.get();
  return nullptr;
}

// The name is also the database key in upper case, so names that differ only in case would share
// one stored layout.
TcxGridDBTableView* TcxDBGridZEP::CriaView(const QString& sNome)
{
  auto* pView = new TcxGridDBTableView(sNome, this);
  // Defaults of the suite's result views: read-only rows, indicator shown.
  pView->SetIndicador(true);
  pView->SetEdicao(false);
  AdicionaView(pView);
  return pView;
}

TcxGridDBBandedTableView* TcxDBGridZEP::CriaBandedView(const QString& sNome)
{
  auto* pView = new TcxGridDBBandedTableView(sNome, this);
  pView->SetIndicador(true);
  pView->SetEdicao(false);
  AdicionaView(pView);
  return pView;
}

TcxGridDBChartView* TcxDBGridZEP::CriaChartView(const QString& sNome)
{
  auto* pView = new TcxGridDBChartView(sNome, this);
  AdicionaView(pView);
  return pView;
}

void TcxDBGridZEP::AdicionaView(TcxCustomGridView* pView)
{
  layPvViews->addWidget(pView);
  {
    // Adding the first tab changes the current index; the signal is held back because the view is
    // not in lPvViews yet.
    QSignalBlocker bloqueio(tabPvViews);
    tabPvViews->addTab(pView->Caption.isEmpty() ? pView->Name() : pView->Caption);
  }
  lPvViews.push_back(pView);
  // Preparation waits for the first paint so that the host can finish creating columns and setting
  // the connection. Once ViewPreparada is true, later paints return at once.
  connect(pView, &TcxCustomGridView::Pintada, this, [this, pView] {
    if (!RestauraConfig || pView != pPvViewAtiva || ViewPreparada(pView))
      return;
    try {
      RestauraConfiguracaoPadrao();
    } catch (const std::exception& e) {
      // Shown once per view; later paints try again without a dialog.
      if (!pView->property("eisErroPreparo").toBool()) {
        // Marked before the message is shown, so that a repaint while it is open does not ask for
        // a second one.
        pView->setProperty("eisErroPreparo", true);
        MensagemDlg(QString::fromUtf8(e.what()), mtError, mbOK);
      }
    }
  });
  if (!pPvViewAtiva)
    SetActiveView(pView);
}

// Passing null leaves the visible page and the current tab as they were, but the layout operations
// then have no view to work on.
void TcxDBGridZEP::SetActiveView(TcxCustomGridView* pView)
{
  pPvViewAtiva = pView;
  if (pView) {
    layPvViews->setCurrentWidget(pView);
    const auto it = std::find(lPvViews.begin(), lPvViews.end(), pView);
    QSignalBlocker bloqueio(tabPvViews);
    tabPvViews->setCurrentIndex(int(it - lPvViews.begin()));
  }
  // Styles and zebra rows are applied to the active view alone, so a view picks up the present
  // settings when it becomes active.
  AjustaPropriedadesDefault(false);
  AjustaZebra(fZebrar);
}

void TcxDBGridZEP::SetDetailTabsPosition(TcxGridDetailTabsPosition e)
{
  ePvAbas = e;
  // Tab texts are refreshed here because a Caption set after the view was created has not reached
  // its tab.
  for (int i = 0; i < int(lPvViews.size()); ++i) {
    const TcxCustomGridView* v = lPvViews[size_t(i)];
    tabPvViews->setTabText(i, v->Caption.isEmpty() ? v->Name() : v->Caption);
  }
  tabPvViews->setVisible(e == dtpTop);
}

bool TcxDBGridZEP::ViewPreparada(const TcxCustomGridView* pView) const
{
  // The brackets make the search match whole names: a prepared grdNotasItens does not make
  // grdNotas count as prepared.
  return pView && sPvListaAbasCriadas.contains(QLatin1Char('<') + pView->Name() + QLatin1Char('>'));
}

QString TcxDBGridZEP::Mensagem(const char* sPortugues, const char* sEspanhol) const
{
  return QString::fromUtf8(fIdioma == 2 ? sEspanhol : sPortugues);
}

QString TcxDBGridZEP::NomeUnit()
{
  // A name already found, or given by the host, is kept; for a marked window it stays empty and is
  // looked up again each time.
  if (NomeFormPai.isEmpty())
    NomeFormPai = NomeFormDono(this);
  return NomeFormPai.toUpper();
}

// ---------------------------------------------------------------- colour text

QString TcxDBGridZEP::ObtemTagConfiguracao(const QString& sTexto, const QString& sLcTagIni)
{
  const QString sAbre = QLatin1Char('<') + sLcTagIni + QLatin1Char('>');
  const int iIni = int(sTexto.indexOf(sAbre));
  if (iIni < 0)
    return sLcTagIni == QLatin1String("LEG-BKG-VALOR") ? QStringLiteral("0") : QStringLiteral("clDefault");
  const int iFim = int(sTexto.indexOf(QStringLiteral("</") + sLcTagIni + QLatin1Char('>')));
  // The value starts right after the opening tag. For COR-BKG-LINHA at position 0 that tag takes
  // 15 characters, so clWhite is read from 15 up to the closing tag at 22.
  const int iInicioValor = iIni + int(sAbre.size());
  // Also covers a missing closing tag, where iFim is -1: the result is empty, not the default for
  // a missing tag.
  if (iFim < iInicioValor)
    return QString();
  return sTexto.mid(iInicioValor, iFim - iInicioValor);
}

QString TcxDBGridZEP::StringConfigAuxiliar() const
{
  // AplicaConfiguracao cuts two characters from the end of the blob, which are this final line
  // ending.
  const QString sFim = QStringLiteral("\r\n");
  return QStringLiteral("<CONFIGURACAO>") + sFim + QStringLiteral("<COR-BKG-TITULO>") +
         ColorToString(cxEstiloTitulo->Color) + QStringLiteral("</COR-BKG-TITULO>") + sFim +
         QStringLiteral("<COR-BKG-GRUPO>") + ColorToString(cxEstiloGrupo->Color) + QStringLiteral("</COR-BKG-GRUPO>") +
         sFim + QStringLiteral("<COR-BKG-LINHA>") + ColorToString(cxEstiloLinha->Color) +
         QStringLiteral("</COR-BKG-LINHA>") + sFim + QStringLiteral("<COR-BKG-TOTTITULO>") +
         ColorToString(cxEstiloTotalTitulo->Color) + QStringLiteral("</COR-BKG-TOTTITULO>") + sFim +
         QStringLiteral("<LEG-BKG-VALOR>") + QString::number(cxEstiloGraficoLegenda->Tag) +
         QStringLiteral("</LEG-BKG-VALOR>") + sFim + QStringLiteral("</CONFIGURACAO>") + sFim;
}

QByteArray TcxDBGridZEP::MontaConfiguracao() const
{
  // The view's part must come first and the colour text last, since the readers split the blob at
  // the last marker. An active view is required; GravaPadraoGrid checks for it.
  return pPvViewAtiva->ArmazenaLayout() + StringConfigAuxiliar().toLatin1();
}

void TcxDBGridZEP::AplicaConfiguracao(const QByteArray& bBlob)
{
  // Resetting first means that a blob without colour text gives the default colours and not those
  // of the previous layout.
  SetarVariaveisPadrao();
  const QByteArray bMarca = sMarcaConfiguracao.toLatin1();
  const qsizetype iCores = bBlob.lastIndexOf(bMarca);
  if (iCores >= 0) {
    // Takes everything from the marker except the closing CRLF: in a blob of 300 bytes with the
    // marker at 100, that is 198 bytes.
    const QString sTexto = QString::fromLatin1(bBlob.mid(iCores, bBlob.size() - iCores - 2));
    cxEstiloTitulo->Color = StringToColor(ObtemTagConfiguracao(sTexto, QStringLiteral("COR-BKG-TITULO")));
    cxEstiloTotalTitulo->Color = StringToColor(ObtemTagConfiguracao(sTexto, QStringLiteral("COR-BKG-TOTTITULO")));
    cxEstiloGrupo->Color = StringToColor(ObtemTagConfiguracao(sTexto, QStringLiteral("COR-BKG-GRUPO")));
    cxEstiloLinha->Color = StringToColor(ObtemTagConfiguracao(sTexto, QStringLiteral("COR-BKG-LINHA")));
    // Text that is not a number becomes 0, the setting without value captions.
    cxEstiloGraficoLegenda->Tag = ObtemTagConfiguracao(sTexto, QStringLiteral("LEG-BKG-VALOR")).trimmed().toInt();
    // False is essential here: true would reset the colours that have just been read.
    AjustaPropriedadesDefault(false);
  }
  // The result is not used, so the colours take effect even when the view's part is in a format
  // that the view refuses.
  RestauraLayoutView(pPvViewAtiva, bBlob);
}

QByteArray TcxDBGridZEP::ParteDaView(const QByteArray& bBlob)
{
  const qsizetype iCores = bBlob.lastIndexOf(sMarcaConfiguracao.toLatin1());
  // A blob without the marker is all layout and comes back whole.
  return iCores >= 0 ? bBlob.left(iCores) : bBlob;
}

bool TcxDBGridZEP::RestauraLayoutView(TcxCustomGridView* pView, const QByteArray& bBlob)
{
  // A layout written in another format (an older program's) is left alone and the view keeps
  // its columns.
  const QByteArray bView = ParteDaView(bBlob);
  // This test has to precede the hiding of columns, or a refused layout would leave the table with
  // none visible.
  if (!pView->EhLayoutProprio(bView))
    return false;
  // Columns of a table view that the layout leaves out stay hidden.
  if (auto* pTabela = qobject_cast<TcxGridDBTableView*>(pView))
    pTabela->EscondeTodasColunas();
  return pView->RestauraLayout(bView);
}

// ---------------------------------------------------------------- layouts

bool TcxDBGridZEP::RestauraPadraoGrid()
{
  try {
    const QString sUnit = NomeUnit();
    // The route is read again on each load and save, replacing a value given through
    // SetTecnologia.
    fTecnologia = Variaveis().TecnologiaPadrao;
    bool bResultado = false;
    // The remote route needs an application server, which this system does not have.
    if (fTecnologia != TecnologiaRemota && fSQLConnection && fSQLConnection->Connected() && pPvViewAtiva) {
      TSQLDataSet sdsAux;
      sdsAux.SetSQLConnection(fSQLConnection);
      sdsAux.SetCommandText(sSelectConfiguracao);
      sdsAux.Params().ParamByName(QStringLiteral("USUARIO")).SetAsInteger(fUsuario);
      sdsAux.Params().ParamByName(QStringLiteral("NOMEUNIT")).SetAsString(sUnit);
      sdsAux.Params().ParamByName(QStringLiteral("NOMEGRID")).SetAsString(pPvViewAtiva->Name().toUpper());
      sdsAux.Params().ParamByName(QStringLiteral("CONTADOR")).SetAsInteger(fContador);
      sdsAux.Open();
      QByteArray bBlob;
      const bool bTemLinha = !sdsAux.Eof();
      if (bTemLinha)
        bBlob = sdsAux.Valor(0).toByteArray();
      sdsAux.Close();
      // Without a row the view and its colours stay as they are. A row with an empty layout still
      // resets the colours, because AplicaConfiguracao starts with that.
      if (bTemLinha)
        AplicaConfiguracao(bBlob);
      bResultado = true;
    }
    // Runs inside the try block, so an exception from the host's handler also reaches the caller
    // as EDatabaseError. It is called even if no connection was available.
    AfterRestoreConf(this);
    return bResultado;
  } catch (const std::exception& e) {
    throw EDatabaseError(Mensagem("Erro ao restaurar as configurações da grade!",
                                  "¡Error al restaurar las configuraciones de la grada!") +
                         QLatin1Char('\n') + QString::fromUtf8(e.what()));
  }
}

bool TcxDBGridZEP::GravaPadraoGrid(bool bLcSomenteUpdate)
{
  try {
    const QString sUnit = NomeUnit();
    fTecnologia = Variaveis().TecnologiaPadrao;
    if (fTecnologia == TecnologiaRemota || !fSQLConnection || !pPvViewAtiva)
      return false;
    const QString sView = pPvViewAtiva->Name().toUpper();
    const QString sDescricao = fContador == 0 ? Mensagem("CONFIGURAÇÃO PADRÃO", "CONFIGURACIÓN PATRÓN") : sView;
    // The blob is built before the transaction starts, so a failure here leaves nothing to roll
    // back.
    const QByteArray bBlob = MontaConfiguracao();

    // Binds the four key columns that the update, delete and insert statements have in common.
    auto chave = [&](TSQLDataSet& sds) {
      sds.Params().ParamByName(QStringLiteral("USUARIO")).SetAsInteger(fUsuario);
      sds.Params().ParamByName(QStringLiteral("NOMEUNIT")).SetAsString(sUnit);
      sds.Params().ParamByName(QStringLiteral("NOMEGRID")).SetAsString(sView);
      sds.Params().ParamByName(QStringLiteral("CONTADOR")).SetAsInteger(fContador);
    };
    // One transaction: a failure leaves the previous layout in place. Inside a transaction
    // the host opened, the statements join it and the host decides.
    const bool bPropria = !fSQLConnection->InTransaction();
    const int iTransacao = bPropria ? fSQLConnection->BeginTransaction() : 0;
    try {
      TSQLDataSet sdsAux;
      sdsAux.SetSQLConnection(fSQLConnection);
      // The update changes nothing when the row does not exist, and the method still returns true.
      // Delete followed by insert works with or without an earlier row.
      if (bLcSomenteUpdate) {
        sdsAux.SetCommandText(sUpdateConfiguracao);
        chave(sdsAux);
        sdsAux.Params().ParamByName(QStringLiteral("CONFIGURACAO")).SetValue(bBlob);
        sdsAux.ExecSQL();
      } else {
        sdsAux.SetCommandText(sDeleteConfiguracao);
        chave(sdsAux);
        sdsAux.ExecSQL();
        sdsAux.SetCommandText(sInsertConfiguracao);
        chave(sdsAux);
        sdsAux.Params().ParamByName(QStringLiteral("CONFIGURACAO")).SetValue(bBlob);
        sdsAux.Params().ParamByName(QStringLiteral("DESCONF")).SetAsString(sDescricao.toUpper());
        sdsAux.ExecSQL();
      }
      if (bPropria)
        fSQLConnection->Commit(iTransacao);
    } catch (...) {
      // The transaction may already be over when the exception arrives, so its state is checked
      // before the rollback.
      if (bPropria && fSQLConnection->InTransaction())
        fSQLConnection->Rollback(iTransacao);
      // Passed on to the outer handler, which adds the translated message.
      throw;
    }
    return true;
  } catch (const std::exception& e) {
    throw EDatabaseError(
        Mensagem("Erro ao gravar as configurações da grade!", "¡Error al grabar las configuraciones de la grada!") +
        QLatin1Char('\n') + QString::fromUtf8(e.what()));
  }
}

void TcxDBGridZEP::RestauraConfiguracaoPadrao()
{
  try {
    TcxCustomGridView* pView = pPvViewAtiva;
    if (!pView || ViewPreparada(pView))
      return;
    const QString sNome = pView->Name();
    // The snapshot must be taken before the stored layout is applied, as LimpaConfiguracao depends
    // on it for the original design. Name markers around it let one buffer hold the snapshots of
    // several views.
    sPvConfiguracoes += (QStringLiteral("<INICIO-") + sNome + QLatin1Char('>')).toUtf8();
    sPvConfiguracoes += pView->ArmazenaLayout();
    sPvConfiguracoes += (QStringLiteral("<FIM-") + sNome + QLatin1Char('>')).toUtf8();
    const int iContador = fContador;
    // RestauraPadraoGrid takes its key from fContador, so the number is swapped for 0 and put back
    // on success and on failure. An AfterRestore handler called meanwhile sees Contador as 0.
    fContador = 0;
    try {
      RestauraPadraoGrid();
    } catch (...) {
      fContador = iContador;
      throw;
    }
    fContador = iContador;
    // Added only after a restore without exception, so a failed one is tried again. A missing
    // connection raises none, and the view then counts as prepared without a stored layout.
    sPvListaAbasCriadas += QLatin1Char('<') + sNome + QLatin1Char('>');
  } catch (const std::exception& e) {
    throw EDatabaseError(Mensagem("Erro ao restaurar a configuração padrão da grade!",
                                  "¡Error al restaurar la configuración patrón de la grada!") +
                         QLatin1Char('\n') + QString::fromUtf8(e.what()));
  }
}

void TcxDBGridZEP::LimpaConfiguracao()
{
  try {
    TcxCustomGridView* pView = pPvViewAtiva;
    // An unprepared view has no complete snapshot to go back to, so neither its layout nor the
    // colours change.
    if (!ViewPreparada(pView))
      return;
    const QByteArray bIni = (QStringLiteral("<INICIO-") + pView->Name() + QLatin1Char('>')).toUtf8();
    const QByteArray bFim = (QStringLiteral("<FIM-") + pView->Name() + QLatin1Char('>')).toUtf8();
    const qsizetype iIni = sPvConfiguracoes.indexOf(bIni);
    const qsizetype iFim = sPvConfiguracoes.indexOf(bFim);
    if (iIni >= 0 && iFim > iIni) {
      // Copies what lies between the markers: for a view named grdV the opening marker has 13
      // characters, so with iIni 0 and iFim 513 the design is the 500 bytes from 13 on.
      const QByteArray bDesenho = sPvConfiguracoes.mid(iIni + bIni.size(), iFim - iIni - bIni.size());
      // Hidden first so that columns missing from the design do not remain visible after the
      // restore.
      if (auto* pTabela = qobject_cast<TcxGridDBTableView*>(pView))
        pTabela->EscondeTodasColunas();
      pView->RestauraLayout(bDesenho);
    }
    SetarVariaveisPadrao();
  } catch (const std::exception& e) {
    throw EDatabaseError(
        Mensagem("Erro ao limpar as configurações da grade!", "¡Error al limpiar las configuraciones de la grada!") +
        QLatin1Char('\n') + QString::fromUtf8(e.what()));
  }
}

// ---------------------------------------------------------------- styles

void TcxDBGridZEP::SetarVariaveisPadrao()
{
  cxEstiloTitulo->Color = clDefault;
  cxEstiloGrupo->Color = clDefault;
  cxEstiloLinha->Color = clDefault;
  cxEstiloTotalTitulo->Color = clDefault;
  cxEstiloGraficoLegenda->Tag = 0;
  // The argument must be false, since true would call this method again without end.
  AjustaPropriedadesDefault(false);
}

void TcxDBGridZEP::AjustaPropriedadesDefault(bool bLcReiniciaCores)
{
  if (bLcReiniciaCores)
    SetarVariaveisPadrao();
  // Table and banded table views take the grid's styles.
  if (auto* pTabela = qobject_cast<TcxGridTableView*>(pPvViewAtiva)) {
    // The views keep pointers to the grid's styles, so AplicaEstilos is needed after a colour
    // changes as well as after the assignment.
    pTabela->StyleContent = cxEstiloLinha;
    pTabela->StyleFooter = cxEstiloTotalTitulo;
    pTabela->StyleGroup = cxEstiloGrupo;
    pTabela->StyleHeader = cxEstiloTitulo;
    pTabela->AplicaEstilos();
    if (auto* pBandas = qobject_cast<TcxGridDBBandedTableView*>(pTabela))
      pBandas->Faixa()->update();
    return;
  }
  // Chart views: the caption setting places the value captions of each diagram; any other
  // setting leaves them as they are.
  auto* pGrafico = qobject_cast<TcxGridDBChartView*>(pPvViewAtiva);
  if (!pGrafico)
    return;
  struct TPosicoes
  {
    TcxGridChartValueCaptionPosition coluna, barra, pizza, linha, area;
  };
  // The row is the caption setting and the fields are column, bar, pie, line and area. Setting 2
  // gives cvcpInsideBase for columns, cvcpCenter for bars, cvcpOutsideEnd for pies and cvcpBelow
  // for lines and areas.
  static const TPosicoes lPosicoes[] = {
      {cvcpNone, cvcpNone, cvcpNone, cvcpNone, cvcpNone},
      {cvcpCenter, cvcpCenter, cvcpCenter, cvcpCenter, cvcpCenter},
      {cvcpInsideBase, cvcpCenter, cvcpOutsideEnd, cvcpBelow, cvcpBelow},
      {cvcpInsideEnd, cvcpInsideEnd, cvcpInsideEnd, cvcpAbove, cvcpAbove},
      {cvcpOutsideEnd, cvcpOutsideEnd, cvcpOutsideEndWithLeaderLines, cvcpLeft, cvcpLeft},
  };
  const int iAjuste = cxEstiloGraficoLegenda->Tag;
  // Also keeps the index inside the five rows, as the number can come from a stored layout.
  if (iAjuste < 0 || iAjuste > 4)
    return;
  const TPosicoes& p = lPosicoes[iAjuste];
  pGrafico->SetValueCaptionPosition(gdkColumn, p.coluna);
  pGrafico->SetValueCaptionPosition(gdkBar, p.barra);
  pGrafico->SetValueCaptionPosition(gdkPie, p.pizza);
  pGrafico->SetValueCaptionPosition(gdkLine, p.linha);
  pGrafico->SetValueCaptionPosition(gdkArea, p.area);
}

void TcxDBGridZEP::AjustaZebra(bool Value)
{
  // Kept even when the active view is not a plain table; SetActiveView applies it once such a view
  // becomes active.
  fZebrar = Value;
  // Zebra rows belong to plain table views.
  auto* pTabela = qobject_cast<TcxGridDBTableView*>(pPvViewAtiva);
  if (!pTabela)
    return;
  // Switching zebra rows off assigns the normal style to the odd rows instead of leaving them
  // without one.
  pTabela->StyleContentOdd = Value ? cxEstiloZebrado : cxEstiloNormal;
  pTabela->AplicaEstilos();
}

void TcxDBGridZEP::SetarPadraoGraficoZEP(TcxGridDBChartView* grafico)
{
  if (!grafico)
    return;
  grafico->SetLegendPosition(cppNone);
  grafico->SetToolBoxBorder(false);
  grafico->SetToolBoxCustomizeButton(true);
  grafico->SetToolBoxDiagramSelector(true);
  // Unlike the settings above, this one acts on the whole grid and makes the tabs of all its views
  // visible.
  SetDetailTabsPosition(dtpTop);
}

void TcxDBGridZEP::AfterRestoreConf(QObject* pSender)
{
  // Calling an empty std::function would throw, so the handler is optional.
  if (AfterRestore)
    AfterRestore(pSender);
}
