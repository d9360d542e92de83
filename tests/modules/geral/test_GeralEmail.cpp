// The mail sender against an SMTP server on 127.0.0.1 (STARTTLS, implicit TLS, no TLS), the
// general module's own mail with the dealership's settings, the Office 365 route through the
// web API, and the helpers of mail texts.
#include "tests/modules/geral/ApiTeste.h"
#include "tests/modules/geral/GeralTeste.h"
#include "tests/modules/geral/SmtpTeste.h"
#include "tests/network/EsperaDeOutraChamada.h"
#include "tests/network/ServidorEmFluxo.h"
#include "tests/support/RelogioDaJanela.h"
#include "tests/support/TarefasSoltas.h"
#include "tests/support/TempoMedido.h"

#include "modules/geral/EmailTrov.h"
#include "network/CorreioRede.h"
#include "network/EsperaApartada.h"

#include "app/Aplicacao.h"
#include "network/Curl.h"
#include "platform/Utilitarios.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include <curl/curl.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A header of the received message, its encoded words turned back into text.
QString Cabecalho(const QByteArray& baMensagem, const QByteArray& baNome)
{
  const QByteArray baCabecalhos = baMensagem.left(baMensagem.indexOf("\r\n\r\n"));
  for (const QByteArray& baLinha : baCabecalhos.split('\n'))
    if (baLinha.toLower().startsWith(baNome.toLower() + ":")) {
      QString s = QString::fromLatin1(baLinha.mid(baNome.size() + 1).trimmed());
      static const QRegularExpression rePalavra(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?=(\\s+(?==\\?))?"));
      QString sTexto;
      qsizetype iUltimo = 0;
      for (auto it = rePalavra.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        sTexto += s.mid(iUltimo, m.capturedStart() - iUltimo) +
                  QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
        iUltimo = m.capturedEnd();
      }
      return sTexto + s.mid(iUltimo);
    }
  return QString();
}

// The content of the attached file of that name.
QByteArray Anexo(const QByteArray& baMensagem, const QByteArray& baNome)
{
  const qsizetype iNome = baMensagem.indexOf("filename=\"" + baNome + "\"");
  if (iNome < 0)
    return {};
  const qsizetype iInicio = baMensagem.indexOf("\r\n\r\n", iNome) + 4;
  const qsizetype iFim = baMensagem.indexOf("\r\n--", iInicio);
  return QByteArray::fromBase64(baMensagem.mid(iInicio, iFim - iInicio).replace("\r\n", ""));
}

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

// A message of about iTamanho bytes (lines of 76 characters) sent by the mail sender's own
// machinery to 127.0.0.1 (STARTTLS), with limits in ms.
TFimTransferencia EnviaMensagem(int iPorta, qint64 iTamanho, const TLimitesTransferencia& Limites,
                                TRespostaRede& Resposta)
{
  struct TTexto
  {
    QByteArray baTexto;
    qsizetype iLido = 0;
    static size_t Le(char* pDestino, size_t iTamanho, size_t iItens, void* pTexto)
    {
      auto& t = *static_cast<TTexto*>(pTexto);
      const qsizetype n = std::min(qsizetype(iTamanho * iItens), t.baTexto.size() - t.iLido);
      std::memcpy(pDestino, t.baTexto.constData() + t.iLido, size_t(n));
      t.iLido += n;
      return size_t(n);
    }
  };
  const auto pTexto = std::make_shared<TTexto>();
  pTexto->baTexto = "Subject: grande\r\n\r\n";
  while (pTexto->baTexto.size() < iTamanho)
    pTexto->baTexto += QByteArray(76, 'a') + "\r\n";
  TPedidoCorreio Pedido;
  Pedido.sServidor = QStringLiteral("127.0.0.1");
  Pedido.iPorta = iPorta;
  Pedido.baRemetente = "<agenda@revenda.exemplo>";
  Pedido.lDestinatarios = {"<cliente@exemplo.com>"};
  Pedido.fMensagem = [pTexto](CURL* pCurl) {
    return curl_easy_setopt(pCurl, CURLOPT_READFUNCTION, &TTexto::Le) == CURLE_OK &&
           curl_easy_setopt(pCurl, CURLOPT_READDATA, pTexto.get()) == CURLE_OK &&
           curl_easy_setopt(pCurl, CURLOPT_UPLOAD, 1L) == CURLE_OK;
  };
  return EnviaCorreio(Pedido, Limites, Resposta);
}

class GeralEmail : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    dm->Servidor()->iPbEsperaEmail = 0;
    dm->Servidor()->sPbChaveSenhaEmail = QStringLiteral("chave-de-teste");
    sAnexo = Banco().Pasta() + "/relatorio.txt";
    QFile arq(sAnexo);
    arq.open(QIODevice::WriteOnly);
    arq.write("conteúdo do anexo\r\nlinha 2\n");
  }

  TIdMessage Mensagem() const
  {
    TIdMessage m;
    m.FromAddress = "agenda@revenda.exemplo";
    m.FromName = QString::fromUtf8("Agenda Revenda");
    m.Recipients = {"cliente@exemplo.com", "outro@exemplo.com"};
    m.BccList = {"oculto@exemplo.com"};
    m.ReplyTo = "vendas@revenda.exemplo";
    m.Subject = QString::fromUtf8("Orçamento nº 12\r\nBcc: intruso@x.com");
    m.Body = QString::fromUtf8("<p>Olá, segue o orçamento.</p>");
    m.Anexos = {sAnexo};
    return m;
  }

  void RevendaComEmail(int iPorta, const QString& sSsl, const QString& sTls, const QString& sSenha)
  {
    Banco().Executa(
        {QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, HOST_EMAIL, PORT_EMAIL, UTILIZA_SSL_EMAIL, "
                        "REQUER_TLS_EMAIL, USUARIO_EMAIL, SENHA_EMAIL, EMAIL_AGENDA, USUARIO_RETORNO, READTIMEOUT) "
                        "values (1, 1, '127.0.0.1', %1, '%2', '%3', 'conta', '%4', 'agenda@revenda.exemplo', 5, 0)")
             .arg(iPorta)
             .arg(sSsl, sTls, CriptSenhaEmail(sSenha, QStringLiteral("chave-de-teste")))});
  }
  QStringList NotasDeFalha()
  {
    QSqlQuery q(Banco().Conexao());
    q.exec("select USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM from GER_MENSAGEM order by DTA_MENSAGEM");
    QStringList l;
    while (q.next())
      l.append(QStringLiteral("%1>%2 %3: %4")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toInt())
                   .arg(q.value(2).toString(), q.value(3).toString()));
    return l;
  }

  QString sAnexo;
  TConfiaCertificado confia{TServidorSmtpTeste::Certificado()};
};

TEST_F(GeralEmail, StartTlsAutenticadoComAnexo)
{
  TServidorSmtpTeste smtp("starttls", "conta", "segredo");
  TEmailTrovObject email;
  email.iPbEsperaConexao = 0;
  ASSERT_TRUE(email.Enviar("127.0.0.1", "conta", "segredo", smtp.Porta(), true, Mensagem(), 5, true))
      << email.MensagemErro.toStdString();
  EXPECT_TRUE(smtp.Autenticado());
  const auto lRecebidas = smtp.Recebidas();
  ASSERT_EQ(lRecebidas.size(), 1);
  const QByteArray& ba = lRecebidas[0].baMensagem;
  EXPECT_EQ(lRecebidas[0].lEnvelope,
            QStringList({"agenda@revenda.exemplo", "cliente@exemplo.com", "outro@exemplo.com", "oculto@exemplo.com"}));
  EXPECT_EQ(Cabecalho(ba, "From"), "\"Agenda Revenda\" <agenda@revenda.exemplo>");
  EXPECT_EQ(Cabecalho(ba, "To"), "<cliente@exemplo.com>, <outro@exemplo.com>");
  EXPECT_EQ(Cabecalho(ba, "Reply-To"), "<vendas@revenda.exemplo>");
  // A line break in the subject cannot add a header; the blind copy is in no header.
  EXPECT_EQ(Cabecalho(ba, "Subject"), QString::fromUtf8("Orçamento nº 12  Bcc: intruso@x.com"));
  EXPECT_TRUE(Cabecalho(ba, "Bcc").isEmpty());
  EXPECT_FALSE(ba.contains("oculto@exemplo.com"));
  EXPECT_TRUE(Cabecalho(ba, "Content-Type").startsWith("multipart/mixed"));
  EXPECT_TRUE(ba.contains("text/html; charset=UTF-8"));
  EXPECT_EQ(Anexo(ba, "relatorio.txt"), QByteArray("conteúdo do anexo\r\nlinha 2\n"));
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

TEST_F(GeralEmail, TipoDaMensagemEConjuntoDeCaracteres)
{
  TServidorSmtpTeste smtp("starttls", "conta", "segredo");
  TEmailTrovObject email;
  email.iPbEsperaConexao = 0;
  // A long line, a line that is a dot, an "=", trailing blanks and a character Latin-1 lacks.
  const QString sTexto = QString::fromUtf8("Pagamento nº 1 = R$ 10,00  \r\n.\r\n") + QString(90, u'x') +
                         QStringLiteral("\r\n") + QChar(0x20AC);
  TIdMessage m = Mensagem();
  m.Anexos.clear();
  m.Body = sTexto;
  m.ContentType = "text/plain; charset=iso-8859-1";
  ASSERT_TRUE(email.Enviar("127.0.0.1", "conta", "segredo", smtp.Porta(), true, m, 5, true))
      << email.MensagemErro.toStdString();
  m.ContentType = "multipart/mixed;charset=\"utf-8\"";
  m.Anexos = {sAnexo};
  ASSERT_TRUE(email.Enviar("127.0.0.1", "conta", "segredo", smtp.Porta(), true, m, 5, true))
      << email.MensagemErro.toStdString();
  m.ContentType = "multipart/mixed";
  m.CharSet = "iso-8859-1";
  ASSERT_TRUE(email.Enviar("127.0.0.1", "conta", "segredo", smtp.Porta(), true, m, 5, true))
      << email.MensagemErro.toStdString();
  const auto l = smtp.Recebidas();
  ASSERT_EQ(l.size(), 3);

  // Each message: its type, then for every text part its type and its text as UTF-8.
  const auto Leitura = [](const QByteArray& baMensagem) {
    QProcess py;
    py.start("/usr/bin/python3", {"-c", "import email, sys\n"
                                        "m = email.message_from_bytes(sys.stdin.buffer.read())\n"
                                        "print(m.get_content_type(), m.get_param('charset'))\n"
                                        "for p in m.walk():\n"
                                        "    if p.get_content_maintype() == 'text':\n"
                                        "        print(p.get_content_type(), p.get_content_charset())\n"
                                        "        print(p.get_payload(decode=True).decode(p.get_content_charset()))\n"});
    py.write(baMensagem);
    py.closeWriteChannel();
    py.waitForFinished(iEsperaTeste);
    return QString::fromUtf8(py.readAllStandardOutput());
  };
  const QString sEsperado = QString(sTexto).replace(QChar(0x20AC), u'?');
  EXPECT_EQ(Leitura(l[0].baMensagem).toStdString(),
            ("text/plain iso-8859-1\ntext/plain iso-8859-1\n" + sEsperado + "\r\n\n").toStdString())
      << "a one-part message ends with the line break that closes its last line";
  EXPECT_EQ(Cabecalho(l[0].baMensagem, "Content-Transfer-Encoding"), "quoted-printable");
  EXPECT_EQ(Leitura(l[1].baMensagem).toStdString(),
            ("multipart/mixed utf-8\ntext/plain utf-8\n" + sTexto + "\n").toStdString());
  EXPECT_TRUE(Cabecalho(l[1].baMensagem, "Content-Type").startsWith("multipart/mixed;charset=\"utf-8\"; boundary="));
  EXPECT_EQ(Leitura(l[2].baMensagem).toStdString(),
            ("multipart/mixed None\ntext/plain iso-8859-1\n" + sEsperado + "\n").toStdString());
  // No line of a body is longer than quoted-printable allows (76 and its line break).
  for (const auto& r : l)
    for (const QByteArray& baLinha : r.baMensagem.mid(r.baMensagem.indexOf("\r\n\r\n")).split('\n'))
      EXPECT_LE(baLinha.size(), 77) << baLinha.toStdString();
}

TEST_F(GeralEmail, TlsImplicitoESemAutenticacao)
{
  TServidorSmtpTeste smtp("implicito");
  TEmailTrovObject email;
  email.iPbEsperaConexao = 0;
  // An account without a password does not authenticate.
  ASSERT_TRUE(email.Enviar("127.0.0.1", "conta", "  ", smtp.Porta(), true, Mensagem(), 5, false))
      << email.MensagemErro.toStdString();
  EXPECT_FALSE(smtp.Autenticado());
  EXPECT_EQ(smtp.Recebidas().size(), 1);
}

TEST_F(GeralEmail, RecusasDoEnvio)
{
  TEmailTrovObject email;
  email.iPbEsperaConexao = 0;
  {
    // Without a password the login the server requires never happens.
    TServidorSmtpTeste smtp("starttls", "conta", "segredo");
    EXPECT_FALSE(email.Enviar("127.0.0.1", "conta", "", smtp.Porta(), true, Mensagem(), 5, true));
    EXPECT_TRUE(email.MensagemErro.startsWith("Erro ao enviar e-mail: ")) << email.MensagemErro.toStdString();
    EXPECT_FALSE(email.Enviar("127.0.0.1", "conta", "errada", smtp.Porta(), true, Mensagem(), 5, true));
    EXPECT_TRUE(smtp.Recebidas().isEmpty());
  }
  {
    // No TLS on offer: nothing goes in the clear, also when the dealership does not ask for TLS.
    TServidorSmtpTeste smtp("simples");
    EXPECT_FALSE(email.Enviar("127.0.0.1", "", "", smtp.Porta(), false, Mensagem(), 5, false));
    EXPECT_FALSE(email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), 5, true));
    EXPECT_TRUE(smtp.Recebidas().isEmpty());
  }
  {
    // A missing attachment fails the send.
    TServidorSmtpTeste smtp("starttls");
    TIdMessage m = Mensagem();
    m.Anexos = {Banco().Pasta() + "/nao-existe.pdf"};
    EXPECT_FALSE(email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, m, 5, true));
    EXPECT_TRUE(email.MensagemErro.contains("nao-existe.pdf"));
    EXPECT_TRUE(smtp.Recebidas().isEmpty());
  }
}

TEST_F(GeralEmail, CertificadoNaoConfiavelERecusado)
{
  TServidorSmtpTeste smtp("starttls");
  QSslConfiguration Config = QSslConfiguration::defaultConfiguration();
  const QSslConfiguration Anterior = Config;
  Config.setCaCertificates({});
  QSslConfiguration::setDefaultConfiguration(Config);
  TEmailTrovObject email;
  email.iPbEsperaConexao = 0;
  EXPECT_FALSE(email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), 5, true));
  QSslConfiguration::setDefaultConfiguration(Anterior);
  EXPECT_TRUE(email.MensagemErro.startsWith("Erro ao enviar e-mail: "));
  EXPECT_TRUE(smtp.Recebidas().isEmpty());
}

TEST_F(GeralEmail, ServidorMudoEsgotaOTempo)
{
  // Accepts the connection (in the listen queue) and never greets.
  QTcpServer mudo;
  ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
  TEmailTrovObject email;
  email.iPbEsperaConexao = 0;
  EXPECT_FALSE(email.Enviar("127.0.0.1", "", "", mudo.serverPort(), true, Mensagem(), 1, true));
  EXPECT_TRUE(email.MensagemErro.startsWith("Erro ao enviar e-mail: "));
}

// One row per way a sending ends, each against a server of its own (servidor_smtp_teste.py's modes,
// STARTTLS where a server gets that far): whether it was sent, what MensagemErro tells, whether the
// server took the message, the time from the call to the sender's end (its connection closed by
// then: no socket of it stays open), the window's loop meanwhile (a timer's events on the calling
// thread, never held up half a silence) and the process's processor time, all recorded. iLcTimeOut is 2 s
// (the connection, and each silence of the server), the whole sending 6 s; a row ends by the limit
// its text names, the answer to the message's end and QUIT's included, anything else at once. A
// limit's end is measured from that limit: past it come the second within which libcurl, waiting
// for the answer to the message's end, asks whether to go on, and a loaded 2-core machine's
// scheduling; the 3 s allowed stay below the next limit a row could meet (6 s).
TEST_F(GeralEmail, CadaFimDoEnvioNoSeuLimite)
{
  const QString sFalha =
      u"Erro ao enviar e-mail: Falha na comunicação com o servidor de e-mail [smtp://127.0.0.1:%1]: "_qs;
  const int iMargem = 3000;
  const struct
  {
    const char* sCaso;
    const char* sModo;
    bool bEnviado;
    QString sMotivo; // after sFalha
    int iRecebidas;
    int iLimite; // ms of the limit that ends it; 0: it ends at once
  } Casos[] = {
      {"sound", "starttls", true, QString(), 1, 0},
      {"the answer to the message's end never ends (a 250- line every 0.2 s)", "dados-sem-fim", false,
       u"a resposta não terminou em 6 s."_qs, 1, 6000},
      {"the message's end never answered", "dados-mudo", false, u"o servidor ficou 2 s sem responder."_qs, 1, 2000},
      {"MAIL FROM never answered", "mail-mudo", false, u"o servidor ficou 2 s sem responder."_qs, 0, 2000},
      {"greets a byte at a time (every 0.2 s)", "gotejando", false,
       u"a conexão com o servidor não foi feita em 2 s."_qs, 0, 2000},
      {"recipient refused, QUIT never answered", "recusa-e-cala", false,
       u"o servidor recusou o envio: 550 5.1.1 Destinatario desconhecido."_qs, 0, 0},
      {"the message refused at its end, QUIT never answered", "dados-recusados", false,
       u"o servidor recusou o envio: 554 5.7.1 Mensagem recusada."_qs, 0, 0},
      {"message taken, QUIT never answered", "quit-mudo", true, QString(), 1, 2000},
      {"message taken, QUIT answered by a 221- line every 0.2 s", "quit-gotejando", true, QString(), 1, 2000},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorSmtpTeste smtp(QString::fromLatin1(c.sModo));
    bool bEnviado = !c.bEnviado;
    QString sMensagem;
    const int iSoquetes = SoquetesDoProcesso();
    // The window's loop is watched during the call alone, not while its memory is measured.
    // Its end goes through the server, or the sentinel at a silence's end.
    TEsperaMedida Espera;
    const TMedida Medida = Mede(
        [&] {
          Espera = TRelogioDaJanela::Durante([&] {
            TEmailTrovObject email;
            email.iPbEsperaConexao = 0;
            email.iPbTempoLimiteTotal = 6000;
            bEnviado = email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), 2, true);
            sMensagem = email.MensagemErro;
          });
        },
        TCaminhoDoFim().Processo(smtp.Processo()).Threads(baSentinela));
    RecordProperty(std::string("ms_ate_o_fim, ") + c.sModo, int(Medida.iMs));
    RecordProperty(std::string("maior_intervalo_da_janela_ms, ") + c.sModo, int(Espera.iMaiorIntervalo));
    RecordProperty(std::string("processador_ms, ") + c.sModo, int(Medida.dProcessadorDoProcesso * 1000));
    EXPECT_EQ(bEnviado, c.bEnviado);
    EXPECT_EQ(sMensagem.toStdString(),
              (c.sMotivo.isEmpty() ? QString() : sFalha.arg(smtp.Porta()) + c.sMotivo).toStdString());
    EXPECT_EQ(smtp.Recebidas().size(), c.iRecebidas);
    EXPECT_GE(Medida.iMs, c.iLimite - 20);
    EXPECT_LT(Medida.iSemFila, c.iLimite + iMargem);
    EXPECT_TRUE(Espera.LacoRodando(2000)) << "while the sending waited";
    EXPECT_LT(Medida.dProcessadorDoProcesso, 0.5);
    EXPECT_EQ(SoquetesDoProcesso(), iSoquetes) << "a socket outlived the sender";
  }
}

// A server that takes the message and never answers its end: the sending ends at the silence
// allowed (iLcTimeOut), counted from the message's last byte. Both ends are the server's: when it
// took the message (its file written) and when the client left (the connection closed). Past the
// limit come only the wake-up at the silence's end and what the machine kept the client's and the
// server's threads waiting for a processor (TTempoMedido), never another second of silence.
TEST_F(GeralEmail, SilencioAposOFimDaMensagemContadoDoUltimoByte)
{
  for (const int iLimite : {2, 3}) {
    SCOPED_TRACE(iLimite);
    TServidorSmtpTeste smtp("dados-mudo");
    TEmailTrovObject email;
    email.iPbEsperaConexao = 0;
    const TTempoMedido Tempo(TCaminhoDoFim().Processo(smtp.Processo()).Threads(baSentinela));
    EXPECT_FALSE(email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), iLimite, true));
    const qint64 iAtraso = Tempo.FilaMs();
    EXPECT_EQ(email.MensagemErro.toStdString(),
              QStringLiteral("Erro ao enviar e-mail: Falha na comunicação com o servidor de e-mail "
                             "[smtp://127.0.0.1:%1]: o servidor ficou %2 s sem responder.")
                  .arg(smtp.Porta())
                  .arg(iLimite)
                  .toStdString());
    ASSERT_EQ(smtp.Recebidas().size(), 1);
    const qint64 iSaiu = smtp.ClienteSaiuEm(1);
    ASSERT_GT(iSaiu, 0) << "the client never left";
    const qint64 iAlem = iSaiu - smtp.RecebidaEm(1) - iLimite * 1000;
    RecordProperty("ms_alem_do_silencio_" + std::to_string(iLimite), int(iAlem));
    RecordProperty("espera_por_processador_ms_" + std::to_string(iLimite), int(iAtraso));
    EXPECT_GE(iAlem, -20) << "ended before the silence allowed";
    EXPECT_LT(iAlem, 100 + iAtraso) << "the silence began again past the message's last byte";
  }
}

// The peer's kernel acknowledging the message is the server's sign of life, not libcurl's writing
// it into the system's buffers. A message of 3 MB (more than the client's send buffer, some 2.5 MB
// here, and the server's receive buffer of 512 KiB hold) to a server that reads 256 KiB of it at a
// time, one read every quarter of the silence allowed (1.2 s; a server kept from a processor that
// much longer is silent indeed): sent, whole, though its last 2.5 MB lay in the buffers some 3 s,
// longer than the silence allowed. The same message to a server that reads
// nothing of it: told silent, by the silence allowed counted from the last byte the server's
// system received, that long but for the ACK's delay, the client's wake-up and what the machine
// kept the client's and the server's threads waiting for a processor (TTempoMedido).
TEST_F(GeralEmail, SilencioContaOQueOServidorConfirma)
{
  TLimitesTransferencia Limites;
  Limites.iConexao = iEsperaTeste;
  Limites.iSilencio = 1200;
  Limites.iTotal = iEsperaTeste;
  const qint64 iTamanho = 3 * 1024 * 1024;
  {
    SCOPED_TRACE("reads slowly");
    TServidorSmtpTeste smtp(QStringLiteral("lento-%1").arg(Limites.iSilencio / 4));
    TRespostaRede Resposta;
    TTempoMedido Relogio;
    EXPECT_EQ(EnviaMensagem(smtp.Porta(), iTamanho, Limites, Resposta), TFimTransferencia::Terminou)
        << Resposta.sFalha.toStdString();
    RecordProperty("ms_do_envio_lento", int(Relogio.Ms()));
    EXPECT_GE(smtp.Arquivo(QStringLiteral("1.eml")).toLongLong(), iTamanho);
  }
  {
    SCOPED_TRACE("reads nothing");
    TServidorSmtpTeste smtp(QStringLiteral("surdo"));
    TRespostaRede Resposta;
    const TTempoMedido Tempo(TCaminhoDoFim().Processo(smtp.Processo()).Threads(baSentinela));
    EXPECT_EQ(EnviaMensagem(smtp.Porta(), iTamanho, Limites, Resposta), TFimTransferencia::Silencio);
    const qint64 iFim = QDateTime::currentMSecsSinceEpoch();
    const qint64 iAtraso = Tempo.FilaMs();
    const qint64 iAlem = iFim - smtp.Arquivo(QStringLiteral("1.ultimo")).toLongLong() - Limites.iSilencio;
    RecordProperty("ms_alem_do_silencio_surdo", int(iAlem));
    RecordProperty("espera_por_processador_ms_surdo", int(iAtraso));
    EXPECT_GE(iAlem, -10) << "ended before the silence allowed";
    EXPECT_LT(iAlem, 100 + iAtraso);
  }
}

// The silence's end wakes libcurl's wait for the answer to the message's end on time, not at its
// next look of once a second: a server that reads the message whole and never answers, the
// silence allowed 1.5 s and 2.5 s (halfway between two of libcurl's looks). Both ends are the
// server's kernel's, as its thread saw them less its own wait for a processor: the message's
// end (the ACK of it starts the silence) and the client's leaving; between them the silence
// allowed, the ACK's delay, the client's wake-up and what the machine kept the client's and the
// server's threads waiting for a processor (TTempoMedido).
TEST_F(GeralEmail, SilencioAposOFimDaMensagemAcordaNoSeuFim)
{
  for (const int iSilencio : {1500, 2500}) {
    SCOPED_TRACE(iSilencio);
    TLimitesTransferencia Limites;
    Limites.iConexao = iEsperaTeste;
    Limites.iSilencio = iSilencio;
    Limites.iTotal = iEsperaTeste;
    TServidorSmtpTeste smtp(QStringLiteral("calado-no-fim"));
    TRespostaRede Resposta;
    const TTempoMedido Tempo(TCaminhoDoFim().Processo(smtp.Processo()).Threads(baSentinela));
    EXPECT_EQ(EnviaMensagem(smtp.Porta(), 64 * 1024, Limites, Resposta), TFimTransferencia::Silencio);
    const qint64 iAtraso = Tempo.FilaMs();
    const QList<QByteArray> lTempos = smtp.Arquivo(QStringLiteral("1.tempos")).split(' ');
    ASSERT_EQ(lTempos.size(), 2) << "the client never left";
    const double dAlem = lTempos[1].toDouble() - lTempos[0].toDouble() - iSilencio;
    RecordProperty("ms_alem_do_silencio_" + std::to_string(iSilencio), int(dAlem));
    RecordProperty("espera_por_processador_ms_" + std::to_string(iSilencio), int(iAtraso));
    EXPECT_GE(dAlem, -10) << "ended before the silence allowed";
    EXPECT_LT(dAlem, 100 + iAtraso) << "woken past the silence's end";
  }
}

// A sending begun by an event of a web call's wait (300 ms) ends by that call's deadline, whatever
// it waits for then: its pause before connecting (1.5 s) or a server that never answers MAIL FROM
// (2 s); it says so, and the web call ends near its own deadline.
TEST_F(GeralEmail, EnvioDentroDaEsperaDeOutraChamadaGuardaOPrazoDela)
{
  const int iExterna = 300;
  const struct
  {
    const char* sCaso;
    int iPausa;
    int iInterna; // ms the sending would wait for, were the outer deadline not kept
  } Casos[] = {
      {"the pause before connecting", 1500, 1500},
      {"MAIL FROM never answered", 0, 2000},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorSmtpTeste smtp("mail-mudo");
    bool bEnviado = true;
    QString sMensagem;
    TTempoMedido Relogio;
    DentroDaEsperaDeOutraChamada(iExterna, [&] {
      TEmailTrovObject email;
      email.iPbEsperaConexao = c.iPausa;
      bEnviado = email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), c.iInterna / 1000, true);
      sMensagem = email.MensagemErro;
    });
    const qint64 iMs = Relogio.Ms();
    const qint64 iMsSemFila = Relogio.SemFila();
    RecordProperty(std::string("ms_ate_o_fim, ") + c.sCaso, int(iMs));
    EXPECT_FALSE(bEnviado);
    EXPECT_EQ(sMensagem.toStdString(),
              QStringLiteral("Erro ao enviar e-mail: Falha na comunicação com o servidor de e-mail "
                             "[smtp://127.0.0.1:%1]: a espera pela resposta foi interrompida: a espera em que esta "
                             "começou chegou ao seu limite de tempo.")
                  .arg(smtp.Porta())
                  .toStdString());
    EXPECT_TRUE(smtp.Recebidas().isEmpty());
    EXPECT_GE(iMs, iExterna);
    EXPECT_LT(iMsSemFila, (iExterna + c.iInterna) / 2) << "the web call was held by the sending begun inside it";
  }
}

// The pause before connecting keeps it (1 s), the window's loop running meanwhile.
TEST_F(GeralEmail, PausaAntesDeConectarComAJanelaPintando)
{
  TServidorSmtpTeste smtp("starttls");
  TEmailTrovObject email;
  ASSERT_EQ(email.iPbEsperaConexao, 1000);
  const TEsperaMedida Espera = TRelogioDaJanela::Durante([&] {
    EXPECT_TRUE(email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), 5, true))
        << email.MensagemErro.toStdString();
  });
  EXPECT_GE(Espera.iMs, 1000);
  EXPECT_TRUE(Espera.LacoRodando(email.iPbEsperaConexao));
  EXPECT_EQ(smtp.Recebidas().size(), 1);
}

// An event of the sender's waits ends the sender (here a timer that deletes it): during the pause
// nothing is sent; during the sending the mail goes as it would, the result told by what Enviar
// returns, and nothing of the object is touched afterwards (the sanitizer build reads freed memory
// as a failure).
TEST_F(GeralEmail, ObjetoEncerradoDuranteAEspera)
{
  const struct
  {
    const char* sCaso;
    int iPausa;
    int iEncerraEm; // ms after the call
    bool bEnviado;
    int iRecebidas;
  } Casos[] = {
      {"during the pause", 2000, 100, false, 0},
      {"while QUIT is unanswered", 0, 500, true, 1},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TServidorSmtpTeste smtp("quit-mudo");
    auto* pEmail = new TEmailTrovObject;
    pEmail->iPbEsperaConexao = c.iPausa;
    bool bEncerrado = false;
    QTimer::singleShot(c.iEncerraEm, [&] {
      delete pEmail;
      bEncerrado = true;
    });
    EXPECT_EQ(pEmail->Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), 2, true), c.bEnviado);
    EXPECT_TRUE(bEncerrado);
    EXPECT_EQ(smtp.Recebidas().size(), c.iRecebidas);
  }
}

// A sending whose wait the thread's loops are told to leave (the main window closed) ends at once:
// before the server took the message (MAIL FROM unanswered, the end 300 ms in), as interrupted; once
// it took it (QUIT unanswered, the end once QUIT came), as sent. The sending, left on its thread, is
// told to end and closes its connection alone.
TEST_F(GeralEmail, EnvioInterrompidoPeloFimDoPrograma)
{
  const struct
  {
    const char* sModo;
    bool bFimAposQuit; // else 300 ms in
    bool bEnviado;
    QString sMotivo; // of the failure, after the server's address
  } Casos[] = {
      {"mail-mudo", false, false, u"a espera pela resposta foi interrompida: o programa está sendo encerrado."_qs},
      {"quit-mudo", true, true, QString()},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sModo);
    TServidorSmtpTeste smtp(QString::fromLatin1(c.sModo));
    const int iSoquetes = SoquetesDoProcesso();
    bool bEnviado = !c.bEnviado;
    QString sMensagem = QStringLiteral("não retornou");
    qint64 iMs = -1;
    QTimer Fim;
    QObject::connect(&Fim, &QTimer::timeout, [&] {
      if (!c.bFimAposQuit || smtp.RecebeuQuit())
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, [&] {
      Fim.start(c.bFimAposQuit ? 10 : 300);
      TTempoMedido Relogio;
      TEmailTrovObject email;
      email.iPbEsperaConexao = 0;
      bEnviado = email.Enviar("127.0.0.1", "", "", smtp.Porta(), true, Mensagem(), 20, true);
      sMensagem = email.MensagemErro;
      iMs = Relogio.SemFila();
      Fim.stop();
    });
    QTimer Limite;
    Limite.setSingleShot(true);
    QObject::connect(&Limite, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    Limite.start(iEsperaTeste);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the program's end never came";
    EXPECT_EQ(bEnviado, c.bEnviado);
    EXPECT_EQ(sMensagem.toStdString(),
              (c.sMotivo.isEmpty() ? QString()
                                   : QStringLiteral("Erro ao enviar e-mail: Falha na comunicação com o servidor de "
                                                    "e-mail [smtp://127.0.0.1:%1]: ")
                                             .arg(smtp.Porta()) +
                                         c.sMotivo)
                  .toStdString());
    EXPECT_LT(iMs, 300 + 3000);
    EXPECT_EQ(smtp.Recebidas().size(), c.bEnviado ? 1 : 0);
    EXPECT_TRUE(AguardaTarefasSoltas()) << "the sending left alone did not end";
    EXPECT_EQ(SoquetesDoProcesso(), iSoquetes) << "the sending left alone kept its connection";
  }
}

TEST_F(GeralEmail, EnviaEmailComAsConfiguracoesDaRevenda)
{
  TServidorSmtpTeste smtp("starttls", "conta", "s3gr3d0");
  RevendaComEmail(smtp.Porta(), "S", "S", "s3gr3d0");
  // The password is kept transformed by the configured key.
  EXPECT_NE(Valor("select SENHA_EMAIL from GER_REVENDA").toString(), Utilitarios::Cript("s3gr3d0"));
  EXPECT_EQ(
      DeCriptSenhaEmail(Valor("select SENHA_EMAIL from GER_REVENDA").toString(), QStringLiteral("chave-de-teste")),
      "s3gr3d0");

  EXPECT_TRUE(dm->EnviaEmail("Assunto", "<b>corpo</b>", "a@exemplo.com; B <b@exemplo.com>", sAnexo, QString(),
                             "copia@exemplo.com", QString::fromUtf8("JOÃO DA SILVA")));
  EXPECT_TRUE(
      dm->EnviaEmail("Sem consultor", "x", "a@exemplo.com", "  ", "resposta@exemplo.com", QString(), QString()));
  const auto lRecebidas = smtp.Recebidas();
  ASSERT_EQ(lRecebidas.size(), 2);
  EXPECT_EQ(Cabecalho(lRecebidas[0].baMensagem, "From"), QString::fromUtf8("João Da Silva <agenda@revenda.exemplo>"));
  EXPECT_EQ(Cabecalho(lRecebidas[0].baMensagem, "Reply-To"), "<agenda@revenda.exemplo>");
  EXPECT_EQ(lRecebidas[0].lEnvelope.mid(1), QStringList({"a@exemplo.com", "b@exemplo.com", "copia@exemplo.com"}));
  EXPECT_EQ(Anexo(lRecebidas[0].baMensagem, "relatorio.txt"), QByteArray("conteúdo do anexo\r\nlinha 2\n"));
  EXPECT_EQ(Cabecalho(lRecebidas[1].baMensagem, "From"), "\"agenda@revenda.exemplo\" <agenda@revenda.exemplo>");
  EXPECT_EQ(Cabecalho(lRecebidas[1].baMensagem, "Reply-To"), "<resposta@exemplo.com>");
  EXPECT_TRUE(NotasDeFalha().isEmpty());

  // A send that fails is reported and told to the dealership's return user.
  Banco().Executa({QStringLiteral("update GER_REVENDA set SENHA_EMAIL = '%1'")
                       .arg(CriptSenhaEmail("errada", QStringLiteral("chave-de-teste")))});
  EXPECT_FALSE(dm->EnviaEmail("Assunto", "corpo", "a@exemplo.com", QString(), QString(), QString(), QString()));
  // So is an attachment that is not there.
  EXPECT_FALSE(dm->EnviaEmail("Assunto", "corpo", "a@exemplo.com", Banco().Pasta() + "/sumiu.pdf", QString(), QString(),
                              QString()));
  const QStringList lNotas = NotasDeFalha();
  ASSERT_EQ(lNotas.size(), 2);
  EXPECT_TRUE(lNotas[0].startsWith("0>5 Erro ao enviar e-mail: Erro ao enviar e-mail: ")) << lNotas[0].toStdString();
  EXPECT_TRUE(lNotas[1].contains("sumiu.pdf")) << lNotas[1].toStdString();
  EXPECT_EQ(smtp.Recebidas().size(), 2);

  // Without a return user nothing is written.
  Banco().Executa({"update GER_REVENDA set USUARIO_RETORNO = null"});
  EXPECT_FALSE(dm->EnviaEmail("Assunto", "corpo", "a@exemplo.com", QString(), QString(), QString(), QString()));
  EXPECT_EQ(NotasDeFalha().size(), 2);
}

TEST_F(GeralEmail, Office365PelaApiWeb)
{
  TApiTeste api;
  bool bUsaOAuth2 = true;
  api.Rota = [&bUsaOAuth2](const TPedidoRecebido& p) {
    if (p.sCaminho.endsWith("NFeUsaMicrosoftOAuth2"))
      return TApiTeste::Resposta(200, bUsaOAuth2 ? "true" : "false");
    return TApiTeste::Resposta(200, "enviado");
  };
  Apl().SetAPITrovDMS(api.Url());
  TServidorSmtpTeste smtp("starttls", "conta", "segredo");
  RevendaComEmail(smtp.Porta(), "N", "N", "segredo");
  Banco().Executa({"update GER_REVENDA set UTILIZA_OFFICE_365 = 'S'"});

  EXPECT_TRUE(dm->EnviaEmail(QString::fromUtf8("Relatório"), "linha 1\r\nlinha 2", "a@exemplo.com, b@exemplo.com",
                             sAnexo, QString(), QString(), QString()));
  ASSERT_EQ(api.Pedidos.size(), 2);
  EXPECT_EQ(api.Pedidos[0].sCaminho, "/Geral/EmailNFeOAuth2/NFeUsaMicrosoftOAuth2");
  EXPECT_EQ(QJsonDocument::fromJson(api.Pedidos[0].baCorpo).object(), QJsonObject({{"Empresa", 1}, {"Revenda", 1}}));
  EXPECT_EQ(api.Pedidos[1].sCaminho, "/Geral/EmailNFeOAuth2/EnviarEmail");
  const QJsonObject obj = QJsonDocument::fromJson(api.Pedidos[1].baCorpo).object();
  EXPECT_EQ(obj["Destinatario"].toString(), "a@exemplo.com, b@exemplo.com");
  EXPECT_EQ(obj["Assunto"].toString(), QString::fromUtf8("Relatório"));
  EXPECT_EQ(obj["Mensagem"].toArray(), QJsonArray({"linha 1", "linha 2"}));
  EXPECT_EQ(obj["Anexos"].toArray(), QJsonArray({"relatorio.txt"}));
  EXPECT_EQ(QByteArray::fromBase64(obj["ConteudoAnexos"].toArray().at(0).toString().toLatin1()),
            QByteArray("conteúdo do anexo\r\nlinha 2\n"));
  EXPECT_TRUE(smtp.Recebidas().isEmpty());

  // An attachment that is a pipe nobody writes to is refused as not a file, without waiting on it:
  // nothing is posted.
  const QString sPipe = Banco().Pasta() + "/anexo.pdf";
  ASSERT_EQ(mkfifo(QFile::encodeName(sPipe).constData(), 0600), 0);
  api.Pedidos.clear();
  TIdMessage ComPipe = Mensagem();
  ComPipe.Anexos = {sPipe};
  TEmailTrovObject EmailPipe;
  EXPECT_FALSE(EmailPipe.Enviar365("127.0.0.1", "conta", "segredo", smtp.Porta(), ComPipe, 5, 1, 1, api.Url()));
  EXPECT_EQ(EmailPipe.MensagemErro, QString::fromUtf8("Erro ao enviar e-mail: Não foi possível ler o anexo [%1]: é um "
                                                      "pipe, não um arquivo comum.")
                                        .arg(sPipe));
  ASSERT_EQ(api.Pedidos.size(), 1);
  EXPECT_EQ(api.Pedidos[0].sCaminho, "/Geral/EmailNFeOAuth2/NFeUsaMicrosoftOAuth2");

  // A dealership that does not use OAuth2 goes by SMTP with STARTTLS.
  bUsaOAuth2 = false;
  EXPECT_TRUE(dm->EnviaEmail("Assunto", "corpo", "a@exemplo.com", QString(), QString(), QString(), QString()));
  EXPECT_EQ(smtp.Recebidas().size(), 1);

  // Company 0 never asks the web API.
  bUsaOAuth2 = true;
  api.Pedidos.clear();
  TEmailTrovObject email;
  email.iPbEsperaConexao = 0;
  EXPECT_TRUE(email.Enviar365("127.0.0.1", "conta", "segredo", smtp.Porta(), Mensagem(), 5, 0, 1, api.Url()))
      << email.MensagemErro.toStdString();
  EXPECT_TRUE(api.Pedidos.isEmpty());
  EXPECT_EQ(smtp.Recebidas().size(), 2);

  // The OAuth2 question failing is told and the mail goes by SMTP.
  TEmailTrovObject email2;
  email2.iPbEsperaConexao = 0;
  EXPECT_TRUE(
      email2.Enviar365("127.0.0.1", "conta", "segredo", smtp.Porta(), Mensagem(), 5, 1, 1, "http://127.0.0.1:1"));
  EXPECT_TRUE(email2.MensagemErro.startsWith(QString::fromUtf8("Erro ao buscar parâmetro: ")));
  EXPECT_EQ(smtp.Recebidas().size(), 3);
}

// The mail posted to the web API never follows a redirect to another server: the sending
// fails with the reason, and that server receives neither the message nor its attachments.
TEST_F(GeralEmail, Office365NaoSegueRedirecionamentoParaOutroServidor)
{
  TServidorHTTPTeste outro;
  TApiTeste api;
  api.Rota = [&outro](const TPedidoRecebido& p) {
    if (p.sCaminho.endsWith("NFeUsaMicrosoftOAuth2"))
      return TApiTeste::Resposta(200, "true");
    TRespostaTeste r = TApiTeste::Resposta(307, QByteArray());
    r.Cabecalhos = {{"Location", outro.Url("/recebe").toUtf8()}};
    return r;
  };
  TEmailTrovObject email;
  email.iPbEsperaConexao = 0;
  EXPECT_FALSE(email.Enviar365("127.0.0.1", "conta", "segredo", 1, Mensagem(), 5, 1, 1, api.Url()));
  EXPECT_TRUE(email.MensagemErro.startsWith(QString::fromUtf8("Erro ao enviar e-mail: Falha na requisição a ") +
                                            api.Url("/Geral/EmailNFeOAuth2/EnviarEmail") +
                                            QString::fromUtf8(": redirecionamento recusado para ") +
                                            outro.Url("/recebe")))
      << email.MensagemErro.toStdString();
  EXPECT_TRUE(outro.Pedidos.isEmpty());
}

TEST_F(GeralEmail, TextosDoEmail)
{
  const struct
  {
    const char* sNome;
    const char* sEsperado;
  } Nomes[] = {{"JOÃO DA SILVA", "João Da Silva"}, {"ana  maria", "Ana  Maria"}, {"", ""}, {" x", " X"}};
  for (const auto& c : Nomes)
    EXPECT_EQ(TdmGeralServer::CapitalizaNome(QString::fromUtf8(c.sNome)), QString::fromUtf8(c.sEsperado)) << c.sNome;

  const struct
  {
    const char* sEmail;
    const char* sEsperado;
  } Enderecos[] = {{"joão silva@exemplo.com", "joosilva@exemplo.com"},
                   {"a.b_c-d@x.com.br", "a.b_c-d@x.com.br"},
                   {"Ana,Maria@X.COM", "AnaMaria@X.COM"},
                   {"", ""}};
  for (const auto& c : Enderecos)
    EXPECT_EQ(TdmGeral::RemoveCaracterEspecialEmail(QString::fromUtf8(c.sEmail)), QString::fromUtf8(c.sEsperado))
        << c.sEmail;

  EXPECT_EQ(TIdMessage::ListaEnderecos(" a@x.com; Nome <b@y.com>,,c@z.com "),
            QStringList({"a@x.com", "b@y.com", "c@z.com"}));
}

TEST_F(GeralEmail, LogotipoNoCorpo)
{
  const QByteArray baLogo(100, '\xff');
  QSqlQuery q(Banco().Conexao());
  q.prepare("insert into GER_REVENDA (EMPRESA, REVENDA, LOGOMARCA) values (1, 2, ?)");
  q.addBindValue(baLogo);
  ASSERT_TRUE(q.exec());
  const QString sCorpo = dm->RetornaLogoCorpoEmail(1, 2, "<p>Oi</p>");
  const QString sBase64 = QString::fromLatin1(baLogo.toBase64());
  EXPECT_EQ(sCorpo, "<html><body><p>Oi</p><h1> </h1><img src=\"data:image/jpeg;base64, " + sBase64.left(76) + "\r\n" +
                        sBase64.mid(76) + "\"></body></html>");
  EXPECT_EQ(dm->RetornaLogoCorpoEmail(1, 9, "x"),
            "<html><body>x<h1> </h1><img src=\"data:image/jpeg;base64, \"></body></html>");
}

} // namespace
