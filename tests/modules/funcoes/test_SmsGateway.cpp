// The CRM's SMS messages leaving through the module's SMS gateway (provider "HUMAN"), faked on
// 127.0.0.1 over TLS, with the status rows they leave in the test database.

#include "tests/app/ServidorHTTPTeste.h"
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/modules/geral/ApiTeste.h"
#include "tests/support/PortaFechada.h"

#include "app/RequisicaoREST.h"
#include "modules/funcoes/FuncoesGeraisServer.h"

#include <QXmlStreamReader>

namespace {

// The status and detail pairs of this reply are what the status column later shows as "00 Ok / 000
// Message Sent".
const QByteArray Aceita = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<soapenv:Body><ns:sendSmsResp xmlns:ns=\"http://gateway.teste/services/soap/v1/sms\">"
                          "<status>00</status><statusMessage>Ok</statusMessage><statusDetail>000</statusDetail>"
                          "<statusDetailMessage>Message Sent</statusDetailMessage></ns:sendSmsResp></soapenv:Body>"
                          "</soapenv:Envelope>";
// Served with HTTP 200 like the accepted reply, so the refusal can be told only from the status
// inside the body.
const QByteArray Recusa = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<soapenv:Body><ns:sendSmsResp xmlns:ns=\"http://gateway.teste/services/soap/v1/sms\">"
                          "<status>10</status><statusMessage>Error</statusMessage><statusDetail>013</statusDetail>"
                          "<statusDetailMessage>Invalid destination</statusDetailMessage></ns:sendSmsResp>"
                          "</soapenv:Body></soapenv:Envelope>";

class SmsGateway : public FuncoesGeraisTeste
{
protected:
  // The time limits are set through free functions and outlive the fixture. Restoring them here,
  // and not at the end of a test body, also covers a test that an ASSERT cuts short.
  ~SmsGateway() override
  {
    DefineTempoLimiteConexaoREST(10000);
    DefineTempoLimiteLeituraREST(0);
  }
  void SetUp() override
  {
    geral.CreateCallback();
    // Parameter SMS_ABERTURA_OS_CARTA points at letter 7, whose placeholders are filled in when
    // the contact is created. Client 10 accepts SMS and has the number 55 41 999887766.
    Executa({u"insert into CAC_TEXTO_CARTA (EMPRESA, TEXTO_CARTA, TEXTO) values (1, 7,"
             " 'Ola <PRIMEIRO NOME CLIENTE>, sua O.S. <NRO OS> foi aberta.')"_qs,
             u"insert into CAC_PARAMETRO (EMPRESA, REVENDA, ENVIAR_MENSAGEM_SMS, SMS_ABERTURA_OS,"
             " SMS_ABERTURA_OS_CARTA, SMS_OS_INTERNA, PAIS_CELULAR_PADRAO) values (1, 1, 'S', 'S', 7, 'S', 55)"_qs,
             u"insert into FAT_CLIENTE (CLIENTE, NOME, ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR)"
             " values (10, 'Maria Silva', 'S', 55, 41, 999887766)"_qs});
    // Resposta is read at each request, so a test can change the gateway's answer between two
    // sends by assigning the field.
    Servidor.Responde = [this](const TPedidoRecebido&) {
      return TRespostaTeste{200, Resposta, {{"Content-Type", "text/xml; charset=utf-8"}}, false};
    };
    Human_Sms::TAjustesGatewaySms a;
    // The address comes from the running server because its port is known only at run time.
    a.sEndereco = Servidor.Url(u"/services/soap/v1/sms"_qs);
    a.sConta = u"orvane.sms"_qs;
    a.sSenha = u"s3nh@-gateway"_qs;
    a.sNamespace = u"http://gateway.teste/services/soap/v1/sms"_qs;
    Funcoes().Servidor()->DefineAjustesGatewaySms(a);
  }
  // The number, text and identification of a message the gateway received.
  QString Recebida(qsizetype i) const
  {
    // Elements are matched by local name, whatever their prefix, and come out in document order,
    // for example "5541999887766|Oi|C1.1.7".
    QXmlStreamReader r(Servidor.Pedidos.at(i).baCorpo);
    QStringList l;
    // readNextStartElement also returns false at the closing tag of a parent, so atEnd decides
    // whether the loop goes on. It is true after a parse error as well, so a malformed body ends
    // the loop.
    while (r.readNextStartElement() || !r.atEnd()) {
      if (r.isStartElement() && (r.name() == u"to" || r.name() == u"msg" || r.name() == u"id"))
        l << r.readElementText();
      else if (!r.isStartElement())
        r.readNext();
    }
    return l.join(u'|');
  }

  TServidorHTTPTeste Servidor{true};
  TConfiaCertificado Confia;
  QByteArray Resposta = Aceita;
};

} // namespace

TEST_F(SmsGateway, MensagemDoCrmEProvidenciaSaemPeloGateway)
{
  ASSERT_TRUE(Funcoes().GeraContatoSMS(10, 0, 41, 999887766, u"A"_qs, u"123"_qs, false, u"I"_qs, 123, 0, 0, 0, 0, 0,
                                       QString(), QString()))
      << Mensagens().join(u'|').toStdString();
  // The contact number is assigned by the code under test, so it is read back and used to build
  // the expected texts.
  const int iContato = Valor(u"select CONTATO from CAC_CONTATO"_qs).toInt();
  // A different mobile number from the client's own, so the two requests cannot be mistaken for
  // each other.
  ASSERT_TRUE(Funcoes().GravaProvidenciaSMS(1, 1, iContato, 10, 55, 41, 988776655, 2,
                                            QDateTime(QDate(2025, 3, 3), QTime(9, 0)), u"Seu carro esta pronto"_qs,
                                            u"C"_qs));

  // The provider is given in lower case here and in upper case below: the name is matched without
  // regard to case.
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, iContato, u"human"_qs),
            QStringLiteral("Mensagem SMS enviada (contato %1).").arg(iContato));
  EXPECT_EQ(Funcoes().EnviaSMSProvidencia(1, 1, iContato, 1, u"HUMAN"_qs),
            QStringLiteral("Mensagem SMS enviada (providência %1/1).").arg(iContato));
  ASSERT_EQ(Servidor.Pedidos.size(), 2);
  EXPECT_EQ(Recebida(0), QStringLiteral("5541999887766|Ola Maria, sua O.S. 123 foi aberta.|C1.1.%1").arg(iContato));
  EXPECT_EQ(Recebida(1), QStringLiteral("5541988776655|Seu carro esta pronto|P1.1.%1.1").arg(iContato));
  // After the status E, the row keeps the identification and the gateway's two code and text
  // pairs, enough to trace the message at the provider.
  EXPECT_EQ(Linhas(u"select STATUS_SMS, SMS from CAC_CONTATO"_qs),
            QStringList{QStringLiteral("E|C1.1.%1 00 Ok / 000 Message Sent").arg(iContato)});
  EXPECT_EQ(Linhas(u"select STATUS_SMS, SMS from CAC_PROVIDENCIA"_qs),
            QStringList{QStringLiteral("E|P1.1.%1.1 00 Ok / 000 Message Sent").arg(iContato)});
  EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(u'|').toStdString();

  // Sent messages do not leave again.
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, iContato, u"HUMAN"_qs),
            QStringLiteral("Mensagem SMS já enviada (contato %1).").arg(iContato));
  // The count is still 2: the repeated send was stopped by the stored status before a request was
  // made.
  EXPECT_EQ(Servidor.Pedidos.size(), 2);
}

TEST_F(SmsGateway, RecusadaEsperaAProximaVez)
{
  // The row is inserted directly, with a fixed contact number and STATUS_SMS left null, which is
  // the waiting state.
  Executa({u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, DES_CONTATO, PAIS_CELULAR_SMS,"
           " DDD_CELULAR_SMS, CELULAR_SMS) values (1, 1, 7, 10, 'A', 'Oi', 55, 41, 999887766)"_qs});
  // Refused: reported, and the message waits again for the next run.
  Resposta = Recusa;
  // The text after the prefix joins status with its message and detail with its message, all taken
  // from the reply body.
  const QString sRecusa = u"Erro ao enviar a mensagem SMS (contato 7): O gateway de SMS recusou a mensagem: 10 Error /"
                          " 013 Invalid destination"_qs;
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 7, u"HUMAN"_qs), sRecusa);
  EXPECT_EQ(Mensagens(), QStringList{sRecusa});
  // A bare "|" is two empty columns: neither the status nor the identification of the refused
  // attempt stays on the row.
  EXPECT_EQ(Linhas(u"select STATUS_SMS, SMS from CAC_CONTATO"_qs), QStringList{u"|"_qs});

  Resposta = Aceita;
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 7, u"HUMAN"_qs), u"Mensagem SMS enviada (contato 7)."_qs);
  EXPECT_EQ(Linhas(u"select STATUS_SMS, SMS from CAC_CONTATO"_qs),
            QStringList{u"E|C1.1.7 00 Ok / 000 Message Sent"_qs});
  EXPECT_EQ(Servidor.Pedidos.size(), 2);
}

// Once the request left, a gateway that does not answer may have the message: it is left "N"
// (envio não confirmado) and never leaves again by itself. A request that never left (the
// gateway refused the connection, or its TLS handshake did not complete) puts it back to waiting.
TEST_F(SmsGateway, SemRespostaDepoisDeEnviadaFicaNaoConfirmada)
{
  Executa({u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, DES_CONTATO, PAIS_CELULAR_SMS,"
           " DDD_CELULAR_SMS, CELULAR_SMS) values (1, 1, 7, 10, 'A', 'Oi', 55, 41, 999887766)"_qs});
  // The server takes the request and then says nothing, so the client cannot know whether the
  // message was accepted.
  Servidor.Responde = [](const TPedidoRecebido&) {
    TRespostaTeste r;
    r.bSilencio = true;
    return r;
  };
  // Keeps the wait short, and the same 300 is expected in the error text below.
  DefineTempoLimiteLeituraREST(300);
  const QString sRetorno = Funcoes().EnviaSMS(1, 1, 7, u"HUMAN"_qs);
  // The text is checked in pieces because the address between them holds a port chosen at run
  // time.
  EXPECT_TRUE(sRetorno.startsWith(u"Envio da mensagem SMS não confirmado (contato 7): Gateway de SMS sem resposta"
                                  " depois de receber a mensagem: Falha na requisição a "_qs))
      << sRetorno.toStdString();
  EXPECT_TRUE(sRetorno.contains(u": o servidor ficou 300 ms sem responder "_qs)) << sRetorno.toStdString();
  EXPECT_TRUE(sRetorno.endsWith(u"Ela fica com envio não confirmado e não é enviada de novo; confira no provedor a"
                                " identificação [C1.1.7]."_qs))
      << sRetorno.toStdString();
  // N is stored with the bare identification, since there are no reply codes to add. That
  // identification is what a person looks up at the provider.
  EXPECT_EQ(Linhas(u"select STATUS_SMS, SMS from CAC_CONTATO"_qs), QStringList{u"N|C1.1.7"_qs});
  EXPECT_EQ(Funcoes().EnviaSMS(1, 1, 7, u"HUMAN"_qs),
            u"Mensagem SMS com envio não confirmado (contato 7), identificação [C1.1.7] no provedor: ela não é enviada"
            " de novo."_qs);
  // Still one request: the second call returned its text from the stored status alone.
  EXPECT_EQ(Servidor.Pedidos.size(), 1);

  // Nothing left this program: the message waits again.
  Executa({u"update CAC_CONTATO set STATUS_SMS = null, SMS = null"_qs});
  TServidorHTTPTeste SemHandshake(true);
  SemHandshake.bSemHandshake = true;
  const TPortaFechada Fechada;
  const QString sFechado = u"https://127.0.0.1:%1/services/soap/v1/sms"_qs.arg(Fechada.Porta());
  // Bounds the server that accepts the connection but does not complete the handshake; otherwise
  // that pass would wait for the longer limit the destructor restores.
  DefineTempoLimiteConexaoREST(300);
  // The first address fails during the handshake and the second at the connection. Both fail
  // before the message is sent, so both must give the same outcome.
  for (const QString& sEndereco : {SemHandshake.Url(u"/services/soap/v1/sms"_qs), sFechado}) {
    Human_Sms::TAjustesGatewaySms a;
    a.sEndereco = sEndereco;
    a.sConta = u"orvane.sms"_qs;
    a.sSenha = u"s3nh@-gateway"_qs;
    Funcoes().Servidor()->DefineAjustesGatewaySms(a);
    const QString s = Funcoes().EnviaSMS(1, 1, 7, u"HUMAN"_qs);
    EXPECT_TRUE(s.startsWith(u"Erro ao enviar a mensagem SMS (contato 7): Gateway de SMS inacessível: "_qs))
        << s.toStdString();
    // The row is back to waiting after each pass, which is also what lets the second address reuse
    // contact 7 without a reset.
    EXPECT_EQ(Linhas(u"select STATUS_SMS, SMS from CAC_CONTATO"_qs), QStringList{u"|"_qs});
  }
  // The fixture's own server saw nothing beyond the earlier silent request.
  EXPECT_EQ(Servidor.Pedidos.size(), 1);
}
