// The event and voiding requests: what each property writes, and every request of the event
// types sent through this system's fiscal library to a loopback service, where the document
// received must be valid against its published schema and carry a signature that xmlsec1
// verifies.

#include "tests/fiscal/nfe400/ValidaEsquema.h"
#include "tests/fiscal/services/ServidorFiscalTeste.h"

#include "app/Texto.h"
#include "fiscal/services/NfeDMSServer.h"
#include "fiscal/xml/XMLDocument.h"
#include "tests/support/BancoTeste.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Digits 7 to 20 of the key are the CNPJ below, so the two constants have to change together.
const QString CHAVE = QStringLiteral("35240627373722000148550010000001231000001238");
const QString CNPJ = QStringLiteral("27373722000148");

QString Tag(const QString& sXml, const char* sTag) { return ExtraiTagXML(sXml, QLatin1String(sTag), false); }

// A filled event of that type, as the operations fill it.
void Preenche(TEvento& e, const QString& sTipo)
{
  // The fields of all event types are filled, whichever type is asked for, so tests can switch
  // TipoEvento or override one field afterwards. Several expected texts below are these values
  // formatted, for example Lote 42 as idLote 000000000000042.
  e.TipoEvento = sTipo;
  e.ChaveNfe = CHAVE;
  e.SetCnpj(CNPJ);
  e.SetAmbiente(2);
  e.SetCodigoUF(35);
  e.SetVersao(QStringLiteral("4.00"));
  e.Sequencia = 1;
  e.Lote = 42;
  // Minutes west of UTC: 180 is written as -03:00.
  e.FusoLocal = 180;
  e.DtHrRequisicao = QDateTime(QDate(2024, 6, 10), QTime(10, 11, 12));
  e.MotivoOUCorrecao = QStringLiteral("Justificativa com mais de quinze caracteres");
  e.Protocolo = QStringLiteral("135240000012345");
  e.ProtAutNFe = QStringLiteral("135240000012344");
  e.DhEmissao = QDateTime(QDate(2024, 6, 9), QTime(8, 0, 0));
  e.TipoNota = 1;
  e.IEEmitente = QStringLiteral("123456789012");
  e.UF = QStringLiteral("SP");
  e.SetCpfCnpj(QStringLiteral("59594315000157"));
  e.vNF = 1000;
  e.vICMS = 180;
  e.vST = 0;
  e.SetCpfCnpjAutorizado(QStringLiteral("59594315000157"));
  e.TpAutorizacao = QStringLiteral("1");
  e.IndPag = QStringLiteral("0");
  e.TPag = QStringLiteral("03");
  e.VPag = 1000;
  e.DPag = QDateTime(QDate(2024, 6, 11), QTime(0, 0));
  e.CNPJIF = QStringLiteral("59594315000157");
  e.Ordem = QStringLiteral("1");
  e.Unidade = QStringLiteral("UN");
  e.vIBS = 10;
  e.vCBS = 20;
  e.vQUANTIDADE = 2;
  e.vCRED_IBS = 1.5;
  e.vCRED_CBS = 2.5;
  e.vBC = 100;
  e.pCRED_IBS = 1.25;
  e.pCRED_CBS = 2.5;
  e.cCredPres = 1;
}

QString RetEnvEvento(const QString& sCStatLote, const QString& sCStat, const QString& sMotivo,
                     const QString& sTipo = QStringLiteral("210210"))
{
  // The answer has two levels of status: the batch's own cStat, and that of the event inside
  // retEvento. The protocol and registration time are fixed, and the tests compare against them.
  QString s = QStringLiteral("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                             "<idLote>42</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>91</cOrgao>"
                             "<cStat>%1</cStat><xMotivo>Lote de evento processado</xMotivo>")
                  .arg(sCStatLote);
  // An empty sCStat leaves retEvento out, which is how a batch refused as a whole looks.
  if (!sCStat.isEmpty())
    s += QStringLiteral("<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic>"
                        "<cOrgao>91</cOrgao><cStat>%1</cStat><xMotivo>%2</xMotivo><chNFe>%3</chNFe>"
                        "<tpEvento>%4</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2024-06-10T10:11:20-03:00"
                        "</dhRegEvento><nProt>891240000000077</nProt></infEvento></retEvento>")
             .arg(sCStat, sMotivo, CHAVE, sTipo);
  return s + QStringLiteral("</retEnvEvento>");
}

class EventosNfe : public ::testing::Test
{
protected:
  // GoogleTest builds a fresh fixture for every test, so the recorded requests, the script and the
  // refusal count never carry over from one test to another.
  TServidorFiscalTeste servidor;
  // The library is given the test authority so that it can accept the loopback service's
  // certificate.
  std::shared_ptr<TTrovDmsNfeCon> pBiblioteca =
      std::make_shared<TTrovDmsNfeCon>(QList<QSslCertificate>{CertificadosTeste().Autoridade});
  QTemporaryDir pastaTrabalho;

  // Sets the client's certificate and the direct web service mode. Objects that go to the
  // demanding service need this before Executa, or the handshake is refused.
  void Prepara(TNfeObjeto& o)
  {
    o.SetPathCertificado(CertificadosTeste().sArquivoRevenda);
    o.SetPasswordCertificado(CertificadosTeste().sSenhaRevenda);
    o.SetTipoServico(QStringLiteral("WS"));
  }
  void Responde(const QString& sRetorno, const char* sServico = "NFeRecepcaoEvento4")
  {
    const QByteArray ba = RespostaSoapNfe(sServico, sRetorno);
    // The answer is captured by value because the script runs later, after this function has
    // returned. Only status and body are given, so the content type stays the SOAP default.
    servidor.Responde = [ba](const TPedidoFiscal&) { return TRespostaFiscal{200, ba}; };
  }
};

} // namespace

TEST_F(EventosNfe, CadaTipoEnviadoAssinadoEValidoNoEsquema)
{
  struct TCaso
  {
    const char* sTipo;
    const char* sEsquema;
  };
  // Correction, cancellation and the four manifestations have schemas of their own; the remaining
  // types are checked against the generic envelope.
  const TCaso casos[] = {
      {"110110", "cce/envCCe_v1.00.xsd"},
      {"110111", "cancel/envEventoCancNFe_v1.00.xsd"},
      {"210200", "manifestation/envConfRecebto_v1.00.xsd"},
      {"210210", "manifestation/envConfRecebto_v1.00.xsd"},
      {"210220", "manifestation/envConfRecebto_v1.00.xsd"},
      {"210240", "manifestation/envConfRecebto_v1.00.xsd"},
      {"110001", "generic/envEvento_v1.00.xsd"},
      {"110140", "generic/envEvento_v1.00.xsd"},
      {"110150", "generic/envEvento_v1.00.xsd"},
      {"110750", "generic/envEvento_v1.00.xsd"},
      {"110751", "generic/envEvento_v1.00.xsd"},
      {"111500", "generic/envEvento_v1.00.xsd"},
      {"112110", "generic/envEvento_v1.00.xsd"},
      {"112130", "generic/envEvento_v1.00.xsd"},
      {"112140", "generic/envEvento_v1.00.xsd"},
      {"112150", "generic/envEvento_v1.00.xsd"},
      {"211110", "generic/envEvento_v1.00.xsd"},
      {"211120", "generic/envEvento_v1.00.xsd"},
      {"211124", "generic/envEvento_v1.00.xsd"},
      {"211128", "generic/envEvento_v1.00.xsd"},
      {"211130", "generic/envEvento_v1.00.xsd"},
      {"211150", "generic/envEvento_v1.00.xsd"},
      {"212110", "generic/envEvento_v1.00.xsd"},
      {"212120", "generic/envEvento_v1.00.xsd"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.sTipo);
    // Emptied for each type, so that the size check below counts only the request of this event.
    servidor.Pedidos.clear();
    Responde(RetEnvEvento(QStringLiteral("128"), QStringLiteral("135"),
                          QStringLiteral("Evento registrado e vinculado a NF-e"), QLatin1String(c.sTipo)));
    TEvento e(pBiblioteca);
    Prepara(e);
    Preenche(e, QLatin1String(c.sTipo));
    e.UrlEvento = servidor.Url(QStringLiteral("/ws/NFeRecepcaoEvento4.asmx"));
    e.sPbPastaTrabalho = pastaTrabalho.path();
    // An ASSERT ends the test at the first type that fails, and the trace above names that type.
    ASSERT_TRUE(e.Executa()) << e.Motivo().toStdString();
    EXPECT_EQ(e.Status(), "135");
    ASSERT_EQ(servidor.Pedidos.size(), 1);
    const TPedidoFiscal& p = servidor.Pedidos[0];
    // Shows that the client certificate really reached the service during the handshake.
    EXPECT_EQ(p.sClienteCN, "REVENDA DE TESTE:27373722000148");
    EXPECT_TRUE(p.sTipoConteudo.contains("NFeRecepcaoEvento4/nfeRecepcaoEvento"));
    const QString sEnviado = ElementoEnviado(p.baCorpo, "envEvento");
    ASSERT_FALSE(sEnviado.isEmpty());
    // MontaXMLEvento leaves this mark in the version attributes; it has to be replaced before the
    // document is signed and sent.
    EXPECT_FALSE(sEnviado.contains(QStringLiteral("@Versao@")));
    EXPECT_EQ(ErrosDeEsquema(sEnviado, ArquivoFixture(QStringLiteral("schemas/events/") + QLatin1String(c.sEsquema))),
              "");
    // The check runs on the text cut from the received body, so a change made to the signed part
    // after signing would show up here.
    EXPECT_EQ(FalhaAssinatura(sEnviado), "");
    EXPECT_EQ(e.XmlEnvio(), sEnviado) << "the request as sent comes back in XmlEnvio";
  }
}

TEST_F(EventosNfe, AceitoRecusadoEFalha)
{
  // Accepted: the event's status, protocol and time of registration; the answer is the
  // service's retEnvEvento; a copy of the request lands in the work folder.
  const QString sAceito =
      RetEnvEvento(QStringLiteral("128"), QStringLiteral("135"), QStringLiteral("Evento registrado"));
  Responde(sAceito);
  TEvento e(pBiblioteca);
  Prepara(e);
  Preenche(e, QStringLiteral("210210"));
  e.UrlEvento = servidor.Url(QStringLiteral("/evento"));
  // This folder does not exist yet, so finding the copy in it also proves that Executa creates the
  // folder.
  e.sPbPastaTrabalho = pastaTrabalho.filePath(QStringLiteral("work"));
  ASSERT_TRUE(e.Executa());
  EXPECT_EQ(e.Status(), "135");
  EXPECT_EQ(e.Motivo(), "Evento registrado");
  EXPECT_EQ(e.ProtocoloEvento(), "891240000000077");
  // The clock reading of dhRegEvento in the answer, 10:11:20, and not the time of the request.
  EXPECT_EQ(e.DtHrRecebimento(), QDateTime(QDate(2024, 6, 10), QTime(10, 11, 20)));
  EXPECT_EQ(e.XmlRetorno(), sAceito);
  EXPECT_TRUE(e.XmlEnvioEvento().contains(QStringLiteral("<descEvento>Ciencia da Operacao</descEvento>")));
  const QStringList lCopias = QDir(e.sPbPastaTrabalho).entryList({QStringLiteral("*-eve.xml")}, QDir::Files);
  ASSERT_EQ(lCopias.size(), 1);
  // The 8 is the length of "-eve.xml"; the name before it has 17 characters.
  EXPECT_EQ(lCopias[0].size(), 14 + 3 + 8);

  // Refused by the service: its status, False.
  Responde(
      RetEnvEvento(QStringLiteral("128"), QStringLiteral("573"), QStringLiteral("Rejeicao: Duplicidade de evento")));
  TEvento r(pBiblioteca);
  Prepara(r);
  Preenche(r, QStringLiteral("210210"));
  r.UrlEvento = servidor.Url(QStringLiteral("/evento"));
  r.sPbPastaTrabalho = e.sPbPastaTrabalho;
  // True means that the service gave an answer, so callers must read Status to learn whether the
  // event was accepted.
  EXPECT_TRUE(r.Executa()) << "a refusal is the service's status, not a failure of the call";
  EXPECT_EQ(r.Status(), "573");
  // A batch refused whole: the batch's status.
  Responde(RetEnvEvento(QStringLiteral("215"), QString(), QString()));
  TEvento l(pBiblioteca);
  Prepara(l);
  Preenche(l, QStringLiteral("210210"));
  l.UrlEvento = servidor.Url(QStringLiteral("/evento"));
  l.sPbPastaTrabalho = e.sPbPastaTrabalho;
  // With no retEvento in the answer, Status is the batch's cStat. In the two answers above the
  // batch said 128 and the event's own 135 or 573 was reported instead.
  l.Executa();
  EXPECT_EQ(l.Status(), "215");

  // The library fails (here: the service is not https): "9000", False, no copy.
  TEvento f(pBiblioteca);
  Prepara(f);
  Preenche(f, QStringLiteral("210210"));
  f.UrlEvento = QStringLiteral("http://127.0.0.1:1/evento");
  // A folder name of its own, so that copies left by the earlier calls cannot blur the check that
  // nothing was written.
  f.sPbPastaTrabalho = pastaTrabalho.filePath(QStringLiteral("falha"));
  EXPECT_FALSE(f.Executa());
  EXPECT_EQ(f.Status(), "9000");
  // Only the beginning is compared, since the rest depends on how the connection failed.
  EXPECT_TRUE(f.Motivo().startsWith(QStringLiteral("Erro ao executar módulo [TrovDmsNfeCon]]: ")));
  EXPECT_FALSE(QDir(f.sPbPastaTrabalho).exists());

  // An event that cannot be written (110150 with a TpAutorizacao that is no integer): "9000",
  // nothing sent.
  servidor.Pedidos.clear();
  TEvento a(pBiblioteca);
  Prepara(a);
  Preenche(a, QStringLiteral("110150"));
  a.TpAutorizacao = QStringLiteral("x");
  a.UrlEvento = servidor.Url(QStringLiteral("/evento"));
  EXPECT_FALSE(a.Executa());
  EXPECT_EQ(a.Status(), "9000");
  // The event is built before anything goes out, so a writing error leaves the service without a
  // request.
  EXPECT_TRUE(servidor.Pedidos.isEmpty());

  // The middleware kinds are not spoken by this library.
  TEvento m(pBiblioteca);
  Prepara(m);
  Preenche(m, QStringLiteral("210210"));
  // The same event with the service type "WS" was accepted above, so the type alone causes this
  // failure.
  m.SetTipoServico(QStringLiteral("MD"));
  EXPECT_FALSE(m.Executa());
  EXPECT_TRUE(m.Detalhe().contains(QStringLiteral("middleware")));
}

TEST_F(EventosNfe, FusoHorarioOrgaoEDocumento)
{
  struct TCasoFuso
  {
    int iFusoLocal;
    int iSistema;
    const char* sSufixo;
  };
  // FusoLocal may be given in hours or in minutes: 3 and 180 both give -03:00. Zero asks
  // FusoHorarioLocal instead, so 0 with a system value of 180 gives -03:00 too. A value of 30, or
  // zero from both, writes no offset at all.
  for (const TCasoFuso& c :
       {TCasoFuso{3, 0, "-03:00"}, TCasoFuso{180, 0, "-03:00"}, TCasoFuso{0, 180, "-03:00"}, TCasoFuso{30, 0, ""},
        TCasoFuso{0, 0, ""}, TCasoFuso{5, 0, "-05:00"}, TCasoFuso{120, 0, "-02:00"}}) {
    SCOPED_TRACE(c.iFusoLocal);
    // Building the XML needs no library, so these events are created without one.
    TEvento e;
    Preenche(e, QStringLiteral("210200"));
    e.FusoLocal = c.iFusoLocal;
    // Stands in for the system's time zone, so the result does not depend on the machine that runs
    // the test.
    e.FusoHorarioLocal = [&c] { return c.iSistema; };
    // The clock time is never shifted; the offset is only added after it.
    EXPECT_EQ(Tag(e.MontaXMLEvento(), "dhEvento"), QStringLiteral("2024-06-10T10:11:12") + QLatin1String(c.sSufixo));
  }

  // Cancellation always carries sequence 1.
  TEvento c;
  Preenche(c, QStringLiteral("110111"));
  c.Sequencia = 3;
  const QString sCanc = c.MontaXMLEvento();
  // The sequence of 3 is ignored in both places: the Id ends in 01 after the key, and nSeqEvento
  // is 1.
  EXPECT_TRUE(sCanc.contains(QStringLiteral("Id=\"ID110111") + CHAVE + QStringLiteral("01\"")));
  EXPECT_EQ(Tag(sCanc, "nSeqEvento"), "1");
  EXPECT_EQ(Tag(sCanc, "cOrgao"), "35");

  // Receiving organ: the one given, else the state, else the national environment.
  struct TCasoOrgao
  {
    const char* sOrgao;
    int iUF;
    const char* sUrl;
    const char* sEsperado;
  };
  // Both "0" and an empty text count as no organ given, while a given 43 wins even at the national
  // address. State 35 gives 35 at the state's address but 91 at the national one. Code 42 gives 91
  // at the address used here, and code 0 gives 35.
  for (const TCasoOrgao& o :
       {TCasoOrgao{"0", 35, "https://nfe.fazenda.sp.gov.br/ws/recepcaoevento4.asmx", "35"},
        TCasoOrgao{"0", 35, "https://www.nfe.fazenda.gov.br/NFeRecepcaoEvento4/NFeRecepcaoEvento4.asmx", "91"},
        TCasoOrgao{"", 42, "https://sc.gov.br/evento", "91"}, TCasoOrgao{"", 0, "https://x/evento", "35"},
        TCasoOrgao{"43", 35, "https://www.nfe.fazenda.gov.br/x", "43"}}) {
    TEvento e;
    Preenche(e, QStringLiteral("210200"));
    e.OrgaoRecepcaoEve = QLatin1String(o.sOrgao);
    e.SetCodigoUF(o.iUF);
    e.UrlEvento = QLatin1String(o.sUrl);
    EXPECT_EQ(Tag(e.MontaXMLEvento(), "cOrgao"), o.sEsperado) << o.sUrl;
  }
  TEvento epec;
  Preenche(epec, QStringLiteral("110140"));
  epec.OrgaoRecepcaoEve = QStringLiteral("35");
  // This type goes to the national environment, so even an organ given explicitly is overruled.
  EXPECT_EQ(Tag(epec.MontaXMLEvento(), "cOrgao"), "91");

  // CPF or CNPJ by length.
  for (const auto& [sDocumento, sElemento, sValor] :
       {std::tuple{"12345678901", "CPF", "12345678901"}, std::tuple{"59594315000157", "CNPJ", "59594315000157"},
        std::tuple{"1234567890123", "CNPJ", "01234567890123"}, std::tuple{"123", "CPF", "00000000123"}}) {
    TEvento e;
    Preenche(e, QStringLiteral("110140"));
    e.SetCpfCnpj(QLatin1String(sDocumento));
    // The lookup is limited to dest because the issuer's own CNPJ also appears in the event.
    const QString sDest = Tag(e.MontaXMLEvento(), "dest");
    // Short numbers are filled with zeros on the left: 13 digits become a CNPJ of 14, and 3 digits
    // become a CPF of 11.
    EXPECT_EQ(Tag(sDest, sElemento), sValor) << sDocumento;
  }

  // The justification of the manifestations.
  TEvento d;
  Preenche(d, QStringLiteral("210220"));
  d.MotivoOUCorrecao.clear();
  // With no text, 210220 leaves the element out, 210240 writes it empty, and 210210 has none even
  // when a text is given.
  EXPECT_FALSE(d.MontaXMLEvento().contains(QStringLiteral("xJust")));
  d.TipoEvento = QStringLiteral("210240");
  // Both spellings of an empty element are accepted, as they mean the same in XML.
  EXPECT_TRUE(d.MontaXMLEvento().contains(QStringLiteral("<xJust></xJust>")) ||
              d.MontaXMLEvento().contains(QStringLiteral("<xJust/>")));
  d.TipoEvento = QStringLiteral("210210");
  d.MotivoOUCorrecao = QStringLiteral("qualquer texto");
  EXPECT_FALSE(d.MontaXMLEvento().contains(QStringLiteral("xJust")));

  // Payment kind 99 names itself.
  TEvento p;
  Preenche(p, QStringLiteral("110750"));
  EXPECT_FALSE(p.MontaXMLEvento().contains(QStringLiteral("xPag")));
  p.TPag = QStringLiteral("99");
  // The match covers three neighbouring elements, so it also fixes their order: xPag stands
  // between tPag and vPag.
  EXPECT_TRUE(p.MontaXMLEvento().contains(QStringLiteral("<tPag>99</tPag><xPag>OUTROS</xPag><vPag>1000.00</vPag>")));
  EXPECT_TRUE(p.MontaXMLEvento().contains(QStringLiteral("<CNPJIF>59594315000157</CNPJIF>")));
  EXPECT_FALSE(p.MontaXMLEvento().contains(QStringLiteral("CNPJPag")));

  // Lot, header and the tax-reform item groups.
  TEvento r;
  Preenche(r, QStringLiteral("211110"));
  r.Sequencia = 12;
  const QString sRef = r.MontaXMLEvento();
  // The lot is padded to 15 digits, and the Id is made of "ID", the type, the key and the
  // two-digit sequence 12. The version mark is still present because this text has not been
  // through sending.
  EXPECT_TRUE(sRef.startsWith(QStringLiteral("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                             "versao=\"@Versao@\"><idLote>000000000000042</idLote>"
                                             "<evento versao=\"@Versao@\"><infEvento Id=\"ID211110") +
                              CHAVE + QStringLiteral("12\">")));
  // Each kind of value has its own format: the code 1 becomes 01, the percentage 1.25 gets four
  // decimals as 1.2500, and the amounts 100 and 1.5 get two, as 100.00 and 1.50.
  EXPECT_TRUE(sRef.contains(QStringLiteral("<tpAutor>2</tpAutor><verAplic>2.11</verAplic><gCredPres nItem=\"1\">"
                                           "<vBC>100.00</vBC><gIBS><cCredPres>01</cCredPres><pCredPres>1.2500"
                                           "</pCredPres><vCredPres>1.50</vCredPres></gIBS>")));
}

TEST_F(EventosNfe, TextosDoUsuarioEscapados)
{
  // Markup typed in a justification or a correction stays text: the document keeps its shape
  // and the element reads back the text as cleaned.
  struct TCaso
  {
    const char* sTipo;
    const char* sElemento;
  };
  for (const TCaso& c : {TCaso{"110110", "xCorrecao"}, TCaso{"110111", "xJust"}, TCaso{"210240", "xJust"}}) {
    SCOPED_TRACE(c.sTipo);
    TEvento e;
    Preenche(e, QLatin1String(c.sTipo));
    // The text imitates elements that belong to real events, so a missing escape would add a
    // second xCondUso or nProt to the document.
    e.MotivoOUCorrecao = QStringLiteral("Corrige <xCondUso>falso</xCondUso> <nProt>1</nProt> \"aspas\"");
    const QString sXml = e.MontaXMLEvento();
    EXPECT_TRUE(sXml.contains(QStringLiteral("&lt;xCondUso&gt;falso&lt;/xCondUso&gt;")));
    TXMLDocument doc;
    ASSERT_TRUE(doc.LoadFromXML(sXml));
    // Reading through the parser undoes the escapes, so the value can be compared with what the
    // user typed.
    const QString sTexto = QString::fromUtf8(
        doc.DOM().find_node([&c](pugi::xml_node n) { return QByteArray(n.name()) == c.sElemento; }).text().get());
    EXPECT_EQ(sTexto, "Corrige <xCondUso>falso</xCondUso> <nProt>1</nProt> \"aspas\"");
    // Counts real tags only, as the typed one is written as &lt;nProt&gt;. The cancellation has
    // one nProt of its own; the other two have none.
    EXPECT_EQ(sXml.count(QStringLiteral("<nProt>")), QLatin1String(c.sTipo) == u"110111" ? 1 : 0);
  }
}

TEST_F(EventosNfe, InutilizacaoAssinadaEEnviada)
{
  TInutilizaNfe i(pBiblioteca);
  Prepara(i);
  i.SetCodigoUF(35);
  i.SetAmbiente(2);
  i.SetCnpj(CNPJ);
  i.Setano(2024);
  i.modNF = 55;
  i.serie = 1;
  i.nNFIni = 10;
  i.nNFFin = 20;
  i.xJust = QStringLiteral("Numeração pulada por falha <do> sistema & afins");
  // The year is kept with two digits, as the identifier and the ano element need it.
  EXPECT_EQ(i.ano(), 24);
  // State 35, year 24, the CNPJ, model 55, series 001, then first and last number with nine digits
  // each: 2 + 2 + 14 + 2 + 3 + 9 + 9 = 41.
  EXPECT_EQ(i.ChaveDeAcesso(), QStringLiteral("3524") + CNPJ + QStringLiteral("55001000000010000000020"));
  EXPECT_EQ(i.ChaveDeAcesso().size(), 41);
  const QString sInf = i.MontaXMLInutilizacao();
  // The whole text is compared, so element order counts. In the justification accents are dropped
  // and "<do>" is escaped, but "&" is replaced by "e" and not escaped.
  EXPECT_EQ(sInf, QStringLiteral("<infInut Id=\"ID") + i.ChaveDeAcesso() +
                      QStringLiteral("\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>24</ano><CNPJ>") +
                      CNPJ +
                      QStringLiteral("</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>20</nNFFin>"
                                     "<xJust>Numeracao pulada por falha &lt;do&gt; sistema e afins</xJust></infInut>"));

  const QString sRet = QStringLiteral("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                      "<infInut><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>102</cStat>"
                                      "<xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF><ano>24</ano>"
                                      "<CNPJ>27373722000148</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10</nNFIni>"
                                      "<nNFFin>20</nNFFin><dhRecbto>2024-06-10T10:00:00-03:00</dhRecbto>"
                                      "<nProt>135240000000999</nProt></infInut></retInutNFe>");
  Responde(sRet, "NFeInutilizacao4");
  i.urlInutilizacao = servidor.Url(QStringLiteral("/inut"));
  ASSERT_TRUE(i.Executa()) << i.Motivo().toStdString();
  EXPECT_EQ(i.Status(), "102");
  EXPECT_EQ(i.Protocolo(), "135240000000999");
  EXPECT_EQ(i.DtHrRecebimento(), QDateTime(QDate(2024, 6, 10), QTime(10, 0)));
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_TRUE(servidor.Pedidos[0].sTipoConteudo.contains("NFeInutilizacao4/nfeInutilizacaoNF"));
  const QString sEnviado = ElementoEnviado(servidor.Pedidos[0].baCorpo, "inutNFe");
  ASSERT_TRUE(sEnviado.startsWith(QStringLiteral("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                                 "versao=\"4.00\"><infInut Id=\"ID")));
  // The signature has to follow infInut as its sibling inside inutNFe.
  EXPECT_TRUE(sEnviado.contains(QStringLiteral("</infInut><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")));
  EXPECT_EQ(FalhaAssinatura(sEnviado), "");
  // The counterpart of the check above: raising the last number from 20 to 21 changes the signed
  // content, so the digest no longer fits. It also shows that FalhaAssinatura can tell a bad
  // document from a good one.
  EXPECT_NE(FalhaAssinatura(QString(sEnviado).replace(QStringLiteral("<nNFFin>20</nNFFin>"),
                                                      QStringLiteral("<nNFFin>21</nNFFin>"))),
            "")
      << "a range changed after signing does not verify";
  // The processed voiding: the request sent and the answer in one document.
  TXMLDocument doc;
  ASSERT_TRUE(doc.LoadFromXML(i.XmlInutilizacao));
  EXPECT_TRUE(i.XmlInutilizacao.contains(QStringLiteral("<nProt>135240000000999</nProt></infInut></retInutNFe>"
                                                        "</ProcInutNFe>")));
  // The request is embedded character for character, so the signature inside the stored document
  // stays the one that was sent.
  EXPECT_TRUE(i.XmlInutilizacao.contains(ExtraiTagXML(sEnviado, QStringLiteral("inutNFe"), false)));

  // Refused: the status and the frame with the answer; without an answer an empty retInutNFe.
  Responde(QString(sRet).replace(QStringLiteral("<cStat>102</cStat>"), QStringLiteral("<cStat>241</cStat>")),
           "NFeInutilizacao4");
  // The same object is used again, so Status must change from the earlier 102 to that of the new
  // answer.
  EXPECT_TRUE(i.Executa());
  EXPECT_EQ(i.Status(), "241");
  i.urlInutilizacao = QStringLiteral("http://127.0.0.1:1/");
  EXPECT_FALSE(i.Executa());
  EXPECT_EQ(i.Status(), "9000");
  // The frame is written even when the call fails. This empty element, with versao first, takes
  // the place of the service's answer.
  EXPECT_TRUE(i.XmlInutilizacao.contains(QStringLiteral("<retInutNFe versao=\"4.00\" "
                                                        "xmlns=\"http://www.portalfiscal.inf.br/nfe\"></retInutNFe>")));
}

TEST_F(EventosNfe, ConsultaDaNota)
{
  // The answer holds two dhRecbto values: 09:00:00 for the query itself and 08:00:05 inside the
  // protocol.
  Responde(QStringLiteral("<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                          "<cUF>35</cUF><dhRecbto>2024-06-10T09:00:00-03:00</dhRecbto><chNFe>%1</chNFe>"
                          "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>%1</chNFe>"
                          "<dhRecbto>2024-06-09T08:00:05-03:00</dhRecbto><nProt>135240000000123</nProt>"
                          "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt></protNFe>"
                          "</retConsSitNFe>")
               .arg(CHAVE),
           "NFeConsultaProtocolo4");
  TConsultaNFe c(pBiblioteca);
  Prepara(c);
  c.SetAmbiente(2);
  c.SetChaveNfe(CHAVE);
  c.SetUrlConsultaNfe(servidor.Url(QStringLiteral("/consulta")));
  ASSERT_TRUE(c.Executa()) << c.Motivo().toStdString();
  EXPECT_EQ(c.Status(), "100");
  EXPECT_EQ(c.Protocolo(), "135240000000123");
  EXPECT_EQ(c.ChaveNfe(), CHAVE);
  // The time comes from the protocol, when the note was processed, and not from the answer to the
  // query.
  EXPECT_EQ(c.DtHrProcessamento(), QDateTime(QDate(2024, 6, 9), QTime(8, 0, 5)));
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_TRUE(servidor.Pedidos[0].baCorpo.contains("<xServ>CONSULTAR</xServ><chNFe>" + CHAVE.toLatin1()));
  // A key that is not 44 digits is not sent.
  c.SetChaveNfe(QStringLiteral("123"));
  EXPECT_FALSE(c.Executa());
  // Still the one request of the first query, so the short key was stopped before anything was
  // sent.
  EXPECT_EQ(servidor.Pedidos.size(), 1);
}

TEST_F(EventosNfe, PagamentoEConciliacaoNoMiddleware)
{
  // The payment objects below are given no client certificate, so the service must not demand one.
  // This has to be set before the first connection.
  servidor.bExigeCertificadoCliente = false;
  servidor.Responde = [](const TPedidoFiscal& p) {
    // One script serves both calls and tells them apart by path: the sale gets its identifiers,
    // any other path gets an empty list.
    if (p.sCaminho.startsWith("/vexa/Integrador/IniciaVenda"))
      return TRespostaFiscal{200, "{\"IdPagamento\": 555, \"IdReferenciaClient\": \"777\"}", "application/json"};
    return TRespostaFiscal{200, "{\"RetornoIntegradorList\": []}", "application/json"};
  };
  TIniciaVendaVexaSat v(pBiblioteca);
  // The base address ends in '/', and the library appends the rest, seen by the script as
  // Integrador/IniciaVenda.
  v.UrlServico = servidor.Url(QStringLiteral("/vexa/"));
  v.ChaveRequisicao = QStringLiteral("71804263-3027-4410-2073-180492736504");
  v.CnpjVenda = CNPJ;
  v.ValorTotalVenda = 10.5;
  ASSERT_TRUE(v.Executa()) << v.XmlRetorno().toStdString();
  // The service sends 555 as a JSON number and 777 as a string; both are read back as text.
  EXPECT_EQ(v.IdPagamento(), "555");
  EXPECT_EQ(v.IdReferenciaClient(), "777");
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_TRUE(servidor.Pedidos[0].baCorpo.contains("\"ChaveRequisicao\":\"71804263-3027-4410-2073-180492736504\""));
  // The amount travels as a JSON number with a decimal point, not as quoted text.
  EXPECT_TRUE(servidor.Pedidos[0].baCorpo.contains("\"ValorTotalVenda\":10.5"));

  TConciliarCFeMFE c(pBiblioteca);
  // The address ends in "chaveAcesso=" because the key is appended directly, as the recorded path
  // below confirms.
  c.UrlGetConciliacao = servidor.Url(QStringLiteral("/vexa/Integrador/GetRetornoConciliacaoByChaveNota?chaveAcesso="));
  c.Chave = CHAVE;
  ASSERT_TRUE(c.Executa());
  EXPECT_EQ(c.Retorno, "{\"RetornoIntegradorList\": []}");
  EXPECT_EQ(servidor.Pedidos.last().sCaminho,
            "/vexa/Integrador/GetRetornoConciliacaoByChaveNota?chaveAcesso=" + CHAVE.toLatin1());

  // A failure leaves the identifiers empty and the module's message as the answer.
  servidor.Responde = [](const TPedidoFiscal&) { return TRespostaFiscal{500, "erro", "text/plain"}; };
  // Both objects still hold the results of their successful calls, so this also checks that a
  // failure clears 777 and the old list.
  EXPECT_FALSE(v.Executa());
  EXPECT_EQ(v.IdReferenciaClient(), "");
  EXPECT_EQ(v.XmlRetorno(), "Erro ao executar módulo [TrovDmsNfeCon]");
  EXPECT_FALSE(c.Executa());
  EXPECT_EQ(c.Retorno, "");
}
