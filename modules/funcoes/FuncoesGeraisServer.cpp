/*
 * Builds the named SQL datasets, providers and client datasets of the server module and serves
 * small lookups through them. The constructor creates datasets first, then the providers that look
 * them up by name, and calls SetaConexao last so that each one gets the connection and a
 * before-open hook. Opening a dataset then runs a before-open hook on its text, and some datasets
 * also have an after-open hook that sets how updates treat their fields. Methods share these
 * datasets, so a lookup closes and refills one that another method may have used. Library calls
 * share the session id in iPvIDSessao.
 */
#include "modules/funcoes/FuncoesGeraisServer.h"

#include "db/ParametrosNoTexto.h"
#include "modules/funcoes/TextoSQL.h"
#include "modules/funcoes/integracoes/DataLakeVeiculos.h"

#include "app/Aplicacao.h"
#include "app/FiltrosSql.h"
#include "app/LogTexto.h"
#include "db/Conexao.h"
#include "db/ConverteSQL.h"

TdmFuncoesGeraisServer* dmFuncoesGeraisServer = nullptr;

namespace {

// %1 is the table name, which cannot be a bound parameter; the four colon names stay as
// parameters. With FOR_FORD_SEIS the text begins "select * from FOR_FORD_SEIS where EMPRESA =
// :Empresa". Both tables must therefore have these four columns.
const char* const sTextoFordFacil = "select * from %1 where EMPRESA = :Empresa and REVENDA = :Revenda"
                                    " and CONTATO = :Contato and PROVIDENCIA = :Providencia"
                                    " order by CONTATO, PROVIDENCIA";

} // namespace

// The module keeps plain pointers to apl and con, and the date-time callback given to
// aplBibliotecaPv captures con by reference, so both must outlive the module. The library is
// shared: the module holds its own reference until it is destroyed.
TdmFuncoesGeraisServer::TdmFuncoesGeraisServer(QObject* pOwner, TAplicacao& apl, TdmConexao& con,
                                               std::shared_ptr<TFuncoesGerais01> pBiblioteca)
    : TDataModule(pOwner),
      pPvAplicacao(&apl),
      pPvConexao(&con),
      pPvBiblioteca(std::move(pBiblioteca)),
      aplBibliotecaPv(apl,
                      [&con](bool bDataBanco, bool bFusoHorario) { return con.DataHora(bDataBanco, bFusoHorario); })
{
  setObjectName(QStringLiteral("dmFuncoesGeraisServer"));
  // These names are the keys that Sds() searches for; renaming one here breaks each lookup by the
  // old name, and the compiler does not notice because they are plain strings.
  for (const char* pNome : {"sdsAux",
                            "sdsAux1",
                            "sdsAux2",
                            "sdsAuxiliar",
                            "sdsAuxLoc",
                            "sdsAuxClassificacao",
                            "sdsDisponivel",
                            "sdsRateio",
                            "sdsFordAux",
                            "sdsFordFacil",
                            "sdsFordSEIS",
                            "sdsSMSAux",
                            "sdsEnviaSMS",
                            "sdsEmailSMS",
                            "sdsBuscaGrupo",
                            "sdsExecutaDML",
                            "sdsRevendaDlk",
                            "sdsSoldItemsDlk",
                            "sdsNotaDlk",
                            "sdsMovtoItemSubstituido",
                            "sdsMovtoCapaSubstituido",
                            "SQLDataSet1",
                            "SQLDataSet2",
                            "SQLDataSet3"})
    NovaSds(QString::fromLatin1(pNome));
  Sds(u"sdsFordFacil"_qs)->SetCommandText(QString::fromLatin1(sTextoFordFacil).arg(u"FOR_FORD_FACIL"_qs));
  Sds(u"sdsFordSEIS"_qs)->SetCommandText(QString::fromLatin1(sTextoFordFacil).arg(u"FOR_FORD_SEIS"_qs));
  // Statements are sent as written.
  Sds(u"sdsExecutaDML"_qs)->ParamCheck = false;

  Sds(u"sdsAux"_qs)->AfterOpen = [this](TSQLDataSet* d) { sdsAuxAfterOpen(d); };
  Sds(u"sdsRateio"_qs)->AfterOpen = [this](TSQLDataSet* d) { sdsAuxAfterOpen(d); };
  Sds(u"sdsEnviaSMS"_qs)->AfterOpen = [this](TSQLDataSet* d) { sdsEnviaSMSAfterOpen(d); };
  Sds(u"sdsFordFacil"_qs)->AfterOpen = [this](TSQLDataSet* d) { sdsFordFacilAfterOpen(d); };
  Sds(u"sdsFordSEIS"_qs)->AfterOpen = [this](TSQLDataSet* d) { sdsFordSEISAfterOpen(d); };

  // Each suffix makes a pair: "Rateio" gives dspRateio reading from sdsRateio. The dataset must
  // already exist, because NovoDsp resolves it by name at once.
  for (const char* pSufixo : {"Aux", "Aux2", "Disponivel", "Rateio", "FordAux", "FordFacil", "FordSEIS", "EnviaSMS",
                              "EmailSMS", "MovtoItemSubstituido", "MovtoCapaSubstituido"})
    NovoDsp(u"dsp"_qs + QLatin1String(pSufixo), u"sds"_qs + QLatin1String(pSufixo));

  NovoCds(u"cdsImpostos"_qs);
  for (const char* pNome : {"cdsFordFacil", "cdsFordSEIS"}) {
    TClientDataSet* cds = NovoCds(QString::fromLatin1(pNome));
    ReligaProvider(cds, this);
  }
  // The lead programme's rows are looked up by their key.
  for (const char* pNome : {"Empresa", "Revenda", "Contato", "Providencia"})
    Cds(u"cdsFordFacil"_qs)->Params().CreateParam(ftInteger, QLatin1String(pNome), ptInput);

  pPvDataLake = std::make_unique<TDataLake>(*this, TAjustesDataLake::DaConfiguracao());
  pPvBibliotecaDataLake = std::make_shared<TDataLakeNFePdtExportacao>(*this);
  EntregaGatewaySms();
  dmFuncoesGeraisServer = this;
  // Must come after the datasets are created and the Ford texts are set, since it only reaches
  // what exists at that moment. A dataset added later has no connection or default hook until
  // SetaConexao runs again.
  SetaConexao();
}

TdmFuncoesGeraisServer::~TdmFuncoesGeraisServer()
{
  // The certificate checks run on std::thread objects kept in this module, and destroying a thread
  // that was not joined ends the process, so they are waited for before anything is torn down.
  AguardaVerificacoesCertificados();
  pPvDataLake.reset();
  try {
    // A destructor is noexcept by default, so an exception escaping here would terminate the
    // program; that is why every error of the library is dropped.
    pPvBiblioteca->DLL_FinalizaFuncoesGerais01(iPvIDSessao);
  } catch (...) {
  }
  margemPv.Libera();
  // Cleared only when it still points at this instance, so that destroying an older module does
  // not wipe the pointer to a newer one.
  if (dmFuncoesGeraisServer == this)
    dmFuncoesGeraisServer = nullptr;
}

TSQLDataSet* TdmFuncoesGeraisServer::NovaSds(const QString& sNome, const QString& sComando)
{
  // The module as parent does two jobs: Qt deletes the dataset with it, and SetaConexao finds the
  // dataset among its direct children.
  auto* sds = new TSQLDataSet(this);
  sds->setObjectName(sNome);
  sds->SetCommandText(sComando);
  return sds;
}

TDataSetProvider* TdmFuncoesGeraisServer::NovoDsp(const QString& sNome, const QString& sDataSet)
{
  return new TDataSetProvider(sNome, Sds(sDataSet), this);
}

TClientDataSet* TdmFuncoesGeraisServer::NovoCds(const QString& sNome)
{
  auto* cds = new TClientDataSet(this);
  cds->SetName(sNome);
  return cds;
}

// ---------------------------------------------------------------- life cycle

void TdmFuncoesGeraisServer::SetaConexao()
{
  TSQLConnection* pConexao = pPvConexao->SQLConnection();
  for (TSQLDataSet* sds : findChildren<TSQLDataSet*>(QString(), Qt::FindDirectChildrenOnly)) {
    // A hook set earlier is kept; only datasets without one get the default.
    if (!sds->BeforeOpen)
      sds->BeforeOpen = [this](TSQLDataSet* d) { sdsPadraoBeforeOpen(d); };
    sds->SetSQLConnection(pConexao);
    const QString sComando = sds->CommandText();
    // Only texts with a colon are converted. During construction those are the two Ford selects;
    // the other datasets are still empty, and texts given to them later go through the before-open
    // hook instead.
    if (!sComando.isEmpty() && sComando.contains(u':'))
      sds->SetCommandText(ConverteSQL(sComando, pPvAplicacao->BancoDados(), pPvAplicacao->Revenda(), true));
  }
}

bool TdmFuncoesGeraisServer::CriadmServer(QString& pVersaoDll)
{
  // In process there is no server session: the id is 0.
  iPvIDSessao = 0;
  const bool bAceita = pPvBiblioteca->DLL_InicializaFuncoesGerais01(pPvAplicacao->VersaoBD(), iPvIDSessao);
  // The version text is fetched even when the library refused the database version, so the caller
  // can show it in either case.
  pPvBiblioteca->DLL_VersaoFuncoesGerais01(pVersaoDll);
  return bAceita;
}

void TdmFuncoesGeraisServer::VerificaVersao(const QString& pPrograma, const QString& pVersao)
{
  // This adapter is local, so it lasts for the two library calls below and no longer, while
  // aplBibliotecaPv is a member and stays.
  TConexaoGeral01Adaptador conexao(*pPvConexao->SQLConnection());
  pPvBiblioteca->DLL_AtualizaTAplicacaoFuncoesGerais01(aplBibliotecaPv, conexao, iPvIDSessao);
  pPvBiblioteca->DLL_VerificaVersao(pPrograma, pVersao, iPvIDSessao);
}

void TdmFuncoesGeraisServer::FechaSds(const QString& pNomeSds)
{
  if (TSQLDataSet* sds = Sds(pNomeSds))
    sds->Close();
}

// ---------------------------------------------------------------- dataset hooks

void TdmFuncoesGeraisServer::sdsPadraoBeforeOpen(TSQLDataSet* DataSet)
{
  EscreveParametrosNoTexto(DataSet, {pPvAplicacao->BancoDados(), 1, false});
}

void TdmFuncoesGeraisServer::sdsPadraoAfterOpen(TSQLDataSet* DataSet)
{
  for (TFieldDef& def : DataSet->Campos())
    def.ProviderFlags = pfInUpdate;
}

// Marks the named fields as the row's key, on top of being written. Call it after
// sdsPadraoAfterOpen, which assigns the flags of every field and would erase the key marks. A
// missing field raises EDatabaseError, so use it only for columns the query must return.
void TdmFuncoesGeraisServer::MarcaChaves(TSQLDataSet* DataSet, std::initializer_list<const char*> lCampos)
{
  for (const char* pCampo : lCampos) {
    TFieldDef* def = DataSet->FindCampo(QString::fromLatin1(pCampo));
    if (!def)
      throw EDatabaseError(
          QStringLiteral("%1: campo '%2' não encontrado.").arg(DataSet->Name(), QLatin1String(pCampo)));
    def->ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
  }
}

void TdmFuncoesGeraisServer::sdsAuxAfterOpen(TSQLDataSet* DataSet)
{
  sdsPadraoAfterOpen(DataSet);
  // Both columns are optional here, unlike in MarcaChaves, because sdsAux runs unrelated queries.
  // The one in UtilizaWebVeiculos returns just UTILIZA_WEBMOTORS, and opening it must not raise.
  for (const char* pCampo : {"MENU", "CONTADOR"})
    if (TFieldDef* def = DataSet->FindCampo(QString::fromLatin1(pCampo)))
      def->ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
}

void TdmFuncoesGeraisServer::sdsEnviaSMSAfterOpen(TSQLDataSet* DataSet)
{
  sdsPadraoAfterOpen(DataSet);
  MarcaChaves(DataSet, {"EMPRESA", "REVENDA", "CONTATO"});
  TFieldDef* defNome = DataSet->FindCampo(u"NOME"_qs);
  if (!defNome)
    throw EDatabaseError(QStringLiteral("%1: campo 'NOME' não encontrado.").arg(DataSet->Name()));
  // With no flags, NOME is neither written by an update nor used to find the row. The column must
  // still be in the query.
  defNome->ProviderFlags = 0;
  if (TFieldDef* defGrava = DataSet->FindCampo(u"GRAVA"_qs)) {
    // GRAVA may be absent; when present it is left out of updates and no longer demands a value.
    defGrava->ProviderFlags = 0;
    defGrava->Required = false;
  }
}

void TdmFuncoesGeraisServer::sdsFordFacilAfterOpen(TSQLDataSet* DataSet)
{
  sdsPadraoAfterOpen(DataSet);
  MarcaChaves(DataSet, {"EMPRESA", "REVENDA", "CONTATO", "PROVIDENCIA"});
}

// The write-through handlers are the connection layer's own.
void TdmFuncoesGeraisServer::cdsPadraoAfterPost(TClientDataSet* DataSet)
{
  pPvConexao->Servidor()->cdsPadraoAfterPost(DataSet);
}

void TdmFuncoesGeraisServer::cdsPadraoAfterDelete(TClientDataSet* DataSet)
{
  pPvConexao->Servidor()->cdsPadraoAfterDelete(DataSet);
}

void TdmFuncoesGeraisServer::cdsPadraoAfterCancel(TClientDataSet* DataSet)
{
  pPvConexao->Servidor()->cdsPadraoAfterCancel(DataSet);
}

TReconcileAction TdmFuncoesGeraisServer::cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind,
                                                                 const EReconcileError& E,
                                                                 std::vector<std::pair<int, QVariant>>* pCorrigidos)
{
  return pPvConexao->cdsPadraoReconcileError(DataSet, UpdateKind, E, pCorrigidos);
}

// The handlers capture this module, so a client dataset wired here must not fire them after the
// module is gone.
void TdmFuncoesGeraisServer::LigaHandlersPadrao(TClientDataSet* DataSet)
{
  DataSet->AfterPost = [this](TClientDataSet* d) { cdsPadraoAfterPost(d); };
  DataSet->AfterDelete = [this](TClientDataSet* d) { cdsPadraoAfterDelete(d); };
  DataSet->AfterCancel = [this](TClientDataSet* d) { cdsPadraoAfterCancel(d); };
  DataSet->OnReconcileError = [this](TClientDataSet* d, TUpdateKind k, const EReconcileError& e,
                                     std::vector<std::pair<int, QVariant>>* pCorrigidos) {
    return cdsPadraoReconcileError(d, k, e, pCorrigidos);
  };
}

// ---------------------------------------------------------------- statements and text logs

bool TdmFuncoesGeraisServer::ExecutaDML(TSQLConnection* tConexao, const QString& sPfComando)
{
  TSQLDataSet* sds = Sds(u"sdsExecutaDML"_qs);
  try {
    // The connection is set on every call and stays on the dataset afterwards, so no call may
    // count on the one left by the previous call.
    sds->SetSQLConnection(tConexao);
    sds->Close();
    sds->SetCommandText(sPfComando);
    sds->ExecSQL();
    return true;
  } catch (const EDatabaseError& e) {
    // Only EDatabaseError becomes a false result; other exceptions reach the caller. Success does
    // not clear the message, so read MensagemErro() only after false.
    sPvMensagemErro = e.Mensagem();
    return false;
  }
}

QString TdmFuncoesGeraisServer::EscreveLogSemData(const QString& sLcArquivo, const QString& sLcErro)
{
  AcrescentaLinha(sLcArquivo, sLcErro);
  return QStringLiteral("NULL");
}

// ---------------------------------------------------------------- SQL text helpers

QString TdmFuncoesGeraisServer::SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                                                  const QString& PCampoRevenda, int Opcao, const QString& Separador)
{
  // The leading :: selects the free function of the same name; without it the method would call
  // itself without end. SQLChaveComposta below relies on the same thing.
  return ::SQLEmpresaRevenda(PListaEmpresas, PCampoEmpresa, PCampoRevenda, Opcao, Separador);
}

QString TdmFuncoesGeraisServer::SQLChaveComposta(const QString& PLista, const QString& PCampos,
                                                 const QString& SeparadorCampos, const QString& SeparadorRegistros,
                                                 const QString& PFormato)
{
  return ::SQLChaveComposta(PLista, PCampos, SeparadorCampos, SeparadorRegistros, PFormato);
}

// ---------------------------------------------------------------- tax rules

double TdmFuncoesGeraisServer::BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                                    const QString& pTipoTransacao, const QString& pUF,
                                                    const QString& PNCM, const QString& PItemOriginal)
{
  return margemPv.BuscaPercMargemLucro(*pPvConexao->SQLConnection(), pEmpresa, pRevenda, pCliente, PCodTributacao,
                                       pTipoTransacao, pUF, PNCM, PItemOriginal);
}

// ---------------------------------------------------------------- lookups

int TdmFuncoesGeraisServer::BuscaGrupo(int PUsuario)
{
  TSQLDataSet* sds = Sds(u"sdsBuscaGrupo"_qs);
  sds->Close();
  sds->SetCommandText(u"select grupo from ger_usuario where usuario = "_qs + QString::number(PUsuario));
  sds->Open();
  // Eof is tested before reading, as an unknown user gives no row. A null group also turns into 0,
  // so the caller cannot tell the two cases apart.
  const int iGrupo = sds->Eof() ? 0 : sds->Valor(0).toInt();
  sds->Close();
  return iGrupo;
}

bool TdmFuncoesGeraisServer::UtilizaWebVeiculos(int pEmpresa, int pRevenda)
{
  // sdsAux is shared, so a caller in the middle of reading it would lose its rows here.
  TSQLDataSet* sds = Sds(u"sdsAux"_qs);
  sds->Close();
  sds->SetCommandText(
      u"select UTILIZA_WEBMOTORS from VEI_PARAMETRO  where EMPRESA = %1 and REVENDA = %2"_qs.arg(pEmpresa).arg(
          pRevenda));
  sds->Open();
  // Only an exact capital "S" counts; a missing row, a null or "s" gives false.
  const bool bUtiliza = !sds->Eof() && sds->Valor(0).toString() == u"S";
  sds->Close();
  return bUtiliza;
}

void TdmFuncoesGeraisServer::PovoaUsa4CasasDecimais()
{
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select USAR_4DECIMAIS_PECAS from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
      {{u"EMPRESA"_qs, pPvAplicacao->Empresa()}, {u"REVENDA"_qs, pPvAplicacao->Revenda()}});
  // The switch is cached in the member, so after a change of company or dealership it keeps the
  // old value until this method runs again.
  bPvUtiliza4DecimaisPecas = r.Texto(0, u"USAR_4DECIMAIS_PECAS"_qs) == u"S";
}

// Must run before ServicosFiscais() or any of the forwarding fiscal methods, which dereference
// pPvServicosFiscais directly. geral is kept by address and has to outlive its use here; a second
// call replaces the previous services object.
void TdmFuncoesGeraisServer::CriaServicosFiscais(TdmGeralServer& geral, std::shared_ptr<ITrovDmsNfeCon> pBiblioteca)
{
  pPvGeralServer = &geral;
  pPvServicosFiscais = std::make_unique<TServicosFiscais>(*pPvAplicacao, *pPvConexao, geral, std::move(pBiblioteca));
}
