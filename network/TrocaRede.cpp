#include "network/TrocaRede.h"

#include "network/ConducaoRede.h"
#include "network/Curl.h"
#include "network/Descompactacao.h"

#include <QNetworkProxyFactory>

#include <algorithm>
#include <new>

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

// Whether libcurl read the TLS alert by which the server refused the client's certificate: in the
// handshake (TLS 1.2) or right after it (TLS 1.3, where it may come as the answer to the request).
// A connection reset without it says nothing of the certificate, and is told as it was.
bool CertificadoRecusado(const char* sDetalhe)
{
  const QString sAlerta = QString::fromUtf8(sDetalhe);
  return sAlerta.contains(QLatin1String(" alert ")) &&
         (sAlerta.contains(QLatin1String("certificate")) || sAlerta.contains(QLatin1String("unknown ca")) ||
          sAlerta.contains(QLatin1String("access denied")));
}

// What a proxy's refusal asks for, when it is none of the schemes the program answers with the
// user and password Qt holds (Basic, Digest, NTLM): the schemes it names (Negotiate, which takes a
// Kerberos ticket); empty when it names one the program answers, or none.
QByteArray EsquemasSemResposta(const QList<QByteArray>& lDesafios)
{
  static const QList<QByteArray> lAtendidos = {"basic", "digest", "ntlm"};
  QByteArrayList lPedidos;
  // A field may hold several challenges, each a scheme and its parameters (name=value), by commas.
  for (const QByteArray& baDesafio : lDesafios)
    for (const QByteArray& baParte : baDesafio.split(',')) {
      const QByteArray baEsquema = baParte.trimmed().split(' ').value(0);
      if (baEsquema.isEmpty() || baEsquema.contains('='))
        continue;
      if (lAtendidos.contains(baEsquema.toLower()))
        return {};
      if (!lPedidos.contains(baEsquema))
        lPedidos.append(baEsquema);
    }
  return lPedidos.join(", ");
}

QString TextoEsquemasSemResposta(const QByteArray& baEsquemas)
{
  return QStringLiteral("o proxy pede uma forma de autenticação que este sistema não atende (%1)")
      .arg(QString::fromLatin1(baEsquemas));
}

// One HTTP request and its answer on the machinery of a transfer.
class TTroca : public TConducaoRede
{
public:
  TTroca(TConexoesRede& Conexoes, const TLimitesTransferencia& Limites, const QDeadlineTimer& Prazo,
         TRespostaRede& Resposta, const TPedidoRede& Pedido, const QByteArray& sMetodo, const QByteArray* pCorpo)
      : TConducaoRede(Conexoes, Limites, Prazo, Resposta, "http,https"),
        Pedido(Pedido),
        sMetodo(sMetodo),
        pCorpo(pCorpo)
  {}

  TFimTransferencia Executa();

private:
  bool Prepara() override;
  void Conectou() override;
  bool PedidoSaiu() const override;
  bool DentroDosLimites(curl_off_t iRecebidos) override;
  bool TunelGrande() const;
  TFimTransferencia Resultado();
  bool TomaCabecalho(const char* pDados, size_t iTamanho);
  bool TomaCabecalhoDoTunel(const QByteArray& baLinha);
  void FimDoCabecalho();
  bool TomaCorpo(const char* pDados, size_t iTamanho);
  bool Acrescenta(const char* pDados, size_t iTamanho);

  static size_t Cabecalho(char* pDados, size_t, size_t iTamanho, void* pTroca);
  static size_t Corpo(char* pDados, size_t, size_t iTamanho, void* pTroca);

  const TPedidoRede& Pedido;
  const QByteArray& sMetodo;
  const QByteArray* pCorpo;
  bool bProxy = false;                // the request goes through a proxy
  bool bTunel = false;                // an HTTP proxy opens a tunnel to the server
  int iStatusDoTunel = 0;             // of the proxy's last head answering the tunnel
  bool bTunelAceito = false;          // the head of the proxy's acceptance (2xx) ended
  QList<QByteArray> lDesafiosDoTunel; // the credentials the proxy asked for there
  bool bCertificadoCliente = false;   // presented when the server asks
  TListaCurl pCabecalhos;
  QByteArray baCorpo; // libcurl reads the body from here
  long iPedidoAntes = 0;        // bytes of requests sent before the connection stood (a proxy's CONNECT)
  bool bCabecalhoFinal = false; // the blank line of a final answer's head came
  qint64 iBytesCabecalho = 0;
  qint64 iBytesCorpo = 0; // of the body, as libcurl handed them over
  TDescompactacao Descompactacao;
  QByteArray baCodificacaoDesconhecida; // the answer's coding, when it is none the transfer unpacks
};

bool TTroca::Prepara()
{
  bool bOk = true;
  const auto Opcao = [&](CURLoption eOpcao, auto Valor) {
    bOk = bOk && curl_easy_setopt(pEasy, eOpcao, Valor) == CURLE_OK;
  };
  Opcao(CURLOPT_FOLLOWLOCATION, 0L);
  // The body comes as the server sent it and is unpacked here, where the end of its streams is
  // known (libcurl does not check it).
  Opcao(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  const TProxy Proxy = ProxyDe(Resposta.url);
  Opcao(CURLOPT_PROXY, Proxy.baEndereco.constData());
  Opcao(CURLOPT_NOPROXY, "");
  bProxy = !Proxy.baEndereco.isEmpty();
  bTunel = Proxy.baEndereco.startsWith("http:") && Resposta.url.scheme() == QLatin1String("https");
  // The proxy's answer to the tunnel it opens is not the server's, yet its heads come to the same
  // callback: they are read apart (TomaCabecalhoDoTunel) and counted apart (TunelGrande).
  Opcao(CURLOPT_SUPPRESS_CONNECT_HEADERS, 0L);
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
  return bOk;
}

TFimTransferencia TTroca::Executa()
{
  Resposta.iStatus = 0;
  Resposta.baMotivo.clear();
  Resposta.lstCabecalhos.clear();
  Resposta.baCorpo.clear();
  Resposta.sFalha.clear();
  if (!TConducaoRede::Executa())
    return TFimTransferencia::Erro;
  return Resultado();
}

// What was sent before the connection stood (a proxy's CONNECT) is not the request.
void TTroca::Conectou() { curl_easy_getinfo(pEasy, CURLINFO_REQUEST_SIZE, &iPedidoAntes); }

// The request left once a byte of it went after the connection stood.
bool TTroca::PedidoSaiu() const
{
  long iPedido = 0;
  return curl_easy_getinfo(pEasy, CURLINFO_REQUEST_SIZE, &iPedido) == CURLE_OK && iPedido > iPedidoAntes;
}

// No body was read past its limit without being handed over (a proxy's refusal libcurl skips to
// send the credentials), and the proxy's answer to the tunnel is within the heads' limit.
bool TTroca::DentroDosLimites(curl_off_t iRecebidos)
{
  if (Limites.iTamanhoMaximo > 0 && qint64(iRecebidos) - iBytesCorpo > Limites.iTamanhoMaximo)
    Falha(TFimTransferencia::Grande);
  else if (TunelGrande())
    Falha(TFimTransferencia::Erro, QStringLiteral("a resposta do proxy ao túnel até o servidor passa do tamanho "
                                                  "máximo de %1 bytes")
                                       .arg(Limites.iTamanhoMaximoCabecalho));
  else
    return true;
  return false;
}

// The proxy's answer to the tunnel (the heads of its refusals and of its acceptance, and the bodies
// of its refusals, which libcurl reads a byte at a time and hands to no one) is what came on the
// connection until its acceptance's head ended: the server's TLS handshake comes after it.
bool TTroca::TunelGrande() const
{
  if (!bTunel || Conectada() || bTunelAceito || Limites.iTamanhoMaximoCabecalho <= 0)
    return false;
  return BytesRecebidosNasConexoes() > Limites.iTamanhoMaximoCabecalho;
}

TFimTransferencia TTroca::Resultado()
{
  // Only a head that came whole tells a status.
  if (!bCabecalhoFinal) {
    Resposta.iStatus = 0;
    Resposta.baMotivo.clear();
    Resposta.lstCabecalhos.clear();
  }
  if (const std::optional<TFimTransferencia> Fim = FimDaConducao())
    return *Fim;
  if (const CURLcode eResultado = ResultadoDoCurl(); eResultado != CURLE_OK) {
    if (LinhaDeCabecalhoGrande(eResultado) && !bCabecalhoFinal)
      return TFimTransferencia::CabecalhoGrande;
    long iTunel = 0;
    const QByteArray baEsquemas = EsquemasSemResposta(lDesafiosDoTunel);
    if (curl_easy_getinfo(pEasy, CURLINFO_HTTP_CONNECTCODE, &iTunel) == CURLE_OK && iTunel == 407 &&
        !baEsquemas.isEmpty())
      Resposta.sFalha = TextoEsquemasSemResposta(baEsquemas);
    else if (iTunel >= 300)
      Resposta.sFalha = QStringLiteral("o proxy recusou o túnel até o servidor (HTTP %1)").arg(iTunel);
    else if (bCertificadoCliente && CertificadoRecusado(DetalheDoCurl()))
      Resposta.sFalha =
          QStringLiteral("o servidor recusou o certificado do cliente (%1)").arg(QString::fromUtf8(DetalheDoCurl()));
    else
      Resposta.sFalha = TextoFalhaCurl(eResultado, DetalheDoCurl(), "HTTP");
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
  // The proxy's refusal of a plain request is its answer, unless it asks for what no user and
  // password answer.
  if (bProxy && !bTunel && Resposta.iStatus == 407) {
    QList<QByteArray> lDesafios;
    for (const auto& [baNome, baValor] : std::as_const(Resposta.lstCabecalhos))
      if (baNome.compare("proxy-authenticate", Qt::CaseInsensitive) == 0)
        lDesafios.append(baValor);
    if (const QByteArray baEsquemas = EsquemasSemResposta(lDesafios); !baEsquemas.isEmpty()) {
      Resposta.sFalha = TextoEsquemasSemResposta(baEsquemas);
      return TFimTransferencia::Erro;
    }
  }
  return TFimTransferencia::Terminou;
}

bool TTroca::TomaCabecalho(const char* pDados, size_t iTamanho)
{
  if (bTunel && !Conectada())
    return TomaCabecalhoDoTunel(QByteArray(pDados, qsizetype(iTamanho)));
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
    return !Falhou();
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

// A line of the proxy's heads answering the tunnel, before the connection to the server stands: the
// end of its acceptance's head, and the credentials it asks for, are kept.
bool TTroca::TomaCabecalhoDoTunel(const QByteArray& baLinha)
{
  const QByteArray baTexto = baLinha.trimmed();
  // A new head (another refusal, or the acceptance) takes the place of the one before.
  if (baTexto.startsWith("HTTP/")) {
    iStatusDoTunel = baTexto.split(' ').value(1).toInt();
    lDesafiosDoTunel.clear();
  } else if (baTexto.isEmpty())
    bTunelAceito = iStatusDoTunel >= 200 && iStatusDoTunel < 300;
  else if (baTexto.toLower().startsWith("proxy-authenticate:"))
    lDesafiosDoTunel.append(baTexto.mid(baTexto.indexOf(':') + 1).trimmed());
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

// A piece of the body as it came, counted against the body's limit before it is unpacked: a body
// whose streams unpack to little or nothing (gzip's empty members, one after another) weighs what
// came of it.
bool TTroca::TomaCorpo(const char* pDados, size_t iTamanho)
{
  if (Limites.iTamanhoMaximo > 0 && iBytesCorpo > Limites.iTamanhoMaximo) {
    Falha(TFimTransferencia::Grande);
    return false;
  }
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

// An answer the memory cannot hold is too big.
size_t TTroca::Cabecalho(char* pDados, size_t, size_t iTamanho, void* pTroca)
{
  auto& Troca = *static_cast<TTroca*>(pTroca);
  return Troca.Entrega(iTamanho, TFimTransferencia::CabecalhoGrande, QString(),
                       [&] { return Troca.TomaCabecalho(pDados, iTamanho); });
}

size_t TTroca::Corpo(char* pDados, size_t, size_t iTamanho, void* pTroca)
{
  auto& Troca = *static_cast<TTroca*>(pTroca);
  Troca.iBytesCorpo += qint64(iTamanho);
  return Troca.Entrega(iTamanho, TFimTransferencia::Grande, QString(),
                       [&] { return Troca.TomaCorpo(pDados, iTamanho); });
}

} // namespace

TFimTransferencia Troca(TConexoesRede& Conexoes, const TPedidoRede& Pedido, const QByteArray& sMetodo,
                        const QByteArray* pCorpo, const TLimitesTransferencia& Limites, const QDeadlineTimer& Prazo,
                        TRespostaRede& Resposta)
{
  TTroca Passo(Conexoes, Limites, Prazo, Resposta, Pedido, sMetodo, pCorpo);
  const TFimTransferencia Fim = Passo.Executa();
  Conexoes.DepoisDoPedido(Fim == TFimTransferencia::Terminou, Passo.SoqueteDaConexao());
  return Fim;
}
