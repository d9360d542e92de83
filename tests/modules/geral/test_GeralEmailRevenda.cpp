// The general module's own mail with the dealership's settings, the Office 365 route through the
// web API, and the helpers of mail texts.
#include "tests/modules/geral/GeralEmailTeste.h"

#include "app/Aplicacao.h"
#include "platform/Utilitarios.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace {

// The server accepts just the account and password it is built with, so a sending succeeds when
// the settings read from GER_REVENDA match them. The counts of received mails and of failure notes
// add up through the test, so the order of the steps matters.
TEST_F(GeralEmail, EnviaEmailComAsConfiguracoesDaRevenda)
{
  TServidorSmtpTeste smtp("starttls", "conta", "s3gr3d0");
  RevendaComEmail(smtp.Porta(), "S", "S", "s3gr3d0");
  // The password is kept transformed by the configured key.
  EXPECT_NE(Valor("select SENHA_EMAIL from GER_REVENDA").toString(), Utilitarios::Cript("s3gr3d0"));
  // Decrypting with the same key must give back the plain password; the SMTP login further down
  // depends on it.
  EXPECT_EQ(
      DeCriptSenhaEmail(Valor("select SENHA_EMAIL from GER_REVENDA").toString(), QStringLiteral("chave-de-teste")),
      "s3gr3d0");

  EXPECT_TRUE(dm->EnviaEmail("Assunto", "<b>corpo</b>", "a@exemplo.com; B <b@exemplo.com>", sAnexo, QString(),
                             "copia@exemplo.com", QString::fromUtf8("JOÃO DA SILVA")));
  // An attachment path of blanks counts as no attachment: the sending succeeds instead of failing
  // on a file that cannot be read.
  EXPECT_TRUE(
      dm->EnviaEmail("Sem consultor", "x", "a@exemplo.com", "  ", "resposta@exemplo.com", QString(), QString()));
  const auto lRecebidas = smtp.Recebidas();
  ASSERT_EQ(lRecebidas.size(), 2);
  // The seller's name arrives in capitals and leaves as "João Da Silva", while the address stays
  // the dealership's, which also takes the replies when no reply address is given.
  EXPECT_EQ(Cabecalho(lRecebidas[0].baMensagem, "From"), QString::fromUtf8("João Da Silva <agenda@revenda.exemplo>"));
  EXPECT_EQ(Cabecalho(lRecebidas[0].baMensagem, "Reply-To"), "<agenda@revenda.exemplo>");
  EXPECT_EQ(lRecebidas[0].lEnvelope.mid(1), QStringList({"a@exemplo.com", "b@exemplo.com", "copia@exemplo.com"}));
  // The text mixes CRLF and a bare LF on purpose: the attachment must arrive byte for byte, with
  // no line end rewritten.
  EXPECT_EQ(Anexo(lRecebidas[0].baMensagem, "relatorio.txt"), QByteArray("conteúdo do anexo\r\nlinha 2\n"));
  // With no name given, the address itself, quoted, stands as the display name.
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
  // The stored password is still the wrong one when the missing attachment is tried, yet the
  // second note names the file: that failure is reported as the attachment's, not the login's.
  ASSERT_EQ(lNotas.size(), 2);
  // The prefix appears twice because the sender's own error text already starts with it and the
  // note puts it in front again.
  EXPECT_TRUE(lNotas[0].startsWith("0>5 Erro ao enviar e-mail: Erro ao enviar e-mail: ")) << lNotas[0].toStdString();
  EXPECT_TRUE(lNotas[1].contains("sumiu.pdf")) << lNotas[1].toStdString();
  EXPECT_EQ(smtp.Recebidas().size(), 2);

  // Without a return user nothing is written.
  Banco().Executa({"update GER_REVENDA set USUARIO_RETORNO = null"});
  // This sending still fails on the wrong password; with nobody to tell, the notes stay at the two
  // written before.
  EXPECT_FALSE(dm->EnviaEmail("Assunto", "corpo", "a@exemplo.com", QString(), QString(), QString(), QString()));
  EXPECT_EQ(NotasDeFalha().size(), 2);
}

TEST_F(GeralEmail, Office365PelaApiWeb)
{
  TApiTeste api;
  bool bUsaOAuth2 = true;
  // The flag is captured by reference, so changing it later in the test changes the answer without
  // a new route. Any path other than the question is answered as a mail accepted.
  api.Rota = [&bUsaOAuth2](const TPedidoRecebido& p) {
    if (p.sCaminho.endsWith("NFeUsaMicrosoftOAuth2"))
      return TApiTeste::Resposta(200, bUsaOAuth2 ? "true" : "false");
    return TApiTeste::Resposta(200, "enviado");
  };
  // EnviaEmail is given no API address, so the application's setting must point to the test server
  // before the first sending; the direct calls to Enviar365 below pass the address themselves.
  Apl().SetAPITrovDMS(api.Url());
  TServidorSmtpTeste smtp("starttls", "conta", "segredo");
  RevendaComEmail(smtp.Porta(), "N", "N", "segredo");
  Banco().Executa({"update GER_REVENDA set UTILIZA_OFFICE_365 = 'S'"});

  EXPECT_TRUE(dm->EnviaEmail(QString::fromUtf8("Relatório"), "linha 1\r\nlinha 2", "a@exemplo.com, b@exemplo.com",
                             sAnexo, QString(), QString(), QString()));
  // One sending makes two requests, in this order: the question whether this company and
  // dealership use OAuth2, then the mail itself.
  ASSERT_EQ(api.Pedidos.size(), 2);
  EXPECT_EQ(api.Pedidos[0].sCaminho, "/Geral/EmailNFeOAuth2/NFeUsaMicrosoftOAuth2");
  EXPECT_EQ(QJsonDocument::fromJson(api.Pedidos[0].baCorpo).object(), QJsonObject({{"Empresa", 1}, {"Revenda", 1}}));
  EXPECT_EQ(api.Pedidos[1].sCaminho, "/Geral/EmailNFeOAuth2/EnviarEmail");
  const QJsonObject obj = QJsonDocument::fromJson(api.Pedidos[1].baCorpo).object();
  EXPECT_EQ(obj["Destinatario"].toString(), "a@exemplo.com, b@exemplo.com");
  EXPECT_EQ(obj["Assunto"].toString(), QString::fromUtf8("Relatório"));
  // The body travels as an array of lines, split at the CRLF, which is not kept in the elements.
  EXPECT_EQ(obj["Mensagem"].toArray(), QJsonArray({"linha 1", "linha 2"}));
  // The name goes without its folder, and the content goes in base64 at the same index of a
  // parallel array.
  EXPECT_EQ(obj["Anexos"].toArray(), QJsonArray({"relatorio.txt"}));
  EXPECT_EQ(QByteArray::fromBase64(obj["ConteudoAnexos"].toArray().at(0).toString().toLatin1()),
            QByteArray("conteúdo do anexo\r\nlinha 2\n"));
  EXPECT_TRUE(smtp.Recebidas().isEmpty());

  // An attachment that is a pipe nobody writes to is refused as not a file, without waiting on it:
  // nothing is posted.
  const QString sPipe = Banco().Pasta() + "/anexo.pdf";
  // Opening a FIFO for reading normally blocks until a writer opens it, so a sender that opened
  // the attachment without looking at its type first would hang here.
  ASSERT_EQ(mkfifo(QFile::encodeName(sPipe).constData(), 0600), 0);
  api.Pedidos.clear();
  TIdMessage ComPipe = Mensagem();
  ComPipe.Anexos = {sPipe};
  TEmailTrovObject EmailPipe;
  EXPECT_FALSE(EmailPipe.Enviar365("127.0.0.1", "conta", "segredo", smtp.Porta(), ComPipe, 5, 1, 1, api.Url()));
  EXPECT_EQ(EmailPipe.MensagemErro, QString::fromUtf8("Erro ao enviar e-mail: Não foi possível ler o anexo [%1]: é um "
                                                      "pipe, não um arquivo comum.")
                                        .arg(sPipe));
  // The one request is the OAuth2 question: the attachment is refused after the route is chosen
  // and before the mail is posted.
  ASSERT_EQ(api.Pedidos.size(), 1);
  EXPECT_EQ(api.Pedidos[0].sCaminho, "/Geral/EmailNFeOAuth2/NFeUsaMicrosoftOAuth2");

  // A dealership that does not use OAuth2 goes by SMTP with STARTTLS.
  bUsaOAuth2 = false;
  EXPECT_TRUE(dm->EnviaEmail("Assunto", "corpo", "a@exemplo.com", QString(), QString(), QString(), QString()));
  EXPECT_EQ(smtp.Recebidas().size(), 1);

  // Company 0 never asks the web API.
  bUsaOAuth2 = true;
  // The flag is back to true and the list emptied, so that a question wrongly asked for company 0
  // would show up as a request, and the mail would miss the SMTP server.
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
  // Enviar365 returns true here with MensagemErro filled in: the return value tells whether the
  // mail went, and a text in MensagemErro does not by itself mean failure.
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
    // A 307 asks the client to repeat the same method and body at the new address, so following it
    // would hand over the whole mail; a 302 could have been turned into a GET without it.
    TRespostaTeste r = TApiTeste::Resposta(307, QByteArray());
    r.Cabecalhos = {{"Location", outro.Url("/recebe").toUtf8()}};
    return r;
  };
  TEmailTrovObject email;
  email.iPbEsperaConexao = 0;
  // The expected text is the web request's failure, so the refusal ends the sending there and is
  // not replaced by the error of an SMTP attempt at port 1.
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
  // Capitalizing works letter by letter after a space: the double space and the leading one
  // survive, and an empty name stays empty.
  const struct
  {
    const char* sNome;
    const char* sEsperado;
  } Nomes[] = {{"JOÃO DA SILVA", "João Da Silva"}, {"ana  maria", "Ana  Maria"}, {"", ""}, {" x", " X"}};
  for (const auto& c : Nomes)
    EXPECT_EQ(TdmGeralServer::CapitalizaNome(QString::fromUtf8(c.sNome)), QString::fromUtf8(c.sEsperado)) << c.sNome;

  // Characters outside the accepted set are dropped, not replaced: "joão silva" loses the "ã" and
  // the space and becomes "joosilva". Dots, underscores, hyphens, the at sign and the case of
  // letters are kept.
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

  // Semicolons and commas both separate addresses, surrounding blanks are trimmed, and the empty
  // entry between the two commas is skipped.
  EXPECT_EQ(TIdMessage::ListaEnderecos(" a@x.com; Nome <b@y.com>,,c@z.com "),
            QStringList({"a@x.com", "b@y.com", "c@z.com"}));
}

TEST_F(GeralEmail, LogotipoNoCorpo)
{
  // 100 bytes make 136 base64 characters (34 groups of 4), enough to pass one line of 76: the text
  // expected below breaks into 76 and 60 characters.
  const QByteArray baLogo(100, '\xff');
  QSqlQuery q(Banco().Conexao());
  q.prepare("insert into GER_REVENDA (EMPRESA, REVENDA, LOGOMARCA) values (1, 2, ?)");
  q.addBindValue(baLogo);
  ASSERT_TRUE(q.exec());
  const QString sCorpo = dm->RetornaLogoCorpoEmail(1, 2, "<p>Oi</p>");
  const QString sBase64 = QString::fromLatin1(baLogo.toBase64());
  EXPECT_EQ(sCorpo, "<html><body><p>Oi</p><h1> </h1><img src=\"data:image/jpeg;base64, " + sBase64.left(76) + "\r\n" +
                        sBase64.mid(76) + "\"></body></html>");
  // No logo was stored for dealership 9, and the body is still wrapped in the same page, with an
  // image whose data is empty.
  EXPECT_EQ(dm->RetornaLogoCorpoEmail(1, 9, "x"),
            "<html><body>x<h1> </h1><img src=\"data:image/jpeg;base64, \"></body></html>");
}

} // namespace
