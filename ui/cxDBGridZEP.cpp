#include "ui/cxDBGridZEP.h"

#include "app/Dialogos.h"
#include "db/SQLConnection.h"
#include "db/SQLDataSet.h"
#include "ui/VariaveisComponentes.h"

#include <QVariant>

namespace {

const char* const sPropriedadeDonoNaoVisual = "eisDonoNaoVisual";
const QString sMarcaConfiguracao = QStringLiteral("<CONFIGURACAO>");

const QString sSelectConfiguracao =
    QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO where USUARIO = :USUARIO and NOME_UNIT = :NOMEUNIT "
                   "and NOME_GRID = :NOMEGRID and CONTADOR = :CONTADOR");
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
  layPvViews = new QStackedLayout(this);
  layPvViews->setContentsMargins(0, 0, 0, 0);
  NomeFormPai = NomeFormDono(this);
  fTecnologia = Variaveis().TecnologiaPadrao;
  auto cria = [this](const char* sNome, TColor cor) {
    lPvEstilos.push_back(std::make_unique<TcxStyle>(QString::fromLatin1(sNome), cor));
    return lPvEstilos.back().get();
  };
  cxEstiloTitulo = cria("cxEstiloTitulo", clDefault);
  cxEstiloGrupo = cria("cxEstiloGrupo", clDefault);
  cxEstiloLinha = cria("cxEstiloLinha", clDefault);
  cxEstiloTotalTitulo = cria("cxEstiloTotalTitulo", clDefault);
  cxEstiloGraficoLegenda = cria("cxEstiloGraficoLegenda", clDefault);
  cxEstiloZebrado = cria("cxEstiloZebrado", TColor(0xF2E4D7));
  cxEstiloNormal = cria("cxEstiloNormal", clWhite);
  SetarVariaveisPadrao();
}

TcxDBGridZEP::~TcxDBGridZEP() = default;

TcxStyle* TcxDBGridZEP::Estilo(const QString& sNome) const
{
  for (const auto& e : lPvEstilos)
    if (e->Name.compare(sNome, Qt::CaseInsensitive) == 0)
      return e.get();
  return nullptr;
}

TcxGridDBTableView* TcxDBGridZEP::CriaView(const QString& sNome)
{
  auto* pView = new TcxGridDBTableView(sNome, this);
  // Defaults of the suite's result views: read-only rows, indicator shown.
  pView->SetIndicador(true);
  pView->SetEdicao(false);
  layPvViews->addWidget(pView);
  lPvViews.push_back(pView);
  connect(pView, &TcxGridDBTableView::Pintada, this, [this, pView] {
    if (!RestauraConfig || pView != pPvViewAtiva || ViewPreparada(pView))
      return;
    try {
      RestauraConfiguracaoPadrao();
    } catch (const std::exception& e) {
      // Shown once per view; later paints try again without a dialog.
      if (!pView->property("eisErroPreparo").toBool()) {
        pView->setProperty("eisErroPreparo", true);
        MensagemDlg(QString::fromUtf8(e.what()), mtError, mbOK);
      }
    }
  });
  if (!pPvViewAtiva)
    SetActiveView(pView);
  return pView;
}

void TcxDBGridZEP::SetActiveView(TcxGridDBTableView* pView)
{
  pPvViewAtiva = pView;
  if (pView)
    layPvViews->setCurrentWidget(pView);
  AjustaPropriedadesDefault(false);
  AjustaZebra(fZebrar);
}

bool TcxDBGridZEP::ViewPreparada(const TcxGridDBTableView* pView) const
{
  return pView && sPvListaAbasCriadas.contains(QLatin1Char('<') + pView->Name() + QLatin1Char('>'));
}

QString TcxDBGridZEP::Mensagem(const char* sPortugues, const char* sEspanhol) const
{
  return QString::fromUtf8(fIdioma == 2 ? sEspanhol : sPortugues);
}

QString TcxDBGridZEP::NomeUnit()
{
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
  const int iInicioValor = iIni + int(sAbre.size());
  if (iFim < iInicioValor)
    return QString();
  return sTexto.mid(iInicioValor, iFim - iInicioValor);
}

QString TcxDBGridZEP::StringConfigAuxiliar() const
{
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
  return pPvViewAtiva->ArmazenaLayout() + StringConfigAuxiliar().toLatin1();
}

void TcxDBGridZEP::AplicaConfiguracao(const QByteArray& bBlob)
{
  SetarVariaveisPadrao();
  const QByteArray bMarca = sMarcaConfiguracao.toLatin1();
  const qsizetype iCores = bBlob.lastIndexOf(bMarca);
  if (iCores >= 0) {
    const QString sTexto = QString::fromLatin1(bBlob.mid(iCores, bBlob.size() - iCores - 2));
    cxEstiloTitulo->Color = StringToColor(ObtemTagConfiguracao(sTexto, QStringLiteral("COR-BKG-TITULO")));
    cxEstiloTotalTitulo->Color = StringToColor(ObtemTagConfiguracao(sTexto, QStringLiteral("COR-BKG-TOTTITULO")));
    cxEstiloGrupo->Color = StringToColor(ObtemTagConfiguracao(sTexto, QStringLiteral("COR-BKG-GRUPO")));
    cxEstiloLinha->Color = StringToColor(ObtemTagConfiguracao(sTexto, QStringLiteral("COR-BKG-LINHA")));
    cxEstiloGraficoLegenda->Tag = ObtemTagConfiguracao(sTexto, QStringLiteral("LEG-BKG-VALOR")).trimmed().toInt();
    AjustaPropriedadesDefault(false);
  }
  // The view's own part; a layout written in another format (an older program's) is left
  // alone and the view keeps its columns.
  const QByteArray bView = iCores >= 0 ? bBlob.left(iCores) : bBlob;
  if (TcxGridDBTableView::EhLayout(bView)) {
    pPvViewAtiva->EscondeTodasColunas();
    pPvViewAtiva->RestauraLayout(bView);
  }
}

// ---------------------------------------------------------------- layouts

bool TcxDBGridZEP::RestauraPadraoGrid()
{
  try {
    const QString sUnit = NomeUnit();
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
      if (bTemLinha)
        AplicaConfiguracao(bBlob);
      bResultado = true;
    }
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
    const QByteArray bBlob = MontaConfiguracao();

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
      if (bPropria && fSQLConnection->InTransaction())
        fSQLConnection->Rollback(iTransacao);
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
    TcxGridDBTableView* pView = pPvViewAtiva;
    if (!pView || ViewPreparada(pView))
      return;
    const QString sNome = pView->Name();
    sPvConfiguracoes += (QStringLiteral("<INICIO-") + sNome + QLatin1Char('>')).toUtf8();
    sPvConfiguracoes += pView->ArmazenaLayout();
    sPvConfiguracoes += (QStringLiteral("<FIM-") + sNome + QLatin1Char('>')).toUtf8();
    const int iContador = fContador;
    fContador = 0;
    try {
      RestauraPadraoGrid();
    } catch (...) {
      fContador = iContador;
      throw;
    }
    fContador = iContador;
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
    TcxGridDBTableView* pView = pPvViewAtiva;
    if (!ViewPreparada(pView))
      return;
    const QByteArray bIni = (QStringLiteral("<INICIO-") + pView->Name() + QLatin1Char('>')).toUtf8();
    const QByteArray bFim = (QStringLiteral("<FIM-") + pView->Name() + QLatin1Char('>')).toUtf8();
    const qsizetype iIni = sPvConfiguracoes.indexOf(bIni);
    const qsizetype iFim = sPvConfiguracoes.indexOf(bFim);
    if (iIni >= 0 && iFim > iIni) {
      const QByteArray bDesenho = sPvConfiguracoes.mid(iIni + bIni.size(), iFim - iIni - bIni.size());
      pView->EscondeTodasColunas();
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
  AjustaPropriedadesDefault(false);
}

void TcxDBGridZEP::AjustaPropriedadesDefault(bool bLcReiniciaCores)
{
  if (bLcReiniciaCores)
    SetarVariaveisPadrao();
  if (!pPvViewAtiva)
    return;
  pPvViewAtiva->StyleContent = cxEstiloLinha;
  pPvViewAtiva->StyleFooter = cxEstiloTotalTitulo;
  pPvViewAtiva->StyleGroup = cxEstiloGrupo;
  pPvViewAtiva->StyleHeader = cxEstiloTitulo;
  pPvViewAtiva->AplicaEstilos();
}

void TcxDBGridZEP::AjustaZebra(bool Value)
{
  fZebrar = Value;
  if (!pPvViewAtiva)
    return;
  pPvViewAtiva->StyleContentOdd = Value ? cxEstiloZebrado : cxEstiloNormal;
  pPvViewAtiva->AplicaEstilos();
}

void TcxDBGridZEP::AfterRestoreConf(QObject* pSender)
{
  if (AfterRestore)
    AfterRestore(pSender);
}
