#include "network/TrocaRede.h"

#include "network/Curl.h"
#include "network/Descompactacao.h"
#include "network/Soquete.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxyFactory>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace {

const QString sDescompactacao = QStringLiteral("o corpo compactado da resposta não pôde ser descompactado");

// The proxy Qt takes for the address (the program's own or the system's), as libcurl names it;
// empty for none.
struct TProxy
{
  QByteArray baEndereco;
  QByteArray baUsuario;
  QByteArray baSenha;
};

TProxy ProxyDe(const QUrl& url)
{
  for (const QNetworkProxy& p : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
    QUrl urlProxy;
    switch (p.type()) {
    case QNetworkProxy::NoProxy: return {};
    case QNetworkProxy::HttpCachingProxy:
      // A caching proxy serves plain http only.
      if (url.scheme() == QLatin1String("https"))
        continue;
      urlProxy.setScheme(QStringLiteral("http"));
      break;
    case QNetworkProxy::HttpProxy: urlProxy.setScheme(QStringLiteral("http")); break;
    case QNetworkProxy::Socks5Proxy: urlProxy.setScheme(QStringLiteral("socks5h")); break;
    case QNetworkProxy::DefaultProxy:
    case QNetworkProxy::FtpCachingProxy: continue;
    }
    urlProxy.setHost(p.hostName());
    urlProxy.setPort(p.port());
    return {urlProxy.toEncoded(), p.user().toUtf8(), p.password().toUtf8()};
  }
  return {};
}

// Why a transfer failed, in the user's words; libcurl's own detail follows where it tells more
// than its code (a refused certificate, a malformed answer, an unexpected failure).
QString TextoFalha(CURLcode eCodigo, const char* sDetalhe)
{
  const auto ComDetalhe = [&](const QString& sTexto) {
    return sTexto + QStringLiteral(" (%1)").arg(QString::fromUtf8(*sDetalhe ? sDetalhe : curl_easy_strerror(eCodigo)));
  };
  switch (eCodigo) {
  case CURLE_URL_MALFORMAT: return QStringLiteral("o endereço é inválido");
  case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("o nome do servidor não foi encontrado");
  case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("o nome do proxy não foi encontrado");
  case CURLE_COULDNT_CONNECT: return QStringLiteral("a conexão com o servidor foi recusada ou não pôde ser feita");
  case CURLE_PEER_FAILED_VERIFICATION: return ComDetalhe(QStringLiteral("o certificado do servidor não foi aceito"));
  case CURLE_SSL_CERTPROBLEM: return ComDetalhe(QStringLiteral("o certificado do cliente não pôde ser usado"));
  case CURLE_SSL_CONNECT_ERROR: return ComDetalhe(QStringLiteral("a negociação da conexão segura (TLS) falhou"));
  case CURLE_GOT_NOTHING: return QStringLiteral("o servidor encerrou a conexão sem responder");
  case CURLE_PARTIAL_FILE: return ComDetalhe(QStringLiteral("a conexão foi encerrada antes do fim da resposta"));
  // A connection cut, a TLS alert (a client certificate the server refused) or an answer
  // libcurl cannot read (a malformed chunk).
  case CURLE_RECV_ERROR: return ComDetalhe(QStringLiteral("a resposta não pôde ser lida"));
  case CURLE_SEND_ERROR: return ComDetalhe(QStringLiteral("a requisição não pôde ser enviada"));
  case CURLE_WEIRD_SERVER_REPLY:
  case CURLE_UNSUPPORTED_PROTOCOL: return QStringLiteral("o servidor respondeu fora do protocolo HTTP");
  default: return ComDetalhe(QStringLiteral("falha de comunicação"));
  }
}

// libcurl refuses a header line longer than it keeps (CURL_MAX_HTTP_HEADER): as out of memory up
// to 8.5, as too large since 8.6.
bool LinhaDeCabecalhoGrande(CURLcode eCodigo)
{
#if LIBCURL_VERSION_NUM >= 0x080600
  if (eCodigo == CURLE_TOO_LARGE)
    return true;
#endif
  return eCodigo == CURLE_OUT_OF_MEMORY;
}

// What ended a wait its thread's loops were told to leave.
QString TextoInterrupcao()
{
  const QCoreApplication* pAplicacao = QCoreApplication::instance();
  return pAplicacao && QThread::currentThread() == pAplicacao->thread()
             ? QStringLiteral("a espera pela resposta foi interrompida: o programa está sendo encerrado")
             : QStringLiteral("a espera pela resposta foi interrompida: a tarefa que a fazia está sendo encerrada");
}

// What a request that failed sending or reading before any answer came is told when it
// presented a client certificate: a TLS 1.3 server judges the certificate once the handshake
// ended, and its alert may cut the request before libcurl reads the alert. The alert is named
// when libcurl read it.
QString TextoCertificadoRecusado(const char* sDetalhe)
{
  const QString sTexto = QStringLiteral("o servidor encerrou a conexão segura (TLS) sem responder: a causa provável é a "
                                        "recusa do certificado do cliente");
  const QString sAlerta = QString::fromUtf8(sDetalhe);
  return sAlerta.contains(QLatin1String("alert")) ? sTexto + QStringLiteral(" (%1)").arg(sAlerta) : sTexto;
}

// What a limit of time that ended a call tells beyond its kind: the end of a call begun in another
// call's wait, at that call's limit.
QString TextoDoLimite(TFimTransferencia Fim)
{
  return Fim == TFimTransferencia::Interrompida
             ? QStringLiteral("a espera pela resposta foi interrompida: a requisição em cuja espera esta começou chegou "
                              "ao seu tempo total")
             : QString();
}

// The deadlines of this thread's waits, the outermost first: a call started by an event of a wait
// ends at that wait's deadline at the latest, as the wait cannot end before it.
thread_local std::vector<QDeadlineTimer> lPrazosDasEsperas;

class TTroca
{
public:
  TTroca(CURLM* pMulti, const TLimitesTransferencia& Limites, const QDeadlineTimer& Prazo, TRespostaRede& Resposta)
      : pMulti(pMulti), Limites(Limites), Prazo(Prazo), Resposta(Resposta)
  {}
  ~TTroca();
  TTroca(const TTroca&) = delete;
  TTroca& operator=(const TTroca&) = delete;

  TFimTransferencia Executa(const TPedidoRede& Pedido, const QByteArray& sMetodo, const QByteArray* pCorpo);
  // The socket of the connection the answer came on.
  curl_socket_t SoqueteDaConexao() const { return iSoqueteDaConexao; }

private:
  bool Prepara(const TPedidoRede& Pedido, const QByteArray& sMetodo, const QByteArray* pCorpo);
  void Espera();
  void ArmaLimite();
  std::optional<TFimTransferencia> LimiteVencido() const;
  bool Vigente(curl_off_t iRecebidos);
  bool TunelGrande() const;
  void Vigia(curl_socket_t iSoquete, int iAcao);
  void Age(curl_socket_t iSoquete, int iEventos);
  void Saiu();
  void Encerra(TFimTransferencia Motivo, const QString& sFalha = QString());
  void Termina();
  TFimTransferencia Resultado();
  bool TomaCabecalho(const char* pDados, size_t iTamanho);
  void FimDoCabecalho();
  bool TomaCorpo(const char* pDados, size_t iTamanho);
  bool Acrescenta(const char* pDados, size_t iTamanho);
  void Falha(TFimTransferencia Motivo, const QString& sFalha = QString());

  static int Soquete(CURL*, curl_socket_t iSoquete, int iAcao, void* pTroca, void*);
  static int Temporizador(CURLM*, long iMilissegundos, void* pTroca);
  static int Conectada(void* pTroca, char*, char*, int, int);
  static size_t Cabecalho(char* pDados, size_t, size_t iTamanho, void* pTroca);
  static size_t Corpo(char* pDados, size_t, size_t iTamanho, void* pTroca);
  static int Progresso(void* pTroca, curl_off_t, curl_off_t iRecebidos, curl_off_t, curl_off_t iEnviados);

  CURLM* pMulti;
  const TLimitesTransferencia& Limites;
  const QDeadlineTimer Prazo;
  QDeadlineTimer PrazoConexao{QDeadlineTimer::Forever}; // until the request begins to leave
  QDeadlineTimer PrazoExterno{QDeadlineTimer::Forever}; // of the wait this call began in
  TRespostaRede& Resposta;
  CURL* pEasy = nullptr;
  bool bAtada = false;  // pMulti's callbacks reach this object
  bool bNoMulti = false;
  bool bTunel = false;              // an HTTP proxy opens a tunnel to the server
  bool bCertificadoCliente = false; // presented when the server asks
  TListaCurl pCabecalhos;
  QByteArray baCorpo; // libcurl reads the body from here
  char aErro[CURL_ERROR_SIZE] = {};

  // One notifier for reading and one for writing a socket, each on while libcurl waits for it.
  struct TNotificadores
  {
    std::unique_ptr<QSocketNotifier> pLeitura;
    std::unique_ptr<QSocketNotifier> pEscrita;
  };
  std::map<curl_socket_t, TNotificadores> mNotificadores;
  // Notifiers let go while one of them may be signalling: deleted with the object.
  std::vector<std::unique_ptr<QSocketNotifier>> lDescartados;
  void Descarta(TNotificadores& Notificadores);

  QEventLoop Laco;
  QTimer tmrCurl, tmrLimite, tmrSilencio;
  QElapsedTimer relUltimoSinal;
  bool bConectada = false; // the connection stands (a proxy's tunnel and TLS included)
  long iPedidoAntes = 0;   // bytes of requests sent before it stood (a proxy's CONNECT)
  bool bSaiu = false;
  bool bFeito = false;          // libcurl is done with it, or it was ended
  bool bCabecalhoFinal = false; // the blank line of a final answer's head came
  qint64 iBytesCabecalho = 0;
  qint64 iBytesCorpo = 0; // of the body, as libcurl handed them over
  curl_off_t iEnviados = 0;
  curl_socket_t iSoqueteDaConexao = CURL_SOCKET_BAD;
  TDescompactacao Descompactacao;
  QByteArray baCodificacaoDesconhecida; // the answer's coding, when it is none the transfer unpacks
  std::optional<TFimTransferencia> Fim;  // what ended it besides libcurl's own end
  CURLcode eResultado = CURLE_OK;
};

TTroca::~TTroca()
{
  Termina();
  if (pEasy)
    curl_easy_cleanup(pEasy);
}

bool TTroca::Prepara(const TPedidoRede& Pedido, const QByteArray& sMetodo, const QByteArray* pCorpo)
{
  bool bOk = true;
  const auto Opcao = [&](CURLoption eOpcao, auto Valor) {
    bOk = bOk && curl_easy_setopt(pEasy, eOpcao, Valor) == CURLE_OK;
  };
  Opcao(CURLOPT_ERRORBUFFER, aErro);
  Opcao(CURLOPT_NOSIGNAL, 1L);
  // A name still being looked up when the call ends is left to finish by itself, not waited for.
  Opcao(CURLOPT_QUICK_EXIT, 1L);
  Opcao(CURLOPT_PROTOCOLS_STR, "http,https");
  Opcao(CURLOPT_URL, Resposta.url.toEncoded().constData());
  Opcao(CURLOPT_FOLLOWLOCATION, 0L);
  // The body comes as the server sent it and is unpacked here, where the end of its streams is
  // known (libcurl does not check it).
  Opcao(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  const TProxy Proxy = ProxyDe(Resposta.url);
  Opcao(CURLOPT_PROXY, Proxy.baEndereco.constData());
  Opcao(CURLOPT_NOPROXY, "");
  bTunel = Proxy.baEndereco.startsWith("http:") && Resposta.url.scheme() == QLatin1String("https");
  // The proxy's answer to the tunnel it opens is not the server's: it is counted apart (TunelGrande).
  Opcao(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!Proxy.baUsuario.isEmpty()) {
    Opcao(CURLOPT_PROXYUSERNAME, Proxy.baUsuario.constData());
    Opcao(CURLOPT_PROXYPASSWORD, Proxy.baSenha.constData());
    // The schemes a user and a password answer, whichever the proxy asks for. Negotiate takes a
    // Kerberos ticket instead: offered beside them, libcurl would prefer it and send nothing.
    Opcao(CURLOPT_PROXYAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM);
  }

  if (Resposta.url.scheme() == QLatin1String("https")) {
    bOk = bOk && DefineTls(pEasy, Pedido.bSomenteTls12, Pedido.lAutoridades);
    if (Pedido.CertificadoCliente) {
      bCertificadoCliente = true;
      const TCertificadoCliente& c = *Pedido.CertificadoCliente;
      QByteArray baCertificado = Pem(QList<QSslCertificate>{c.Certificado} + c.Cadeia);
      QByteArray baChave = c.Chave.toPem();
      curl_blob Certificado{baCertificado.data(), size_t(baCertificado.size()), CURL_BLOB_COPY};
      curl_blob Chave{baChave.data(), size_t(baChave.size()), CURL_BLOB_COPY};
      Opcao(CURLOPT_SSLCERTTYPE, "PEM");
      Opcao(CURLOPT_SSLCERT_BLOB, &Certificado);
      Opcao(CURLOPT_SSLKEYTYPE, "PEM");
      Opcao(CURLOPT_SSLKEY_BLOB, &Chave);
    }
  }

  // The method and the body. Nothing is added to the caller's head but what HTTP needs: no
  // "Expect: 100-continue", no form type for a body the caller did not type; the codings the
  // transfer unpacks are offered unless the caller offers its own.
  if (pCorpo) {
    baCorpo = *pCorpo;
    Opcao(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(baCorpo.size()));
    Opcao(CURLOPT_POSTFIELDS, baCorpo.constData());
    if (sMetodo != "POST")
      Opcao(CURLOPT_CUSTOMREQUEST, sMetodo.constData());
  } else if (sMetodo == "GET")
    Opcao(CURLOPT_HTTPGET, 1L);
  else
    Opcao(CURLOPT_CUSTOMREQUEST, sMetodo.constData());
  const auto Adiciona = [&](const QByteArray& baLinha) { bOk = AcrescentaLinha(pCabecalhos, baLinha) && bOk; };
  const auto Tem = [&](const char* sNome) {
    return std::any_of(Pedido.lstCabecalhos.begin(), Pedido.lstCabecalhos.end(),
                       [&](const auto& c) { return c.first.compare(sNome, Qt::CaseInsensitive) == 0; });
  };
  for (const auto& [baNome, baValor] : Pedido.lstCabecalhos)
    Adiciona(baNome + ": " + baValor);
  Adiciona("Expect:");
  if (!Tem("content-type"))
    Adiciona("Content-Type:");
  if (!Tem("accept-encoding"))
    Adiciona(QByteArray("Accept-Encoding: ") + sCodificacoesAceitas);
  Opcao(CURLOPT_HTTPHEADER, pCabecalhos.get());

  Opcao(CURLOPT_HEADERFUNCTION, &TTroca::Cabecalho);
  Opcao(CURLOPT_HEADERDATA, this);
  Opcao(CURLOPT_WRITEFUNCTION, &TTroca::Corpo);
  Opcao(CURLOPT_WRITEDATA, this);
  Opcao(CURLOPT_PREREQFUNCTION, &TTroca::Conectada);
  Opcao(CURLOPT_PREREQDATA, this);
  Opcao(CURLOPT_XFERINFOFUNCTION, &TTroca::Progresso);
  Opcao(CURLOPT_XFERINFODATA, this);
  Opcao(CURLOPT_NOPROGRESS, 0L);
  return bOk;
}

TFimTransferencia TTroca::Executa(const TPedidoRede& Pedido, const QByteArray& sMetodo, const QByteArray* pCorpo)
{
  Resposta.iStatus = 0;
  Resposta.baMotivo.clear();
  Resposta.lstCabecalhos.clear();
  Resposta.baCorpo.clear();
  Resposta.sFalha.clear();
  pEasy = pMulti ? curl_easy_init() : nullptr;
  bAtada = pEasy != nullptr;
  if (!pEasy || !Prepara(Pedido, sMetodo, pCorpo) ||
      curl_multi_setopt(pMulti, CURLMOPT_SOCKETFUNCTION, &TTroca::Soquete) != CURLM_OK ||
      curl_multi_setopt(pMulti, CURLMOPT_SOCKETDATA, this) != CURLM_OK ||
      curl_multi_setopt(pMulti, CURLMOPT_TIMERFUNCTION, &TTroca::Temporizador) != CURLM_OK ||
      curl_multi_setopt(pMulti, CURLMOPT_TIMERDATA, this) != CURLM_OK ||
      curl_multi_add_handle(pMulti, pEasy) != CURLM_OK) {
    Resposta.sFalha = QStringLiteral("a biblioteca de rede (libcurl) não pôde preparar a requisição");
    return TFimTransferencia::Erro;
  }
  bNoMulti = true;
  Espera();
  Termina();
  return Resultado();
}

void TTroca::Espera()
{
  for (QTimer* pTimer : {&tmrCurl, &tmrLimite, &tmrSilencio})
    pTimer->setSingleShot(true);
  // A coarse timer may fire 5% early: the limits are kept to the millisecond.
  tmrLimite.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tmrCurl, &QTimer::timeout, &Laco, [this] { Age(CURL_SOCKET_TIMEOUT, 0); });
  QObject::connect(&tmrLimite, &QTimer::timeout, &Laco, [this] {
    if (const std::optional<TFimTransferencia> Vencido = LimiteVencido())
      Encerra(*Vencido, TextoDoLimite(*Vencido));
    else
      ArmaLimite();
  });
  // The silence is measured from the last sign of life, which does not restart the timer.
  QObject::connect(&tmrSilencio, &QTimer::timeout, &Laco, [this] {
    const qint64 iResta = Limites.iSilencio - relUltimoSinal.elapsed();
    if (iResta > 0)
      tmrSilencio.start(int(iResta));
    else
      Encerra(TFimTransferencia::Silencio);
  });
  if (Limites.iConexao > 0)
    PrazoConexao = QDeadlineTimer(Limites.iConexao, Qt::PreciseTimer);
  // Begun inside the wait of other calls, it may not outlast them.
  const auto itExterno = std::min_element(lPrazosDasEsperas.begin(), lPrazosDasEsperas.end());
  if (itExterno != lPrazosDasEsperas.end() && *itExterno < Prazo)
    PrazoExterno = *itExterno;
  ArmaLimite();

  lPrazosDasEsperas.push_back(Prazo);
  if (!bFeito)
    Laco.exec(Limites.Eventos);
  lPrazosDasEsperas.pop_back();
  // The loop was left from outside: the thread's loops were told to end.
  if (!bFeito)
    Encerra(TFimTransferencia::Interrompida, TextoInterrupcao());
}

// The timer of the nearest limit of time; libcurl's callbacks check them too (Vigente), as it may
// read for long without returning to the loop.
void TTroca::ArmaLimite()
{
  const QDeadlineTimer Proximo = std::min({PrazoConexao, PrazoExterno, Prazo});
  if (Proximo.isForever())
    tmrLimite.stop();
  else
    tmrLimite.start(std::chrono::milliseconds(std::max<qint64>(0, Proximo.remainingTime())));
}

// The limit of time that passed first, if any: the connection's (until the request begins to
// leave), the outer wait's or the whole call's.
std::optional<TFimTransferencia> TTroca::LimiteVencido() const
{
  const std::pair<const QDeadlineTimer*, TFimTransferencia> lLimites[] = {
      {&PrazoConexao, TFimTransferencia::SemConexao},
      {&PrazoExterno, TFimTransferencia::Interrompida},
      {&Prazo, TFimTransferencia::Prazo}};
  const std::pair<const QDeadlineTimer*, TFimTransferencia>* pPrimeiro = nullptr;
  for (const auto& l : lLimites)
    if (l.first->hasExpired() && (!pPrimeiro || *l.first < *pPrimeiro->first))
      pPrimeiro = &l;
  return pPrimeiro ? std::optional(pPrimeiro->second) : std::nullopt;
}

// Whether the call may go on, checked wherever libcurl reads or waits (its progress callback comes
// with every byte it reads of a proxy's answer to the tunnel, inside one action that does not
// return to the loop): no limit of time passed, no body was read past its limit without being
// handed over (a proxy's refusal libcurl skips to send the credentials), and the proxy's answer to
// the tunnel is within the heads' limit. What ended it is kept.
bool TTroca::Vigente(curl_off_t iRecebidos)
{
  if (Fim)
    return false;
  if (const std::optional<TFimTransferencia> Vencido = LimiteVencido())
    Falha(*Vencido, TextoDoLimite(*Vencido));
  else if (Limites.iTamanhoMaximo > 0 && qint64(iRecebidos) - iBytesCorpo > Limites.iTamanhoMaximo)
    Falha(TFimTransferencia::Grande);
  else if (TunelGrande())
    Falha(TFimTransferencia::Erro, QStringLiteral("a resposta do proxy ao túnel até o servidor passa do tamanho "
                                                  "máximo de %1 bytes")
                                       .arg(Limites.iTamanhoMaximoCabecalho));
  return !Fim;
}

// The proxy's answer to the tunnel (its heads, and the bodies of its refusals, which libcurl reads
// a byte at a time and hands to no one) is what came on the connection until the tunnel opened.
bool TTroca::TunelGrande() const
{
  if (!bTunel || bConectada || Limites.iTamanhoMaximoCabecalho <= 0)
    return false;
  long iTunel = 0;
  if (curl_easy_getinfo(pEasy, CURLINFO_HTTP_CONNECTCODE, &iTunel) == CURLE_OK && iTunel >= 200 && iTunel < 300)
    return false;
  qint64 iBytes = 0;
  for (const auto& Notificadores : mNotificadores)
    iBytes += BytesRecebidos(Notificadores.first);
  return iBytes > Limites.iTamanhoMaximoCabecalho;
}

void TTroca::Vigia(curl_socket_t iSoquete, int iAcao)
{
  if (iAcao == CURL_POLL_REMOVE) {
    const auto it = mNotificadores.find(iSoquete);
    if (it != mNotificadores.end()) {
      Descarta(it->second);
      mNotificadores.erase(it);
    }
    return;
  }
  // The connection is the socket libcurl waits on last (a name's lookup may come before it).
  iSoqueteDaConexao = iSoquete;
  TNotificadores& n = mNotificadores[iSoquete];
  if (!n.pLeitura) {
    const auto Notificador = [&](QSocketNotifier::Type eTipo, int iEvento) {
      auto p = std::make_unique<QSocketNotifier>(qintptr(iSoquete), eTipo);
      QObject::connect(p.get(), &QSocketNotifier::activated, &Laco,
                       [this, iSoquete, iEvento] { Age(iSoquete, iEvento); });
      return p;
    };
    n.pLeitura = Notificador(QSocketNotifier::Read, CURL_CSELECT_IN);
    n.pEscrita = Notificador(QSocketNotifier::Write, CURL_CSELECT_OUT);
  }
  n.pLeitura->setEnabled(iAcao == CURL_POLL_IN || iAcao == CURL_POLL_INOUT);
  n.pEscrita->setEnabled(iAcao == CURL_POLL_OUT || iAcao == CURL_POLL_INOUT);
}

// A socket libcurl no longer watches: its notifiers stop, and go with the object (one of them
// may be signalling now).
void TTroca::Descarta(TNotificadores& Notificadores)
{
  for (std::unique_ptr<QSocketNotifier>* p : {&Notificadores.pLeitura, &Notificadores.pEscrita}) {
    (*p)->setEnabled(false);
    lDescartados.push_back(std::move(*p));
  }
}

void TTroca::Age(curl_socket_t iSoquete, int iEventos)
{
  if (bFeito)
    return;
  // Anything the server sends is a sign of life.
  if (iEventos & CURL_CSELECT_IN)
    relUltimoSinal.restart();
  int iAtivas = 0;
  curl_multi_socket_action(pMulti, iSoquete, iEventos, &iAtivas);
  // The request left once a byte of it went after the connection stood (a proxy's CONNECT before
  // that is not the request).
  long iPedido = 0;
  if (!bSaiu && bConectada && curl_easy_getinfo(pEasy, CURLINFO_REQUEST_SIZE, &iPedido) == CURLE_OK &&
      iPedido > iPedidoAntes)
    Saiu();
  int iNaFila = 0;
  while (const CURLMsg* pMensagem = curl_multi_info_read(pMulti, &iNaFila))
    if (pMensagem->msg == CURLMSG_DONE && pMensagem->easy_handle == pEasy && !bFeito) {
      eResultado = pMensagem->data.result;
      bFeito = true;
    }
  if (bFeito) {
    Termina();
    Laco.quit();
  }
}

void TTroca::Saiu()
{
  bSaiu = true;
  Resposta.bSaiu = true;
  PrazoConexao = QDeadlineTimer(QDeadlineTimer::Forever);
  ArmaLimite();
  relUltimoSinal.start();
  if (Limites.iSilencio > 0)
    tmrSilencio.start(Limites.iSilencio);
}

void TTroca::Encerra(TFimTransferencia Motivo, const QString& sFalha)
{
  if (bFeito)
    return;
  Falha(Motivo, sFalha);
  bFeito = true;
  Termina();
  Laco.quit();
}

void TTroca::Falha(TFimTransferencia Motivo, const QString& sFalha)
{
  Fim = Motivo;
  if (!sFalha.isEmpty())
    Resposta.sFalha = sFalha;
}

// The request leaves libcurl, which closes its connection unless the answer came whole, and
// nothing of it is watched any longer.
void TTroca::Termina()
{
  if (bNoMulti) {
    bNoMulti = false;
    curl_multi_remove_handle(pMulti, pEasy);
  }
  if (bAtada) {
    bAtada = false;
    curl_multi_setopt(pMulti, CURLMOPT_SOCKETDATA, nullptr);
    curl_multi_setopt(pMulti, CURLMOPT_TIMERDATA, nullptr);
  }
  for (QTimer* pTimer : {&tmrCurl, &tmrLimite, &tmrSilencio})
    pTimer->stop();
  for (auto& Notificadores : mNotificadores)
    Descarta(Notificadores.second);
  mNotificadores.clear();
}

TFimTransferencia TTroca::Resultado()
{
  // Only a head that came whole tells a status.
  if (!bCabecalhoFinal) {
    Resposta.iStatus = 0;
    Resposta.baMotivo.clear();
    Resposta.lstCabecalhos.clear();
  }
  if (Fim)
    return *Fim;
  if (eResultado != CURLE_OK) {
    if (LinhaDeCabecalhoGrande(eResultado) && !bCabecalhoFinal)
      return TFimTransferencia::CabecalhoGrande;
    long iTunel = 0;
    if (curl_easy_getinfo(pEasy, CURLINFO_HTTP_CONNECTCODE, &iTunel) == CURLE_OK && iTunel >= 300)
      Resposta.sFalha = QStringLiteral("o proxy recusou o túnel até o servidor (HTTP %1)").arg(iTunel);
    else if (bCertificadoCliente && iBytesCabecalho == 0 &&
             (eResultado == CURLE_SEND_ERROR || eResultado == CURLE_RECV_ERROR))
      Resposta.sFalha = TextoCertificadoRecusado(aErro);
    else
      Resposta.sFalha = TextoFalha(eResultado, aErro);
    return TFimTransferencia::Erro;
  }
  // libcurl ends well an answer whose connection closed inside its head, and one whose
  // compressed body was cut where its length or its last chunk says.
  if (!bCabecalhoFinal) {
    Resposta.sFalha = QStringLiteral("o servidor encerrou a conexão antes do fim do cabeçalho da resposta");
    return TFimTransferencia::Erro;
  }
  if (!Descompactacao.Inteiro()) {
    Resposta.sFalha = QStringLiteral("a resposta terminou antes do fim do seu corpo compactado");
    return TFimTransferencia::Erro;
  }
  return TFimTransferencia::Terminou;
}

bool TTroca::TomaCabecalho(const char* pDados, size_t iTamanho)
{
  iBytesCabecalho += qint64(iTamanho);
  if (Limites.iTamanhoMaximoCabecalho > 0 && iBytesCabecalho > Limites.iTamanhoMaximoCabecalho) {
    Falha(TFimTransferencia::CabecalhoGrande);
    return false;
  }
  const QByteArray baLinha = QByteArray(pDados, qsizetype(iTamanho)).trimmed();
  if (baLinha.startsWith("HTTP/")) {
    // A status line opens a head: "HTTP/1.1 200 OK", "HTTP/2 200". The answer is the last one.
    const qsizetype iCodigo = baLinha.indexOf(' ');
    const qsizetype iMotivo = baLinha.indexOf(' ', iCodigo + 1);
    Resposta.iStatus = baLinha.mid(iCodigo + 1, iMotivo < 0 ? -1 : iMotivo - iCodigo - 1).toInt();
    Resposta.baMotivo = iMotivo < 0 ? QByteArray() : baLinha.mid(iMotivo + 1).trimmed();
    Resposta.lstCabecalhos.clear();
    Resposta.baCorpo.clear();
    bCabecalhoFinal = false;
    return true;
  }
  // After a final head only the trailer fields of a chunked body come: not fields of the head.
  if (bCabecalhoFinal)
    return true;
  if (baLinha.isEmpty()) {
    if (Resposta.iStatus >= 200)
      FimDoCabecalho();
    return !Fim;
  }
  // A line that begins with a blank continues the field before it.
  if ((*pDados == ' ' || *pDados == '\t') && !Resposta.lstCabecalhos.isEmpty())
    Resposta.lstCabecalhos.last().second += ' ' + baLinha;
  else {
    const qsizetype iDoisPontos = baLinha.indexOf(':');
    Resposta.lstCabecalhos.append(
        {baLinha.left(iDoisPontos).trimmed(), iDoisPontos < 0 ? QByteArray() : baLinha.mid(iDoisPontos + 1).trimmed()});
  }
  return true;
}

// The end of a final answer's head: its announced length is checked before its body comes, and
// its codings are prepared.
void TTroca::FimDoCabecalho()
{
  bCabecalhoFinal = true;
  bool bOk = false;
  const qint64 iAnunciado = Resposta.Cabecalho("content-length").toLongLong(&bOk);
  if (bOk && Limites.iTamanhoMaximo > 0 && iAnunciado > Limites.iTamanhoMaximo) {
    Falha(TFimTransferencia::Grande);
    return;
  }
  QList<QByteArray> lCodificacoes;
  for (const auto& [baNome, baValor] : std::as_const(Resposta.lstCabecalhos))
    if (baNome.compare("content-encoding", Qt::CaseInsensitive) == 0)
      lCodificacoes.append(baValor);
  baCodificacaoDesconhecida = Descompactacao.Prepara(lCodificacoes) ? QByteArray() : lCodificacoes.join(", ");
}

bool TTroca::TomaCorpo(const char* pDados, size_t iTamanho)
{
  if (!baCodificacaoDesconhecida.isEmpty()) {
    Falha(TFimTransferencia::Erro, QStringLiteral("o corpo da resposta veio numa compactação desconhecida (%1)")
                                       .arg(QString::fromLatin1(baCodificacaoDesconhecida)));
    return false;
  }
  switch (Descompactacao.Toma(pDados, iTamanho, [this](const char* p, size_t n) { return Acrescenta(p, n); })) {
  case TDescompactacao::TResultado::Continua: return true;
  case TDescompactacao::TResultado::Interrompido: return false;
  case TDescompactacao::TResultado::Invalido: Falha(TFimTransferencia::Erro, sDescompactacao); return false;
  }
  return false;
}

// A piece of the body as it is unpacked, counted against the body's limit.
bool TTroca::Acrescenta(const char* pDados, size_t iTamanho)
{
  const qint64 iTotal = Resposta.baCorpo.size() + qint64(iTamanho);
  if (Limites.iTamanhoMaximo > 0 && iTotal > Limites.iTamanhoMaximo) {
    Falha(TFimTransferencia::Grande);
    return false;
  }
  // Past 1 MiB the buffer takes the limit's whole room at once (room not yet written costs no
  // memory): a large body is not copied again as it grows. Room the system refuses is not taken.
  if (Limites.iTamanhoMaximo > 0 && iTotal > (1 << 20) && iTotal > Resposta.baCorpo.capacity()) {
    try {
      Resposta.baCorpo.reserve(qsizetype(Limites.iTamanhoMaximo));
    } catch (const std::bad_alloc&) {
    }
  }
  Resposta.baCorpo.append(pDados, qsizetype(iTamanho));
  return true;
}

// Callbacks of libcurl: after the request left it (Termina), they reach no one.
int TTroca::Soquete(CURL*, curl_socket_t iSoquete, int iAcao, void* pTroca, void*)
{
  if (pTroca)
    static_cast<TTroca*>(pTroca)->Vigia(iSoquete, iAcao);
  return 0;
}

int TTroca::Temporizador(CURLM*, long iMilissegundos, void* pTroca)
{
  if (!pTroca)
    return 0;
  QTimer& tmr = static_cast<TTroca*>(pTroca)->tmrCurl;
  if (iMilissegundos < 0)
    tmr.stop();
  else
    tmr.start(int(std::min<long>(iMilissegundos, std::numeric_limits<int>::max())));
  return 0;
}

// No exception crosses libcurl: an answer the memory cannot hold is too big.
size_t TTroca::Cabecalho(char* pDados, size_t, size_t iTamanho, void* pTroca)
{
  auto& Troca = *static_cast<TTroca*>(pTroca);
  try {
    return Troca.TomaCabecalho(pDados, iTamanho) ? iTamanho : 0;
  } catch (const std::bad_alloc&) {
    Troca.Falha(TFimTransferencia::CabecalhoGrande);
    return 0;
  }
}

size_t TTroca::Corpo(char* pDados, size_t, size_t iTamanho, void* pTroca)
{
  auto& Troca = *static_cast<TTroca*>(pTroca);
  Troca.iBytesCorpo += qint64(iTamanho);
  try {
    return Troca.TomaCorpo(pDados, iTamanho) ? iTamanho : 0;
  } catch (const std::bad_alloc&) {
    Troca.Falha(TFimTransferencia::Grande);
    return 0;
  }
}

// The connection stands, reused or made (a proxy's tunnel and TLS included): what was sent until
// now was not the request.
int TTroca::Conectada(void* pTroca, char*, char*, int, int)
{
  auto& Troca = *static_cast<TTroca*>(pTroca);
  Troca.bConectada = true;
  curl_easy_getinfo(Troca.pEasy, CURLINFO_REQUEST_SIZE, &Troca.iPedidoAntes);
  return CURL_PREREQFUNC_OK;
}

int TTroca::Progresso(void* pTroca, curl_off_t, curl_off_t iRecebidos, curl_off_t, curl_off_t iEnviados)
{
  // The server taking the request's body is a sign of life.
  auto& Troca = *static_cast<TTroca*>(pTroca);
  if (iEnviados > Troca.iEnviados) {
    Troca.iEnviados = iEnviados;
    Troca.relUltimoSinal.restart();
  }
  return Troca.Vigente(iRecebidos) ? 0 : 1;
}

} // namespace

TFimTransferencia Troca(TConexoesRede& Conexoes, const TPedidoRede& Pedido, const QByteArray& sMetodo,
                        const QByteArray* pCorpo, const TLimitesTransferencia& Limites, const QDeadlineTimer& Prazo,
                        TRespostaRede& Resposta)
{
  TTroca Passo(Conexoes.ParaPedido(), Limites, Prazo, Resposta);
  const TFimTransferencia Fim = Passo.Executa(Pedido, sMetodo, pCorpo);
  Conexoes.DepoisDoPedido(Fim == TFimTransferencia::Terminou, Passo.SoqueteDaConexao());
  return Fim;
}
