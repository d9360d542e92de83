#pragma once
// The general-functions pair with the dealership's two mail accounts pointing at an SMTP server
// on 127.0.0.1 (STARTTLS, certificate trusted by the test), and readers of the received
// messages and of the failure notes.

#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/modules/geral/ApiTeste.h"
#include "tests/modules/geral/SmtpTeste.h"
#include "tests/support/PortaFechada.h"

#include "modules/geral/EmailTrov.h"
#include "modules/geral/GeralServer.h"

class EmailTeste : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    geral.CreateCallback();
    geral.Servidor()->iPbEsperaEmail = 0;
    geral.Servidor()->sPbChaveSenhaEmail = u"chave-de-teste"_qs;
    con.Apl().SetNomeFantasia(u"Revenda Modelo"_qs);
  }

  // Both accounts of dealership 1/1 on that port; the return user 5 is told of failures.
  void Contas(int iPorta, const QString& sUsuarioRetorno = u"5"_qs)
  {
    const QString sSenha = CriptSenhaEmail(u"segredo"_qs, u"chave-de-teste"_qs);
    Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, HOST_EMAIL, PORT_EMAIL, UTILIZA_SSL_EMAIL, REQUER_TLS_EMAIL,"
             " USUARIO_EMAIL, SENHA_EMAIL, EMAIL_AGENDA, USUARIO_RETORNO, READTIMEOUT, NFE_SERVIDOR_EMAIL,"
             " NFE_PORTA_EMAIL, NFE_UTILIZA_SSL_EMAIL, NFE_REQUER_TLS_EMAIL, NFE_USUARIO_EMAIL, NFE_SENHA_EMAIL,"
             " NFE_EMAIL_ENVIO, NFE_ASSUNTO_EMAIL, NFE_MENSAGEM_EMAIL, NOME_FANTASIA) values (1, 1, '127.0.0.1', %1,"
             " 'S', 'S', 'conta', '%2', 'agenda@revenda.exemplo', %3, 5, '127.0.0.1', %1, 'S', 'S', 'conta', '%2',"
             " 'nfe@revenda.exemplo', 'Recibo de locação', 'Nota @numero_nota@<@#>Cliente: @NOME_CLIENTE@"
             " - emitida em @DATA_EMISSAO@', 'Revenda Modelo')"_qs.arg(iPorta)
                 .arg(sSenha, sUsuarioRetorno)});
  }

  // A port on 127.0.0.1 where nobody listens, held while the test runs.
  int PortaFechada() const { return Fechada.Porta(); }

  QStringList NotasDeFalha()
  {
    return Linhas(u"select USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM from GER_MENSAGEM"
                  " order by DTA_MENSAGEM"_qs);
  }

  // The text of the body (quoted-printable decoded, in the charset its type names) and its
  // content type: the message itself when it is one text part, else its first text part.
  static QString Corpo(const QByteArray& baMensagem, QByteArray* pTipo = nullptr)
  {
    const bool bUmaParte = Cabecalho(baMensagem, "Content-Type").startsWith(u"text/"_qs);
    const qsizetype iTipo =
        bUmaParte ? baMensagem.indexOf("\nContent-Type: text/") + 1 : baMensagem.indexOf("Content-Type: text/");
    if (iTipo <= 0)
      return QString();
    const QByteArray baTipo = baMensagem.mid(iTipo + 14, baMensagem.indexOf("\r\n", iTipo) - iTipo - 14);
    if (pTipo)
      *pTipo = baTipo;
    const qsizetype iInicio = baMensagem.indexOf("\r\n\r\n", iTipo) + 4;
    QByteArray baQP;
    if (bUmaParte) {
      // The message's last line break ends it, not the text.
      baQP = baMensagem.mid(iInicio);
      if (baQP.endsWith("\r\n"))
        baQP.chop(2);
    }
    else {
      // The part ends at the next boundary of the message.
      const qsizetype iFronteira = baMensagem.indexOf("boundary=");
      QByteArray baFronteira = baMensagem.mid(iFronteira + 9, baMensagem.indexOf("\r\n", iFronteira) - iFronteira - 9);
      baFronteira = "\r\n--" + baFronteira.replace('"', "").split(';').first().trimmed();
      baQP = baMensagem.mid(iInicio, baMensagem.indexOf(baFronteira, iInicio) - iInicio);
    }
    QByteArray ba;
    for (qsizetype i = 0; i < baQP.size(); ++i) {
      if (baQP.at(i) == '=' && baQP.mid(i + 1, 2) == "\r\n")
        i += 2;
      else if (baQP.at(i) == '=' && i + 2 < baQP.size()) {
        ba.append(char(baQP.mid(i + 1, 2).toInt(nullptr, 16)));
        i += 2;
      } else
        ba.append(baQP.at(i));
    }
    return baTipo.toLower().contains("iso-8859-1") ? QString::fromLatin1(ba) : QString::fromUtf8(ba);
  }

  // The names of the attached files.
  static QStringList Anexos(const QByteArray& baMensagem)
  {
    QStringList l;
    static const QRegularExpression re(u"filename=\"([^\"]*)\""_qs);
    for (auto it = re.globalMatch(QString::fromUtf8(baMensagem)); it.hasNext();)
      l << it.next().captured(1);
    return l;
  }

  TConfiaCertificado confia{TServidorSmtpTeste::Certificado()};

private:
  const TPortaFechada Fechada;
};
