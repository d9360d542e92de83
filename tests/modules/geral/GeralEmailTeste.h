/*
 * Builds the fixture and helpers with which mail tests send through a local SMTP server and read
 * back the result. SetUp prepares the module and a real file to attach; RevendaComEmail then
 * stores the account for a given server port, and Mensagem supplies the message to send. What the
 * server received goes through Anexo, while NotasDeFalha reads the failure notes from the
 * database. The password key set in SetUp and the one used in RevendaComEmail must stay equal.
 */
#pragma once
// The mail sender's tests on the general module: a fresh test database, the dealership's mail
// settings, a message with a file attached, and the headers and attachments of what the SMTP test
// server received.

#include "tests/modules/geral/GeralTeste.h"
#include "tests/modules/geral/ApiTeste.h"
#include "tests/modules/geral/SmtpTeste.h"

#include "modules/geral/EmailTrov.h"

#include <QByteArray>
#include <QFile>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// The content of the attached file of that name.
inline QByteArray Anexo(const QByteArray& baMensagem, const QByteArray& baNome)
{
  const qsizetype iNome = baMensagem.indexOf("filename=\"" + baNome + "\"");
  if (iNome < 0)
    return {};
  // The part's content starts after the blank line that ends its headers, hence the 4 bytes
  // skipped, and runs to the next line opening with two hyphens. Base64 text has no hyphen, so
  // that mark cannot fall inside the content.
  const qsizetype iInicio = baMensagem.indexOf("\r\n\r\n", iNome) + 4;
  const qsizetype iFim = baMensagem.indexOf("\r\n--", iInicio);
  return QByteArray::fromBase64(baMensagem.mid(iInicio, iFim - iInicio).replace("\r\n", ""));
}

class GeralEmail : public TGeralTeste
{
protected:
  void SetUp() override
  {
    // The base creates dm, which the next lines use.
    TGeralTeste::SetUp();
    dm->Servidor()->iPbEsperaEmail = 0;
    dm->Servidor()->sPbChaveSenhaEmail = QStringLiteral("chave-de-teste");
    sAnexo = Banco().Pasta() + "/relatorio.txt";
    QFile arq(sAnexo);
    arq.open(QIODevice::WriteOnly);
    // One line ends in CR LF and the other in LF alone, so a conversion of line ends would change
    // the attachment.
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
    // A note reads, for example, "5>7 Subject: text": origin user, destination user, subject and
    // message.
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
