#include "modules/funcoes/soap/Human_Sms.h"
#include "tests/modules/funcoes/soap/SoapTeste.h"

#include <gtest/gtest.h>

using namespace Human_Sms;

namespace {

const QString NS_HUMAN = QStringLiteral("http://sms.teste/services/soap/v1/sms");
const QMap<QString, QString> AliasesHuman{{NS_HUMAN, QStringLiteral("sms")}};

class SmsSoap : public ::testing::Test
{
protected:
  const TInterfaceRegistrada& Interface() const { return *Registro.Interface(QStringLiteral("SmsService")); }
  QString Pedido(const QString& sOp, const TRemotable& r) const
  {
    return Estrutura(MontaEnvelopeSoap(Registro, Interface(), sOp, {&r}), AliasesHuman);
  }
  QByteArray Resposta(const QString& sCorpo) const
  {
    return EnvelopeResposta(sCorpo, QStringLiteral("xmlns:ns=\"%1\"").arg(NS_HUMAN));
  }

  TRegistroSoap Registro = [] {
    TRegistroSoap r;
    RegistraHuman_Sms(r, NS_HUMAN);
    return r;
  }();
  TServidorSoap Servidor;
  TSmsServiceSoap Servico{Registro, Servidor.Url(QStringLiteral("/services/soap/v1/sms"))};
};

const char* const CabecaHuman = "{env}Envelope\n {env}Body\n";

} // namespace

TEST_F(SmsSoap, RegistroSegueAOrdemENomesDoContrato)
{
  const TInterfaceRegistrada& i = Interface();
  EXPECT_EQ(i.sNamespace, NS_HUMAN);
  EXPECT_EQ(i.sCodificacao, "UTF-8");
  EXPECT_EQ(i.Acao(QStringLiteral("sendSms")), "");
  EXPECT_EQ(i.iOpcoes, unsigned(ioDocument | ioLiteral));

  QStringList lTipos;
  for (const TTipoRegistrado& t : Registro.Tipos()) {
    EXPECT_EQ(t.sNamespace, NS_HUMAN) << t.sNome.toStdString();
    lTipos.append(t.sNome == t.sNomeXml ? t.sNome : t.sNome + u'>' + t.sNomeXml);
    if (t.iOpcoes & xoLiteralParam)
      lTipos.last() += u'*';
  }
  EXPECT_EQ(lTipos.join(u' '),
            "Array_Of_sendSmsRequest mos cancelSmsReq2>cancelSmsReq* cancelSmsRequest cancelSmsReq "
            "InvalidRequestException SmsServiceException mo moNotification getMoReq2>getMoReq* getMoReq getMoRequest "
            "smsServiceResponse cancelSmsResponse2>cancelSmsResponse* cancelSmsResponse cancelSmsResp "
            "getMoResp2>getMoResp* getMoResp callbackMtReq getSmsStatusResp2>getSmsStatusResp* getSmsStatusResp "
            "getSmsStatusResponse getSmsStatusReq* getStatusSmsReq getSmsStatusRequest callbackMtRequest "
            "SmsServiceException2>SmsServiceException InvalidRequestException2>InvalidRequestException "
            "sendSmsResponse2>sendSmsResponse* sendSmsResp sendSmsResponse callbackOption "
            "simpleSendSmsRequest2>simpleSendSmsRequest* simpleSendSmsRequest sendSmsReq sendSmsMultiResponse* "
            "sendSmsMultiResp sendSmsRequest2>sendSmsRequest sendSmsRequest sendSmsMultiReq2>sendSmsMultiReq* "
            "sendSmsMultiReq sendSmsMultiRequest");

  // The literal option of the message types is also set by their constructors.
  EXPECT_TRUE(sendSmsReq().SerializationOptions & xoLiteralParam);
  EXPECT_TRUE(getMoResp().SerializationOptions & xoLiteralParam);
  EXPECT_FALSE(sendSmsRequest2().SerializationOptions & xoLiteralParam);
  EXPECT_FALSE(mo().SerializationOptions & xoLiteralParam);
  EXPECT_FALSE(callbackMtReq().SerializationOptions & xoLiteralParam);
}

TEST_F(SmsSoap, PresencaDecideOsCamposEscritos)
{
  sendSmsReq pedido;
  EXPECT_EQ(Pedido("sendSms", pedido), QString(CabecaHuman) + "  {sms}sendSmsReq\n   to\n   msg");

  pedido.Setto_(QStringLiteral("5511999990000"));
  pedido.Setmsg(QStringLiteral("Peça <filtro> & óleo \"já\" chegou"));
  EXPECT_EQ(Pedido("sendSms", pedido), QString(CabecaHuman) + "  {sms}sendSmsReq\n   to=5511999990000\n"
                                                              "   msg=Peça <filtro> & óleo \"já\" chegou");
  const QByteArray baBruto = MontaEnvelopeSoap(Registro, Interface(), "sendSms", {&pedido});
  EXPECT_TRUE(baBruto.contains("Peça &lt;filtro&gt; &amp; óleo")) << baBruto.toStdString();

  // Empty text, zero and NONE still set the flags; aggregate sits between callbackOption and
  // dataCoding.
  EXPECT_FALSE(pedido.from_Specified());
  pedido.Setfrom(QString());
  pedido.Setid(QStringLiteral("a1"));
  pedido.Setschedule(QDateTime(QDate(2025, 3, 4), QTime(9, 30), Qt::OffsetFromUTC, -3 * 3600));
  pedido.SettimeToLive(0);
  pedido.SetcallbackOption(callbackOption::NONE);
  pedido.Setaggregate(7);
  pedido.SetdataCoding(-8);
  EXPECT_TRUE(pedido.from_Specified());
  EXPECT_EQ(Pedido("sendSms", pedido), QString(CabecaHuman) +
                                           "  {sms}sendSmsReq\n   from\n   to=5511999990000\n"
                                           "   msg=Peça <filtro> & óleo \"já\" chegou\n   id=a1\n"
                                           "   schedule=2025-03-04T09:30:00.000-03:00\n   timeToLive=0\n"
                                           "   callbackOption=NONE\n   aggregate=7\n   dataCoding=-8");

  // The multi request: one "sendSmsReq" per item, no aggregate inside the items.
  sendSmsMultiReq multi;
  std::vector<std::unique_ptr<sendSmsRequest2>> l;
  for (const char* sNumero : {"1", "2"}) {
    auto r = std::make_unique<sendSmsRequest2>();
    r->Setto_(QLatin1String(sNumero));
    r->Setmsg(QStringLiteral("m"));
    r->SetcallbackOption(callbackOption::ALL);
    l.push_back(std::move(r));
  }
  multi.SetsendSmsReq(std::move(l));
  EXPECT_EQ(Pedido("sendSmsMulti", multi), QString(CabecaHuman) +
                                               "  {sms}sendSmsMultiReq\n   sendSmsReq\n    to=1\n    msg=m\n"
                                               "    callbackOption=ALL\n   sendSmsReq\n    to=2\n    msg=m\n"
                                               "    callbackOption=ALL");
}

TEST_F(SmsSoap, CadaOperacaoPeloServidorLocal)
{
  // cancelSms
  Servidor.Respostas.append({200, Resposta("<ns:cancelSmsResp><status>00</status><statusMessage>Ok</statusMessage>"
                                           "</ns:cancelSmsResp>")});
  cancelSmsReq cancela;
  cancela.Setid(QStringLiteral("x&y"));
  auto rCancela = Servico.cancelSms(cancela);
  EXPECT_EQ(Estrutura(Servidor.Corpo(), AliasesHuman), QString(CabecaHuman) + "  {sms}cancelSmsReq\n   id=x&y");
  EXPECT_EQ(Servidor.Acao(), "\"\"");
  EXPECT_EQ(Servidor.Pedidos.last().Cabecalhos.value("content-type"), "text/xml; charset=utf-8");
  ASSERT_TRUE(rCancela);
  EXPECT_EQ(rCancela->status(), "00");
  EXPECT_TRUE(rCancela->statusMessage_Specified());
  EXPECT_FALSE(rCancela->statusDetail_Specified());

  // getMo: the list "mos" holds "mo" items; mo.id is 64-bit.
  Servidor.Respostas.append(
      {200, Resposta("<ns:getMoResp><status>00</status><mos><mo><id>9007199254740993</id>"
                     "<dateReceived>2025-01-02T03:04:05.006-03:00</dateReceived><body>oi &lt;b&gt;</body></mo>"
                     "<mo><id>2</id><mtId>m2</mtId></mo></mos></ns:getMoResp>")});
  getMoReq mo;
  mo.Setmobile(QStringLiteral("5511"));
  auto rMo = Servico.getMo(mo);
  EXPECT_EQ(Estrutura(Servidor.Corpo(), AliasesHuman), QString(CabecaHuman) + "  {sms}getMoReq\n   mobile=5511");
  ASSERT_TRUE(rMo);
  ASSERT_EQ(rMo->mos_Length(), 2);
  EXPECT_EQ(rMo->mos(0)->id(), Q_INT64_C(9007199254740993));
  EXPECT_EQ(rMo->mos(0)->dateReceived().toUTC(), QDateTime(QDate(2025, 1, 2), QTime(6, 4, 5, 6), Qt::UTC));
  EXPECT_EQ(rMo->mos(0)->body(), "oi <b>");
  EXPECT_FALSE(rMo->mos(0)->mtId_Specified());
  EXPECT_EQ(rMo->mos(1)->mtId(), "m2");

  // sendSms
  Servidor.Respostas.append({200, Resposta("<ns:sendSmsResp><status>000</status></ns:sendSmsResp>")});
  sendSmsReq envia;
  envia.Setto_(QStringLiteral("55"));
  envia.Setmsg(QStringLiteral("a"));
  EXPECT_EQ(Servico.sendSms(envia)->status(), "000");

  // sendSmsMulti: every element of the answer is one response.
  Servidor.Respostas.append({200, Resposta("<ns:sendSmsMultiResp><sendSmsResp><status>000</status></sendSmsResp>"
                                           "<sendSmsResp><status>140</status><statusDetail>x</statusDetail>"
                                           "</sendSmsResp></ns:sendSmsMultiResp>")});
  sendSmsMultiReq multi;
  multi.Setaggregate(3);
  auto lMulti = Servico.sendSmsMulti(multi);
  EXPECT_EQ(Estrutura(Servidor.Corpo(), AliasesHuman), QString(CabecaHuman) + "  {sms}sendSmsMultiReq\n   aggregate=3");
  ASSERT_EQ(lMulti.size(), 2u);
  EXPECT_EQ(lMulti[1]->status(), "140");
  EXPECT_EQ(lMulti[1]->statusDetail(), "x");

  // getSmsStatus
  Servidor.Respostas.append({200, Resposta("<ns:getSmsStatusResp><id>a1</id><received>2025-05-06T07:08:09Z</received>"
                                           "<shortcode>2020</shortcode></ns:getSmsStatusResp>")});
  getStatusSmsReq status;
  status.Setid(QStringLiteral("a1"));
  auto rStatus = Servico.getSmsStatus(status);
  EXPECT_EQ(Estrutura(Servidor.Corpo(), AliasesHuman), QString(CabecaHuman) + "  {sms}getStatusSmsReq\n   id=a1");
  EXPECT_EQ(rStatus->received(), QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9), Qt::UTC));
  EXPECT_EQ(rStatus->shortcode(), "2020");
  EXPECT_FALSE(rStatus->mobileOperatorName_Specified());
  EXPECT_EQ(Servidor.Pedidos.size(), 5);
}

TEST_F(SmsSoap, FalhasDoServicoViramExcecoesRegistradas)
{
  const auto Falha = [&](const QString& sDetalhe) {
    return Resposta("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>Falhou</faultstring>"
                    "<detail>" +
                    sDetalhe + "</detail></soapenv:Fault>");
  };
  Servidor.Respostas.append({500, Falha("<ns:SmsServiceException><message>Saldo insuficiente</message>"
                                        "</ns:SmsServiceException>")});
  Servidor.Respostas.append({500, Falha("<ns:InvalidRequestException><message>to &lt; 8</message>"
                                        "</ns:InvalidRequestException>")});
  Servidor.Respostas.append({500, Falha(QString())});
  sendSmsReq envia;
  try {
    Servico.sendSms(envia);
    FAIL() << "sem exceção";
  } catch (const SmsServiceException& e) {
    EXPECT_EQ(e.message_(), "Saldo insuficiente");
    EXPECT_TRUE(e.message__Specified());
    EXPECT_EQ(e.FaultCode, "soapenv:Server");
    EXPECT_STREQ(e.what(), "Falhou");
  }
  try {
    Servico.sendSms(envia);
    FAIL() << "sem exceção";
  } catch (const InvalidRequestException& e) {
    EXPECT_EQ(e.message_(), "to < 8");
  }
  try {
    Servico.sendSms(envia);
    FAIL() << "sem exceção";
  } catch (const SmsServiceException&) {
    FAIL() << "falha sem detalhe não é do serviço";
  } catch (const ERemotableException& e) {
    EXPECT_EQ(e.FaultString, "Falhou");
  }

  // An answer that is no envelope.
  Servidor.Respostas.append({502, "gateway"});
  Servidor.sTipo = "text/plain";
  EXPECT_THROW(Servico.sendSms(envia), ESOAPHTTPException);
}

TEST_F(SmsSoap, RegistrosSaoDonosDasListasEDatas)
{
  const int iAntes = TRemotable::Instancias();
  {
    auto resp = std::make_unique<getMoResp2>();
    std::vector<std::unique_ptr<mo>> l;
    for (int i = 0; i < 3; ++i) {
      l.push_back(std::make_unique<mo>());
      l.back()->SetdateReceived(QDateTime::currentDateTime());
    }
    resp->Setmos(std::move(l));
    const getMoResp2 copia(*resp);
    EXPECT_EQ(copia.mos_Length(), 3);
    EXPECT_NE(copia.mos(0), resp->mos(0));
    EXPECT_EQ(TRemotable::Instancias(), iAntes + 8);
  }
  EXPECT_EQ(TRemotable::Instancias(), iAntes);
}
