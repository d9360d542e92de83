// links: modules_geral
// bench.sh: by name only
// The network machinery's own cost on the main road, against servers on 127.0.0.1:
//
// - a mail with an attachment of 1 MB and of 20 MB (about 27 MB in Base64) sent by the mail sender
//   (TEmailTrovObject::Enviar, STARTTLS with a login) to the tests' SMTP server (aiosmtpd), beside
//   the plain work: the same message's bytes, as the server received them from the sender, sent
//   from memory by libcurl's own blocking call with no limit but a deadline checked in its progress
//   callback. Interleaved rounds; each side's median wall time and processor time of the process
//   (every thread: the sending runs on one of its own), and the ratios mail sender / plain work of
//   each round;
// - "--remetente": one mail of 20 MB by the mail sender and nothing else, for a count of the
//   system's calls, e.g. strace -f -c -e trace=write,sendto,sendmsg, or of the instructions of its
//   attachment's encoding, e.g. valgrind --tool=callgrind (TAnexoBase64::Le, inclusive);
// - "--libcurl": the same mail with libcurl's own Base64 encoder reading the file
//   (curl_mime_filedata) and nothing else, for the same count beside it (its encoder_base64_read;
//   without libcurl's debugging symbols callgrind names it by its address only);
// - "--chamadas N": N small HTTP calls (Transfere, a GET answered with 11 bytes by a Python server)
//   and nothing else, for an instruction count, e.g. valgrind --tool=callgrind
//   --toggle-collect='Transfere(TPedidoRede const&, TLimitesTransferencia const&, TRespostaRede&)'.
#include "bench/Rodadas.h"
#include "modules/geral/EmailTrov.h"
#include "network/Curl.h"
#include "network/TransferenciaRede.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>

#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr qint64 iTamanhoGrande = 20'000'000;
constexpr int nRodadas = 5;

// Seconds of processor time of the process, all its threads.
double TempoDoProcesso()
{
  rusage Uso{};
  getrusage(RUSAGE_SELF, &Uso);
  const auto Segundos = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return Segundos(Uso.ru_utime) + Segundos(Uso.ru_stime);
}

// A server run by Python whose first line is its port; it ends with this object.
class TServidor
{
public:
  explicit TServidor(const QStringList& lArgumentos)
  {
    prc.start(QStringLiteral("/usr/bin/python3"), lArgumentos);
    while (!prc.canReadLine() && prc.waitForReadyRead(60000)) {
    }
    iPorta = prc.readLine().trimmed().toInt();
    if (iPorta <= 0)
      std::fprintf(stderr, "servidor não iniciou: %s\n", prc.readAllStandardError().constData());
  }
  ~TServidor()
  {
    prc.closeWriteChannel();
    prc.kill();
    prc.waitForFinished(60000);
  }
  int iPorta = 0;

private:
  QProcess prc;
};

struct TMedida
{
  std::vector<double> lParede, lProcessador;
};

template <class TFaz>
void Mede(TMedida& Medida, TFaz Faz)
{
  QElapsedTimer Relogio;
  Relogio.start();
  const double dInicio = TempoDoProcesso();
  if (!Faz())
    std::fprintf(stderr, "o envio falhou\n");
  Medida.lProcessador.push_back(TempoDoProcesso() - dInicio);
  Medida.lParede.push_back(double(Relogio.nsecsElapsed()) * 1e-9);
}

// A message sent by curl_easy_perform with the server's login and no limit but a deadline checked in
// its progress callback; Mensagem sets it on the handle.
template <class TMensagem>
bool EnviaPeloCurl(int iPorta, TMensagem Mensagem)
{
  CURL* pCurl = curl_easy_init();
  const QByteArray baUrl = "smtp://127.0.0.1:" + QByteArray::number(iPorta);
  TListaCurl Destinos;
  AcrescentaLinha(Destinos, "<cliente@exemplo.com>");
  QElapsedTimer Relogio;
  Relogio.start();
  const auto Progresso = +[](void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<QElapsedTimer*>(p)->elapsed() >= 300000 ? 1 : 0;
  };
  curl_easy_setopt(pCurl, CURLOPT_URL, baUrl.constData());
  curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(pCurl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  DefineTls(pCurl, false);
  curl_easy_setopt(pCurl, CURLOPT_USERNAME, "conta");
  curl_easy_setopt(pCurl, CURLOPT_PASSWORD, "segredo");
  curl_easy_setopt(pCurl, CURLOPT_XFERINFOFUNCTION, Progresso);
  curl_easy_setopt(pCurl, CURLOPT_XFERINFODATA, &Relogio);
  curl_easy_setopt(pCurl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(pCurl, CURLOPT_MAIL_FROM, "<agenda@revenda.exemplo>");
  curl_easy_setopt(pCurl, CURLOPT_MAIL_RCPT, Destinos.get());
  const bool bOk = Mensagem(pCurl) && curl_easy_perform(pCurl) == CURLE_OK;
  curl_easy_cleanup(pCurl);
  return bOk;
}

// The message's bytes (headers and body) uploaded from memory.
bool EnviaDaMemoria(int iPorta, const QByteArray& baMensagem)
{
  struct TLeitura
  {
    const QByteArray& ba;
    qsizetype iPosicao = 0;
  } Leitura{baMensagem};
  const auto Le = +[](char* pDestino, size_t iTamanho, size_t nItens, void* p) {
    auto& l = *static_cast<TLeitura*>(p);
    const size_t n = std::min(iTamanho * nItens, size_t(l.ba.size() - l.iPosicao));
    std::memcpy(pDestino, l.ba.constData() + l.iPosicao, n);
    l.iPosicao += qsizetype(n);
    return n;
  };
  return EnviaPeloCurl(iPorta, [&](CURL* pCurl) {
    return curl_easy_setopt(pCurl, CURLOPT_READFUNCTION, Le) == CURLE_OK &&
           curl_easy_setopt(pCurl, CURLOPT_READDATA, &Leitura) == CURLE_OK &&
           curl_easy_setopt(pCurl, CURLOPT_UPLOAD, 1L) == CURLE_OK;
  });
}

// The mail with the file attached by libcurl's own Base64 encoder, which reads the file.
bool EnviaPeloCodificadorDoCurl(int iPorta, const TIdMessage& Mensagem)
{
  const QByteArray baArquivo = QFile::encodeName(Mensagem.Anexos.value(0));
  const QByteArray baCorpo = Mensagem.Body.toUtf8();
  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> Mime(nullptr, &curl_mime_free);
  return EnviaPeloCurl(iPorta, [&](CURL* pCurl) {
    Mime.reset(curl_mime_init(pCurl));
    curl_mimepart* pTexto = curl_mime_addpart(Mime.get());
    curl_mimepart* pAnexo = curl_mime_addpart(Mime.get());
    return curl_mime_data(pTexto, baCorpo.constData(), size_t(baCorpo.size())) == CURLE_OK &&
           curl_mime_type(pTexto, "text/html; charset=UTF-8") == CURLE_OK &&
           curl_mime_encoder(pTexto, "quoted-printable") == CURLE_OK &&
           curl_mime_filedata(pAnexo, baArquivo.constData()) == CURLE_OK &&
           curl_mime_type(pAnexo, "application/octet-stream") == CURLE_OK &&
           curl_mime_encoder(pAnexo, "base64") == CURLE_OK &&
           curl_easy_setopt(pCurl, CURLOPT_MIMEPOST, Mime.get()) == CURLE_OK;
  });
}

void ImprimeLado(const char* sNome, const TMedida& Medida)
{
  const TFaixa Parede = Faixa(Medida.lParede), Processador = Faixa(Medida.lProcessador);
  std::printf("%s: %.3f s (%.3f-%.3f), processador %.3f s (%.3f-%.3f)\n", sNome, Parede.dMediana, Parede.dMenor,
              Parede.dMaior, Processador.dMediana, Processador.dMenor, Processador.dMaior);
}

// An attachment of iTamanho bytes of a fixed random sequence, in the folder, written 64 KB at
// a time: the process's peak of memory is the sending's.
QString Anexo(const QTemporaryDir& dir, qint64 iTamanho)
{
  const QString sAnexo = dir.filePath(QStringLiteral("relatorio-%1.bin").arg(iTamanho));
  std::mt19937_64 Gerador(131);
  QFile arq(sAnexo);
  arq.open(QIODevice::WriteOnly);
  QByteArray ba(1 << 16, Qt::Uninitialized);
  for (qint64 iEscritos = 0; iEscritos < iTamanho; iEscritos += ba.size()) {
    for (qsizetype i = 0; i + 8 <= ba.size(); i += 8) {
      const quint64 v = Gerador();
      std::memcpy(ba.data() + i, &v, 8);
    }
    arq.write(ba.constData(), std::min<qint64>(ba.size(), iTamanho - iEscritos));
  }
  return sAnexo;
}

// Which mails Correio sends: both sides in rounds at 1 MB and 20 MB, or one mail of 20 MB alone.
enum class TCorreios { Rodadas, SoRemetente, SoLibcurl };

int Correio(TCorreios Correios)
{
  const QTemporaryDir dir;
  const QString sCertificado = dir.filePath(QStringLiteral("certificado.pem"));
  const QString sChave = dir.filePath(QStringLiteral("chave.pem"));
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", sChave, "-out", sCertificado, "-days", "2",
                 "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
  if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
    return 1;
  QFile arqCertificado(sCertificado);
  arqCertificado.open(QIODevice::ReadOnly);
  QSslConfiguration Config = QSslConfiguration::defaultConfiguration();
  Config.addCaCertificate(QSslCertificate(arqCertificado.readAll()));
  QSslConfiguration::setDefaultConfiguration(Config);

  const QString sRecebidas = dir.filePath(QStringLiteral("recebidas"));
  // The server keeps each message: the folder is emptied between sendings.
  const auto Esvazia = [&] {
    QDir(sRecebidas).removeRecursively();
    QDir().mkpath(sRecebidas);
  };
  Esvazia();
  const TServidor Smtp({QStringLiteral(EIS_FIXTURES_DIR "/../modules/geral/servidor_smtp_teste.py"), sRecebidas,
                        QStringLiteral("starttls"), sCertificado, sChave, QStringLiteral("conta"),
                        QStringLiteral("segredo")});
  if (Smtp.iPorta <= 0)
    return 1;

  for (const qint64 iTamanho : Correios == TCorreios::Rodadas ? std::vector<qint64>{1'000'000, iTamanhoGrande}
                                                              : std::vector<qint64>{iTamanhoGrande}) {
    TIdMessage Mensagem;
    Mensagem.FromAddress = QStringLiteral("agenda@revenda.exemplo");
    Mensagem.Recipients = {QStringLiteral("cliente@exemplo.com")};
    Mensagem.Subject = QStringLiteral("Relatório");
    Mensagem.Body = QStringLiteral("<p>Segue o relatório.</p>");
    Mensagem.Anexos = {Anexo(dir, iTamanho)};
    const auto Remetente = [&] {
      TEmailTrovObject Email;
      Email.iPbEsperaConexao = 0;
      return Email.Enviar(QStringLiteral("127.0.0.1"), QStringLiteral("conta"), QStringLiteral("segredo"), Smtp.iPorta,
                          true, Mensagem, 30, true);
    };
    if (Correios == TCorreios::SoLibcurl)
      return EnviaPeloCodificadorDoCurl(Smtp.iPorta, Mensagem) ? 0 : 1;
    // The message's bytes as the server received them from the sender.
    if (!Remetente())
      std::fprintf(stderr, "o envio falhou\n");
    if (Correios == TCorreios::SoRemetente)
      return 0;
    QFile Recebida(QDir(sRecebidas).filePath(QDir(sRecebidas).entryList({QStringLiteral("*.eml")}).value(0)));
    Recebida.open(QIODevice::ReadOnly);
    const QByteArray baMensagem = Recebida.readAll();
    Esvazia();

    TMedida Lado, Curl;
    std::vector<double> lRazaoParede, lRazaoProcessador;
    Intercala(
        nRodadas,
        {[&] { Mede(Lado, Remetente); }, [&] { Mede(Curl, [&] { return EnviaDaMemoria(Smtp.iPorta, baMensagem); }); }},
        [&] {
          lRazaoParede.push_back(Lado.lParede.back() / Curl.lParede.back());
          lRazaoProcessador.push_back(Lado.lProcessador.back() / Curl.lProcessador.back());
          Esvazia();
        });
    const std::string sMb = std::to_string(iTamanho / 1'000'000);
    ImprimeLado(("correio de " + sMb + " MB pelo remetente").c_str(), Lado);
    ImprimeLado(("correio de " + sMb + " MB pelo libcurl da memória").c_str(), Curl);
    ImprimeRazao(("correio de " + sMb + " MB, remetente / libcurl, parede").c_str(), lRazaoParede);
    ImprimeRazao(("correio de " + sMb + " MB, remetente / libcurl, processador").c_str(), lRazaoProcessador);
  }
  return 0;
}

int ChamadasPequenas(int nChamadas)
{
  static const char* const sServidor = R"(
import http.server
class Pedido(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        corpo = b'{"ok":true}'
        self.send_response(200)
        self.send_header("Content-Length", str(len(corpo)))
        self.end_headers()
        self.wfile.write(corpo)
    def log_message(self, *a):
        pass
servidor = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Pedido)
print(servidor.server_address[1], flush=True)
servidor.serve_forever()
)";
  const TServidor Http({QStringLiteral("-c"), QString::fromLatin1(sServidor)});
  if (Http.iPorta <= 0)
    return 1;
  TPedidoRede Pedido;
  Pedido.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(Http.iPorta));
  const TLimitesTransferencia Limites{10000, 10000, 30000};
  for (int i = 0; i < nChamadas; ++i) {
    TRespostaRede Resposta;
    if (Transfere(Pedido, Limites, Resposta) != TFimTransferencia::Terminou || Resposta.iStatus != 200) {
      std::fprintf(stderr, "a chamada falhou: %s\n", Resposta.sFalha.toUtf8().constData());
      return 1;
    }
  }
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication App(argc, argv);
  const QStringList lArgumentos = App.arguments();
  if (const qsizetype i = lArgumentos.indexOf(QStringLiteral("--chamadas")); i > 0 && i + 1 < lArgumentos.size())
    return ChamadasPequenas(lArgumentos[i + 1].toInt());
  if (lArgumentos.contains(QStringLiteral("--remetente")))
    return Correio(TCorreios::SoRemetente);
  return Correio(lArgumentos.contains(QStringLiteral("--libcurl")) ? TCorreios::SoLibcurl : TCorreios::Rodadas);
}
