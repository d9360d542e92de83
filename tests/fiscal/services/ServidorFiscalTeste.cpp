/*
 * Makes test certificates with openssl once per process, serves HTTPS with them on a free loopback
 * port, and offers helpers that build SOAP answers, cut elements out of requests and check
 * signatures. Every accepted connection gets its own TLS socket and buffer; when the head and the
 * announced body have arrived, the request is parsed, stored in Pedidos, handed to Responde and
 * answered whole or in chunks. The work hangs on Qt signals, so the thread owning the server must
 * run an event loop while a client waits. Responde is read at each request, but
 * bExigeCertificadoCliente at each connection, so the flag has to be set before the client
 * connects.
 */
#include "tests/fiscal/services/ServidorFiscalTeste.h"

#include "tests/support/EnvioEmPedacos.h"
#include "tests/support/Espera.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <tuple>

namespace {

// The paths in Certificados point into Pasta, which deletes its folder when destroyed, so the two
// have to live equally long.
struct TArquivosTls
{
  QTemporaryDir Pasta;
  TCertificadosTeste Certificados;
};

// Waits for openssl to end, so files made by one call are ready for the next. A failure or timeout
// aborts the test program through qFatal.
void OpenSsl(const QStringList& lArgumentos)
{
  QProcess p;
  p.start(QStringLiteral("openssl"), lArgumentos);
  if (!p.waitForFinished(iEsperaTeste) || p.exitCode() != 0)
    qFatal("openssl %s: %s", qPrintable(lArgumentos.join(u' ')), p.readAllStandardError().constData());
}

QByteArray Le(const QString& sArquivo)
{
  QFile f(sArquivo);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

TArquivosTls& Arquivos()
{
  // Filled on the first call only; later calls get the same object, and its folder stays until the
  // program ends.
  static TArquivosTls a;
  static std::once_flag uma;
  std::call_once(uma, [] {
    const QDir d(a.Pasta.path());
    auto P = [&d](const char* s) { return d.filePath(QString::fromLatin1(s)); };
    QFile ext(P("ext.cnf"));
    ext.open(QIODevice::WriteOnly);
    // Clients reach the service by IP address, and host checking compares that with an IP entry in
    // subjectAltName. Without this entry the certificate would not match the URL.
    ext.write("subjectAltName=IP:127.0.0.1\n");
    ext.close();
    // The authority comes first because the signing steps below read ac.pem and ac.key.
    OpenSsl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", P("ac.key"), "-out", P("ac.pem"), "-days", "2",
             "-subj", "/CN=Autoridade de Teste"});
    OpenSsl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", P("srv.key"), "-out", P("srv.csr"), "-subj",
             "/CN=127.0.0.1"});
    OpenSsl({"x509", "-req", "-in", P("srv.csr"), "-CA", P("ac.pem"), "-CAkey", P("ac.key"), "-CAcreateserial", "-out",
             P("srv.pem"), "-days", "2", "-extfile", P("ext.cnf")});
    OpenSsl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", P("rev.key"), "-out", P("rev.csr"), "-subj",
             "/CN=REVENDA DE TESTE:27373722000148"});
    OpenSsl({"x509", "-req", "-in", P("rev.csr"), "-CA", P("ac.pem"), "-CAkey", P("ac.key"), "-CAcreateserial", "-out",
             P("rev.pem"), "-days", "2"});
    OpenSsl({"pkcs12", "-export", "-inkey", P("rev.key"), "-in", P("rev.pem"), "-certfile", P("ac.pem"), "-out",
             P("rev.pfx"), "-passout", "pass:senha-teste"});
    // This certificate signs itself, so its chain does not lead to ac.pem, the one authority the
    // server accepts.
    OpenSsl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", P("out.key"), "-out", P("out.pem"), "-days",
             "2", "-subj", "/CN=Outra Autoridade"});
    OpenSsl({"pkcs12", "-export", "-inkey", P("out.key"), "-in", P("out.pem"), "-out", P("out.pfx"), "-passout",
             "pass:senha-teste"});
    // Certificates with given dates go through "openssl ca", which takes them.
    QFile ca(P("ca.cnf"));
    ca.open(QIODevice::WriteOnly);
    // Both dated certificates come from the same request and so share a subject; unique_subject=no
    // lets the index record the second one too.
    ca.write("[ca]\ndefault_ca=d\n[d]\ndatabase=" + P("index.txt").toUtf8() + "\nnew_certs_dir=" +
             a.Pasta.path().toUtf8() + "\nserial=" + P("serial").toUtf8() +
             "\ndefault_md=sha256\npolicy=p\nunique_subject=no\n[p]\ncommonName=supplied\n");
    ca.close();
    // "openssl ca" needs its index file to exist, even when it is empty. The serial file holds a
    // hexadecimal number: the first certificate takes 1000, the next 1001.
    QFile(P("index.txt")).open(QIODevice::WriteOnly);
    QFile serie(P("serial"));
    serie.open(QIODevice::WriteOnly);
    serie.write("1000\n");
    serie.close();
    // Request and key are those of the normal dealership file, so a client sees the same identity
    // and only the validity period sets these files apart.
    for (const auto& [sNome, sInicio, sFim] : {std::tuple{"venc", "20200101000000Z", "20200102000000Z"},
                                               std::tuple{"fut", "20990101000000Z", "20990102000000Z"}}) {
      const QString sBase = QString::fromLatin1(sNome);
      OpenSsl({"ca", "-batch", "-notext", "-config", P("ca.cnf"), "-cert", P("ac.pem"), "-keyfile", P("ac.key"), "-in",
               P("rev.csr"), "-out", d.filePath(sBase + ".pem"), "-startdate", sInicio, "-enddate", sFim});
      OpenSsl({"pkcs12", "-export", "-inkey", P("rev.key"), "-in", d.filePath(sBase + ".pem"), "-certfile",
               P("ac.pem"), "-out", d.filePath(sBase + ".pfx"), "-passout", "pass:senha-teste"});
    }
    a.Certificados.sArquivoVencido = P("venc.pfx");
    a.Certificados.sArquivoFuturo = P("fut.pfx");
    a.Certificados.Autoridade = QSslCertificate(Le(P("ac.pem")));
    a.Certificados.sArquivoRevenda = P("rev.pfx");
    a.Certificados.sSenhaRevenda = QStringLiteral("senha-teste");
    a.Certificados.sArquivoEstranho = P("out.pfx");
    a.Certificados.Servidor = QSslCertificate(Le(P("srv.pem")));
    a.Certificados.ChaveServidor = QSslKey(Le(P("srv.key")), QSsl::Rsa);
    a.Certificados.sArquivoAutoridade = P("ac.pem");
    a.Certificados.sArquivoServidor = P("srv.pem");
    a.Certificados.sArquivoChaveServidor = P("srv.key");
  });
  return a;
}

} // namespace

const TCertificadosTeste& CertificadosTeste() { return Arquivos().Certificados; }

TServidorFiscalTeste::TServidorFiscalTeste()
{
  // Making the certificates here keeps the slow openssl runs out of the first client's handshake.
  Arquivos();
  // Port 0 lets the system choose a free port, so parallel runs do not collide; Url reads back the
  // chosen one.
  if (!listen(QHostAddress::LocalHost, 0))
    qFatal("test fiscal service could not listen on 127.0.0.1");
}

QString TServidorFiscalTeste::Url(const QString& sCaminho) const
{
  // The path is filled in last, so percent signs in it are left alone. It should begin with '/',
  // as nothing is put between port and path.
  return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(sCaminho);
}

void TServidorFiscalTeste::incomingConnection(qintptr iDescritor)
{
  auto* pSocket = new QSslSocket(this);
  pSocket->setSocketDescriptor(iDescritor);
  QSslConfiguration tls = pSocket->sslConfiguration();
  tls.setLocalCertificate(CertificadosTeste().Servidor);
  tls.setPrivateKey(CertificadosTeste().ChaveServidor);
  // Replaces the default list of authorities, so a client certificate from elsewhere raises
  // sslErrors.
  tls.setCaCertificates({CertificadosTeste().Autoridade});
  tls.setPeerVerifyMode(bExigeCertificadoCliente ? QSslSocket::VerifyPeer : QSslSocket::VerifyNone);
  pSocket->setSslConfiguration(tls);
  // A request may arrive in several reads. The buffer is shared with the handler below, so it
  // outlives this function and collects them.
  auto pBuffer = std::make_shared<QByteArray>();
  // No error is ignored: each sslErrors signal counts as one refusal and drops the connection
  // before a request can be read.
  connect(pSocket, &QSslSocket::sslErrors, this, [this, pSocket](const QList<QSslError>&) {
    ++iRecusas;
    pSocket->abort();
  });
  connect(pSocket, &QSslSocket::disconnected, pSocket, &QObject::deleteLater);
  connect(pSocket, &QSslSocket::readyRead, this, [this, pSocket, pBuffer] {
    *pBuffer += pSocket->readAll();
    const qsizetype iFim = pBuffer->indexOf("\r\n\r\n");
    if (iFim < 0)
      return;
    TPedidoFiscal pedido;
    qsizetype iTamanho = 0;
    // Splitting at '\n' leaves a '\r' on each line, which trimmed() removes from the header
    // values. "POST /evento HTTP/1.1" gives "/evento" as its second word.
    const QList<QByteArray> lLinhas = pBuffer->left(iFim).split('\n');
    pedido.sCaminho = lLinhas.value(0).split(' ').value(1);
    for (const QByteArray& l : lLinhas) {
      const qsizetype i = l.indexOf(':');
      const QByteArray sNome = l.left(i).trimmed().toLower();
      if (sNome == "content-length")
        iTamanho = l.mid(i + 1).trimmed().toLongLong();
      else if (sNome == "content-type")
        pedido.sTipoConteudo = l.mid(i + 1).trimmed();
    }
    // The 4 is the length of the blank-line marker. With the marker at 200 and a Content-Length of
    // 50, the request is complete at 254 bytes; until then the handler returns and parses again on
    // the next read. Without a Content-Length the head alone completes it.
    if (pBuffer->size() < iFim + 4 + iTamanho)
      return;
    pedido.baCorpo = pBuffer->mid(iFim + 4, iTamanho);
    pBuffer->clear();
    const QStringList lCN = pSocket->peerCertificate().subjectInfo(QSslCertificate::CommonName);
    // Empty when the client presented no certificate.
    pedido.sClienteCN = lCN.value(0);
    Pedidos.append(pedido);
    // The request is already in Pedidos when the script runs. With no script set, the answer is
    // status 200 with an empty body.
    const TRespostaFiscal r = Responde ? Responde(pedido) : TRespostaFiscal();
    if (r.Pedacos) {
      // Only the head is written here. The connection is not closed in this branch, because the
      // chunks still have to go out.
      pSocket->write("HTTP/1.1 " + QByteArray::number(r.iStatus) + " Resposta\r\nContent-Type: " + r.sTipo +
                     "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
      EnviaEmPedacos(pSocket, r.Pedacos, r.iIntervalo);
      return;
    }
    pSocket->write("HTTP/1.1 " + QByteArray::number(r.iStatus) + " Resposta\r\nContent-Type: " + r.sTipo +
                   "\r\nContent-Length: " + QByteArray::number(r.baCorpo.size()) + "\r\nConnection: close\r\n\r\n" +
                   r.baCorpo);
    // Closes only after the pending bytes are written; the disconnected signal then deletes the
    // socket.
    pSocket->disconnectFromHost();
  });
  // Comes last, so that certificates, verify mode and handlers are in place before the handshake
  // begins.
  pSocket->startServerEncryption();
}

QByteArray RespostaSoapDistribuicao(const QString& sRetDistDFeInt, bool bCTe)
{
  const QString sNs = bCTe ? QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/CTeDistribuicaoDFe")
                           : QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe");
  const QString sMetodo = bCTe ? QStringLiteral("cteDistDFeInteresse") : QStringLiteral("nfeDistDFeInteresse");
  // One arg call fills all places in a single pass, so a "%1" inside the answer document is not
  // replaced. The document goes in unescaped, as XML, and so must not bring its own XML
  // declaration.
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                         "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><%1Response xmlns=\"%2\">"
                         "<%1Result>%3</%1Result></%1Response></soap:Body></soap:Envelope>")
              .arg(sMetodo, sNs, sRetDistDFeInt))
      .toUtf8();
}

QByteArray RespostaSoapNfe(const char* sServico, const QString& sRetorno)
{
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                         "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
                         "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/%1\">%2</nfeResultMsg></soap:Body>"
                         "</soap:Envelope>")
              .arg(QLatin1String(sServico), sRetorno))
      .toUtf8();
}

QString ElementoEnviado(const QByteArray& baCorpo, const char* sElemento)
{
  const QString s = QString::fromUtf8(baCorpo);
  const QString sInicio = QStringLiteral("<%1").arg(QLatin1String(sElemento));
  const QString sFim = QStringLiteral("</%1>").arg(QLatin1String(sElemento));
  qsizetype i = s.indexOf(sInicio);
  // Skips longer names that merely begin alike: a search for "ret" passes over "<retEvento"
  // because 'E' follows. Only a space or '>' after the name counts as a match.
  while (i >= 0 && s.at(i + sInicio.size()) != u' ' && s.at(i + sInicio.size()) != u'>')
    i = s.indexOf(sInicio, i + 1);
  const qsizetype f = i < 0 ? -1 : s.indexOf(sFim, i);
  // The length runs from the start tag to the end of the closing tag. For "<a>x</a>" at i = 5, f
  // is 9 and the length 9 + 4 - 5 = 8.
  return f < 0 ? QString() : s.mid(i, f + sFim.size() - i);
}

QString FalhaAssinatura(const QString& sXml)
{
  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath(QStringLiteral("assinado.xml"));
  QFile f(sArquivo);
  if (!f.open(QIODevice::WriteOnly))
    return QStringLiteral("cannot write the document");
  f.write(sXml.toUtf8());
  f.close();
  QProcess p;
  // The id-attr options name Id as the identifier of infEvento and infInut; without them the
  // signature's "#..." reference finds no element. With --insecure the certificate chain is not
  // judged, only the signature itself.
  p.start(QStringLiteral("xmlsec1"), {"--verify", "--insecure", "--enabled-reference-uris", "same-doc", "--id-attr:Id",
                                      "infEvento", "--id-attr:Id", "infInut", sArquivo});
  if (!p.waitForFinished(iEsperaTeste))
    return QStringLiteral("xmlsec1 did not finish");
  const QString sSaida = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : sSaida;
}
