// This system's fiscal library against a loopback fiscal service that demands the client
// certificate: the distribution request as sent, the answer in the envelope, and every way the
// exchange can fail ending as the "9000" answer of the service object.

#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/services/ServidorFiscalTeste.h"

#include "fiscal/services/NfeDMSServer.h"
#include "fiscal/xml/XMLDocument.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/PortaFechada.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// The first test validates this text against the retDistDFeInt schema after the library has handed
// it back, so its elements, their order and the 15-digit NSU values must stay valid there.
const char* const RET_138 =
    "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
    "<verAplic>1.0.0</verAplic><cStat>138</cStat><xMotivo>Documento(s) localizado(s)</xMotivo>"
    "<dhResp>2024-06-10T10:00:00-03:00</dhResp><ultNSU>000000000000011</ultNSU><maxNSU>000000000000011</maxNSU>"
    "<loteDistDFeInt><docZip NSU=\"000000000000011\" schema=\"resNFe_v1.01.xsd\">H4sIAAAAAAAAAwMAAAAAAAAAAAA=</docZip>"
    "</loteDistDFeInt></retDistDFeInt>";

// GoogleTest builds a new fixture for each test, so every test starts with an empty Pedidos list
// and with the library's default time limits. A test may change either without affecting the next
// one.
class BibliotecaFiscal : public ::testing::Test
{
protected:
  TServidorFiscalTeste servidor;
  // The test authority goes in as a trusted root, which lets the library accept the loopback
  // server's certificate. The "server not trusted" case builds its own object without this list
  // and must fail to communicate.
  std::shared_ptr<TTrovDmsNfeCon> pBiblioteca =
      std::make_shared<TTrovDmsNfeCon>(QList<QSslCertificate>{CertificadosTeste().Autoridade});

  // Fills everything the service objects need except the address, which each test sets itself. The
  // password is the same whichever file is passed, so a case that needs another one must set it
  // after this call. Versao gets "1.00" although the NF-e request must go out as 1.01, which
  // proves that the setting doesn't reach that request.
  void Prepara(TNfeObjeto& o, const QString& sCertificado = CertificadosTeste().sArquivoRevenda)
  {
    o.SetVersao(QStringLiteral("1.00"));
    o.SetCnpj(QStringLiteral("27373722000148"));
    o.SetAmbiente(2);
    o.SetCodigoUF(35);
    o.SetPathCertificado(sCertificado);
    o.SetPasswordCertificado(CertificadosTeste().sSenhaRevenda);
  }
  // The distDFeInt the server received, out of its SOAP body.
  QString PedidoRecebido(int i = 0)
  {
    // QList::value gives an empty record when i is out of range, so a request that never arrived
    // shows up as a failed load and not as an index crash.
    TXMLDocument doc;
    EXPECT_TRUE(doc.LoadFromBytes(servidor.Pedidos.value(i).baCorpo));
    // The search goes by the end of the name, so a namespace prefix on the element does no harm.
    // The comparison is case sensitive, so retDistDFeInt would not match.
    pugi::xml_node no = doc.DOM().find_node([](pugi::xml_node n) {
      return QByteArray(n.name()).endsWith("distDFeInt") && !QByteArray(n.name()).contains("Interesse");
    });
    // The text is taken while doc is still alive, because the node only points into it.
    return TXMLNode(no, &doc).XML();
  }
};

} // namespace

TEST_F(BibliotecaFiscal, DistribuicaoDeNFePeloServicoComCertificado)
{
  // The same answer goes to whatever arrives. The path, the certificate and the body are checked
  // afterwards from what the server recorded.
  servidor.Responde = [](const TPedidoFiscal&) { return TRespostaFiscal{200, RespostaSoapDistribuicao(RET_138)}; };
  TDistribuicaoDFe d(pBiblioteca);
  Prepara(d);
  // The number goes out padded to 15 digits: 10 becomes 000000000000010 in the request compared
  // below.
  d.SetultNSU(10);
  d.SeturlDistribuicaoDFe(servidor.Url(QStringLiteral("/ws/NFeDistribuicaoDFe.asmx")));
  // Stops the test here on failure, since the checks that follow need a finished exchange; Motivo
  // goes into the report to say why.
  ASSERT_TRUE(d.Executa()) << d.Motivo().toStdString();
  EXPECT_EQ(d.Status(), "138");
  EXPECT_EQ(d.Motivo(), "Documento(s) localizado(s)");
  // ErrosDeEsquema returns the errors as text, so an empty string means that the document is
  // valid.
  EXPECT_EQ(
      ErrosDeEsquema(d.XmlRetorno(), ArquivoFixture(QStringLiteral("schemas/distribution/retDistDFeInt_v1.01.xsd"))),
      "")
      << "XmlRetorno is the service's answer, whole";

  // Must be an ASSERT: with an empty list the index on the next line would be out of bounds.
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  const TPedidoFiscal& p = servidor.Pedidos[0];
  EXPECT_EQ(p.sCaminho, "/ws/NFeDistribuicaoDFe.asmx");
  EXPECT_EQ(p.sClienteCN, "REVENDA DE TESTE:27373722000148") << "the dealership's certificate was presented";
  EXPECT_TRUE(p.sTipoConteudo.startsWith("application/soap+xml"));
  EXPECT_TRUE(p.sTipoConteudo.contains("NFeDistribuicaoDFe/nfeDistDFeInteresse"));
  const QString sPedido = PedidoRecebido();
  EXPECT_EQ(sPedido, "<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
                     "<cUFAutor>35</cUFAutor><CNPJ>27373722000148</CNPJ><distNSU><ultNSU>000000000000010</ultNSU>"
                     "</distNSU></distDFeInt>")
      << "the service's current version, whatever Versao says";
  EXPECT_EQ(ErrosDeEsquema(sPedido, ArquivoFixture(QStringLiteral("schemas/distribution/distDFeInt_v1.01.xsd"))), "");
  // XmlEnvio must hold the same distDFeInt the server received, without the SOAP envelope around
  // it.
  EXPECT_EQ(d.XmlEnvio(), sPedido);
}

TEST_F(BibliotecaFiscal, DistribuicaoDeCTe)
{
  // Status 137, no document found, is still a completed exchange: Executa must return true and the
  // answer must come back unchanged. Only an exchange that breaks down turns into 9000.
  const QString sRet =
      QStringLiteral("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"1.00\">"
                     "<tpAmb>2</tpAmb><cStat>137</cStat><xMotivo>Nenhum documento localizado</xMotivo>"
                     "<ultNSU>000000000000000</ultNSU><maxNSU>000000000000000</maxNSU></retDistDFeInt>");
  servidor.Responde = [&](const TPedidoFiscal&) { return TRespostaFiscal{200, RespostaSoapDistribuicao(sRet, true)}; };
  TDistribuicaoCTe d(pBiblioteca);
  Prepara(d);
  d.SeturlDistribuicaoCTe(servidor.Url(QStringLiteral("/CTeDistribuicaoDFe")));
  EXPECT_TRUE(d.Executa());
  EXPECT_EQ(d.Status(), "137");
  EXPECT_EQ(d.XmlRetorno(), sRet);
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_TRUE(servidor.Pedidos[0].sTipoConteudo.contains("CTeDistribuicaoDFe/cteDistDFeInteresse"));
  // ultNSU was never set on this object, so the request must carry fifteen zeros. The namespace
  // and versao are those of CT-e and not the 1.01 of NF-e.
  EXPECT_EQ(PedidoRecebido(),
            "<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"1.00\"><tpAmb>2</tpAmb>"
            "<cUFAutor>35</cUFAutor><CNPJ>27373722000148</CNPJ><distNSU><ultNSU>000000000000000"
            "</ultNSU></distNSU></distDFeInt>");
}

TEST_F(BibliotecaFiscal, FalhasDaTrocaViram9000)
{
  // One way for the exchange to fail. A case that ends before the server is asked leaves resposta
  // empty, because that answer is never used.
  struct TCaso
  {
    const char* sNome;
    QString sCertificado;
    QString sSenha;
    QString sCaminho;
    TRespostaFiscal resposta;
    const char* sDetalhe; // part of the detail
    // Tells a failure on this side or in the TLS handshake, where no request is recorded, from a
    // bad answer, where exactly one is.
    bool bChegaAoServidor;
    // False makes the loop use a library object without the test authority. The default lets the
    // other cases leave it out.
    bool bConfiaNoServidor = true;
  };
  // The cases follow the order of the exchange: certificate settings, file and password, then the
  // handshake refused by either side, then answers that arrive but can't be used. The first five
  // must leave the server without a request, the last five with one.
  const TCaso casos[] = {
      {"no client certificate configured",
       QString(),
       QString(),
       "/d",
       {},
       "Certificado digital não configurado",
       false},
      {"certificate file missing", "/nao/existe.pfx", "x", "/d", {}, "Não foi possível abrir o certificado", false},
      {"wrong password", CertificadosTeste().sArquivoRevenda, "errada", "/d", {}, "arquivo ou senha inválidos", false},
      {"certificate of another authority",
       CertificadosTeste().sArquivoEstranho,
       CertificadosTeste().sSenhaRevenda,
       "/d",
       {},
       "Falha na comunicação",
       false},
      {"server not trusted",
       CertificadosTeste().sArquivoRevenda,
       CertificadosTeste().sSenhaRevenda,
       "/d",
       {},
       "Falha na comunicação",
       false,
       false},
      {"HTTP error without SOAP", CertificadosTeste().sArquivoRevenda, CertificadosTeste().sSenhaRevenda, "/d",
       TRespostaFiscal{500, "erro interno", "text/plain"}, "respondeu HTTP 500", true},
      {"SOAP fault", CertificadosTeste().sArquivoRevenda, CertificadosTeste().sSenhaRevenda, "/d",
       TRespostaFiscal{500, "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                            "<soap:Fault><soap:Reason><soap:Text>Servidor ocupado</soap:Text></soap:Reason>"
                            "</soap:Fault></soap:Body></soap:Envelope>"},
       "O serviço recusou o pedido: Servidor ocupado", true},
      {"answer without retDistDFeInt", CertificadosTeste().sArquivoRevenda, CertificadosTeste().sSenhaRevenda, "/d",
       TRespostaFiscal{200, "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body/>"
                            "</soap:Envelope>"},
       "sem o elemento retDistDFeInt", true},
      {"answer with a DOCTYPE", CertificadosTeste().sArquivoRevenda, CertificadosTeste().sSenhaRevenda, "/d",
       TRespostaFiscal{200, "<!DOCTYPE x [<!ENTITY e \"y\">]><x>&e;</x>"}, "Resposta do serviço ilegível", true},
      {"answer without the service's status", CertificadosTeste().sArquivoRevenda, CertificadosTeste().sSenhaRevenda,
       "/d",
       TRespostaFiscal{200, RespostaSoapDistribuicao("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                                     "versao=\"1.01\"><tpAmb>2</tpAmb><xMotivo>?</xMotivo>"
                                                     "</retDistDFeInt>")},
       "Resposta do serviço sem o status (cStat) em retDistDFeInt.", true},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.sNome);
    // The server is shared by all the cases, so without this the count at the end of the loop
    // would include requests from earlier ones.
    servidor.Pedidos.clear();
    servidor.Responde = [&](const TPedidoFiscal&) { return c.resposta; };
    auto pBib = c.bConfiaNoServidor ? pBiblioteca : std::make_shared<TTrovDmsNfeCon>();
    TDistribuicaoDFe d(pBib);
    Prepara(d, c.sCertificado);
    // Has to come after Prepara, which sets the valid password and would otherwise hide the wrong
    // and the empty ones.
    d.SetPasswordCertificado(c.sSenha);
    d.SeturlDistribuicaoDFe(servidor.Url(c.sCaminho));
    EXPECT_FALSE(d.Executa());
    EXPECT_EQ(d.Status(), "9000");
    EXPECT_TRUE(d.Motivo().startsWith(QStringLiteral("Erro ao executar módulo [TrovDmsNfeCon]]: ")));
    // The expected text has accented letters in UTF-8, hence fromUtf8. Only a part is compared
    // because the full detail may carry more than the case lists.
    EXPECT_TRUE(d.Detalhe().contains(QString::fromUtf8(c.sDetalhe))) << d.Detalhe().toStdString();
    EXPECT_EQ(servidor.Pedidos.size(), c.bChegaAoServidor ? 1 : 0);
  }
}

// A service that sends one byte every half second never lets the silence limit run out: the
// request ends at its whole-call limit, told with the service's address and the limit. The
// service would answer in full after 20 bytes (10 s).
TEST_F(BibliotecaFiscal, ServicoQueMandaUmByteDeCadaVezParaNoTempoTotal)
{
  servidor.Responde = [](const TPedidoFiscal&) {
    TRespostaFiscal r;
    r.iIntervalo = 500;
    // The counter lives inside the lambda, which is why it is mutable. It yields a space for calls
    // 1 to 20 and then an empty array, which ends the answer.
    r.Pedacos = [iEnviados = 0]() mutable { return ++iEnviados <= 20 ? QByteArray(" ") : QByteArray(); };
    return r;
  };
  // Both limits are in seconds. The 0.5 s gap between bytes stays far below the 5 s of silence, so
  // only the 2 s total can end the call, long before the 10 s the full answer takes.
  pBiblioteca->iPbTempoLimite = 5;
  pBiblioteca->iPbTempoLimiteTotal = 2;
  TDistribuicaoDFe d(pBiblioteca);
  Prepara(d);
  const QString sUrl = servidor.Url(QStringLiteral("/ws/NFeDistribuicaoDFe.asmx"));
  d.SeturlDistribuicaoDFe(sUrl);
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_FALSE(d.Executa());
  // The time goes to the test report and is not asserted, so a slow machine can't fail the test.
  // The proof that the total limit ended the call is the detail text below, whose "2 s" follows
  // iPbTempoLimiteTotal.
  RecordProperty("ms_ate_o_fim", int(relogio.elapsed()));
  EXPECT_EQ(d.Status(), "9000");
  EXPECT_EQ(d.Detalhe(),
            QStringLiteral("Falha na comunicação com o serviço [%1]: a resposta não terminou em 2 s.").arg(sUrl));
}

TEST_F(BibliotecaFiscal, CertificadoForaDaValidadeNaoEEnviado)
{
  // The dates the test authority gave the two certificates (TCertificadosTeste).
  auto Local = [](int iAno, int iMes, int iDia) {
    // The message shows local time, so the expected text is converted from midnight UTC and holds
    // in any time zone. At UTC-3, 2 January 2020 becomes "01/01/2020 21:00:00".
    return QDateTime(QDate(iAno, iMes, iDia), QTime(0, 0), Qt::UTC)
        .toLocalTime()
        .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  };
  // Path and date go into one arg call, so a percent sign with a digit inside the path is not
  // taken for a place to fill.
  const std::pair<QString, QString> casos[] = {
      {CertificadosTeste().sArquivoVencido,
       QStringLiteral("O certificado digital [%1] venceu em %2: renove-o para usar os serviços fiscais.")
           .arg(CertificadosTeste().sArquivoVencido, Local(2020, 1, 2))},
      {CertificadosTeste().sArquivoFuturo,
       QStringLiteral("O certificado digital [%1] só é válido a partir de %2.")
           .arg(CertificadosTeste().sArquivoFuturo, Local(2099, 1, 1))},
  };
  for (const auto& [sArquivo, sDetalhe] : casos) {
    TDistribuicaoDFe d(pBiblioteca);
    // Prepara supplies the usual password. The exact detail expected below also shows that the
    // file opened with it, since a wrong password gives another message.
    Prepara(d, sArquivo);
    d.SeturlDistribuicaoDFe(servidor.Url(QStringLiteral("/d")));
    EXPECT_FALSE(d.Executa());
    EXPECT_EQ(d.Status(), "9000");
    EXPECT_EQ(d.Detalhe(), sDetalhe);
  }
  // Lets events still waiting on this thread be delivered first. Otherwise the zero counts could
  // pass merely because a connection had not been handled yet.
  QCoreApplication::processEvents();
  EXPECT_TRUE(servidor.Pedidos.isEmpty());
  EXPECT_EQ(servidor.iRecusas, 0) << "no connection is tried";
}

TEST_F(BibliotecaFiscal, RotaDoMiddlewareRecusadaAntesDeConectar)
{
  // The three middleware types must be refused by both distribution objects and by the status
  // query. The addresses point at the live test server, so an attempt to connect would be noticed.
  for (const QString sTipo : {QStringLiteral("MI"), QStringLiteral("MD"), QStringLiteral("SS")}) {
    SCOPED_TRACE(sTipo.toStdString());
    TDistribuicaoDFe d(pBiblioteca);
    Prepara(d);
    d.SetTipoServico(sTipo);
    d.SeturlDistribuicaoDFe(servidor.Url(QStringLiteral("/vexa/NFe/GetChaves_Destinacao")));
    EXPECT_FALSE(d.Executa());
    EXPECT_EQ(d.Detalhe(), QStringLiteral("Operação DistribuicaoNFe pelo middleware (tipo %1) não disponível nesta "
                                          "instalação do módulo.")
                               .arg(sTipo));
    TDistribuicaoCTe c(pBiblioteca);
    Prepara(c);
    c.SetTipoServico(sTipo);
    c.SeturlDistribuicaoCTe(servidor.Url(QStringLiteral("/cte")));
    EXPECT_FALSE(c.Executa());
    EXPECT_TRUE(c.Detalhe().contains(QStringLiteral("não disponível"))) << c.Detalhe().toStdString();
    QString sStatus, sMotivo;
    // This function has no service object to ask: the outcome comes back in sStatus and sMotivo,
    // with the same 9000 for a failure.
    ConsultaStatusServico(QStringLiteral("4.00"), servidor.Url(QStringLiteral("/vexa/Vexa/Consulta_Status")), 2, 35,
                          QString(), QStringLiteral("27373722000148"), QString(), CertificadosTeste().sArquivoRevenda,
                          CertificadosTeste().sSenhaRevenda, sTipo, sStatus, sMotivo, pBiblioteca);
    EXPECT_EQ(sStatus, "9000");
    EXPECT_TRUE(sMotivo.contains(QStringLiteral("pelo middleware (tipo %1) não disponível").arg(sTipo)));
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(servidor.Pedidos.isEmpty());
  EXPECT_EQ(servidor.iRecusas, 0) << "no connection is tried";
}

TEST_F(BibliotecaFiscal, EnderecoSemTlsRecusado)
{
  TDistribuicaoDFe d(pBiblioteca);
  Prepara(d);
  // The port is the one the server really listens on, so the call must fail for its http scheme
  // and not for want of a listener.
  d.SeturlDistribuicaoDFe(QStringLiteral("http://127.0.0.1:%1/d").arg(servidor.serverPort()));
  EXPECT_FALSE(d.Executa());
  EXPECT_TRUE(d.Detalhe().contains(QStringLiteral("é preciso um endereço https")));
  EXPECT_TRUE(servidor.Pedidos.isEmpty());
}

TEST_F(BibliotecaFiscal, StatusDoServicoEAcessoAInternet)
{
  servidor.Responde = [](const TPedidoFiscal&) {
    return TRespostaFiscal{
        200, "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
             "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
             "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
             "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo></retConsStatServ></nfeResultMsg>"
             "</soap:Body></soap:Envelope>"};
  };
  QString sStatus, sMotivo;
  // Type "WS" takes the direct route to the service, unlike the types refused in the middleware
  // test.
  ConsultaStatusServico(QStringLiteral("4.00"), servidor.Url(QStringLiteral("/NFeStatusServico4")), 2, 35, QString(),
                        QStringLiteral("27373722000148"), QString(), CertificadosTeste().sArquivoRevenda,
                        CertificadosTeste().sSenhaRevenda, QStringLiteral("WS"), sStatus, sMotivo, pBiblioteca);
  EXPECT_EQ(sStatus, "107");
  EXPECT_EQ(sMotivo, "Servico em Operacao");
  // Counted before VerificaAcessoInternet is called, since that check uses the same server.
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_TRUE(servidor.Pedidos[0].baCorpo.contains("<xServ>STATUS</xServ>"));

  QString sMensagem;
  EXPECT_TRUE(VerificaAcessoInternet(QStringLiteral("WS"), servidor.Url(QStringLiteral("/")), sMensagem, pBiblioteca));
  const TPortaFechada Fechada;
  EXPECT_FALSE(VerificaAcessoInternet(
      QStringLiteral("WS"), QStringLiteral("https://127.0.0.1:%1/").arg(Fechada.Porta()), sMensagem, pBiblioteca));
  // An empty address counts as no access.
  EXPECT_FALSE(VerificaAcessoInternet(QStringLiteral("WS"), QString(), sMensagem, pBiblioteca));
  // Failure is told by the return value alone: after two failed checks the message is still empty.
  EXPECT_EQ(sMensagem, "");
}
