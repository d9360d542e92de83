// The mail sender's attachments: encoded as libcurl's own encoder does, refused before connecting
// when they are no regular file, and the sending refused when one changes while it is sent.
#include "tests/modules/geral/GeralEmailTeste.h"

#include "network/Curl.h"

#include <QDir>
#include <QFileInfo>

#include <curl/curl.h>

#include <functional>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The attached file's part of the received message (its headers and its body, up to the next
// boundary): the part whose headers name a file.
QByteArray ParteDoAnexo(const QByteArray& baMensagem)
{
  static const QRegularExpression reFronteira(QStringLiteral("boundary=\"?([^\";\r\n]+)"));
  const QByteArray baFronteira = "\r\n--" + reFronteira.match(QString::fromLatin1(baMensagem)).captured(1).toLatin1();
  for (qsizetype i = baMensagem.indexOf(baFronteira); i >= 0;) {
    const qsizetype iInicio = baMensagem.indexOf("\r\n", i + baFronteira.size()) + 2;
    const qsizetype iFim = baMensagem.indexOf(baFronteira, iInicio);
    const QByteArray baParte = baMensagem.mid(iInicio, iFim - iInicio);
    if (baParte.left(baParte.indexOf("\r\n\r\n")).contains("filename="))
      return baParte;
    i = iFim;
  }
  return {};
}

// The message with the file attached as libcurl builds it by itself (its own Base64 encoder
// reading the file), sent by its own blocking call.
bool EnviaPeloLibcurl(int iPorta, const QString& sArquivo)
{
  CURL* pCurl = curl_easy_init();
  const QByteArray baUrl = "smtp://127.0.0.1:" + QByteArray::number(iPorta);
  TListaCurl Destinos;
  AcrescentaLinha(Destinos, "<cliente@exemplo.com>");
  curl_mime* pMime = curl_mime_init(pCurl);
  curl_mimepart* pTexto = curl_mime_addpart(pMime);
  curl_mime_data(pTexto, "<p>Segue.</p>", CURL_ZERO_TERMINATED);
  curl_mime_type(pTexto, "text/html; charset=UTF-8");
  curl_mimepart* pAnexo = curl_mime_addpart(pMime);
  curl_mime_filedata(pAnexo, QFile::encodeName(sArquivo).constData());
  curl_mime_filename(pAnexo, QFileInfo(sArquivo).fileName().toUtf8().constData());
  curl_mime_type(pAnexo, "application/octet-stream");
  curl_mime_encoder(pAnexo, "base64");
  curl_easy_setopt(pCurl, CURLOPT_URL, baUrl.constData());
  curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(pCurl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  DefineTls(pCurl, false);
  curl_easy_setopt(pCurl, CURLOPT_TIMEOUT_MS, long(iEsperaTeste));
  curl_easy_setopt(pCurl, CURLOPT_MAIL_FROM, "<agenda@revenda.exemplo>");
  curl_easy_setopt(pCurl, CURLOPT_MAIL_RCPT, Destinos.get());
  curl_easy_setopt(pCurl, CURLOPT_MIMEPOST, pMime);
  const CURLcode eResultado = curl_easy_perform(pCurl);
  curl_easy_cleanup(pCurl);
  curl_mime_free(pMime);
  return eResultado == CURLE_OK;
}

// The position of this process's reading of the file (the sender's descriptor on it, from the
// kernel's /proc/self/fdinfo); -1 when no descriptor of the process is open on it.
qint64 PosicaoDeLeitura(const QString& sArquivo)
{
  const QString sCaminho = QFileInfo(sArquivo).canonicalFilePath();
  const QDir Descritores(u"/proc/self/fd"_qs);
  for (const QString& sFd : Descritores.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
    if (QFile::symLinkTarget(Descritores.filePath(sFd)) == sCaminho) {
      QFile Info(u"/proc/self/fdinfo/"_qs + sFd);
      if (Info.open(QIODevice::ReadOnly))
        for (const QByteArray& baLinha : Info.readAll().split('\n'))
          if (baLinha.startsWith("pos:"))
            return baLinha.mid(4).trimmed().toLongLong();
    }
  return -1;
}

// The message's type decides its form; the bodies are read back by Python's mail parser.
// An attached file leaves as libcurl's own Base64 encoder writes it (lines of 76 characters, CR LF
// between them, the part's headers in its order): the server receives the same part, byte for
// byte, from the sender and from libcurl's own sending, for sizes around a line's 57 bytes and
// around and across the sender's reads of the file, and for a name libcurl quotes.
TEST_F(GeralEmail, AnexoComoOCodificadorDoLibcurl)
{
  TServidorSmtpTeste smtp("starttls");
  std::mt19937 Gerador(7);
  const QString sPasta = Banco().Pasta() + u"/anexos"_qs;
  QDir().mkpath(sPasta);
  for (const qsizetype iTamanho : {0, 1, 2, 3, 56, 57, 58, 171, 58'367, 58'368, 58'369, 116'737, 300'001}) {
    SCOPED_TRACE(iTamanho);
    QDir(sPasta).removeRecursively();
    QDir().mkpath(sPasta);
    const QString sArquivo = sPasta + u"/relatório \"mensal\".bin"_qs;
    QByteArray baConteudo(iTamanho, Qt::Uninitialized);
    for (char& c : baConteudo)
      c = char(Gerador());
    {
      QFile f(sArquivo);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_EQ(f.write(baConteudo), iTamanho);
    }
    TIdMessage m = Mensagem();
    m.Anexos = {sArquivo};
    const qsizetype iAntes = smtp.Recebidas().size();
    TEmailTrovObject email;
    email.iPbEsperaConexao = 0;
    ASSERT_TRUE(email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, m, 5, true)) << email.MensagemErro.toStdString();
    ASSERT_TRUE(EnviaPeloLibcurl(smtp.Porta(), sArquivo));
    const auto lRecebidas = smtp.Recebidas();
    ASSERT_EQ(lRecebidas.size(), iAntes + 2);
    const QByteArray baNossa = ParteDoAnexo(lRecebidas[iAntes].baMensagem);
    const QByteArray baDoLibcurl = ParteDoAnexo(lRecebidas[iAntes + 1].baMensagem);
    ASSERT_FALSE(baDoLibcurl.isEmpty());
    EXPECT_EQ(baNossa.toStdString(), baDoLibcurl.toStdString());
    EXPECT_EQ(QByteArray::fromBase64(baNossa.mid(baNossa.indexOf("\r\n\r\n") + 4)), baConteudo);
  }
}

// An attachment that is no regular file the user reads is refused before connecting, naming it: a
// file gone, a folder, and a named pipe, which an open waiting for its writer would hold the
// window on.
TEST_F(GeralEmail, AnexoQueNaoSeLeRecusadoAntesDeConectar)
{
  TServidorSmtpTeste smtp("starttls");
  const QString sFila = Banco().Pasta() + u"/fila"_qs;
  ASSERT_EQ(mkfifo(QFile::encodeName(sFila).constData(), 0600), 0);
  for (const QString& sArquivo : {Banco().Pasta() + u"/não existe.txt"_qs, Banco().Pasta(), sFila}) {
    SCOPED_TRACE(sArquivo.toStdString());
    TIdMessage m = Mensagem();
    m.Anexos = {sAnexo, sArquivo};
    TEmailTrovObject email;
    email.iPbEsperaConexao = 0;
    EXPECT_FALSE(email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, m, 5, true));
    EXPECT_EQ(email.MensagemErro, u"Erro ao enviar e-mail: Não foi possível ler o anexo [%1]."_qs.arg(sArquivo));
  }
  EXPECT_TRUE(smtp.Recebidas().isEmpty());
}

// An attachment changed while it is sent ends the sending refused, naming it, and the server takes
// no message. The server stops reading once the message's first 64 KB have come; then the test
// changes the file of 20 MB (of which the sender has read no more than what the connection's
// buffers hold, a few MB: checked to be short of the whole) and the server reads on. Each change:
// cut to 1 MB; rewritten in place with other bytes of the same size, its modification time set
// back as a hostile program would (the change time, which no user sets back, tells it); grown by a
// byte.
TEST_F(GeralEmail, AnexoAlteradoDuranteOEnvioRecusado)
{
  const qint64 iTamanho = 20'000'000;
  const QString sArquivo = Banco().Pasta() + u"/relatório.bin"_qs;
  std::mt19937 Gerador(11);
  QByteArray baOutros(iTamanho, Qt::Uninitialized);
  for (char& c : baOutros)
    c = char(Gerador());
  const struct
  {
    const char* sCaso;
    std::function<bool()> Altera;
  } Casos[] = {
      {"cut to 1 MB", [&] { return QFile::resize(sArquivo, 1'000'000); }},
      {"rewritten in place, same size, modification time set back",
       [&] {
         struct stat Antes;
         QFile f(sArquivo);
         if (stat(QFile::encodeName(sArquivo).constData(), &Antes) != 0 || !f.open(QIODevice::ReadWrite) ||
             f.write(baOutros) != iTamanho)
           return false;
         f.close();
         const timespec Tempos[2] = {Antes.st_atim, Antes.st_mtim};
         return utimensat(AT_FDCWD, QFile::encodeName(sArquivo).constData(), Tempos, 0) == 0;
       }},
      {"grown by a byte",
       [&] {
         QFile f(sArquivo);
         return f.open(QIODevice::Append) && f.write("x", 1) == 1;
       }},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    {
      QFile f(sArquivo);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(f.write(QByteArray(iTamanho, 'a')), iTamanho);
    }
    TServidorSmtpTeste smtp("pausa-nos-dados");
    qint64 iLidosAntes = -1;
    bool bAlterado = false;
    smtp.AoPausar([&] {
      iLidosAntes = PosicaoDeLeitura(sArquivo);
      bAlterado = c.Altera();
      smtp.Continua();
    });
    TIdMessage m = Mensagem();
    m.Anexos = {sArquivo};
    TEmailTrovObject email;
    email.iPbEsperaConexao = 0;
    EXPECT_FALSE(email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, m, iEsperaTeste / 1000, true));
    EXPECT_EQ(email.MensagemErro.toStdString(),
              u"Erro ao enviar e-mail: O anexo [%1] foi alterado durante o envio; a mensagem não foi enviada."_qs
                  .arg(sArquivo)
                  .toStdString());
    EXPECT_TRUE(smtp.Recebidas().isEmpty());
    RecordProperty(std::string("bytes_lidos_antes_da_mudanca, ") + c.sCaso, std::to_string(iLidosAntes));
    EXPECT_TRUE(bAlterado);
    EXPECT_GT(iLidosAntes, 0) << "the file was changed before its reading began, or after it ended";
    EXPECT_LT(iLidosAntes, iTamanho) << "the file was read whole before it was changed";
  }
}

} // namespace
