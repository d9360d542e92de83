// The mail sender against an SMTP server on 127.0.0.1: the message it sends (STARTTLS with a
// login, implicit TLS, no TLS), its type and character set, and the sendings refused.
#include "tests/modules/geral/GeralEmailTeste.h"

#include <QProcess>
#include <QSslConfiguration>

namespace {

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

} // namespace
