// Data-lake export: configuration of the dealership, the post of one record on a thread of its
// own, the diagnostic log and the send marks.

#include "modules/funcoes/integracoes/DataLake.h"

#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/integracoes/ApoioIntegracoes.h"

#include "app/Aplicacao.h"
#include "app/DialetoBanco.h"
#include "app/GravacaoArquivo.h"
#include "app/RequisicaoREST.h"
#include "app/Texto.h"
#include "db/Conexao.h"
#include "db/EscritaApartada.h"
#include "db/SQLConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

namespace {

// CNPJ root of the organisation whose dealerships always post as a demonstration.
const QString RaizCnpjDemonstracao = QStringLiteral("11222333");

// Appends to the daily logs are serialised across the post threads.
std::mutex mtxLog;

} // namespace

// Each key falls back on the value the new object already holds, so a missing key keeps the
// default declared in the struct. A key that is present but empty counts as a value and replaces
// the default with an empty text.
TAjustesDataLake TAjustesDataLake::DaConfiguracao(const QSettings& Configuracao)
{
  TAjustesDataLake a;
  a.sEnderecoRegistro = Configuracao.value(QStringLiteral("DataLake/EnderecoRegistro"), a.sEnderecoRegistro).toString();
  a.sLinkApi = Configuracao.value(QStringLiteral("DataLake/EnderecoApi"), a.sLinkApi).toString();
  a.sUsuario = Configuracao.value(QStringLiteral("DataLake/Usuario"), a.sUsuario).toString();
  a.sSenha = Configuracao.value(QStringLiteral("DataLake/Senha"), a.sSenha).toString();
  return a;
}

TAjustesDataLake TAjustesDataLake::DaConfiguracao()
{
  // The organisation and application names choose the INI file in the user's own settings folder.
  // Changing either one makes the program read another file and fall back on the defaults.
  const QSettings Configuracao(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrovDMS"),
                               QStringLiteral("AtualizaDadosXMLEntradaNota"));
  return DaConfiguracao(Configuracao);
}

// The application and the connection are references borrowed from srv, so srv must outlive this
// object, whose destructor still uses both.
TDataLake::TDataLake(TdmFuncoesGeraisServer& srv, TAjustesDataLake Ajustes)
    : srv(srv), apl(srv.Aplicacao()), con(srv.Conexao()), ajustesPv(std::move(Ajustes))
{
  // Single shot: a tick that still finds a transaction open starts the timer again in
  // GravaMarcasEnviadas, which gives a retry every half second and none once the marks are
  // through.
  tmrPvMarcas.setInterval(500);
  tmrPvMarcas.setSingleShot(true);
  connect(&tmrPvMarcas, &QTimer::timeout, this, [this] { GravaMarcasEnviadas(); });
}

TDataLake::~TDataLake()
{
  // The posts hold this object: each one ends before it does. The marks still waiting are
  // written now, apart from a transaction the shared connection may hold, which a rollback
  // after this would otherwise take with it.
  for (QThread* pThread : lPvEnvios) {
    // The wait comes before anything else because a running post still calls Finaliza on this
    // object, and destroying a QThread that still runs aborts the program. After this loop no
    // further accepted marks can arrive.
    pThread->wait();
    delete pThread;
  }
  std::vector<TMarcaDataLake> lEsperando;
  {
    std::lock_guard<std::mutex> trava(mtxPv);
    // A copy, not a swap: EscreveMarcas takes the member list itself, and this copy restores it if
    // the commit fails.
    lEsperando = lPvMarcasAceitas;
  }
  // With none waiting, no connection is opened: the module's end does not wait on the server.
  if (lEsperando.empty())
    return;
  try {
    TEscritaApartada escrita(*con.SQLConnection(), TDialetoBanco::DoTipo(apl.BancoDados()));
    EscreveMarcas([&](const QString& sComando, const std::vector<QVariant>& vValores) {
      escrita.Executa(sComando, vValores);
    });
    // A mark whose statement was refused does not raise here. EscreveMarcas has already put it
    // back in the list, so the commit covers the others and the refused ones are left for the
    // attempt on the shared connection below.
    escrita.Comita();
  } catch (...) {
    // Nothing of it stays.
    std::lock_guard<std::mutex> trava(mtxPv);
    // The whole list returns, including marks whose statements ran, because without the commit
    // none of those updates lasts.
    lPvMarcasAceitas = std::move(lEsperando);
  }
  // A row the open transaction itself holds is marked in that transaction, which then decides.
  try {
    // Finds an empty list and runs no statement when the separate write took all the marks.
    EscreveMarcasNaConexao();
  } catch (...) {
    // Nobody is left to tell: those records go again with a later export.
  }
}

// ---------------------------------------------------------------- configuration

QString TDataLake::Ambiente(const QString& sCNPJAplicacao, const QString& sFantasia)
{
  // Looks for the eight digits in a row, so the CNPJ has to come without punctuation. A match
  // decides alone, whatever the trade name.
  if (sCNPJAplicacao.contains(RaizCnpjDemonstracao))
    return QStringLiteral("H");
  // Upper case makes the test ignore the case of the name, and a mark counts anywhere in it: "Auto
  // Teste Sul" becomes "AUTO TESTE SUL", contains "TESTE" and gives "H". An empty name matches
  // nothing and gives "P", unless the CNPJ already decided.
  const QString sNome = QLocale().toUpper(sFantasia);
  for (const char* sMarca : {"TESTE", "TROV", "TREINAMENTO"})
    if (sNome.contains(QLatin1String(sMarca)))
      return QStringLiteral("H");
  return QStringLiteral("P");
}

void TDataLake::CarregaConfigDataLake(int iEmpresa, int iRevenda)
{
  // Only a change of dealership clears the configuration. Loading the same one again keeps the
  // earlier values if the query fails or finds no row, while another dealership can't inherit the
  // login or CNPJ of the previous one.
  if (iEmpresa != iPvEmpresaConfig || iRevenda != iPvRevendaConfig) {
    cfgPv = TConfigDataLake();
    iPvEmpresaConfig = iEmpresa;
    iPvRevendaConfig = iRevenda;
  }
  // The error is held back, not raised at once, so that the environment and the defaults below are
  // still filled in. A caller that catches it is left with a usable configuration.
  std::exception_ptr pErro;
  try {
    const TResultadoConsulta r = con.Consulta(
        u"select EMP.URL_API_DATALAKE, EMP.USR_DATALAKE, EMP.PWD_DATALAKE, EMP.DMN_DATALAKE, REV.CNPJ, REV.MARCA,"
        u" REV.NOME_FANTASIA, FCP.COD_MUNICIPIO from GER_REVENDA REV inner join GER_EMPRESA EMP on REV.EMPRESA ="
        u" EMP.EMPRESA inner join FAT_CLIENTE CLI on REV.CLIENTE = CLI.CLIENTE inner join FAT_CEP FCP on"
        u" CLI.CEP_ENTREGA = FCP.CEP where REV.EMPRESA = :EMPRESA and REV.REVENDA = :REVENDA"_qs,
        {{u"EMPRESA"_qs, iEmpresa}, {u"REVENDA"_qs, iRevenda}});
    if (!r.Vazio()) {
      // Trimming turns a column holding only blanks into an empty text, which then takes its
      // default below.
      const auto Campo = [&](const char* sCampo) { return r.Texto(0, QLatin1String(sCampo)).trimmed(); };
      cfgPv.FLinkDataLake = Campo("URL_API_DATALAKE");
      cfgPv.FUsuarioDataLake = Campo("USR_DATALAKE");
      cfgPv.FSenhaDataLake = Campo("PWD_DATALAKE");
      cfgPv.FDominioDataLake = Campo("DMN_DATALAKE");
      cfgPv.FCNPJDataLake = Campo("CNPJ");
      cfgPv.FMarcaDataLake = Campo("MARCA");
      cfgPv.FFantasiaDataLake = Campo("NOME_FANTASIA");
      cfgPv.FCodigoMunicipio = Campo("COD_MUNICIPIO");
    }
  } catch (...) {
    pErro = std::current_exception();
  }
  // The trade name is tested before its default is applied.
  cfgPv.FAmbienteDataLake = Ambiente(apl.CNPJ(), cfgPv.FFantasiaDataLake);
  // Fills only what the query left empty. The municipality code gets no default, so when it is
  // empty the form goes out without its "ibge" field.
  const auto Padrao = [](QString& sCampo, const QString& sPadrao) {
    if (sCampo.isEmpty())
      sCampo = sPadrao;
  };
  Padrao(cfgPv.FLinkDataLake, ajustesPv.sLinkApi);
  Padrao(cfgPv.FDominioDataLake, QStringLiteral("orvane"));
  Padrao(cfgPv.FUsuarioDataLake, ajustesPv.sUsuario);
  Padrao(cfgPv.FSenhaDataLake, ajustesPv.sSenha);
  Padrao(cfgPv.FCNPJDataLake, apl.CNPJ());
  Padrao(cfgPv.FMarcaDataLake, apl.Marca());
  Padrao(cfgPv.FFantasiaDataLake, apl.NomeFantasia());
  if (pErro)
    std::rethrow_exception(pErro);
}

// ---------------------------------------------------------------- log

QString TDataLake::EscreveLogDataLake(const QString& sPasta, const QString& sLogin, const QString& sMensagem)
{
  // The marker file is looked up for each line, so logging can be switched on or off while the
  // program runs. Without it the answer is empty, the same as for a line that was written.
  const QDir dir(sPasta);
  if (!QFileInfo::exists(dir.filePath(QStringLiteral("TrovDmsDlkNfe.cfg"))))
    return {};
  // One reading of the clock serves both the time in the line and the date in the file name, so a
  // line written around midnight lands in the file of its own day.
  const QDateTime dtAgora = QDateTime::currentDateTime();
  const QString sLinha = sMensagem.isEmpty()
                             ? QString()
                             : u'[' + sLogin + u' ' + dtAgora.toString(u"HH:mm:ss"_qs) + u"]-> "_qs + sMensagem;
  std::lock_guard<std::mutex> trava(mtxLog);
  QString sErro;
  AcrescentaArquivo(dir.filePath(u"TrovDmsDlkNfe_"_qs + dtAgora.toString(u"yyyyMMdd"_qs) + u".log"_qs),
                    (sLinha + u"\r\n"_qs).toUtf8(), &sErro);
  return sErro;
}

void TDataLake::LogAviso(const QString& sTexto) const
{
  EscreveLogDataLake(apl.PastaExecutavel(), apl.LoginUsuario(), sTexto);
}

// ---------------------------------------------------------------- post

QList<QPair<QString, QString>> TDataLake::FormularioRegistro(const TRegistroDataLake& r, const QDateTime& dtAgora)
{
  // A demonstration never sends the dealership's trade name in the "company" field. The legal name
  // and the CNPJ are still sent as they stand.
  const QString sFantasia = r.sAmbiente == u"H"_qs ? u"Demonstracao"_qs : r.sFantasia;
  const QDate dReferencia = r.dReferencia.isValid() ? r.dReferencia : dtAgora.date();
  const QList<QPair<QString, QString>> lCampos = {{u"operacao"_qs, r.sOperacao},
                                                  {u"company"_qs, TiraAcentos(sFantasia)},
                                                  {u"razao"_qs, r.sRazaoSocial},
                                                  {u"ibge"_qs, r.sMunicipio},
                                                  {u"dlkauto"_qs, r.Composto.sDlkAuto},
                                                  {u"placa"_qs, r.Composto.sPlaca},
                                                  {u"chassi"_qs, r.Composto.sChassi},
                                                  {u"origem"_qs, r.Composto.sOrigem},
                                                  {u"versao"_qs, u"5.19"_qs},
                                                  {u"CNPJ"_qs, r.sCNPJ},
                                                  {u"referenceDate"_qs, dReferencia.toString(u"yyyy-MM-dd"_qs)},
                                                  {u"dateTime"_qs, dtAgora.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_qs)},
                                                  {u"bodyJson"_qs, r.sDocumento}};
  QList<QPair<QString, QString>> lForm;
  // An empty value drops the field altogether instead of sending it blank: a record without a
  // vehicle has no "placa" or "chassi" in its form.
  for (const auto& campo : lCampos)
    if (!campo.second.isEmpty())
      lForm.append(campo);
  return lForm;
}

// Static and fed only by its arguments, so it can run on a post thread while the module's thread
// changes the configuration. Failures of the connection leave it as exceptions; an answer from the
// service, or an unusable address, comes back as true or false.
bool TDataLake::EnviaRegistroDataLake(const TRegistroDataLake& r, const QString& sEndereco, const QString& sPastaLog,
                                      QString* pRecusa)
{
  // Answers false so that a refusal can set its text and end the post in a single return.
  const auto Recusa = [&](const QString& sTexto) {
    if (pRecusa)
      *pRecusa = sTexto;
    return false;
  };
  // The log is the post's diagnostic: a line it refuses (another program holds it, a full disk)
  // neither stops nor repeats the post, which goes out and stands by the service's answer.
  const auto Log = [&](const QString& s) { EscreveLogDataLake(sPastaLog, r.sLogin, s); };
  // Writes the closing lines of the log from a destructor, so the block is closed on each way out:
  // acceptance, refusal or an exception from the request.
  struct TFim
  {
    std::function<void(const QString&)> Log;
    ~TFim()
    {
      Log(u"===== Fim Envio Trov DLK ====="_qs);
      Log(QString());
    }
  };
  const QString sFantasia = r.sAmbiente == u"H"_qs ? u"Demonstracao"_qs : r.sFantasia;
  TFim fim{Log};
  Log(QString());
  Log(u"===== Inicio Envio Trov DLK ====="_qs);
  Log(u"Empresa: ["_qs + sFantasia + u']');
  Log(u"Operacao: ["_qs + r.sOperacao + u']');
  Log(u"Envio: "_qs + r.sDocumento);

  const QUrl url(sEndereco.trimmed());
  // The user and password an address may carry are removed before it is written to the log, here
  // and in the error text below.
  if (url.scheme() == u"http"_qs)
    Log(u"Aviso: envio sem criptografia (http) para ["_qs + url.toString(QUrl::RemoveUserInfo) + u']');
  else if (url.scheme() != u"https"_qs || url.host().isEmpty()) {
    // Reached by any scheme other than http and https, by an address without a scheme, and by
    // https without a host. The post is refused before a connection is tried.
    const QString sErro = u"Endereço de registro inválido: "_qs + url.toString(QUrl::RemoveUserInfo);
    Log(u"Erro ao enviar Trov DLK: ["_qs + sErro + u']');
    return Recusa(sErro);
  }

  QByteArray baCorpo;
  for (const auto& [sNome, sValor] : FormularioRegistro(r, QDateTime::currentDateTime())) {
    if (!baCorpo.isEmpty())
      baCorpo += '&';
    // Encoding name and value separately keeps '&' and '=' as separators only: a company "A&B"
    // travels as "A%26B" and can't be split into two fields.
    baCorpo += QUrl::toPercentEncoding(sNome) + '=' + QUrl::toPercentEncoding(sValor);
  }
  TCustomIdHTTP Cliente;
  const TRespostaHTTP Resposta =
      Cliente.Executa("POST", url,
                      {{"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"},
                       {"Accept-Charset", "UTF-8"},
                       {"User-Agent", "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:25.0) Gecko/20100101 Firefox/25.0"},
                       {"Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,"},
                       {"Content-Encoding", "raw"}},
                      baCorpo);
  if (Resposta.iStatus >= 400) {
    static const QList<int> lComCorpo = {400, 401, 403, 404, 422};
    // The service's own text is preferred. With no body, a 503 becomes "HTTP/1.1 503" and its
    // reason, while the statuses in the list keep the empty text. A refusal can therefore carry an
    // empty message.
    QString sErro = Resposta.Texto();
    if (!lComCorpo.contains(Resposta.iStatus) && sErro.isEmpty())
      sErro = QStringLiteral("HTTP/1.1 %1 %2").arg(Resposta.iStatus).arg(QString::fromLatin1(Resposta.baMotivo));
    Log(u"Erro ao enviar Trov DLK: ["_qs + sErro + u']');
    return Recusa(sErro);
  }
  // Statuses below 400 are not all successes: a 302 is logged as an answer but refused with "HTTP
  // 302" and its reason, so its rows are not marked as sent.
  const bool bAceito = Resposta.iStatus >= 200 && Resposta.iStatus < 300;
  Log(u"Retorno: "_qs + Resposta.Texto());
  return bAceito ||
         Recusa(QStringLiteral("HTTP %1 %2").arg(Resposta.iStatus).arg(QString::fromLatin1(Resposta.baMotivo)));
}

// Called on the caller's thread before a post starts, since it reads the configuration and the
// user. The marks are left empty for the caller to handle.
TRegistroDataLake TDataLake::NovoRegistro(const QString& sOperacao, const QString& sDocumento,
                                          const TCompostoDataLake& Composto, const QDate& dReferencia) const
{
  TRegistroDataLake r;
  r.sOperacao = sOperacao;
  r.sDocumento = sDocumento;
  r.Composto = Composto;
  r.dReferencia = dReferencia;
  r.sFantasia = cfgPv.FFantasiaDataLake;
  r.sCNPJ = cfgPv.FCNPJDataLake;
  r.sAmbiente = cfgPv.FAmbienteDataLake;
  r.sMunicipio = cfgPv.FCodigoMunicipio;
  r.sRazaoSocial = apl.RazaoSocial();
  r.sLogin = apl.LoginUsuario();
  return r;
}

std::optional<QString> TDataLake::EnviaAgora(const QString& sOperacao, const QString& sDocumento,
                                             std::vector<TMarcaDataLake> lMarcas)
{
  QString sRecusa;
  // The empty composite leaves its four fields out of the form, and the null date makes the
  // reference date the day of the post. Callers must test whether the result holds a value, not
  // whether its text is empty, because a refusal may come without text.
  if (!EnviaRegistroDataLake(NovoRegistro(sOperacao, sDocumento, {}, QDate()), ajustesPv.sEnderecoRegistro,
                             apl.PastaExecutavel(), &sRecusa))
    return sRecusa;
  {
    std::lock_guard<std::mutex> trava(mtxPv);
    for (TMarcaDataLake& m : lMarcas) {
      // The keys are entered although the post is over: if a transaction is open the marks wait,
      // and EmEnvio has to keep reporting these rows until they are written.
      setPvEmEnvio.insert(ChaveMarca(m));
      lPvMarcasAceitas.push_back(std::move(m));
    }
  }
  GravaMarcasEnviadas();
  return std::nullopt;
}

void TDataLake::IniciaEnvio(const QString& sOperacao, const QString& sDocumento, const TCompostoDataLake& Composto,
                            const QDate& dReferencia, std::vector<TMarcaDataLake> lMarcas)
{
  // Leaves before any key is entered, so an empty document doesn't hold its rows back from later
  // exports.
  if (sDocumento.isEmpty())
    return;
  // Posts that ended are let go.
  std::erase_if(lPvEnvios, [](QThread* pThread) {
    if (!pThread->isFinished())
      return false;
    pThread->wait();
    delete pThread;
    return true;
  });
  TRegistroDataLake r = NovoRegistro(sOperacao, sDocumento, Composto, dReferencia);
  {
    // The rows are reserved before the thread starts, so an export prepared right after this call
    // already sees them as on their way.
    std::lock_guard<std::mutex> trava(mtxPv);
    for (const TMarcaDataLake& m : lMarcas)
      setPvEmEnvio.insert(ChaveMarca(m));
  }
  r.lMarcas = std::move(lMarcas);
  QThread* pThread = QThread::create(
      [this, r = std::move(r), sEndereco = ajustesPv.sEnderecoRegistro, sPasta = apl.PastaExecutavel()]() mutable {
        bool bAceito = false;
        try {
          bAceito = EnviaRegistroDataLake(r, sEndereco, sPasta);
        } catch (...) {
          // A post that fails ends with its thread; its records go again with the next export.
        }
        // Still on the post thread. An exception leaves bAceito false, so a failed post releases
        // its rows just as a refused one does.
        Finaliza(QThread::currentThread(), bAceito, std::move(r.lMarcas));
      });
  lPvEnvios.push_back(pThread);
  pThread->start();
}

// Runs on the post thread, so it touches only the two lists guarded by mtxPv and leaves the
// database to the module's thread.
void TDataLake::Finaliza(QThread*, bool bAceito, std::vector<TMarcaDataLake> lMarcas)
{
  if (lMarcas.empty())
    return;
  {
    std::lock_guard<std::mutex> trava(mtxPv);
    for (TMarcaDataLake& m : lMarcas) {
      // A refused post frees its rows for the next export.
      if (!bAceito)
        setPvEmEnvio.remove(ChaveMarca(m));
      else
        lPvMarcasAceitas.push_back(std::move(m));
    }
  }
  if (!bAceito)
    return;
  // Queued to the thread of this object, where the shared connection and the timer are used. If
  // the object is destroyed first, Qt discards the call and the destructor writes the marks
  // itself.
  QMetaObject::invokeMethod(
      this, [this] { GravaMarcasEnviadas(); }, Qt::QueuedConnection);
}

void TDataLake::AguardaEnvios()
{
  for (QThread* pThread : lPvEnvios) {
    // Waits in slices of 20 ms so that events are handled in between and the program stays
    // responsive during a long post.
    while (!pThread->wait(QDeadlineTimer(20)))
      QCoreApplication::processEvents();
    delete pThread;
  }
  lPvEnvios.clear();
  // Covers marks whose queued call has not run yet; if it has, the list is empty and nothing is
  // written twice. With a transaction open, the marks may still be waiting when this method
  // returns.
  GravaMarcasEnviadas();
}

// ---------------------------------------------------------------- marks

QString TDataLake::ChaveMarca(const TMarcaDataLake& m)
{
  // A customer is one row whatever the company; the other tables are per company.
  const int iEmpresa = m.eTabela == TMarcaDataLake::Cliente ? 0 : m.iEmpresa;
  // Only the branch row of a product needs the dealership here. In a mark of the dealership table
  // its number is already in iChave.
  const int iRevenda = m.eTabela == TMarcaDataLake::ItemRevenda ? m.iRevenda : 0;
  // The table number keeps equal codes of different tables apart. Item 77 of company 2, dealership
  // 5 in ItemRevenda (3) gives "3|2|5|77"; customer 40 gives "1|0|0|40" from whichever company it
  // was exported.
  return QStringLiteral("%1|%2|%3|%4").arg(int(m.eTabela)).arg(iEmpresa).arg(iRevenda).arg(m.iChave);
}

bool TDataLake::EmEnvio(const TMarcaDataLake& m) const
{
  // The lock is needed for a mere lookup because post threads remove keys from this set in
  // Finaliza.
  std::lock_guard<std::mutex> trava(mtxPv);
  return setPvEmEnvio.contains(ChaveMarca(m));
}

void TDataLake::GravaMarcasEnviadas()
{
  if (con.EmTransacao()) {
    // Written outside the caller's transaction, as soon as it closes.
    std::lock_guard<std::mutex> trava(mtxPv);
    // With nothing waiting the timer stays off. Starting it while it already runs only begins the
    // interval anew.
    if (!lPvMarcasAceitas.empty())
      tmrPvMarcas.start();
    return;
  }
  EscreveMarcasNaConexao();
}

void TDataLake::EscreveMarcasNaConexao()
{
  EscreveMarcas([this](const QString& sComando, const std::vector<QVariant>& vValores) {
    QSqlQuery q(con.SQLConnection()->Banco());
    ExecutaComandoQt(q, sComando, vValores);
  });
}

// fExecuta must report a failure by raising. If it returned normally after a failed update, the
// mark would be dropped and its row released as though it had been written.
void TDataLake::EscreveMarcas(const std::function<void(const QString&, const std::vector<QVariant>&)>& fExecuta)
{
  std::vector<TMarcaDataLake> lMarcas;
  {
    std::lock_guard<std::mutex> trava(mtxPv);
    // The list is emptied under the lock and worked through outside it, so posts that end
    // meanwhile can add their marks without waiting for the database.
    lMarcas.swap(lPvMarcasAceitas);
  }
  // The date, then the row's key: company (but for a customer), dealership (a product's branch
  // row) and the dealership, customer, stock item, vehicle or labour service.
  static const char* const sComandos[] = {
      "update GER_REVENDA set ENVIADO_DATALAKE = 'S', DTA_ENVIADO_DATALAKE = ? where EMPRESA = ? and REVENDA = ?",
      "update FAT_CLIENTE set ENVIADO_DATALAKE = 'S', DTA_ENVIADO_DATALAKE = ? where CLIENTE = ?",
      "update PEC_ITEM_ESTOQUE set ENVIADO_DATALAKE = 'S', DTA_ENVIADO_DATALAKE = ?"
      " where EMPRESA = ? and ITEM_ESTOQUE = ?",
      "update PEC_ITEM_REVENDA set ENVIADO_DATALAKE = 'S', DTA_ENVIADO_DATALAKE = ?"
      " where EMPRESA = ? and REVENDA = ? and ITEM_ESTOQUE = ?",
      "update VEI_VEICULO set ENVIADO_DATALAKE = 'S', DTA_ENVIADO_DATALAKE = ? where EMPRESA = ? and VEICULO = ?",
      "update OFI_SERVICO set ENVIADO_DATALAKE = 'S', DTA_ENVIADO_DATALAKE = ? where EMPRESA = ? and SERVICO = ?"};
  for (TMarcaDataLake& m : lMarcas) {
    // The values must follow the order of the "?" markers. For ItemRevenda that is date, company
    // 2, dealership 5, item 77; for a customer just the date and the code. A mark without a valid
    // date takes the present moment.
    std::vector<QVariant> vValores{m.dtEnvio.isValid() ? m.dtEnvio : QDateTime::currentDateTime()};
    if (m.eTabela != TMarcaDataLake::Cliente)
      vValores.emplace_back(m.iEmpresa);
    if (m.eTabela == TMarcaDataLake::ItemRevenda)
      vValores.emplace_back(m.iRevenda);
    // A labour service's code is text in its table.
    vValores.push_back(m.eTabela == TMarcaDataLake::Servico ? QVariant(QString::number(m.iChave)) : QVariant(m.iChave));
    try {
      // The table's enum value is the index, so sComandos must keep the order of TTabela; a new
      // table needs its statement at the same position.
      fExecuta(QString::fromLatin1(sComandos[m.eTabela]), vValores);
    } catch (...) {
      // Kept for the next call.
      std::lock_guard<std::mutex> trava(mtxPv);
      // Goes to the member list, not the one being walked, so a refused statement is not tried
      // again in this pass. Its key stays in the set, which keeps the row out of exports
      // meanwhile.
      lPvMarcasAceitas.push_back(std::move(m));
      continue;
    }
    std::lock_guard<std::mutex> trava(mtxPv);
    // The key goes only after the update has run. Released earlier, the row would look neither
    // sent nor on its way, and an export could pick it up again.
    setPvEmEnvio.remove(ChaveMarca(m));
  }
}
