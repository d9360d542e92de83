/*
 * Builds the client half of the general data module and opens the program's database connection.
 * The constructor makes the server half, creates the datasets from a table, binds them to the
 * server's providers and checks the server's version against the database. ConexaoOK then tries
 * the connection with up to two sets of drivers and tells the user why it failed. Clock and
 * numbering calls go on to pPvServidor, while the small lookups query pPvConexao directly. The
 * application and the connection are kept as plain pointers that this module does not delete.
 */
#include "modules/geral/Geral.h"

#include "modules/geral/GeralDataSets.h"

#include "app/Aplicacao.h"
#include "app/ConsultaBanco.h"
#include "app/FiltrosSql.h"
#include "app/MensagemWeb.h"
#include "db/Conexao.h"
#include "db/SQLDataSetTrov.h"
#include "network/EncerramentoPorSinal.h"
#include "network/Esperas.h"
#include "ui/VariaveisComponentes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

TdmGeral* dmGeral = nullptr;

namespace {

// What the connection check's two tries met (each reason once), and, when the user waited for them
// a while (each try has the connection's whole limit), how long: the whole seconds of iMs.
QString MotivoDasTentativas(const QString& sPrimeira, const QString& sSegunda, qint64 iMs)
{
  // Equal reasons appear once; different ones go first try first, one per line. The outer trim
  // removes the line break left over when either text is empty.
  QString sMotivo = sSegunda.trimmed();
  if (sPrimeira.trimmed() != sMotivo)
    sMotivo = (sPrimeira.trimmed() + u'\n' + sMotivo).trimmed();
  // Waits under one second are not mentioned. Longer ones are rounded to the nearest second: 1499
  // ms reads "1 s", 1500 ms reads "2 s".
  if (iMs >= 1000)
    sMotivo += QStringLiteral("\nDuas tentativas de conexão, em %1 s.").arg((iMs + 500) / 1000);
  return sMotivo;
}

} // namespace

// The order of the body matters: CriaDataSets asks pPvServidor for the standard handlers,
// SetaConexao binds the datasets just created, and it may call fPvFinalizaAplicacao, which
// therefore needs its default before that.
TdmGeral::TdmGeral(TAplicacao& apl, TdmConexao& con, QObject* pOwner, TBibliotecasGeral bibliotecas,
                   std::function<void()> fFinalizaAplicacao)
    : TDataModule(pOwner), fPvFinalizaAplicacao(std::move(fFinalizaAplicacao))
{
  pPvAplicacao = &apl;
  pPvConexao = &con;
  setObjectName(QStringLiteral("dmGeral"));
  tmrMensagemErro = new QTimer(this);
  tmrMensagemErro->setObjectName(QStringLiteral("tmrMensagemErro"));
  tmrMensagemErro->setInterval(1000);
  connect(tmrMensagemErro, &QTimer::timeout, this, &TdmGeral::tmrMensagemErroTimer);
  if (!fPvFinalizaAplicacao)
    fPvFinalizaAplicacao = [] {
      // Queued, so the quit waits for the event loop: this can run inside the constructor, and a
      // direct quit made before the loop starts would have no effect.
      if (QCoreApplication* pApp = QCoreApplication::instance())
        QMetaObject::invokeMethod(pApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };
  pPvServidorDoModulo = std::make_unique<TdmGeralServer>(this, apl, con, std::move(bibliotecas));
  pPvServidor = pPvServidorDoModulo.get();
  CriaDataSets();
  SetaConexao();
}

TdmGeral::~TdmGeral()
{
  // Both globals are cleared only while they still refer to this object, so a module registered
  // later keeps its own.
  if (udmGeral::MensagemCallback == pPvCallback)
    udmGeral::MensagemCallback = nullptr;
  if (dmGeral == this)
    dmGeral = nullptr;
}

TSQLDataSetTrov* TdmGeral::SdsTrov(const QString& sNome) const { return Componente<TSQLDataSetTrov>(sNome); }

TClientDataSet* TParteGeral::Cds(const QString& sNome) const { return Modulo().Componente<TClientDataSet>(sNome); }

void TdmGeral::CriaDataSets()
{
  for (const GeralDataSets::TDefCliente& def : GeralDataSets::Clientes) {
    const QString sNome = QString::fromLatin1(def.sNome);
    // The prefix of the name chooses the class, case-sensitively: "sds..." becomes a
    // TSQLDataSetTrov, every other name a plain TClientDataSet. Both are owned by this module.
    TClientDataSet* cds = sNome.startsWith(u"sds") ? new TSQLDataSetTrov(this) : new TClientDataSet(this);
    cds->SetName(sNome);
    pPvServidor->LigaHandlersPadrao(cds, QString::fromLatin1(def.sHandlers));
    // Assigned after LigaHandlersPadrao, so on a read-only dataset the refusal replaces whatever
    // that call put in these two events. Raising here stops the post or delete before it happens.
    if (def.bSomenteLeitura) {
      const auto recusa = [](TClientDataSet* d) {
        throw EDatabaseError(
            QStringLiteral("%1: Não é possível alterar um conjunto de dados somente leitura.").arg(d->Name()));
      };
      cds->BeforePost = recusa;
      cds->BeforeDelete = recusa;
    }
  }
  // From here on datasets are fetched by name and used at once, without a check, so these names
  // have to stay in the table.
  Cds(QStringLiteral("cdsDefault"))->Params().CreateParam(ftBCD, QStringLiteral("CONTADOR1"));

  // Handlers of the rights family; cdsGrupoMenu binds itself when it opens.
  TClientDataSet* cdsGrupoMenu = Cds(QStringLiteral("cdsGrupoMenu"));
  cdsGrupoMenu->BeforeOpen = [this](TClientDataSet* d) { cdsGrupoMenuBeforeOpen(d); };
  cdsGrupoMenu->OnNewRecord = [this](TClientDataSet* d) { cdsGrupoMenuAfterInsert(d); };
  Cds(QStringLiteral("cdsGrupo"))->AfterScroll = [this](TClientDataSet* d) { cdsGrupoAfterScroll(d); };
  TClientDataSet* cdsMenu = Cds(QStringLiteral("cdsMenu"));
  cdsMenu->BeforePost = [this](TClientDataSet* d) { cdsMenuBeforePost(d); };
  cdsMenu->BeforeDelete = [this](TClientDataSet* d) { cdsMenuBeforeDelete(d); };
  cdsMenu->AfterDelete = [this](TClientDataSet* d) { cdsMenuAfterDelete(d); };
  LigaHandlersAprovacao();
  LigaHandlersCadastros();
  LigaHandlersCRM();
}

void TdmGeral::SetaConexao()
{
  // Binding by name, case ignored; datasets without a before-open handler repeat it on open.
  LigaDataSets(this, pPvServidor, pPvConexao->SQLConnection(), Qt::CaseInsensitive);

  QString sVersaoDll;
  // An incompatible version does not stop construction: the flag is set, the user is told and the
  // program's end is requested, but the constructor still completes.
  if (!pPvServidor->CriadmServer(sVersaoDll)) {
    bPvVersaoIncompativel = true;
    MensagemDlg(QStringLiteral("Versão da DLL VQGeral01.dll ") + sVersaoDll +
                    QStringLiteral(" incompatível com banco versão ") + pPvAplicacao->VersaoBD(),
                mtError, mbOK);
    fPvFinalizaAplicacao();
  }
  bPbNaoMostraTela = false;
}

void TdmGeral::VinculaProvedorDataset(TClientDataSet* DataSet)
{
  ReligaProvider(DataSet, pPvServidor, Qt::CaseInsensitive);
}

// Opens the shared connection and the database version; raises on failure.
bool TdmGeral::AbreConexaoEVersao()
{
  // Turns the False answer into an exception, so ConexaoOK handles a failed opening and a failed
  // statement in the same catch.
  if (!pPvConexao->AbreConexao())
    throw EDatabaseError(pPvConexao->GetMensagemErro());
  // Closed first so that a second try reads the version again through its own connection.
  TClientDataSet* cds = Cds(QStringLiteral("cdsDBVersao"));
  cds->Close();
  cds->Open();
  CreateCallback();
  TMessageCallback::CreateCallback();
  return true;
}

// Answers True at the first try that succeeds, False when none does. For SQLSERVER the first try
// uses dbexpsda40.dll and the second dbxmss30.dll.
bool TdmGeral::ConexaoOK()
{
  TAplicacao& apl = *pPvAplicacao;
  const QString sTipo = apl.BancoDados();
  // A database type other than these three leaves the driver as it was, so both tries then run
  // with the same one.
  auto defineDriver = [&](const char* sOracle, const char* sInterbase, const char* sSQLServer) {
    if (sTipo == u"ORACLE")
      apl.SetDriverBanco(QString::fromLatin1(sOracle));
    else if (sTipo == u"INTERBASE")
      apl.SetDriverBanco(QString::fromLatin1(sInterbase));
    else if (sTipo == u"SQLSERVER")
      apl.SetDriverBanco(QString::fromLatin1(sSQLServer));
  };
  // An event of an opening's wait may end the connection module: its error then goes to the
  // caller, with no second try on the module that is gone.
  const QPointer<TdmConexao> pConexaoViva(pPvConexao);
  QElapsedTimer Relogio;
  Relogio.start();
  // Each try's reason: the opening's, or that of the statement that failed once it was open.
  QString sMotivo;
  try {
    defineDriver("dbexpoda40.dll", "dbexpida40.dll", "dbexpsda40.dll");
    AbreConexaoEVersao();
    if (sTipo == u"SQLSERVER") {
      pPvConexao->ExecutaDML(QStringLiteral("SET LANGUAGE 'Brazilian'"));
      const QString sVersao =
          pPvConexao->ExecutaSQLString(QStringLiteral("select SERVERPROPERTY('productversion') VERSAO"));
      // Only the major number is kept: "15.0.2000" gives 15. A text without a dot leaves the
      // stored version untouched.
      if (sVersao.contains(u'.'))
        apl.SetVersaoSQLServer(sVersao.section(u'.', 0, 0).toInt());
    }
    if (sTipo == u"ORACLE") {
      const double dVersao =
          pPvConexao->ExecutaSQLFloat(QStringLiteral("select substr(VERSION,1,2) VERSAO from v$instance"));
      if (dVersao > 0)
        apl.SetVersaoOracle(dVersao);
    }
    Variaveis().TecnologiaPadrao.clear();
    Variaveis().BancoDadosPadrao = sTipo;
    return true;
  } catch (const std::exception& e) {
    if (!pConexaoViva)
      throw;
    sMotivo = QString::fromUtf8(e.what());
  }
  // A first try cut short (the user's Cancelar, the program's end) ends the check: what cut it
  // would end the second at once, and is what the user is told.
  if (!EsperaJaCortada()) {
    try {
      // This try only opens the connection and the version dataset: the session language, the
      // server version and TecnologiaPadrao are left as they stand.
      defineDriver("dbxora30.dll", "dbxint30.dll", "dbxmss30.dll");
      AbreConexaoEVersao();
      Variaveis().BancoDadosPadrao = sTipo;
      return true;
    } catch (const std::exception& e) {
      if (!pConexaoViva)
        throw;
      sMotivo = MotivoDasTentativas(sMotivo, QString::fromUtf8(e.what()), Relogio.elapsed());
    }
  }
  // A try the program's stop cut is the stop's, told as such: not as the connection's failure.
  if (!bPbNaoMostraTela && SinalRecebido() == 0)
    MensagemDlg(MensagemErroConexao(sMotivo), mtError, mbOK);
  return false;
}

int TdmGeral::ShowModalTrov() { return ExibeModalWeb(*this, *pPvAplicacao); }

// ---- clock, numbering ----------------------------------------------------------------------

QDate TdmGeral::DataBD() { return QDate::fromString(pPvServidor->DataBD(), QStringLiteral("dd/MM/yyyy")); }

QDateTime TdmGeral::DataHoraBD(bool DataBanco, bool FusoHorario)
{
  // The format must match the text the server half returns; a text in another form gives an
  // invalid QDateTime, not an exception.
  return QDateTime::fromString(pPvServidor->DataHoraBD(DataBanco, FusoHorario), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

int TdmGeral::BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo,
                                 int PIncremento)
{
  // The server half does the numbering; this side adds its own callback, the one the destructor
  // unregisters.
  return pPvServidor->BuscaProximoNumero(PEmpresa, PRevenda, PTabela, PCampo, pPvCallback, PIncremento);
}

// ---- fiscal lookups of the client half -----------------------------------------------------

QString TGeralFiscal::RetornaTipoTransacao(int pfEmpresa, int pfRevendaOrigem, int pfRevendaDestino,
                                           const QString& pfTipoTransacaoOrigem)
{
  // The row belongs to the destination dealership, so the arguments swap places: origin 2 and
  // destination 3 give REVENDA = 3 and REVENDA_ORIGEM = 2. The quoted text goes in last, so a "%1"
  // inside it is not taken for a placeholder.
  return pPvConexao->ExecutaSQLString(QStringLiteral("select TIPO_TRANSACAO_DESTINO from FAT_MAPA_TIPO_TRANSACAO "
                                                     "where EMPRESA = %1 and REVENDA = %2 and REVENDA_ORIGEM = %3 "
                                                     "and TIPO_TRANSACAO_ORIGEM = %4")
                                          .arg(pfEmpresa)
                                          .arg(pfRevendaDestino)
                                          .arg(pfRevendaOrigem)
                                          .arg(QuotedStr(pfTipoTransacaoOrigem)));
}

QString TGeralFiscal::RetornaCNPJAPlicacao() const { return pPvAplicacao->CNPJ(); }

// ---- files of a dealership -------------------------------------------------------------------

QString TdmGeral::BuscaDirArquivo(int pfEmpresa, int pfRevenda)
{
  const TResultadoConsulta Revenda = pPvConexao->ConsultaTolerante(
      QStringLiteral("select DIR_ARQUIVOS from GER_REVENDA  where EMPRESA = :EMPRESA   and REVENDA = :REVENDA"),
      {{QStringLiteral("EMPRESA"), pfEmpresa}, {QStringLiteral("REVENDA"), pfRevenda}});
  // An unknown dealership gives an empty text, unlike a known one with no folder set, which gets
  // the program's folder.
  if (Revenda.Vazio())
    return QString();
  const QString sPasta = Revenda.Texto(0, QStringLiteral("DIR_ARQUIVOS"));
  // Only the program's folder gets a final slash here; a stored folder is returned exactly as
  // written.
  return sPasta.isEmpty() ? pPvAplicacao->PastaExecutavel() + u'/' : sPasta;
}
