/*
 * Plays the proxy's side of HTTP on sockets driven by the event loop. incomingConnection gathers
 * bytes until a request's head is whole, and Desafio judges its method and Proxy-Authorization.
 * The head is then answered with a 407, with baResposta, or by opening a tunnel. An empty result
 * from Desafio or DesafioNtlm means that the request passes. A refusal leaves the connection open
 * for the client's next try, and no step of the authentication is stored: each request is judged
 * by what it carries.
 */
#include "tests/network/ProxyTeste.h"

#include <QCryptographicHash>
#include <QMap>
#include <QTcpSocket>

#include <memory>

namespace {

// Both go out in the challenge and must come back unchanged in the client's answer, as they enter
// the hash that is compared.
const QByteArray baRealm = "proxy";
const QByteArray baNonce = "f1e2d3c4b5a6";

// Digest joins hashes as lower-case hexadecimal text, so the hex form and not the 16 raw bytes
// goes into the next hash.
QByteArray Md5(const QByteArray& ba) { return QCryptographicHash::hash(ba, QCryptographicHash::Md5).toHex(); }

// The name="value" (or name=value) pairs of a Digest answer.
QMap<QByteArray, QByteArray> Parametros(QByteArray baTexto)
{
  QMap<QByteArray, QByteArray> m;
  // Each turn takes one pair off the front. With username="ana", uri=/x the first turn stores
  // username as ana and drops the comma, the second stores uri as /x.
  while (!baTexto.trimmed().isEmpty()) {
    baTexto = baTexto.trimmed();
    const qsizetype iIgual = baTexto.indexOf('=');
    // Text with no equals sign left ends the reading; the pairs found so far are kept.
    if (iIgual < 0)
      break;
    const QByteArray baNome = baTexto.left(iIgual).trimmed().toLower();
    baTexto = baTexto.mid(iIgual + 1).trimmed();
    QByteArray baValor;
    // A quoted value is cut at its closing quote, so commas and equals signs inside it belong to
    // the value.
    if (baTexto.startsWith('"')) {
      const qsizetype iFim = baTexto.indexOf('"', 1);
      baValor = baTexto.mid(1, iFim - 1);
      baTexto = baTexto.mid(iFim + 1);
    } else {
      // An unquoted value runs to the comma or the end of the text. The comma stays, for the
      // common step below to remove.
      const qsizetype iFim = baTexto.indexOf(',');
      baValor = baTexto.left(iFim < 0 ? baTexto.size() : iFim).trimmed();
      baTexto = iFim < 0 ? QByteArray() : baTexto.mid(iFim);
    }
    m.insert(baNome, baValor);
    baTexto = baTexto.trimmed();
    if (baTexto.startsWith(','))
      baTexto = baTexto.mid(1);
  }
  return m;
}

// An NTLM message's field (length, room, offset: 8 bytes at iPosicao) read from the message.
QByteArray CampoNtlm(const QByteArray& baMensagem, int iPosicao)
{
  // A message too short for the 8 bytes gives an empty field instead of a read past its end.
  if (baMensagem.size() < iPosicao + 8)
    return {};
  // The numbers are little-endian, so the last byte is taken first: bytes 34 12 (hex) give 0x12,
  // then 0x1234.
  const auto Numero = [&](int i, int iBytes) {
    quint32 n = 0;
    for (int b = iBytes - 1; b >= 0; --b)
      n = (n << 8) | uchar(baMensagem[i + b]);
    return n;
  };
  // The length is in the first 2 bytes and the offset in the last 4; the room between them is not
  // needed. mid cuts a field that runs past the message's end.
  return baMensagem.mid(qsizetype(Numero(iPosicao + 4, 4)), qsizetype(Numero(iPosicao, 2)));
}

// The server's challenge: Unicode and NTLM, a fixed challenge, no target.
QByteArray DesafioNtlmDoServidor()
{
  // The size is given because the text holds zero bytes, at the first of which a plain literal
  // would end.
  QByteArray ba("NTLMSSP\0", 8);
  ba += QByteArray("\x02\0\0\0", 4);                 // type 2
  ba += QByteArray("\0\0\0\0\x30\0\0\0", 8);         // target name: none, at 48
  ba += QByteArray("\x01\x02\0\0", 4);               // Unicode, NTLM
  ba += QByteArray("\x01\x23\x45\x67\x89\xab\xcd\xef", 8); // the challenge
  // These bring the message to 8 + 4 + 8 + 4 + 8 + 16 = 48 bytes, the offset given above for the
  // empty target name.
  ba += QByteArray(16, '\0');                         // context, target information: none
  return ba.toBase64();
}

} // namespace

TProxyTeste::TProxyTeste(QByteArray baUsuario, QByteArray baSenha, quint16 iPortaDoTunel, TEsquema Esquema)
    : baPvUsuario(std::move(baUsuario)), baPvSenha(std::move(baSenha)), iPvPortaDoTunel(iPortaDoTunel),
      PvEsquema(Esquema)
{
  // Port 0 lets the system choose a free one; serverPort() tells which.
  listen(QHostAddress::LocalHost, 0);
}

QList<QByteArray> TProxyTeste::Desafio(const QByteArray& sMetodo, const QByteArray& baAutorizacao) const
{
  if (baPvUsuario.isEmpty())
    return {};
  if (PvEsquema == TEsquema::Negotiate)
    return {"Negotiate"};
  const bool bTres = PvEsquema == TEsquema::NegotiateNtlmBasic;
  // With three schemes offered, a client that picks NTLM goes on in NTLM's round; any other answer
  // is judged below as Basic.
  if (PvEsquema == TEsquema::Ntlm || (bTres && baAutorizacao.startsWith("NTLM "))) {
    const QByteArray baDesafio = DesafioNtlm(baAutorizacao);
    return baDesafio.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{baDesafio};
  }
  if (bTres) {
    // The whole value is compared: user a with password b must send exactly Basic YTpi, the base64
    // of a:b.
    if (baAutorizacao == "Basic " + (baPvUsuario + ':' + baPvSenha).toBase64())
      return {};
    return {"Negotiate", "NTLM", "Basic realm=\"" + baRealm + '"'};
  }
  const QByteArray baDesafio = "Digest realm=\"" + baRealm + "\", nonce=\"" + baNonce + '"';
  if (!baAutorizacao.startsWith("Digest "))
    return {baDesafio};
  const QMap<QByteArray, QByteArray> p = Parametros(baAutorizacao.mid(7));
  // The expected response is MD5(HA1:nonce:HA2), with HA1 from the proxy's own user and password
  // and HA2 from the request's method and the uri the client states. A missing parameter reads as
  // empty and fails the comparison.
  const QByteArray baHa1 = Md5(baPvUsuario + ':' + baRealm + ':' + baPvSenha);
  const QByteArray baHa2 = Md5(sMetodo + ':' + p.value("uri"));
  const bool bCerto = p.value("username") == baPvUsuario && p.value("realm") == baRealm &&
                      p.value("nonce") == baNonce && p.value("response") == Md5(baHa1 + ':' + baNonce + ':' + baHa2);
  return bCerto ? QList<QByteArray>() : QList<QByteArray>{baDesafio};
}

// NTLM's round: its first message is answered with the challenge, its last passes with the user's
// name (empty: it passes).
QByteArray TProxyTeste::DesafioNtlm(const QByteArray& baAutorizacao) const
{
  const QByteArray baMensagem = QByteArray::fromBase64(baAutorizacao.mid(5));
  // No message yet, or one that is not NTLM's: the bare scheme name invites the client to begin
  // the round.
  if (!baAutorizacao.startsWith("NTLM ") || !baMensagem.startsWith(QByteArray("NTLMSSP\0", 8)))
    return "NTLM";
  if (baMensagem[8] == 1)
    return "NTLM " + DesafioNtlmDoServidor();
  // Type 3: the user's name, in UTF-16 (Unicode was agreed).
  const QByteArray baUsuario = CampoNtlm(baMensagem, 36);
  // Two bytes make one UTF-16 unit, so the 6 bytes of ana are read as 3 units. The case of the
  // name counts.
  const bool bUsuario = baMensagem[8] == 3 &&
                        QString::fromUtf16(reinterpret_cast<const char16_t*>(baUsuario.constData()),
                                           baUsuario.size() / 2) == QString::fromLatin1(baPvUsuario);
  return bUsuario ? QByteArray() : "NTLM";
}

void TProxyTeste::incomingConnection(qintptr iDescritor)
{
  auto* pCliente = new QTcpSocket(this);
  pCliente->setSocketDescriptor(iDescritor);
  connect(pCliente, &QTcpSocket::disconnected, pCliente, &QObject::deleteLater);
  // One buffer for each connection, kept alive by the handler that shares it, since a head may
  // arrive over several reads.
  auto pBuffer = std::make_shared<QByteArray>();
  connect(pCliente, &QTcpSocket::readyRead, this, [this, pCliente, pBuffer] {
    *pBuffer += pCliente->readAll();
    const qsizetype iFim = pBuffer->indexOf("\r\n\r\n");
    if (iFim < 0)
      return;
    const QByteArray baCabeca = pBuffer->left(iFim);
    // Only the head and its blank line are removed; bytes that came after it stay in the buffer.
    pBuffer->remove(0, iFim + 4);
    const QByteArray sMetodo = baCabeca.left(baCabeca.indexOf(' '));
    QByteArray baAutorizacao;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off
    // the value.
    for (const QByteArray& baLinha : baCabeca.split('\n'))
      if (baLinha.toLower().startsWith("proxy-authorization:"))
        baAutorizacao = baLinha.mid(baLinha.indexOf(':') + 1).trimmed();
    if (const QList<QByteArray> lDesafios = Desafio(sMetodo, baAutorizacao); !lDesafios.isEmpty()) {
      ++iRecusas;
      QByteArray baRecusa = "HTTP/1.1 407 Proxy Authentication Required\r\n";
      for (const QByteArray& baDesafio : lDesafios)
        baRecusa += "Proxy-Authenticate: " + baDesafio + "\r\n";
      // The length of 0 tells the client where the refusal ends, so it can send the next request
      // on this same connection.
      pCliente->write(baRecusa + "Content-Length: 0\r\n\r\n");
      return;
    }
    lPedidos.append(baCabeca);
    if (sMetodo != "CONNECT") {
      pCliente->write(baResposta);
      return;
    }
    // The tunnel: from now on the bytes pass both ways as they are.
    disconnect(pCliente, &QTcpSocket::readyRead, this, nullptr);
    // A child of the client's socket, so it is destroyed with it.
    auto* pServidor = new QTcpSocket(pCliente);
    // The client hears of success only once the far side is connected, since it sends its own
    // bytes into the tunnel after that.
    connect(pServidor, &QTcpSocket::connected, pCliente,
            [pCliente] { pCliente->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
    connect(pServidor, &QTcpSocket::readyRead, pCliente, [pCliente, pServidor] { pCliente->write(pServidor->readAll()); });
    connect(pCliente, &QTcpSocket::readyRead, pServidor, [pCliente, pServidor] { pServidor->write(pCliente->readAll()); });
    // A close on either side is passed to the other; disconnectFromHost first sends what is still
    // queued.
    connect(pServidor, &QTcpSocket::disconnected, pCliente, [pCliente] { pCliente->disconnectFromHost(); });
    connect(pCliente, &QTcpSocket::disconnected, pServidor, [pServidor] { pServidor->disconnectFromHost(); });
    pServidor->connectToHost(QHostAddress::LocalHost, iPvPortaDoTunel);
  });
}
