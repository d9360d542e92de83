// Voiding, the query of a document, the DANFE settings and the validation of a typed access
// key, against the loopback fiscal service.

#include "tests/modules/fiscal/OperacoesFiscaisTeste.h"

#include "app/Texto.h"

namespace {

// The tests register canned replies on the loopback service, call the fiscal functions and compare
// the returned status, reason, protocol and XML with the requests the service recorded. The
// functions below build those replies, with the status code chosen by the test. A reply must be
// registered before the call that needs it. In the first two tests a changed database setting
// counts only after CarregaParamNfeRevenda() loads it again. Requests pile up during a test, so
// later checks compare counts taken before and after a call.
QString RetInut(const QString& sCStat)
{
  return QStringLiteral("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut>"
                        "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>%1</cStat><xMotivo>Motivo %1</xMotivo>"
                        "<cUF>35</cUF><ano>24</ano><CNPJ>27373722000148</CNPJ><mod>55</mod><serie>1</serie>"
                        "<nNFIni>10</nNFIni><nNFFin>20</nNFFin><dhRecbto>2024-06-10T10:00:00-03:00</dhRecbto>"
                        "<nProt>135240000000999</nProt></infInut></retInutNFe>")
      .arg(sCStat);
}

// Only the outer status varies; the protocol inside stays at 100. The two dates differ as well,
// 09:00:00 outside and 08:07:05 in the protocol, so a test can tell which one was read.
QString RetConsSit(const QString& sCStat, const QString& sChave)
{
  return QStringLiteral("<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                        "<verAplic>SP</verAplic><cStat>%1</cStat><xMotivo>Motivo %1</xMotivo><cUF>35</cUF>"
                        "<dhRecbto>2024-06-10T09:00:00-03:00</dhRecbto><chNFe>%2</chNFe><protNFe versao=\"4.00\">"
                        "<infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>%2</chNFe><dhRecbto>"
                        "2024-06-09T08:07:05-03:00</dhRecbto><nProt>135240000000123</nProt><cStat>100</cStat>"
                        "<xMotivo>Autorizado</xMotivo></infProt></protNFe></retConsSitNFe>")
      .arg(sCStat, sChave);
}

// The key validation asks the status service before the query service, so it needs this answer to
// get as far as the query.
const QString STATUS_OK =
    QStringLiteral("<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                   "<tpAmb>2</tpAmb><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo>"
                   "</retConsStatServ>");

class InutilizacaoConsulta : public OperacoesFiscaisTeste
{
protected:
  // Output arguments shared by the calls of one test. They keep the previous call's values until
  // overwritten, so each call's results must be checked before the next.
  QString sStatus, sMotivo, sProtocolo, sXml;
};

} // namespace

TEST_F(InutilizacaoConsulta, InutilizacaoComAsConfiguracoesDaRevenda)
{
  Responde(u"/inutiliza"_qs, "NFeInutilizacao4", RetInut(u"102"_qs));
  // The reason goes in with accents and is expected without them in the XML sent below.
  ASSERT_TRUE(Funcoes().InutilizaNFE(2024, 55, 1, u"Numeração saltada pelo sistema"_qs, 10, 20, sStatus, sMotivo,
                                     sProtocolo, sXml));
  EXPECT_EQ(sStatus, "102");
  EXPECT_EQ(sMotivo, "Motivo 102");
  EXPECT_EQ(sProtocolo, "135240000000999");
  const QList<TPedidoFiscal> l = PedidosEm(u"/inutiliza"_qs);
  ASSERT_EQ(l.size(), 1);
  const QString sEnviado = ElementoEnviado(l[0].baCorpo, "inutNFe");
  // An empty text means that no fault was found in the signature of the element as it was sent.
  EXPECT_EQ(FalhaAssinatura(sEnviado), "");
  // The Id joins state 35, year 24, the CNPJ, model 55, the series in three digits (001) and both
  // numbers in nine (000000010 and 000000020). The year is cut from 2024 to its last two digits.
  EXPECT_TRUE(sEnviado.contains(u"<infInut Id=\"ID35242737372200014855001000000010000000020\"><tpAmb>2</tpAmb>"
                                "<xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>24</ano><CNPJ>27373722000148</CNPJ>"
                                "<mod>55</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>20</nNFFin>"
                                "<xJust>Numeracao saltada pelo sistema</xJust></infInut>"_qs));
  // The document returned wraps request and answer together, which is why the authority's status
  // can be found in it.
  EXPECT_TRUE(sXml.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"4.00\""_qs));
  EXPECT_TRUE(sXml.contains(u"<cStat>102</cStat>"_qs));

  // Refused by the authority: False, with the status, the reason and the document all the same.
  Responde(u"/inutiliza"_qs, "NFeInutilizacao4", RetInut(u"241"_qs));
  EXPECT_FALSE(Funcoes().InutilizaNFE(2024, 55, 1, u"Numeração saltada pelo sistema"_qs, 10, 20, sStatus, sMotivo,
                                      sProtocolo, sXml));
  EXPECT_EQ(sStatus, "241");
  EXPECT_EQ(sMotivo, "Motivo 241");
  EXPECT_TRUE(sXml.contains(u"<cStat>241</cStat>"_qs));

  // Every setting from the caller.
  Responde(u"/outra"_qs, "NFeInutilizacao4", RetInut(u"102"_qs));
  // State, address, CNPJ and certificate come as arguments and must win over the loaded settings.
  // The Id shows it: 41, 25, the other CNPJ, 55, 002, then 000000005 twice, since a range may hold
  // a single number.
  ASSERT_TRUE(Funcoes().InutilizaNFEServer(2025, 55, 2, u"Numeracao saltada pelo sistema"_qs, 5, 5, 41, 2,
                                           servidor.Url(u"/outra"_qs), u"WS"_qs, QString(), u"59594315000157"_qs,
                                           QString(), CertificadosTeste().sArquivoRevenda,
                                           CertificadosTeste().sSenhaRevenda, sStatus, sMotivo, sProtocolo, sXml))
      << sMotivo.toStdString();
  EXPECT_TRUE(PedidosEm(u"/outra"_qs).value(0).baCorpo.contains("Id=\"ID41255959431500015755002000000005000000005\""));

  // NFC-e with the middleware: kind MD at the middleware, which this library does not speak
  // for voiding; the state's service is not asked.
  Executa({u"update GER_REVENDA set USA_NFCE = 'S'"_qs});
  // Without this reload the new USA_NFCE value would not reach the settings that the voiding uses.
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  // Earlier calls already left requests at this address, so the check is that the count does not
  // move.
  const int iAntes = PedidosEm(u"/inutiliza"_qs).size();
  EXPECT_FALSE(Funcoes().InutilizaNFE(2024, 65, 1, u"Numeracao saltada pelo sistema"_qs, 10, 20, sStatus, sMotivo,
                                      sProtocolo, sXml));
  // No reply registered here carries 9000: the status comes from the library itself, not from a
  // service.
  EXPECT_EQ(sStatus, "9000");
  EXPECT_TRUE(sMotivo.contains(u"middleware (tipo MD)"_qs));
  EXPECT_EQ(PedidosEm(u"/inutiliza"_qs).size(), iAntes);
  // Model 65 without the middleware goes to the state.
  Executa({u"update GER_REVENDA set USA_NFCE = 'N'"_qs});
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  Responde(u"/inutiliza"_qs, "NFeInutilizacao4", RetInut(u"102"_qs));
  EXPECT_TRUE(Funcoes().InutilizaNFE(2024, 65, 1, u"Numeracao saltada pelo sistema"_qs, 10, 20, sStatus, sMotivo,
                                     sProtocolo, sXml));
  EXPECT_EQ(PedidosEm(u"/inutiliza"_qs).size(), iAntes + 1);
}

TEST_F(InutilizacaoConsulta, ConsultaEConfiguracaoDoDanfe)
{
  const QString K = ChaveRevenda();
  Responde(u"/consulta"_qs, "NFeConsultaProtocolo4", RetConsSit(u"100"_qs, K));
  // A date no reply contains, so an argument left untouched would fail the comparison below.
  QDateTime dt = QDateTime(QDate(2000, 1, 1), QTime(1, 2, 3));
  Funcoes().ConsultaNfe(K, sStatus, sMotivo, sProtocolo, dt, 0);
  EXPECT_EQ(sStatus, "100");
  EXPECT_EQ(sProtocolo, "135240000000123");
  // The time expected is the protocol's 08:07:05, not the 09:00:00 of the answer around it.
  EXPECT_EQ(dt, QDateTime(QDate(2024, 6, 9), QTime(8, 7, 5))) << "seconds kept through the text";

  // A failed query shows only in the status and reason.
  Executa({u"update GER_NFE_WEBSERVICE set HOM_NFECONSULTAPROTOCOLO = 'https://127.0.0.1:1/x'"_qs});
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  Funcoes().ConsultaNfe(K, sStatus, sMotivo, sProtocolo, dt, 0);
  EXPECT_EQ(sStatus, "9000");

  Executa({u"update GER_REVENDA set LOGOMARCA = 'logo.bmp'"_qs});
  // Type and brand start with values other than those expected, so the checks prove that the call
  // sets both.
  TTipoIntegracaoNFe tipo = tiVexaTrov;
  QString sLogo, sMarca = u"x"_qs;
  Funcoes().CriaImprimeDanfe(1, 1, K, tipo, sLogo, sMarca, true);
  EXPECT_EQ(tipo, tiOrvane);
  EXPECT_EQ(sLogo, "logo.bmp");
  EXPECT_EQ(sMarca, "");
}

TEST_F(InutilizacaoConsulta, ValidacaoDaChaveDeAcesso)
{
  respostas[u"/"_qs] = TRespostaFiscal{200, "ok", "text/plain"};
  Executa(
      {QStringLiteral("update GER_NFE_WEBSERVICE set HOM_NFESTATUSSERVICO = '%1'").arg(servidor.Url(u"/status"_qs))});
  Responde(u"/status"_qs, "NFeStatusServico4", STATUS_OK);
  // A key whose state code is 41 while the dealership's is 35, which sends the query to another
  // state's service.
  const QString KPR = ChaveRevenda(u"55"_qs, u"1"_qs, u"41"_qs);
  Responde(u"/pr/consulta"_qs, "NFeConsultaProtocolo4", RetConsSit(u"100"_qs, KPR));
  // Kept to prove that each later validation puts the dealership's address back, whether it
  // accepts, refuses or raises.
  const QString sUrl = Apl().WsNfeConsultaProtocolo();

  // Empty or another model: valid without a look.
  EXPECT_TRUE(Funcoes().ValidaChaveAcesso(1, 1, QString()));
  EXPECT_TRUE(Funcoes().ValidaChaveAcesso(1, 1, ChaveRevenda(u"65"_qs)));
  EXPECT_TRUE(servidor.Pedidos.isEmpty());

  // A wrong check digit: the warning with 99, no service asked.
  QString sErrada = KPR;
  // Index 43 is the 44th and last character, the check digit. Adding 1 modulo 10 always gives a
  // different digit: 3 becomes 4 and 9 becomes 0.
  sErrada[43] = QChar(u'0' + (sErrada[43].digitValue() + 1) % 10);
  EXPECT_FALSE(Funcoes().ValidaChaveAcesso(1, 1, sErrada));
  ASSERT_EQ(dialogo.Mensagens.size(), 1);
  EXPECT_EQ(dialogo.Mensagens[0].sMensagem, "[Erro 2647] Não foi possível validar a chave de acesso.\r\nMotivo [99] - "
                                            "[Chave de Acesso da Nota Fiscal Eletrônica inválida.] ");
  EXPECT_EQ(dialogo.Mensagens[0].Tipo, mtWarning);
  EXPECT_TRUE(servidor.Pedidos.isEmpty());

  // A key of PR is asked at PR's query service with PR's code; the application's address and
  // state are the dealership's again afterwards.
  EXPECT_TRUE(Funcoes().ValidaChaveAcesso(1, 1, KPR));
  ASSERT_EQ(PedidosEm(u"/pr/consulta"_qs).size(), 1);
  EXPECT_EQ(Apl().WsNfeConsultaProtocolo(), sUrl);
  EXPECT_EQ(Apl().NfeCodigoUf(), 35);
  // Status 150 is accepted just like 100.
  Responde(u"/pr/consulta"_qs, "NFeConsultaProtocolo4", RetConsSit(u"150"_qs, KPR));
  EXPECT_TRUE(Funcoes().ValidaChaveAcesso(1, 1, KPR));
  Responde(u"/pr/consulta"_qs, "NFeConsultaProtocolo4", RetConsSit(u"110"_qs, KPR));
  dialogo.Mensagens.clear();
  // The protocol inside the reply still says 100, so the refusal follows the outer status 110.
  EXPECT_FALSE(Funcoes().ValidaChaveAcesso(1, 1, KPR));
  ASSERT_EQ(dialogo.Mensagens.size(), 1);
  EXPECT_TRUE(dialogo.Mensagens[0].sMensagem.endsWith(u"Motivo [110] - [Motivo 110] "_qs));
  EXPECT_EQ(Apl().WsNfeConsultaProtocolo(), sUrl);

  // An issuer with an alphanumeric CNPJ: its letters count in the check digit as their code
  // minus 48 (hand-worked: weighted sum 689, remainder 7, digit 4), and its key is asked at its
  // state's service as it is.
  const QString KAlfa = u"41240612ABC34501DE35550010000001231000001234"_qs;
  Responde(u"/pr/consulta"_qs, "NFeConsultaProtocolo4", RetConsSit(u"100"_qs, KAlfa));
  dialogo.Mensagens.clear();
  const qsizetype iConsultas = PedidosEm(u"/pr/consulta"_qs).size();
  EXPECT_TRUE(Funcoes().ValidaChaveAcesso(1, 1, KAlfa));
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
  ASSERT_EQ(PedidosEm(u"/pr/consulta"_qs).size(), iConsultas + 1);
  EXPECT_TRUE(PedidosEm(u"/pr/consulta"_qs).last().baCorpo.contains("<chNFe>" + KAlfa.toLatin1() + "</chNFe>"));
  QString sAlfaErrada = KAlfa;
  // One above the correct 4: the letters must not let a wrong digit through, and the count below
  // shows that no query was sent.
  sAlfaErrada[43] = u'5';
  EXPECT_FALSE(Funcoes().ValidaChaveAcesso(1, 1, sAlfaErrada));
  EXPECT_EQ(PedidosEm(u"/pr/consulta"_qs).size(), iConsultas + 1);

  // An exception on the way leaves them as they were too.
  Executa({u"alter table GER_ESTADO drop WS_UF"_qs});
  EXPECT_ANY_THROW(Funcoes().ValidaChaveAcesso(1, 1, KPR));
  EXPECT_EQ(Apl().WsNfeConsultaProtocolo(), sUrl);
  EXPECT_EQ(Apl().NfeCodigoUf(), 35);

  // The state's service unreachable: its status and text.
  Executa({u"update GER_NFE_WEBSERVICE set HOM_NFESTATUSSERVICO = 'https://127.0.0.1:1/' where WS_UF = 'SP'"_qs});
  dialogo.Mensagens.clear();
  // GER_ESTADO still lacks its column, yet this call returns instead of raising: the status
  // service is tried first, at the address of the dealership's state SP although the key is from
  // PR.
  EXPECT_FALSE(Funcoes().ValidaChaveAcesso(1, 1, KPR));
  ASSERT_EQ(dialogo.Mensagens.size(), 1);
  EXPECT_TRUE(dialogo.Mensagens[0].sMensagem.endsWith(u"Motivo [9909] - [Sem acesso a internet.] "_qs));
}
