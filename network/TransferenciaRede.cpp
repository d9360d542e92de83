#include "network/TransferenciaRede.h"

#include "network/Curl.h"

#include <QElapsedTimer>
#include <QNetworkProxyFactory>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace {

QByteArray Pem(const QList<QSslCertificate>& lCertificados)
{
  QByteArray baPem;
  for (const QSslCertificate& c : lCertificados)
    baPem += c.toPem();
  return baPem;
}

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
// than its code (a refused certificate, an unexpected failure).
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
  case CURLE_BAD_CONTENT_ENCODING: return QStringLiteral("o corpo compactado da resposta não pôde ser descompactado");
  case CURLE_GOT_NOTHING: return QStringLiteral("o servidor encerrou a conexão sem responder");
  case CURLE_PARTIAL_FILE:
  case CURLE_RECV_ERROR:
  case CURLE_SEND_ERROR: return QStringLiteral("a conexão foi interrompida antes do fim da resposta");
  case CURLE_WEIRD_SERVER_REPLY:
  case CURLE_UNSUPPORTED_PROTOCOL: return QStringLiteral("o servidor respondeu fora do protocolo HTTP");
  default: return ComDetalhe(QStringLiteral("falha de comunicação"));
  }
}

// One request and its answer: libcurl's multi interface driven by the calling thread's event
// loop (a notifier on each of its sockets, a timer for its own time-outs), the limits kept by
// timers and callbacks of its own. The connection ends with the object.
class TTroca
{
public:
  TTroca(const TLimitesTransferencia& Limites, TRespostaRede& Resposta) : Limites(Limites), Resposta(Resposta) {}
  ~TTroca();
  TTroca(const TTroca&) = delete;
  TTroca& operator=(const TTroca&) = delete;

  TFimTransferencia Executa(const TPedidoRede& Pedido, const QByteArray& sMetodo, const QByteArray* pCorpo);

private:
  bool Prepara(const TPedidoRede& Pedido, const QByteArray& sMetodo, const QByteArray* pCorpo);
  void Vigia(curl_socket_t iSoquete, int iAcao);
  void Age(curl_socket_t iSoquete, int iEventos);
  void Saiu();
  void Encerra(TFimTransferencia Motivo);
  bool TomaCabecalho(const char* pDados, size_t iTamanho);
  bool TomaCorpo(const char* pDados, size_t iTamanho);

  static int Soquete(CURL*, curl_socket_t iSoquete, int iAcao, void* pTroca, void*);
  static int Temporizador(CURLM*, long iMilissegundos, void* pTroca);
  static size_t Cabecalho(char* pDados, size_t, size_t iTamanho, void* pTroca);
  static size_t Corpo(char* pDados, size_t, size_t iTamanho, void* pTroca);
  static int Progresso(void* pTroca, curl_off_t, curl_off_t, curl_off_t, curl_off_t iEnviados);

  const TLimitesTransferencia& Limites;
  TRespostaRede& Resposta;
  CURLM* pMulti = nullptr;
  CURL* pEasy = nullptr;
  TListaCurl pCabecalhos;
  QByteArray baCorpo; // libcurl reads the body from here
  char aErro[CURL_ERROR_SIZE] = {};

  struct TNotificadores
  {
    std::unique_ptr<QSocketNotifier> pLeitura;
    std::unique_ptr<QSocketNotifier> pEscrita;
  };
  std::map<curl_socket_t, TNotificadores> mNotificadores;
  // Notifiers libcurl gave up while one of them may be signalling: deleted with the object.
  std::vector<std::unique_ptr<QSocketNotifier>> lDescartados;

  QEventLoop Laco;
  QTimer tmrCurl, tmrConexao, tmrSilencio, tmrPrazo;
  QElapsedTimer relUltimoSinal;
  bool bSaiu = false;
  bool bFeito = false;
  bool bCabecalhoFinal = false; // the blank line of a final answer's head came
  qint64 iBytesCabecalho = 0;
  curl_off_t iEnviados = 0;
  TFimTransferencia Fim = TFimTransferencia::Terminou;
  CURLcode eResultado = CURLE_OK;
};

TTroca::~TTroca()
{
  if (pEasy) {
    if (pMulti)
      curl_multi_remove_handle(pMulti, pEasy);
    curl_easy_cleanup(pEasy);
  }
  if (pMulti)
    curl_multi_cleanup(pMulti);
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
  Opcao(CURLOPT_ACCEPT_ENCODING, ""); // every coding libcurl unpacks
  const TProxy Proxy = ProxyDe(Resposta.url);
  Opcao(CURLOPT_PROXY, Proxy.baEndereco.constData());
  Opcao(CURLOPT_NOPROXY, "");
  if (!Proxy.baUsuario.isEmpty()) {
    Opcao(CURLOPT_PROXYUSERNAME, Proxy.baUsuario.constData());
    Opcao(CURLOPT_PROXYPASSWORD, Proxy.baSenha.constData());
  }

  bOk = bOk && DefineTls(pEasy, Pedido.bSomenteTls12, Pedido.lAutoridades);
  if (!Pedido.CertificadoCliente.isNull()) {
    QByteArray baCertificado = Pem(QList<QSslCertificate>{Pedido.CertificadoCliente} + Pedido.CadeiaCliente);
    QByteArray baChave = Pedido.ChaveCliente.toPem();
    curl_blob Certificado{baCertificado.data(), size_t(baCertificado.size()), CURL_BLOB_COPY};
    curl_blob Chave{baChave.data(), size_t(baChave.size()), CURL_BLOB_COPY};
    Opcao(CURLOPT_SSLCERTTYPE, "PEM");
    Opcao(CURLOPT_SSLCERT_BLOB, &Certificado);
    Opcao(CURLOPT_SSLKEYTYPE, "PEM");
    Opcao(CURLOPT_SSLKEY_BLOB, &Chave);
  }

  // The method and the body. Nothing is added to the caller's head but what HTTP needs: no
  // "Expect: 100-continue", no form type for a body the caller did not type.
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
  bool bTipo = false;
  for (const auto& [baNome, baValor] : Pedido.lstCabecalhos) {
    Adiciona(baNome + ": " + baValor);
    bTipo = bTipo || baNome.compare("content-type", Qt::CaseInsensitive) == 0;
  }
  Adiciona("Expect:");
  if (!bTipo)
    Adiciona("Content-Type:");
  Opcao(CURLOPT_HTTPHEADER, pCabecalhos.get());

  Opcao(CURLOPT_HEADERFUNCTION, &TTroca::Cabecalho);
  Opcao(CURLOPT_HEADERDATA, this);
  Opcao(CURLOPT_WRITEFUNCTION, &TTroca::Corpo);
  Opcao(CURLOPT_WRITEDATA, this);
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
  pMulti = CurlIniciada() ? curl_multi_init() : nullptr;
  pEasy = pMulti ? curl_easy_init() : nullptr;
  if (!pEasy || !Prepara(Pedido, sMetodo, pCorpo) ||
      curl_multi_setopt(pMulti, CURLMOPT_SOCKETFUNCTION, &TTroca::Soquete) != CURLM_OK ||
      curl_multi_setopt(pMulti, CURLMOPT_SOCKETDATA, this) != CURLM_OK ||
      curl_multi_setopt(pMulti, CURLMOPT_TIMERFUNCTION, &TTroca::Temporizador) != CURLM_OK ||
      curl_multi_setopt(pMulti, CURLMOPT_TIMERDATA, this) != CURLM_OK) {
    Resposta.sFalha = QStringLiteral("a biblioteca de rede (libcurl) não pôde preparar a requisição");
    return TFimTransferencia::Erro;
  }

  for (QTimer* pTimer : {&tmrCurl, &tmrConexao, &tmrSilencio, &tmrPrazo})
    pTimer->setSingleShot(true);
  // A coarse timer may fire 5% early: the deadline is kept to the millisecond.
  tmrPrazo.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tmrCurl, &QTimer::timeout, &Laco, [this] { Age(CURL_SOCKET_TIMEOUT, 0); });
  QObject::connect(&tmrConexao, &QTimer::timeout, &Laco, [this] { Encerra(TFimTransferencia::SemConexao); });
  QObject::connect(&tmrPrazo, &QTimer::timeout, &Laco, [this] { Encerra(TFimTransferencia::Prazo); });
  // The silence is measured from the last sign of life, which does not restart the timer.
  QObject::connect(&tmrSilencio, &QTimer::timeout, &Laco, [this] {
    const qint64 iResta = Limites.iSilencio - relUltimoSinal.elapsed();
    if (iResta > 0)
      tmrSilencio.start(int(iResta));
    else
      Encerra(TFimTransferencia::Silencio);
  });
  if (Limites.iConexao > 0)
    tmrConexao.start(Limites.iConexao);
  if (!Limites.Prazo.isForever())
    tmrPrazo.start(std::chrono::milliseconds(Limites.Prazo.remainingTime()));
  if (curl_multi_add_handle(pMulti, pEasy) != CURLM_OK) {
    Resposta.sFalha = QStringLiteral("a biblioteca de rede (libcurl) não pôde preparar a requisição");
    return TFimTransferencia::Erro;
  }
  if (!bFeito)
    Laco.exec(Limites.Eventos);

  if (Fim != TFimTransferencia::Terminou || eResultado == CURLE_OK)
    return Fim;
  // libcurl refuses a header line longer than it keeps (CURL_MAX_HTTP_HEADER) as out of memory.
  if (eResultado == CURLE_OUT_OF_MEMORY && !bCabecalhoFinal)
    return TFimTransferencia::CabecalhoGrande;
  Resposta.sFalha = TextoFalha(eResultado, aErro);
  return TFimTransferencia::Erro;
}

void TTroca::Vigia(curl_socket_t iSoquete, int iAcao)
{
  TNotificadores& n = mNotificadores[iSoquete];
  const auto Ajusta = [&](std::unique_ptr<QSocketNotifier>& pNotificador, QSocketNotifier::Type eTipo, bool bQuer,
                          int iEvento) {
    if (bQuer && !pNotificador) {
      pNotificador = std::make_unique<QSocketNotifier>(qintptr(iSoquete), eTipo);
      QObject::connect(pNotificador.get(), &QSocketNotifier::activated, &Laco,
                       [this, iSoquete, iEvento] { Age(iSoquete, iEvento); });
    } else if (!bQuer && pNotificador) {
      pNotificador->setEnabled(false);
      lDescartados.push_back(std::move(pNotificador));
    }
  };
  Ajusta(n.pLeitura, QSocketNotifier::Read, iAcao == CURL_POLL_IN || iAcao == CURL_POLL_INOUT, CURL_CSELECT_IN);
  Ajusta(n.pEscrita, QSocketNotifier::Write, iAcao == CURL_POLL_OUT || iAcao == CURL_POLL_INOUT, CURL_CSELECT_OUT);
  if (iAcao == CURL_POLL_REMOVE)
    mNotificadores.erase(iSoquete);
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
  long iPedido = 0;
  if (!bSaiu && curl_easy_getinfo(pEasy, CURLINFO_REQUEST_SIZE, &iPedido) == CURLE_OK && iPedido > 0)
    Saiu();
  int iNaFila = 0;
  while (const CURLMsg* pMensagem = curl_multi_info_read(pMulti, &iNaFila))
    if (pMensagem->msg == CURLMSG_DONE && !bFeito) {
      eResultado = pMensagem->data.result;
      bFeito = true;
      Laco.quit();
    }
}

void TTroca::Saiu()
{
  bSaiu = true;
  Resposta.bSaiu = true;
  tmrConexao.stop();
  relUltimoSinal.start();
  if (Limites.iSilencio > 0)
    tmrSilencio.start(Limites.iSilencio);
}

void TTroca::Encerra(TFimTransferencia Motivo)
{
  if (bFeito)
    return;
  Fim = Motivo;
  bFeito = true;
  Laco.quit();
}

bool TTroca::TomaCabecalho(const char* pDados, size_t iTamanho)
{
  iBytesCabecalho += qint64(iTamanho);
  if (Limites.iTamanhoMaximoCabecalho > 0 && iBytesCabecalho > Limites.iTamanhoMaximoCabecalho) {
    Fim = TFimTransferencia::CabecalhoGrande;
    return false;
  }
  const QByteArray baLinha = QByteArray(pDados, qsizetype(iTamanho)).trimmed();
  if (baLinha.startsWith("HTTP/")) {
    // A status line opens a head: "HTTP/1.1 200 OK", "HTTP/2 200".
    const qsizetype iCodigo = baLinha.indexOf(' ');
    const qsizetype iMotivo = baLinha.indexOf(' ', iCodigo + 1);
    Resposta.iStatus = baLinha.mid(iCodigo + 1, iMotivo < 0 ? -1 : iMotivo - iCodigo - 1).toInt();
    Resposta.baMotivo = iMotivo < 0 ? QByteArray() : baLinha.mid(iMotivo + 1).trimmed();
    Resposta.lstCabecalhos.clear();
    return true;
  }
  if (baLinha.isEmpty()) {
    // The end of a head; a final answer's announced length is checked before its body comes.
    if (Resposta.iStatus >= 200) {
      bCabecalhoFinal = true;
      bool bOk = false;
      const qint64 iAnunciado = Resposta.Cabecalho("content-length").toLongLong(&bOk);
      if (bOk && Limites.iTamanhoMaximo > 0 && iAnunciado > Limites.iTamanhoMaximo) {
        Fim = TFimTransferencia::Grande;
        return false;
      }
    }
    return true;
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

bool TTroca::TomaCorpo(const char* pDados, size_t iTamanho)
{
  const qint64 iTotal = Resposta.baCorpo.size() + qint64(iTamanho);
  if (Limites.iTamanhoMaximo > 0 && iTotal > Limites.iTamanhoMaximo) {
    Fim = TFimTransferencia::Grande;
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

int TTroca::Soquete(CURL*, curl_socket_t iSoquete, int iAcao, void* pTroca, void*)
{
  static_cast<TTroca*>(pTroca)->Vigia(iSoquete, iAcao);
  return 0;
}

int TTroca::Temporizador(CURLM*, long iMilissegundos, void* pTroca)
{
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
    Troca.Fim = TFimTransferencia::CabecalhoGrande;
    return 0;
  }
}

size_t TTroca::Corpo(char* pDados, size_t, size_t iTamanho, void* pTroca)
{
  auto& Troca = *static_cast<TTroca*>(pTroca);
  try {
    return Troca.TomaCorpo(pDados, iTamanho) ? iTamanho : 0;
  } catch (const std::bad_alloc&) {
    Troca.Fim = TFimTransferencia::Grande;
    return 0;
  }
}

int TTroca::Progresso(void* pTroca, curl_off_t, curl_off_t, curl_off_t, curl_off_t iEnviados)
{
  // The server taking the request's body is a sign of life.
  auto& Troca = *static_cast<TTroca*>(pTroca);
  if (iEnviados > Troca.iEnviados) {
    Troca.iEnviados = iEnviados;
    Troca.relUltimoSinal.restart();
  }
  return 0;
}

bool MesmaOrigem(const QUrl& urlA, const QUrl& urlB)
{
  const auto Porta = [](const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
  return urlA.scheme() == urlB.scheme() && urlA.host().compare(urlB.host(), Qt::CaseInsensitive) == 0 &&
         Porta(urlA) == Porta(urlB);
}

} // namespace

QByteArray TRespostaRede::Cabecalho(const QByteArray& baNome) const
{
  for (const auto& [baCampo, baValor] : lstCabecalhos)
    if (baCampo.compare(baNome, Qt::CaseInsensitive) == 0)
      return baValor;
  return {};
}

bool RedirecionamentoSeguro(const QUrl& urlDe, const QUrl& urlPara)
{
  return urlPara.scheme() == QLatin1String("https") ||
         (urlPara.scheme() == QLatin1String("http") && urlDe.scheme() == QLatin1String("http"));
}

QDeadlineTimer PrazoDe(qint64 iMilissegundos)
{
  return iMilissegundos > 0 ? QDeadlineTimer(iMilissegundos) : QDeadlineTimer(QDeadlineTimer::Forever);
}

TFimTransferencia Transfere(const TPedidoRede& Pedido, const TLimitesTransferencia& Limites, TRespostaRede& Resposta)
{
  Resposta = TRespostaRede();
  Resposta.url = Pedido.url;
  if (Pedido.url.scheme() != QLatin1String("http") && Pedido.url.scheme() != QLatin1String("https")) {
    Resposta.sFalha = QStringLiteral("o endereço não é http nem https");
    return TFimTransferencia::Erro;
  }
  // Only the headers any server may see travel to another origin; any other carries credentials.
  static const QList<QByteArray> lstCabecalhosGerais = {"content-type", "accept"};
  const bool bCredenciais =
      std::any_of(Pedido.lstCabecalhos.begin(), Pedido.lstCabecalhos.end(),
                  [](const auto& Cabecalho) { return !lstCabecalhosGerais.contains(Cabecalho.first.toLower()); });
  QByteArray sMetodo = Pedido.sMetodo;
  QByteArray baCorpo = Pedido.baCorpo;
  bool bCorpo = !baCorpo.isEmpty() || sMetodo == "POST" || sMetodo == "PUT";
  for (;;) {
    const TFimTransferencia Fim = TTroca(Limites, Resposta).Executa(Pedido, sMetodo, bCorpo ? &baCorpo : nullptr);
    const int iStatus = Resposta.iStatus;
    const QByteArray baDestino = Resposta.Cabecalho("location");
    const bool bRedireciona = (iStatus >= 301 && iStatus <= 303) || iStatus == 307 || iStatus == 308;
    if (Fim != TFimTransferencia::Terminou || !bRedireciona || baDestino.isEmpty() ||
        Pedido.iMaximoRedirecionamentos <= 0)
      return Fim;

    const QUrl urlNova = Resposta.url.resolved(QUrl::fromEncoded(baDestino));
    const auto Recusa = [&](TFimTransferencia Motivo) {
      Resposta.urlRecusada = urlNova;
      return Motivo;
    };
    if (Resposta.iRedirecionamentos >= Pedido.iMaximoRedirecionamentos)
      return Recusa(TFimTransferencia::Redirecionamentos);
    if (!RedirecionamentoSeguro(Resposta.url, urlNova) ||
        (!MesmaOrigem(Pedido.url, urlNova) && (bCredenciais || !Pedido.baCorpo.isEmpty())))
      return Recusa(TFimTransferencia::RedirecionamentoRecusado);
    // A form posted and answered with 301, 302 or 303 is fetched with GET; 307 and 308 repeat it.
    if (iStatus == 303 || (sMetodo == "POST" && iStatus <= 302)) {
      sMetodo = "GET";
      baCorpo.clear();
      bCorpo = false;
    }
    Resposta.url = urlNova;
    ++Resposta.iRedirecionamentos;
  }
}
