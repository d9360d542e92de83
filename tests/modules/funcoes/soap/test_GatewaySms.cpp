// The SMS gateway's sending, against a gateway faked on 127.0.0.1 over TLS (a certificate the
// test makes and trusts).

#include "modules/funcoes/soap/GatewaySms.h"
#include "modules/funcoes/soap/Human_Sms.h"
#include "platform/Geral01Contexto.h"
#include "tests/modules/funcoes/soap/SoapTeste.h"
#include "tests/modules/geral/ApiTeste.h"

#include <QSettings>
#include <QTemporaryDir>

using namespace Human_Sms;

namespace {

const QString NS = QStringLiteral("http://gateway.teste/services/soap/v1/sms");

class GatewaySms : public ::testing::Test
{
protected:
  GatewaySms()
  {
    Servidor.Responde = [this](const TPedidoRecebido&) {
      return TRespostaTeste{Resposta.first, Resposta.second, {{"Content-Type", "text/xml; charset=utf-8"}}, false};
    };
    Ajustes.sEndereco = Servidor.Url(QStringLiteral("/services/soap/v1/sms"));
    Ajustes.sConta = QStringLiteral("orvane.sms");
    Ajustes.sSenha = QStringLiteral("s3nh@-gateway");
    Ajustes.sNamespace = NS;
  }
  static QByteArray Corpo(const QString& s) { return EnvelopeResposta(s, QStringLiteral("xmlns:ns=\"%1\"").arg(NS)); }
  // The failure's text, or "" when the message was accepted.
  QString Falha(const TAjustesGatewaySms& a)
  {
    try {
      EnviaSmsGateway(a, QStringLiteral("C1.1.5"), QStringLiteral("5541999887766"), QStringLiteral("Oi"));
    } catch (const EGeral01& e) {
      return e.Mensagem();
    }
    return QString();
  }

  TServidorHTTPTeste Servidor{true};
  TConfiaCertificado Confia;
  QPair<int, QByteArray> Resposta;
  TAjustesGatewaySms Ajustes;
};

} // namespace

TEST_F(GatewaySms, MensagemAceitaLevaContaEIdentificacao)
{
  Resposta = {200, Corpo("<ns:sendSmsResp><status>00</status><statusMessage>Ok</statusMessage>"
                         "<statusDetail>000</statusDetail><statusDetailMessage>Message Sent</statusDetailMessage>"
                         "</ns:sendSmsResp>")};
  Ajustes.sRemetente = QStringLiteral("Orvane");
  EXPECT_EQ(EnviaSmsGateway(Ajustes, QStringLiteral("P1.2.5.1"), QStringLiteral("5541999887766"),
                            QStringLiteral("Sua peça & <filtro> chegou")),
            QStringLiteral("00 Ok / 000 Message Sent"));
  ASSERT_EQ(Servidor.Pedidos.size(), 1);
  const TPedidoRecebido& p = Servidor.Pedidos[0];
  EXPECT_EQ(p.sCaminho, "/services/soap/v1/sms");
  // "orvane.sms:s3nh@-gateway" in Base64.
  EXPECT_EQ(p.Cabecalhos.value("authorization"), "Basic b3J2YW5lLnNtczpzM25oQC1nYXRld2F5");
  EXPECT_EQ(Estrutura(p.baCorpo, {{NS, QStringLiteral("sms")}}),
            QStringLiteral("{env}Envelope\n {env}Body\n  {sms}sendSmsReq\n   from=Orvane\n   to=5541999887766\n"
                           "   msg=Sua peça & <filtro> chegou\n   id=P1.2.5.1"));
  // Without a namespace of its own the binding's is used.
  Ajustes.sNamespace.clear();
  Resposta = {200, EnvelopeResposta(QStringLiteral("<ns:sendSmsResp xmlns:ns=\"%1\"><status>00</status>"
                                                   "</ns:sendSmsResp>")
                                        .arg(QLatin1String(NsSmsServicePadrao)))};
  EXPECT_EQ(Falha(Ajustes), QString());
  EXPECT_TRUE(Servidor.Pedidos.last().baCorpo.contains(NsSmsServicePadrao));
}

TEST_F(GatewaySms, RecusasDoGatewayViramErros)
{
  const struct
  {
    int iStatus;
    QByteArray baCorpo;
    QString sErro;
  } Casos[] = {
      {200,
       Corpo("<ns:sendSmsResp><status>10</status><statusMessage>Error</statusMessage><statusDetail>013</statusDetail>"
             "<statusDetailMessage>Invalid destination</statusDetailMessage></ns:sendSmsResp>"),
       QStringLiteral("O gateway de SMS recusou a mensagem: 10 Error / 013 Invalid destination")},
      {500,
       Corpo("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>Falhou</faultstring><detail>"
             "<ns:SmsServiceException><message>Saldo insuficiente</message></ns:SmsServiceException></detail>"
             "</soapenv:Fault>"),
       QStringLiteral("O gateway de SMS recusou a mensagem: Saldo insuficiente")},
      {500,
       Corpo("<soapenv:Fault><faultcode>soapenv:Client</faultcode><faultstring>Conta bloqueada</faultstring>"
             "</soapenv:Fault>"),
       QStringLiteral("O gateway de SMS recusou a mensagem: Conta bloqueada")},
      {200, Corpo("<ns:sendSmsResp><statusMessage>Ok</statusMessage></ns:sendSmsResp>"),
       QStringLiteral("O gateway de SMS respondeu sem a situação do envio.")},
  };
  for (const auto& c : Casos) {
    Resposta = {c.iStatus, c.baCorpo};
    EXPECT_EQ(Falha(Ajustes), c.sErro);
  }
  // A gateway that does not speak SOAP: its address without the account.
  Servidor.Responde = [](const TPedidoRecebido&) { return TRespostaTeste{401, "negado", {}, false}; };
  EXPECT_EQ(Falha(Ajustes), QStringLiteral("Gateway de SMS inacessível: O serviço [%1] respondeu HTTP 401 sem envelope "
                                           "SOAP.")
                                .arg(Ajustes.sEndereco));
  EXPECT_EQ(Servidor.Pedidos.size(), 5);
}

TEST_F(GatewaySms, AjustesIncompletosNaoSaem)
{
  const auto Com = [&](const std::function<void(TAjustesGatewaySms&)>& f) {
    TAjustesGatewaySms a = Ajustes;
    f(a);
    return Falha(a);
  };
  const QString sHttp = Ajustes.sEndereco;
  EXPECT_EQ(Com([](TAjustesGatewaySms& a) { a.sEndereco.clear(); }),
            QStringLiteral("Endereço do gateway de SMS não configurado (Sms/Endereco)."));
  // The account travels only over https, and never inside the address.
  EXPECT_EQ(Com([](TAjustesGatewaySms& a) { a.sEndereco.replace(QStringLiteral("https:"), QStringLiteral("http:")); }),
            QStringLiteral("Endereço do gateway de SMS inválido: [%1] (https, sem usuário ou senha).")
                .arg(QString(sHttp).replace(QStringLiteral("https:"), QStringLiteral("http:"))));
  const QString sComLogin = Com([](TAjustesGatewaySms& a) {
    a.sEndereco.replace(QStringLiteral("https://"), QStringLiteral("https://u:segredo@"));
  });
  EXPECT_EQ(sComLogin,
            QStringLiteral("Endereço do gateway de SMS inválido: [%1] (https, sem usuário ou senha).").arg(sHttp));
  EXPECT_EQ(Com([](TAjustesGatewaySms& a) { a.sSenha.clear(); }),
            QStringLiteral("Conta do gateway de SMS não configurada (Sms/Conta e Sms/Senha)."));
  EXPECT_TRUE(Servidor.Pedidos.isEmpty());
}

TEST_F(GatewaySms, AjustesVemDaConfiguracao)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QSettings ini(dir.filePath(QStringLiteral("programa.ini")), QSettings::IniFormat);
  ini.setValue(QStringLiteral("Sms/Endereco"), QStringLiteral(" https://sms.exemplo/services/soap/v1/sms "));
  ini.setValue(QStringLiteral("Sms/Conta"), QStringLiteral("conta"));
  ini.setValue(QStringLiteral("Sms/Senha"), QStringLiteral(" com espaço "));
  ini.setValue(QStringLiteral("Sms/Remetente"), QStringLiteral("Loja"));
  const TAjustesGatewaySms a = TAjustesGatewaySms::DaConfiguracao(ini);
  EXPECT_EQ(a.sEndereco, QStringLiteral("https://sms.exemplo/services/soap/v1/sms"));
  EXPECT_EQ(a.sConta, QStringLiteral("conta"));
  EXPECT_EQ(a.sSenha, QStringLiteral(" com espaço ")) << "the password is kept as written";
  EXPECT_EQ(a.sRemetente, QStringLiteral("Loja"));
  EXPECT_EQ(a.sNamespace, QString());
}
