/*
 * Builds the datasets, providers and client datasets of the module's server half from the
 * GeralDataSets tables, and binds them to the shared connection. The constructor creates the
 * components first and then lets SetaConexao walk them. When a dataset opens, its before-open
 * handler converts the SQL to the current database kind, and its after-open handler sets the flags
 * that decide which fields updates write and which locate the row. CriadmServer obtains the
 * session id that later library calls and the destructor pass on. Calls to the general library go
 * through ChamaGeral01, which renews the session's application and connection each time.
 */
#include "modules/geral/GeralServer.h"

#include "modules/geral/Geral.h"
#include "modules/geral/GeralDataSets.h"

#include "app/Aplicacao.h"
#include "app/MensagemWeb.h"
#include "db/Conexao.h"
#include "db/ConverteSQL.h"
#include "db/ReconcileError.h"

TdmGeralServer* dmGeralServer = nullptr;

namespace {

// A key field is written like the others but also locates the row, which pfInUpdate alone does not
// do.
constexpr TProviderFlags pfChave = pfInUpdate | pfInWhere | pfInKey;

// Empty entries are dropped, so an empty list marks no field and a trailing semicolon does no
// harm.
QStringList Lista(const char* sLista) { return QString::fromLatin1(sLista).split(u';', Qt::SkipEmptyParts); }

const GeralDataSets::TDefMarcacao* Marcacao(const QString& sHandler)
{
  // Iterates by reference because the address found is returned and then kept by the after-open
  // handlers; the address of a loop copy would dangle.
  for (const GeralDataSets::TDefMarcacao& m : GeralDataSets::Marcacoes)
    if (sHandler == QLatin1String(m.sHandler))
      return &m;
  return nullptr;
}

// Provider of a server dataset: "dsp" in place of "sds", with the two names the form spells
// otherwise. The datasets that only the server half reads have none.
QString NomeProviderServidor(const QString& sSds)
{
  if (sSds == u"sdsServidorNfe")
    return QStringLiteral("dspServidorNFe");
  if (sSds == u"sdsConsFornecdor")
    return QStringLiteral("dspConsFornecedor");
  if (sSds == u"sdsConsultaLoc" || sSds == u"sdsConsultaLoc1")
    return QString();
  // Drops the first three letters: "sdsMenu" becomes "dspMenu".
  return QStringLiteral("dsp") + sSds.mid(3);
}

} // namespace

// The application and the connection are not owned: they are kept as pointers, and the clock
// callback holds the connection by reference, so both must outlive this object.
TdmGeralServer::TdmGeralServer(TdmGeral* pOwner, TAplicacao& apl, TdmConexao& con, TBibliotecasGeral bibliotecas)
    : TDataModule(pOwner),
      pPvAplicacao(&apl),
      pPvConexao(&con),
      bibPv(std::move(bibliotecas)),
      aplicacaoGeral01Pv(apl, [&con](bool bDataBanco, bool bFuso) { return con.DataHora(bDataBanco, bFuso); }),
      conexaoGeral01Pv(*con.SQLConnection())
{
  setObjectName(QStringLiteral("dmGeralServer"));
  // Must come before SetaConexao, which binds only the datasets that already exist as children.
  CriaDataSets();
  SetaConexao();
  dmGeralServer = this;
}

TdmGeralServer::~TdmGeralServer()
{
  // An exception leaving a destructor would end the program, so library failures stop here.
  try {
    bibPv.pGeral01->DLL_FinalizaGeral01(iPvIDSessao);
    bibPv.pPecas01->DLL_FinalizaPecas01(iPvIDSessao);
  } catch (...) {
  }
  // Cleared only when it still points here, so destroying an older instance does not unset a newer
  // one.
  if (dmGeralServer == this)
    dmGeralServer = nullptr;
}

void TdmGeralServer::CriaDataSets()
{
  auto novaSds = [this](const QString& sNome, const QString& sComando, const QString& sAfterOpen) {
    auto* sds = new TSQLDataSet(this);
    sds->setObjectName(sNome);
    sds->SetCommandText(sComando);
    InstalaAfterOpen(sds, sAfterOpen);
    const QString sProvider = NomeProviderServidor(sNome);
    if (!sProvider.isEmpty()) {
      auto* dsp = new TDataSetProvider(sProvider, sds, this);
      // A provider takes statement text from its client only when ProvidersComComando names it.
      dsp->AllowCommandText = false;
      for (const char* sComTexto : GeralDataSets::ProvidersComComando)
        if (sProvider == QLatin1String(sComTexto))
          dsp->AllowCommandText = true;
    }
  };
  for (const GeralDataSets::TDefSdsFixo& def : GeralDataSets::SdsFixos)
    novaSds(QString::fromLatin1(def.sNome), QString::fromUtf8(def.sComando), QString::fromLatin1(def.sAfterOpen));
  // These datasets start without a statement; only their after-open handler can be fixed here,
  // looked up by dataset name.
  for (const char* sNome : GeralDataSets::SdsLivres) {
    QString sAfterOpen;
    for (const GeralDataSets::TDefAfterOpenLivre& def : GeralDataSets::AfterOpenLivres)
      if (qstrcmp(def.sNome, sNome) == 0)
        sAfterOpen = QString::fromLatin1(def.sAfterOpen);
    novaSds(QString::fromLatin1(sNome), QString(), sAfterOpen);
  }

  // The server's own client datasets, on providers of this half.
  for (const GeralDataSets::TDefCliente& def : GeralDataSets::ClientesServidor) {
    auto* cds = new TClientDataSet(this);
    cds->SetName(QString::fromLatin1(def.sNome));
    // The provider is matched by name regardless of case, so this loop has to follow the ones that
    // create the providers.
    ReligaProvider(cds, this, Qt::CaseInsensitive);
    LigaHandlersPadrao(cds, QString::fromLatin1(def.sHandlers));
  }
  // The lookup result is used directly, so ClientesServidor must keep an entry named cdsDefault.
  Cds(QStringLiteral("cdsDefault"))->Params().CreateParam(ftBCD, QStringLiteral("CONTADOR1"));
}

void TdmGeralServer::InstalaAfterOpen(TSQLDataSet* sds, const QString& sHandler)
{
  if (sHandler == u"sdsConCampanhaAfterOpen") {
    sds->AfterOpen = [this](TSQLDataSet* ds) { sdsConCampanhaAfterOpen(ds); };
    return;
  }
  const GeralDataSets::TDefMarcacao* m = Marcacao(sHandler);
  if (!m) {
    sds->AfterOpen = [this](TSQLDataSet* ds) { sdsPadraoAfterOpen(ds); };
    return;
  }
  // The user lists show the user code in 7 characters.
  const bool bListaUsuarios = sHandler == u"sdsUsuario2AfterOpen";
  sds->AfterOpen = [this, m, bListaUsuarios](TSQLDataSet* ds) {
    // Runs first because it resets each field to pfInUpdate; after the marking it would wipe the
    // keys.
    sdsPadraoAfterOpen(ds);
    if (TFieldDef* def = bListaUsuarios ? ds->FindCampo(QStringLiteral("USUARIO")) : nullptr)
      def->DisplayWidth = 7;
    for (const QString& sCampo : Lista(m->sChaves)) {
      TFieldDef* def = ds->FindCampo(sCampo);
      if (def)
        def->ProviderFlags = pfChave;
      else if (m->bSempre)
        throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado.").arg(ds->Name(), sCampo));
    }
    // Applied last, so a field in both lists ends up with no flags.
    for (const QString& sCampo : Lista(m->sSemFlags))
      if (TFieldDef* def = ds->FindCampo(sCampo))
        def->ProviderFlags = 0;
  };
}

void TdmGeralServer::SetsdsMenuAfterOpen(bool pbNulo)
{
  TSQLDataSet* sds = Sds(QStringLiteral("sdsMenu"));
  // With no handler at all, even the standard flag reset is skipped.
  if (pbNulo)
    sds->AfterOpen = nullptr;
  else
    InstalaAfterOpen(sds, QStringLiteral("sdsMenuAfterOpen"));
}

void TdmGeralServer::SetaConexao()
{
  // Leaves the function cache without an owner; 0 would not do, being a valid user code.
  iPvUsuarioFuncao = -1;
  TSQLConnection* pConexao = pPvConexao->SQLConnection();
  for (TSQLDataSet* sds : findChildren<TSQLDataSet*>(QString(), Qt::FindDirectChildrenOnly)) {
    // A before-open handler already in place is kept, also when this method runs again.
    if (!sds->BeforeOpen)
      sds->BeforeOpen = [this](TSQLDataSet* ds) { sdsPadraoBeforeOpen(ds); };
    sds->SetSQLConnection(pConexao);
    const QString sComando = sds->CommandText();
    // Text with a colon is converted now and again at opening, so ConverteSQL has to accept its
    // own output.
    if (!sComando.isEmpty() && sComando.contains(u':'))
      sds->SetCommandText(ConverteSQL(sComando, pPvAplicacao->BancoDados(), pPvAplicacao->Revenda(), true));
  }
  sPbDepartamentoPromocao.clear();
  AtendeLigacao = false;
  EmpresaA = -1;
  RevendaA = -1;
  sPvPromocoes.clear();
  iPvEmpresaPromocaoAnt = -1;
  iPvRevendaPromocaoAnt = -1;
  tLcDataPromocaoAnt = QDateTime();
  sPvDepartamentoPromocaoAnt.clear();
}

bool TdmGeralServer::CriadmServer(QString& pVersaoDll)
{
  QString sPecas;
  iPvIDSessao = 0;
  const QString sVersaoBD = pPvAplicacao->VersaoBD();
  bool bOk = bibPv.pGeral01->DLL_InicializaGeral01(sVersaoBD, iPvIDSessao);
  if (bOk) {
    // Started only after the general library accepts the database. The version text names the
    // parts library only when that one refuses.
    bOk = bibPv.pPecas01->DLL_InicializaPecas01(sVersaoBD, iPvIDSessao);
    if (!bOk)
      sPecas = QStringLiteral(" e VQPecas01.dll ") + bibPv.pPecas01->DLL_VersaoPecas01();
  }
  pVersaoDll = bibPv.pGeral01->DLL_VersaoGeral01() + sPecas;
  return bOk;
}

void TdmGeralServer::FechaSds(const QString& pNomeSds)
{
  if (TSQLDataSet* sds = Sds(pNomeSds))
    sds->Close();
}

int TdmGeralServer::ShowModalTrov() { return ExibeModalWeb(*this, *pPvAplicacao); }

// Parameters stay bound on every kind: a value never becomes part of the statement's text.
void TdmGeralServer::sdsPadraoBeforeOpen(TSQLDataSet* DataSet)
{
  const QString sTipo = pPvAplicacao->BancoDados();
  // The converted text replaces the original, so a reopened dataset converts text that was already
  // converted.
  QString sComando = ConverteSQL(DataSet->CommandText(), sTipo, pPvAplicacao->Revenda(), false);
  if (sTipo == u"SQLSERVER")
    sComando = sComando.trimmed();
  DataSet->SetCommandText(sComando);
}

void TdmGeralServer::sdsPadraoAfterOpen(TSQLDataSet* DataSet)
{
  for (TFieldDef& def : DataSet->Campos())
    def.ProviderFlags = pfInUpdate;
}

void TdmGeralServer::LigaHandlersPadrao(TClientDataSet* cds, const QString& sHandlers)
{
  // Letters are tested one by one, in any order: "PD" sets the post and delete handlers and leaves
  // the other two untouched.
  if (sHandlers.contains(u'P'))
    cds->AfterPost = [this](TClientDataSet* d) { cdsPadraoAfterPost(d); };
  if (sHandlers.contains(u'C'))
    cds->AfterCancel = [this](TClientDataSet* d) { cdsPadraoAfterCacel(d); };
  if (sHandlers.contains(u'D'))
    cds->AfterDelete = [this](TClientDataSet* d) { cdsPadraoAfterDelete(d); };
  if (sHandlers.contains(u'R'))
    cds->OnReconcileError = [this](TClientDataSet* d, TUpdateKind k, const EReconcileError& e, auto* p) {
      return cdsPadraoReconcileError(d, k, e, p);
    };
}

void TdmGeralServer::cdsPadraoAfterPost(TClientDataSet* DataSet) { PadraoAfterPost(DataSet); }

void TdmGeralServer::cdsPadraoAfterDelete(TClientDataSet* DataSet) { PadraoAfterDelete(DataSet); }

void TdmGeralServer::cdsPadraoAfterCacel(TClientDataSet* DataSet) { PadraoAfterCancel(DataSet); }

TReconcileAction TdmGeralServer::cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind,
                                                         const EReconcileError& E,
                                                         std::vector<std::pair<int, QVariant>>* pCorrigidos)
{
  // The user's choice is not handed back: the change is skipped and stays in the log.
  TrataErroReconciliacao(DataSet, UpdateKind, E, pCorrigidos);
  return raSkip;
}

void TdmGeralServer::ChamaGeral01(const std::function<void(TGeral01&, TConexaoGeral01&)>& fChamada,
                                  TSQLConnection* pConexao)
{
  TGeral01& geral = *bibPv.pGeral01;
  try {
    // No connection and the shared one are the same case: both use the long-lived adapter, so
    // nothing needs restoring afterwards.
    if (!pConexao || pConexao == pPvConexao->SQLConnection()) {
      geral.DLL_AtualizaTAplicacaoGeral01(aplicacaoGeral01Pv, conexaoGeral01Pv, iPvIDSessao);
      fChamada(geral, conexaoGeral01Pv);
      return;
    }
    TConexaoGeral01Adaptador conexaoChamador(*pConexao);
    geral.DLL_AtualizaTAplicacaoGeral01(aplicacaoGeral01Pv, conexaoChamador, iPvIDSessao);
    // The session goes back to the shared connection whatever the call does.
    struct TVolta
    {
      // Declared after conexaoChamador and therefore destroyed before it: the session leaves the
      // caller's adapter while that adapter still exists, also when fChamada throws.
      TdmGeralServer* p;
      ~TVolta()
      {
        p->bibPv.pGeral01->DLL_AtualizaTAplicacaoGeral01(p->aplicacaoGeral01Pv, p->conexaoGeral01Pv, p->iPvIDSessao);
      }
    } volta{this};
    fChamada(geral, conexaoChamador);
  } catch (const EGeral01& e) {
    // Callers then handle one error type for SQL and library failures; exceptions other than
    // EGeral01 pass through unchanged.
    throw EDatabaseError(e.Mensagem());
  }
}
