// The mail rules against an SMTP server on 127.0.0.1: which account sends, who receives, the
// subject, body and attachment of each operation, and the notes and results of the mails that
// could not leave.

#include "tests/modules/funcoes/integracoes/EmailTeste.h"
#include "tests/support/OutroUsuario.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the mail tests a small attachment and a temporary folder of their own. The tests run the
// same way: Contas writes the accounts with a port, a send method of Funcoes() is called, and the
// result is read from the server's Recebidas() or, when the port is closed, from NotasDeFalha()
// and the returned text.
class EmailRegras : public EmailTeste
{
protected:
  // The base fixture is set up first; the environment is changed last, once both temporary folders
  // exist as members.
  void SetUp() override
  {
    EmailTeste::SetUp();
    sAnexo = dir.filePath(u"relatorio.txt"_qs);
    // The file is a local, so it is flushed and closed when SetUp ends, before a test attaches it.
    QFile arq(sAnexo);
    arq.open(QIODevice::WriteOnly);
    arq.write("conteúdo");
    // The attachments' copies go to a temporary folder of the test's own, not the machine's.
    bTinhaTemporaria = qEnvironmentVariableIsSet("TMPDIR");
    // The value alone cannot tell an unset variable from an empty one, as qgetenv returns an empty
    // array for both; the flag read before it keeps that difference for TearDown.
    baTemporaria = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(pastaTemporaria.path()));
  }
  // Undoes SetUp in reverse order. TMPDIR is process-wide, so leaving it changed would point later
  // tests at a folder that is deleted together with this fixture object.
  void TearDown() override
  {
    if (bTinhaTemporaria)
      qputenv("TMPDIR", baTemporaria);
    else
      qunsetenv("TMPDIR");
    EmailTeste::TearDown();
  }
  // Holds the files a test creates by hand; like the folder below, it is removed with its contents
  // when the fixture is destroyed, after TearDown.
  QTemporaryDir dir;
  QTemporaryDir pastaTemporaria;
  QString sAnexo;

private:
  bool bTinhaTemporaria = false;
  QByteArray baTemporaria;
};

} // namespace

// Customer 40 has three addresses, two of them marked 'S' for payable titles, and customer 41 has
// none, so two calls must give a single mail.
TEST_F(EmailRegras, AvisoDePagamentoAoFornecedor)
{
  TServidorSmtpTeste smtp(u"starttls"_qs, u"conta"_qs, u"segredo"_qs);
  Contas(smtp.Porta());
  // The blanks around the name and the first address are deliberate: the greeting and the envelope
  // below expect them trimmed.
  Executa({u"insert into FAT_CLIENTE (CLIENTE, NOME) values (40, ' Fornecedor A ')"_qs,
           u"insert into FAT_CLIENTE_EMAIL (CLIENTE, SEQUENCIA, E_MAIL, RECEBE_EMAIL_TITULOS_PAGAR) values"
           " (40, 1, ' a@fornecedor.com ', 'S')"_qs,
           u"insert into FAT_CLIENTE_EMAIL (CLIENTE, SEQUENCIA, E_MAIL, RECEBE_EMAIL_TITULOS_PAGAR) values"
           " (40, 2, 'b@fornecedor.com', 'S')"_qs,
           u"insert into FAT_CLIENTE_EMAIL (CLIENTE, SEQUENCIA, E_MAIL, RECEBE_EMAIL_TITULOS_PAGAR) values"
           " (40, 3, 'c@fornecedor.com', 'N')"_qs,
           u"insert into FAT_CLIENTE (CLIENTE, NOME) values (41, 'Sem e-mail')"_qs});
  Funcoes().EnviaEmailPagar(u"40"_qs, u"1"_qs, u"1"_qs, u"123"_qs, u"1"_qs, 1500.5,
                            QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
  Funcoes().EnviaEmailPagar(u"41"_qs, u"1"_qs, u"1"_qs, u"9"_qs, u"1"_qs, 1, QDateTime::currentDateTime());
  const auto lRecebidas = smtp.Recebidas();
  // An ASSERT, not an EXPECT: the lines below index the list, so the test has to stop here if the
  // count differs.
  ASSERT_EQ(lRecebidas.size(), 1);
  const QByteArray& ba = lRecebidas[0].baMensagem;
  EXPECT_EQ(lRecebidas[0].lEnvelope, QStringList({u"conta"_qs, u"a@fornecedor.com"_qs, u"b@fornecedor.com"_qs}));
  // Replies are directed to the supplier's own addresses, the same two that receive the mail.
  EXPECT_EQ(Cabecalho(ba, "Reply-To"), u"<a@fornecedor.com>, <b@fornecedor.com>"_qs);
  EXPECT_EQ(Cabecalho(ba, "Subject"), u"Pagamento de Título"_qs);
  QByteArray baTipo;
  const QStringList lLinhas = Corpo(ba, &baTipo).split(u"\r\n"_qs);
  EXPECT_TRUE(baTipo.startsWith("text/plain")) << baTipo.toStdString();
  // Index 8 is the highest one read below, so nine lines are the least that makes the accesses
  // valid.
  ASSERT_GE(lLinhas.size(), 9);
  EXPECT_EQ(lLinhas[0], u"Prezado Fornecedor Fornecedor A, "_qs);
  EXPECT_EQ(lLinhas[1], QString());
  EXPECT_EQ(lLinhas[2], u"Pagamento de seu Título: 123/1"_qs);
  EXPECT_EQ(lLinhas[3], QString());
  EXPECT_TRUE(lLinhas[4].startsWith(u" Pago em 05/03/2024"_qs)) << lLinhas[4].toStdString();
  EXPECT_EQ(lLinhas[8], u" Empresa: 1, Revenda:1."_qs);
}

// Sends the same kind of mail twice, first to a listening server and then to a closed port, to
// compare what each leaves behind.
TEST_F(EmailRegras, EmailGenericoComAnexoEFalhaNotificada)
{
  {
    // The inner block ends the server's life before the failing half starts.
    TServidorSmtpTeste smtp(u"starttls"_qs, u"conta"_qs, u"segredo"_qs);
    Contas(smtp.Porta());
    Funcoes().EnviaEmailGenerico(u"x@cliente.com; y@cliente.com"_qs, u"Resumo"_qs, u"Olá"_qs, sAnexo);
    const auto lRecebidas = smtp.Recebidas();
    ASSERT_EQ(lRecebidas.size(), 1);
    const QByteArray& ba = lRecebidas[0].baMensagem;
    // One string with addresses separated by a semicolon and a blank becomes two recipients of one
    // message, not two messages.
    EXPECT_EQ(lRecebidas[0].lEnvelope,
              QStringList({u"agenda@revenda.exemplo"_qs, u"x@cliente.com"_qs, u"y@cliente.com"_qs}));
    EXPECT_EQ(Cabecalho(ba, "Subject"), u"E-mail Automático - Resumo"_qs);
    EXPECT_EQ(Cabecalho(ba, "From"), u"\"agenda@revenda.exemplo\" <agenda@revenda.exemplo>"_qs);
    EXPECT_EQ(Corpo(ba), u"Olá"_qs);
    // The message's own type names its charset as the mail rules write it.
    EXPECT_TRUE(Cabecalho(ba, "Content-Type").startsWith(u"multipart/mixed;charset=\"utf-8\"; boundary="_qs))
        << Cabecalho(ba, "Content-Type").toStdString();
    // The attachment carries its base name; the folder it was read from does not show.
    EXPECT_EQ(Anexos(ba), QStringList{u"relatorio.txt"_qs});
    // The Date header is the time of sending.
    EXPECT_TRUE(Cabecalho(ba, "Date").contains(QDate::currentDate().toString(u"dd"_qs)));
  }
  EXPECT_TRUE(NotasDeFalha().isEmpty());
  // A mail that could not be sent is a failure: the return user is told, and the shared message
  // keeps nothing of it.
  Executa({u"update GER_REVENDA set PORT_EMAIL = %1"_qs.arg(PortaFechada())});
  // The port was changed in the table after a successful send, so this call also shows that the
  // account is read again and not kept from the first mail.
  Funcoes().EnviaEmailGenerico(u"x@cliente.com"_qs, u"Resumo"_qs, u"Olá"_qs, sAnexo);
  const QStringList lNotas = NotasDeFalha();
  ASSERT_EQ(lNotas.size(), 1);
  // The fields of a note are joined by '|'; the second, 5, is the return user. Only the start is
  // compared, because the rest is the connection's own error text, which depends on the system.
  EXPECT_TRUE(lNotas[0].startsWith(u"0|5|Erro ao enviar e-mail de geração autom.|Ocorreu um erro ao enviar o e-mail.\n"
                                   "Abaixo seguem mais detalhes sobre o ocorrido:\nErro ao enviar e-mail: "_qs))
      << lNotas[0].toStdString();
  // Both lists must be empty even after a failure: the message object is shared, so leftovers
  // would travel with the next mail.
  EXPECT_TRUE(Funcoes().Servidor()->IdMsg.Anexos.isEmpty());
  EXPECT_TRUE(Funcoes().Servidor()->IdMsg.Recipients.isEmpty());
}

// Covers the scheduled report: refused without a schedule, then four mails whose subject and body
// depend on the GER_AGENDAMENTO row and on the arguments.
TEST_F(EmailRegras, ResultadoDoAgendamento)
{
  TServidorSmtpTeste smtp(u"starttls"_qs, u"conta"_qs, u"segredo"_qs);
  Contas(smtp.Porta());
  // Outside a scheduled run nothing is sent; the note holds no apostrophe.
  Funcoes().EnviaEmails(sAnexo, u"S"_qs);
  EXPECT_TRUE(smtp.Recebidas().isEmpty());
  QStringList lNotas = NotasDeFalha();
  ASSERT_EQ(lNotas.size(), 1);
  EXPECT_TRUE(lNotas[0].startsWith(u"0|5|Erro ao enviar e-mail de geração autom.|Ocorreu um erro ao enviar o "
                                   "relatório agendado "_qs +
                                   sAnexo + u"\nAbaixo seguem maiores detalhes sobre o ocorrido:\n"_qs))
      << lNotas[0].toStdString();
  EXPECT_FALSE(lNotas[0].contains(u'\''));

  Executa({u"insert into GER_AGENDAMENTO (MENU, CONTADOR, FREQUENCIA, CORPO_MENSAGEM, CORPO_NO_ASSUNTO) values"
           " (900, 2, 1, '', 'S')"_qs});
  // Menu 900 and process 2 match MENU and CONTADOR of the row just inserted; with the destination
  // they turn the following calls into a scheduled run.
  con.Apl().SetMenuLoginAutomatico(u"900"_qs);
  con.Apl().SetProcessoLoginAutomatico(u"2"_qs);
  con.Apl().SetAgendDest(u"destino@cliente.com"_qs);
  Funcoes().EnviaEmails(sAnexo, u"S"_qs);   // the file name only
  Funcoes().EnviaEmails(sAnexo, QString()); // empty body: the plain subject
  Executa({u"update GER_AGENDAMENTO set CORPO_MENSAGEM = 'Vendas do dia'"_qs});
  // A file that does not exist does not hold the mail back: it leaves with the text from the table
  // and no attachment, and no note is added.
  Funcoes().EnviaEmails(dir.filePath(u"nao-existe.txt"_qs), QString());
  Funcoes().EnviaEmailsNFSe({u"linha 1"_qs, u"linha 2"_qs});
  // The messages are in sending order, so l[0] to l[3] belong to the four calls above, one each.
  const auto l = smtp.Recebidas();
  ASSERT_EQ(l.size(), 4);
  EXPECT_EQ(Cabecalho(l[0].baMensagem, "Subject"), u"relatorio.txt"_qs);
  EXPECT_EQ(l[0].lEnvelope.last(), u"destino@cliente.com"_qs);
  EXPECT_EQ(Anexos(l[0].baMensagem), QStringList{u"relatorio.txt"_qs});
  // CORPO_NO_ASSUNTO is 'S' here too, but with an empty text there is nothing to append, so no
  // dangling " - " may follow the prefix.
  EXPECT_EQ(Cabecalho(l[1].baMensagem, "Subject"), u"E-mail Automático"_qs);
  EXPECT_EQ(Cabecalho(l[2].baMensagem, "Subject"), u"E-mail Automático - Vendas do dia"_qs);
  EXPECT_TRUE(Anexos(l[2].baMensagem).isEmpty());
  // The text from the table gains a final line break, while the lines passed to EnviaEmailsNFSe
  // are joined with breaks only between them.
  EXPECT_EQ(Corpo(l[2].baMensagem), u"Vendas do dia\r\n"_qs);
  // The table still holds "Vendas do dia" at this point; this operation uses neither that text nor
  // the subject made from it.
  EXPECT_EQ(Cabecalho(l[3].baMensagem, "Subject"), u"E-mail Automático"_qs);
  EXPECT_EQ(Corpo(l[3].baMensagem), u"linha 1\r\nlinha 2"_qs);
  // Each a multipart/mixed message, with or without a file, the body a UTF-8 text part.
  for (const auto& r : l) {
    QByteArray baTipo;
    Corpo(r.baMensagem, &baTipo);
    EXPECT_TRUE(Cabecalho(r.baMensagem, "Content-Type").startsWith(u"multipart/mixed; boundary="_qs));
    EXPECT_EQ(baTipo, "text/plain; charset=UTF-8");
  }
  // Still the one note from the refused call at the start: the four sends added none.
  EXPECT_EQ(NotasDeFalha().size(), 1);
}

TEST_F(EmailRegras, ReciboDeLocacao)
{
  // Starts with a text so that the check after the call proves that success clears the variable,
  // not merely that it was left alone.
  QString sRetorno = u"anterior"_qs;
  {
    TServidorSmtpTeste smtp(u"starttls"_qs, u"conta"_qs, u"segredo"_qs);
    Contas(smtp.Porta());
    con.Apl().SetAgendDest(u"locatario@cliente.com"_qs);
    Funcoes().EnviaEmailsLocacao(sAnexo, 1, QDateTime(QDate(2024, 3, 5), QTime(10, 0)), sRetorno, u"77"_qs, u"1"_qs,
                                 u"Maria"_qs);
    EXPECT_EQ(sRetorno, QString());
    const auto l = smtp.Recebidas();
    ASSERT_EQ(l.size(), 1);
    // The receipt leaves through the NF-e account, a different sender from that of the generic
    // mail.
    EXPECT_EQ(l[0].lEnvelope, QStringList({u"nfe@revenda.exemplo"_qs, u"locatario@cliente.com"_qs}));
    EXPECT_EQ(Cabecalho(l[0].baMensagem, "From"), u"\"nfe@revenda.exemplo\" <nfe@revenda.exemplo>"_qs);
    EXPECT_EQ(Cabecalho(l[0].baMensagem, "Subject"), u"Recibo de locação"_qs);
    EXPECT_EQ(Corpo(l[0].baMensagem), u"Nota 77\nCliente: Maria - emitida em 05/03/2024 10:00:00\r\n"_qs);
    EXPECT_EQ(Anexos(l[0].baMensagem), QStringList{u"relatorio.txt"_qs});
    EXPECT_TRUE(Cabecalho(l[0].baMensagem, "Content-Type").startsWith(u"multipart/mixed; boundary="_qs));
  }
  // Unsent: the failure text comes back, no note is written.
  Executa({u"update GER_REVENDA set NFE_PORTA_EMAIL = %1"_qs.arg(PortaFechada())});
  Funcoes().EnviaEmailsLocacao(sAnexo, 1, QDateTime::currentDateTime(), sRetorno, u"77"_qs, u"1"_qs, u"Maria"_qs);
  EXPECT_TRUE(sRetorno.startsWith(u"Erro ao enviar e-mail do recibo de locação.\nAbaixo seguem maiores detalhes sobre "
                                  "o ocorrido:\nErro ao enviar e-mail: "_qs))
      << sRetorno.toStdString();
  // Contas was called with its default return user, so the absence of a note comes from this
  // operation handing the failure to its caller.
  EXPECT_TRUE(NotasDeFalha().isEmpty());
}

// The letter argument chooses the wording: "R" asks about a payment and puts the last argument in
// the body, "O" links to services and "B" to parts. An empty result means the mail was sent.
TEST_F(EmailRegras, LinkDePagamento)
{
  {
    TServidorSmtpTeste smtp(u"starttls"_qs, u"conta"_qs, u"segredo"_qs);
    Contas(smtp.Porta());
    EXPECT_EQ(Funcoes().EnviaEmailVelmo(u"cliente@x.com"_qs, u"https://pagar/abc"_qs, QString(), u"500"_qs, u"R"_qs,
                                        u"Pago"_qs),
              QString());
    // The named file is missing: the call still succeeds and the mail goes without an attachment.
    EXPECT_EQ(Funcoes().EnviaEmailVelmo(u"cliente@x.com"_qs, u"https://pagar/abc"_qs,
                                        dir.filePath(u"nao-existe.pdf"_qs), u"500"_qs, u"O"_qs, QString()),
              QString());
    EXPECT_EQ(
        Funcoes().EnviaEmailVelmo(u"cliente@x.com"_qs, u"https://pagar/abc"_qs, sAnexo, u"12"_qs, u"B"_qs, QString()),
        QString());
    const auto l = smtp.Recebidas();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(Cabecalho(l[0].baMensagem, "Subject"), u"Revenda Modelo - Consulta Pagamento"_qs);
    EXPECT_TRUE(Cabecalho(l[0].baMensagem, "Reply-To").isEmpty());
    // Without a file the link is one text part in ISO-8859-1: the "ú" of "número" is the byte FA.
    EXPECT_EQ(Cabecalho(l[0].baMensagem, "Content-Type"), u"text/plain; charset=iso-8859-1"_qs);
    // Looks at the raw message, because Corpo returns decoded text in which the charset used on
    // the wire can no longer be seen.
    EXPECT_TRUE(l[0].baMensagem.contains("n=FAmero 500"));
    const QString sHoje = QDate::currentDate().toString(u"dd/MM/yyyy"_qs);
    EXPECT_EQ(Corpo(l[0].baMensagem), u"Prezado(a) cliente,\r\n\r\nO pagamento, do atentimento de número 500 realizado "
                                      "em nossa concessionária, na data de "_qs +
                                          sHoje + u",\r\n\r\nPago\r\n\r\nhttps://pagar/abc\r\n\r\nRevenda Modelo"_qs);
    // With a file the message is multipart/mixed, the text still in ISO-8859-1.
    QByteArray baTipo;
    EXPECT_TRUE(Corpo(l[2].baMensagem, &baTipo).contains(u"referente a(s) peça(s)"_qs));
    EXPECT_EQ(baTipo, "text/plain; charset=iso-8859-1");
    EXPECT_TRUE(Cabecalho(l[2].baMensagem, "Content-Type").startsWith(u"multipart/mixed; boundary="_qs));
    EXPECT_EQ(Cabecalho(l[1].baMensagem, "Subject"), u"Revenda Modelo - Link para pagamento de serviços"_qs);
    EXPECT_TRUE(Anexos(l[1].baMensagem).isEmpty());
    EXPECT_TRUE(Corpo(l[1].baMensagem).contains(u"clique no link abaixo : \r\nhttps://pagar/abc\r\n"_qs));
    EXPECT_EQ(Cabecalho(l[2].baMensagem, "Subject"), u"Revenda Modelo - Link para pagamento de peças"_qs);
    EXPECT_EQ(Anexos(l[2].baMensagem), QStringList{u"relatorio.txt"_qs});
  }
  EXPECT_TRUE(NotasDeFalha().isEmpty());
  Executa({u"update GER_REVENDA set PORT_EMAIL = %1"_qs.arg(PortaFechada())});
  // Here the failure is reported twice: as the returned text and as a note to the return user.
  QString sErro = Funcoes().EnviaEmailVelmo(u"cliente@x.com"_qs, u"u"_qs, QString(), u"1"_qs, u"O"_qs, QString());
  EXPECT_TRUE(sErro.startsWith(u"Erro ao enviar e-mail: "_qs)) << sErro.toStdString();
  const QStringList lNotas = NotasDeFalha();
  ASSERT_EQ(lNotas.size(), 1);
  // The note carries the returned error without its apostrophes. remove() changes sErro itself, so
  // the check of the returned text has to come before this. The blank before the line break is
  // where the file name would stand; none was given.
  EXPECT_TRUE(lNotas[0].contains(
      u"Ocorreu um erro ao enviar o relatório agendado \nAbaixo seguem maiores detalhes sobre o ocorrido:\n"_qs +
      sErro.remove(u'\'')))
      << lNotas[0].toStdString();
  EXPECT_TRUE(lNotas[0].startsWith(u"0|5|Erro ao enviar e-mail de Pagamento"_qs));
}

TEST_F(EmailRegras, RevendaSemUsuarioDeRetornoNaoRecebeNota)
{
  // The second argument replaces the default return user with null. The port is closed, so the
  // calls below fail with nobody to tell.
  Contas(PortaFechada(), u"null"_qs);
  Funcoes().EnviaEmailGenerico(u"x@cliente.com"_qs, u"A"_qs, u"B"_qs, QString());
  Funcoes().EnviaEmails(QString(), QString());
  // The missing return user silences the note, but not the error returned to the caller.
  EXPECT_FALSE(Funcoes().EnviaEmailVelmo(u"x@c.com"_qs, u"u"_qs, QString(), u"1"_qs, u"O"_qs, QString()).isEmpty());
  EXPECT_TRUE(NotasDeFalha().isEmpty());
}

// The attachment's copy in the temporary folder (shared, sticky) is private: a new regular file of
// the user's own, readable by its owner only, with the attachment's bytes; the file and the link
// another user prepared under the names copies had before (the folder, "OSTemp" and the time)
// stay as they were, and so does the file the link points to.
TEST_F(EmailRegras, CopiaDoAnexoPrivada)
{
  Contas(PortaFechada());
  // A folder apart from the fixture's, so that the listing further down holds just the prepared
  // entries and this call's copy.
  QTemporaryDir temporaria;
  // Mode 01777 is that of a usual /tmp: everybody may create entries, and the sticky bit limits
  // who may remove them. chmod sets it exactly, whatever the umask.
  ASSERT_EQ(chmod(QFile::encodeName(temporaria.path()).constData(), 01777), 0);
  const QString sAlvo = dir.filePath(u"alvo.txt"_qs);
  {
    QFile alvo(sAlvo);
    ASSERT_TRUE(alvo.open(QIODevice::WriteOnly));
    alvo.write("do outro");
  }
  // Four names are prepared, for this second and the next three, so that one still matches if the
  // send starts a little later. At 10:00:00 on 05/03/2024 the first is OSTemp20240305100000.pdf.
  const QDateTime dtAgora = QDateTime::currentDateTime();
  QStringList lPreparados;
  for (int i = 0; i < 4; ++i) {
    const QString sNome = u"OSTemp"_qs + dtAgora.addSecs(i).toString(u"yyyyMMddhhmmss"_qs) + u".pdf"_qs;
    lPreparados << sNome;
    // Even positions become links to alvo.txt and odd ones ordinary files; the checks at the end
    // rely on this order.
    if (i % 2 == 0) {
      ASSERT_TRUE(QFile::link(sAlvo, QDir(temporaria.path()).filePath(sNome)));
    } else {
      QFile preparado(QDir(temporaria.path()).filePath(sNome));
      ASSERT_TRUE(preparado.open(QIODevice::WriteOnly));
      preparado.write("preparado");
      preparado.close();
      // Others may read and write the file, so its permissions would not stop a copy from being
      // written into it.
      ASSERT_TRUE(preparado.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                           QFileDevice::WriteOther));
    }
  }
  // Prepared by another user, where the system has one.
  if (const std::optional<TOutroUsuario> outro = OutroUsuario())
    for (const QString& sPreparado : lPreparados)
      ASSERT_EQ(
          lchown(QFile::encodeName(QDir(temporaria.path()).filePath(sPreparado)).constData(), outro->uid, outro->gid),
          0);
  // This is the fixture's folder, not the machine's value; it is put back right after the call,
  // before a failing check can leave the test.
  const QByteArray baTemporaria = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(temporaria.path()));
  const QString sResultado =
      Funcoes().EnviaEmailVelmo(u"cliente@x.com"_qs, u"https://pagar/abc"_qs, sAnexo, u"12"_qs, u"O"_qs, QString());
  qputenv("TMPDIR", baTemporaria);
  EXPECT_FALSE(sResultado.isEmpty()); // nobody listens: the mail does not leave, the copy was made before

  // QDir::System adds broken links and special files to the listing, so an entry of an unexpected
  // kind would be counted as well.
  QStringList lCopias = QDir(temporaria.path()).entryList({u"OSTemp*.pdf"_qs}, QDir::AllEntries | QDir::System);
  for (const QString& sPreparado : lPreparados)
    EXPECT_TRUE(lCopias.removeOne(sPreparado)) << sPreparado.toStdString();
  // With the four prepared names taken out, exactly one entry may remain: the new copy, under a
  // name that was not among them.
  ASSERT_EQ(lCopias.size(), 1) << lCopias.join(u' ').toStdString();
  struct stat st
  {};
  const QString sCopia = QDir(temporaria.path()).filePath(lCopias[0]);
  // lstat describes the entry itself; stat would follow a link and report a regular file for its
  // target.
  ASSERT_EQ(lstat(QFile::encodeName(sCopia).constData(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_uid, geteuid());
  // The mask keeps the permission bits together with setuid, setgid and sticky, so the mode must
  // be exactly read and write for the owner.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  QFile copia(sCopia);
  ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
  EXPECT_EQ(copia.readAll(), "conteúdo");
  QFile alvo(sAlvo);
  ASSERT_TRUE(alvo.open(QIODevice::ReadOnly));
  // The links led to this file, so changed bytes would mean that a copy had been written through
  // one of them.
  EXPECT_EQ(alvo.readAll(), "do outro");
  for (int i = 0; i < 4; i += 2)
    EXPECT_EQ(QFileInfo(QDir(temporaria.path()).filePath(lPreparados[i])).symLinkTarget(), sAlvo);
  QFile preparado(QDir(temporaria.path()).filePath(lPreparados[1]));
  ASSERT_TRUE(preparado.open(QIODevice::ReadOnly));
  EXPECT_EQ(preparado.readAll(), "preparado");
}
