// The service objects over a scripted library: how the answer envelope is read, the failure
// envelope, the results of each object, and the unpacking of compressed documents.

#include "tests/fiscal/services/ServidorFiscalTeste.h"
#include "tests/support/DocZip.h"

#include "fiscal/services/NfeDMSServer.h"
#include "tests/support/ImpressaoQt.h"

#include <gtest/gtest.h>

namespace {

// The library as a script: each call answers sResposta, or throws sErro when it is set.
class TBibliotecaRoteirizada : public TTrovDmsNfeCon
{
public:
  // What every scripted call writes to its return argument, whatever parameters it was given; a
  // test may change it between two calls on the same object.
  QString sResposta;
  // While this holds text, each call throws it as EServicoFiscal and sResposta is not delivered;
  // an empty string means no failure.
  QString sErro;
  QStringList lChamadas;

  // The common body of the overrides. On failure it throws before touching Retorno, so the
  // caller's string keeps what it had.
  void Responde(const char* sOperacao, QString& Retorno)
  {
    // Recorded before the possible throw, so failed calls are counted too.
    lChamadas << QString::fromLatin1(sOperacao);
    if (!sErro.isEmpty())
      throw EServicoFiscal(sErro);
    Retorno = sResposta;
  }
  void ConsultaNfe(QString& Retorno, const QString&, const QString&, const QString&, int, int, const QString&,
                   const QString&, const QString&, const QString&, const QString&) override
  {
    Responde("ConsultaNfe", Retorno);
  }
  void ConsultaStatus(QString& Retorno, const QString&, const QString&, const QString&, int, int, const QString&,
                      const QString&, const QString&, const QString&) override
  {
    Responde("ConsultaStatus", Retorno);
  }
  void DistribuicaoNFe(QString& Retorno, const QString&, const QString&, const QString&, int, int, qint64, const QString&,
                       const QString&, const QString&, const QString&, const QString&) override
  {
    Responde("DistribuicaoNFe", Retorno);
  }
  void DistribuicaoVarn(QString& Retorno, int, int, const QString&, const QString&, const QString&,
                        const QString&) override
  {
    Responde("DistribuicaoVarn", Retorno);
  }
  void IniciaVendaVexaSat(QString& Retorno, const QString&, const QString&, const QString&, const QString&,
                          const QString&, double, double, const QString&, const QString&, const QString&,
                          const QString&, const QString&, QString& IdPagamento, QString& IdReferenciaClient) override
  {
    // Comes before the two identifiers are filled: when sErro is set it throws here and neither P1
    // nor R1 is handed out.
    Responde("IniciaVendaVexaSat", Retorno);
    IdPagamento = QStringLiteral("P1");
    IdReferenciaClient = QStringLiteral("R1");
  }
};

// Wraps the body as it stands, with no escaping, so a caller that nests XML inside a field has to
// write the CDATA markers itself.
QString Envelope(const QString& sCorpo)
{
  return QStringLiteral("<?xml version=\"1.0\"?><TrovDmNfeRet>") + sCorpo + QStringLiteral("</TrovDmNfeRet>");
}

// One row of the envelope table: the answer given by the library and what the object must report
// after reading it. The expected texts are UTF-8 literals, which is why sMotivo is converted with
// fromUtf8 before it is compared.
struct TCasoEnvelope
{
  const char* sNome;
  QString sResposta;
  const char* sStatus;
  const char* sMotivo;
  bool bResultado;
};

} // namespace

TEST(NfeObjeto, LeituraDoEnvelope)
{
  // A consultation result in plain XML, neither compressed nor in Base64. Its cStat of 100 differs
  // from the 999 that its row puts in the envelope, so the row shows which of the two is used.
  const QString sNotaPlana =
      QStringLiteral("<retConsSitNFe><cStat>100</cStat><xMotivo>Autorizado</xMotivo></retConsSitNFe>");
  // NfeStatus "0000" tells only that the library ran; the result depends on the service's own
  // status. The model is the pair of digits after the first 20 of the key: 35240612345678000190 is
  // followed by 55 in one case and by 65 in the other. With 55 the status is taken from the XML in
  // NfceXmlComp, with 65 from NfeCStat in the envelope.
  const TCasoEnvelope casos[] = {
      {"fiscal status in the envelope",
       Envelope("<NfeStatus>0000</NfeStatus><NfeMotivo>OK</NfeMotivo><NfeCStat>100</NfeCStat>"
                "<NfeXMotivo>Autorizado o uso</NfeXMotivo>"),
       "100", "Autorizado o uso", true},
      {"\"0000\" without the service's status is a failure",
       Envelope("<NfeStatus>0000</NfeStatus><NfeMotivo>Processado</NfeMotivo>"), "9000",
       "Erro ao executar módulo [TrovDmsNfeCon]]: <![CDATA[Resposta do módulo sem o status do serviço (cStat).]]>",
       false},
      {"model 55 with plain XML without cStat is a failure too",
       Envelope(
           "<NfeStatus>0000</NfeStatus><NfeMotivo>OK</NfeMotivo><NfeChave>35240612345678000190550010000000011000000017"
           "</NfeChave><NfceXmlComp><![CDATA[<retConsSitNFe/>]]></NfceXmlComp>"),
       "9000",
       "Erro ao executar módulo [TrovDmsNfeCon]]: <![CDATA[Resposta do módulo sem o status do serviço (cStat).]]>",
       false},
      {"NFC-e with a compressed XML that is not Base64: status from the envelope",
       Envelope(
           "<NfeStatus>0000</NfeStatus><NfeMotivo>OK</NfeMotivo><NfeChave>35240612345678000190650010000000011000000019"
           "</NfeChave><NfceXmlComp><![CDATA[não é base64]]></NfceXmlComp><NfeCStat>150</NfeCStat>"
           "<NfeXMotivo>Autorizado fora de prazo</NfeXMotivo>"),
       "150", "Autorizado fora de prazo", true},
      {"model 55 with plain XML: status from cStat and xMotivo inside it",
       Envelope(
           "<NfeStatus>0000</NfeStatus><NfeMotivo>OK</NfeMotivo><NfeChave>35240612345678000190550010000000011000000017"
           "</NfeChave><NfceXmlComp><![CDATA[" +
           sNotaPlana + "]]></NfceXmlComp><NfeCStat>999</NfeCStat>"),
       "100", "Autorizado", true},
      {"status of the service beginning with 9 is a failure",
       Envelope("<NfeStatus>0000</NfeStatus><NfeCStat>999</NfeCStat><NfeXMotivo>Erro</NfeXMotivo>"), "999", "Erro",
       false},
      {"an answer that is no envelope is a failure", QStringLiteral("<html>erro</html>"), "9000",
       "Erro ao executar módulo [TrovDmsNfeCon]]: <![CDATA[Resposta do módulo sem o envelope TrovDmNfeRet.]]>", false},
      {"an envelope without a status is a failure", Envelope("<NfeMotivo>nada</NfeMotivo>"), "9000",
       "Erro ao executar módulo [TrovDmsNfeCon]]: <![CDATA[Resposta do módulo sem status.]]>", false},
  };
  for (const TCasoEnvelope& c : casos) {
    SCOPED_TRACE(c.sNome);
    // Each row gets a new library and a new object, so no status left by one row can satisfy the
    // next.
    auto b = std::make_shared<TBibliotecaRoteirizada>();
    b->sResposta = c.sResposta;
    TDistribuicaoDFe d(b);
    // Executa has to run first: Status and Motivo are read from what it stored.
    EXPECT_EQ(d.Executa(), c.bResultado);
    EXPECT_EQ(d.Status(), c.sStatus);
    EXPECT_EQ(d.Motivo(), QString::fromUtf8(c.sMotivo));
  }
}

TEST(NfeObjeto, ChamadaQueFalhaViraEnvelope9000)
{
  auto b = std::make_shared<TBibliotecaRoteirizada>();
  // The thrown text must surface twice: bare in Detalhe, and inside a CDATA section after a fixed
  // prefix in Motivo.
  b->sErro = QStringLiteral("servidor fora do ar");
  TConsultaNFe c(b);
  c.SetChaveNfe(QStringLiteral("123"));
  EXPECT_FALSE(c.Executa());
  EXPECT_EQ(c.Status(), "9000");
  EXPECT_EQ(c.Motivo(), "Erro ao executar módulo [TrovDmsNfeCon]]: <![CDATA[servidor fora do ar]]>");
  EXPECT_EQ(c.Detalhe(), "servidor fora do ar");
  EXPECT_EQ(c.XmlRetorno(), "");
  EXPECT_EQ(c.XmlEnvio(), "");

  // The same failing library serves a second object; the alternative distribution is told apart by
  // the word VARN in its prefix.
  TDistribuicaoDFe d(b);
  EXPECT_FALSE(d.ExecutaVarn());
  EXPECT_EQ(d.Motivo(), "Erro ao executar módulo VARN [TrovDmsNfeCon]]: <![CDATA[servidor fora do ar]]>");
}

TEST(NfeObjeto, EnvelopeDeFalhaTrocaMarcadoresSemCaixa)
{
  // The whole text is compared, two-space gaps included. The motive goes in bare, while the detail
  // is wrapped in CDATA.
  const QString s = EnvelopeFalhaNfe(QStringLiteral("M"), QStringLiteral("D"));
  EXPECT_EQ(s, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TrovDmNfeRet>  <NfeStatus>9000</NfeStatus>  "
               "<NfeMotivo>M</NfeMotivo>  <NfeDetalhe><![CDATA[D]]></NfeDetalhe></TrovDmNfeRet>");
}

TEST(NfeObjeto, CDATARetiradoEmQualquerCaixa)
{
  auto b = std::make_shared<TBibliotecaRoteirizada>();
  // The detail uses lower-case markers. NfeXml carries a text that itself contains the closing
  // marker, so it is split in two sections: the first holds <ret>]] and the second ></ret>, which
  // joined give <ret>]]></ret>.
  b->sResposta = Envelope("<NfeStatus>0000</NfeStatus><NfeCStat>138</NfeCStat><NfeDetalhe><![cdata[det]]></NfeDetalhe>"
                          "<NfeXml><![CDATA[<ret>]]]]><![CDATA[></ret>]]></NfeXml><NfeEnv><![CDATA[<env/>]]></NfeEnv>");
  TDistribuicaoDFe d(b);
  EXPECT_TRUE(d.Executa());
  EXPECT_EQ(d.Detalhe(), "det");
  EXPECT_EQ(d.XmlRetorno(), "<ret>]]></ret>") << "a CDATA split around ]]> comes back whole";
  EXPECT_EQ(d.XmlEnvio(), "<env/>");
  // Text outside the sections is kept: a and c stay in place around the unwrapped b and d.
  EXPECT_EQ(RemoveCDATA(QStringLiteral("a<![CDATA[b]]>c<![cdata[d]]>")), "abcd");
}

TEST(NfeObjeto, CnpjCompletadoACatorzeDigitos)
{
  TConsultaNFe c(std::make_shared<TBibliotecaRoteirizada>());
  // A short number is filled with zeros on the left, and a long one keeps its first 14 digits:
  // 123456789012345 loses the final 5.
  c.SetCnpj(QStringLiteral("123"));
  EXPECT_EQ(c.Cnpj(), "00000000000123");
  c.SetCnpj(QStringLiteral("123456789012345"));
  EXPECT_EQ(c.Cnpj(), "12345678901234");
}

TEST(NfeObjeto, ConsultaDeNota)
{
  auto b = std::make_shared<TBibliotecaRoteirizada>();
  TConsultaNFe c(b);
  // Set so that the first answer, which has no NfeChave, has something to clear. The second
  // Executa then runs with an empty key, which the scripted library does not look at.
  c.SetChaveNfe(QStringLiteral("35240612345678000190650010000000011000000019"));
  b->sResposta = Envelope("<NfeStatus>0000</NfeStatus><NfeCStat>100</NfeCStat><NfeProtocolo>111</NfeProtocolo>"
                          "<NfeDtHrProcessamento>2024-06-10T11:12:13</NfeDtHrProcessamento>");
  EXPECT_TRUE(c.Executa());
  EXPECT_EQ(c.ChaveNfe(), "") << "an answer without NfeChave empties the key";
  EXPECT_EQ(c.Protocolo(), "111") << "no compressed XML: the envelope's protocol";
  EXPECT_EQ(c.DtHrProcessamento(), QDateTime(QDate(2024, 6, 10), QTime(11, 12, 13)));

  // The protocol inside the packed document differs from the envelope's 111, so the check below
  // can tell which source was used.
  const QString sComp =
      CompactaDocZip("<nfeProc><protNFe><infProt><nProt>135240000000999</nProt><cStat>100</cStat></infProt></protNFe>"
                     "</nfeProc>");
  // This answer leaves out NfeDtHrProcessamento on the same object, so the 2024 date of the first
  // run must not survive.
  b->sResposta = Envelope("<NfeStatus>0000</NfeStatus><NfeChave>35240612345678000190650010000000011000000019</NfeChave>"
                          "<NfeProtocolo>111</NfeProtocolo><NfceXmlComp><![CDATA[" +
                          sComp +
                          "]]></NfceXmlComp><NfeCStat>100</NfeCStat><NfceDanfe><![CDATA[danfe]]></NfceDanfe>"
                          "<NfceUrl><![CDATA[http://consulta]]></NfceUrl>");
  EXPECT_TRUE(c.Executa());
  EXPECT_EQ(c.Protocolo(), "135240000000999") << "the nProt of the unpacked XML wins";
  EXPECT_EQ(c.XmlCompactado(), sComp);
  EXPECT_EQ(c.Danfe(), "danfe");
  EXPECT_EQ(c.UrlDanfe(), "http://consulta");
  // Only the day is compared, since the time of day moves on between the call and this check.
  EXPECT_EQ(c.DtHrProcessamento().date(), QDate::currentDate()) << "no processing date: the current one";
}

TEST(NfeObjeto, StatusDoServicoSoComTresCaracteres)
{
  // The first pair is written with its type so that the list's element type can be deduced for the
  // braced ones after it.
  for (auto [sStatus, bResultado] : {std::pair{"107", true}, {"0000", false}, {"9000", false}}) {
    auto b = std::make_shared<TBibliotecaRoteirizada>();
    b->sResposta = Envelope(QStringLiteral("<NfeStatus>%1</NfeStatus>").arg(QLatin1String(sStatus)));
    // A successful service status does not travel in NfeStatus: for this row the answer is
    // replaced by one with "0000" there and 107 in NfeCStat. The other two rows keep a
    // four-character status alone and must fail.
    if (QLatin1String(sStatus) == QLatin1String("107"))
      b->sResposta =
          Envelope("<NfeStatus>0000</NfeStatus><NfeCStat>107</NfeCStat><NfeXMotivo>Em operação</NfeXMotivo>");
    TConsultaServico s(b);
    EXPECT_EQ(s.Executa(), bResultado) << sStatus;
    QString sSt, sMot;
    // The free function, given the same library, has to report the same status as the object.
    ConsultaStatusServico("4.00", "u", 2, 35, "w", "1", "", "", "", "", sSt, sMot, b);
    EXPECT_EQ(sSt, s.Status());
  }
}

TEST(NfeObjeto, DistribuicaoAlternativaNula)
{
  auto b = std::make_shared<TBibliotecaRoteirizada>();
  // The literal text null is not treated as a broken envelope: the call returns false, but no 9000
  // status or motive is made up for it.
  b->sResposta = QStringLiteral("null");
  TDistribuicaoDFe d(b);
  EXPECT_FALSE(d.ExecutaVarn());
  EXPECT_EQ(d.Status(), "");
  EXPECT_EQ(d.Motivo(), "");
  // Exactly one call is expected, so the ordinary distribution is not tried as well.
  EXPECT_EQ(b->lChamadas, QStringList{"DistribuicaoVarn"});
}

TEST(NfeObjeto, InicioDeVendaEConciliacao)
{
  auto b = std::make_shared<TBibliotecaRoteirizada>();
  // The sale's answer is JSON rather than an envelope, and must come back unchanged in XmlRetorno.
  b->sResposta = QStringLiteral("{\"ok\":true}");
  TIniciaVendaVexaSat v(b);
  EXPECT_TRUE(v.Executa());
  EXPECT_EQ(v.IdReferenciaClient(), "R1");
  EXPECT_EQ(v.XmlRetorno(), "{\"ok\":true}");
  // The object is used again on purpose: the P1 kept from the successful run must be gone after
  // the failure.
  b->sErro = QStringLiteral("falhou");
  EXPECT_FALSE(v.Executa());
  EXPECT_EQ(v.XmlRetorno(), "Erro ao executar módulo [TrovDmsNfeCon]");
  EXPECT_EQ(v.IdPagamento(), "");

  // This system's library refuses what it cannot send: the reason is told.
  TConciliarCFeMFE c(std::make_shared<TTrovDmsNfeCon>());
  EXPECT_FALSE(c.Executa());
  EXPECT_EQ(c.XmlRetorno(), "Erro ao executar módulo [TrovDmsNfeCon]");
  // A new object has no key, so the library's refusal shows it as empty brackets; the reason
  // reaches Detalhe.
  TConsultaNFe n(std::make_shared<TTrovDmsNfeCon>());
  EXPECT_FALSE(n.Executa());
  EXPECT_EQ(n.Detalhe(), "Chave de acesso inválida para o serviço: [].");
}

TEST(Descompacta, TextoUtf8DeUmGzipEmBase64)
{
  // The accented letters take two bytes each in UTF-8, so decoding with another charset would
  // change the text.
  const QByteArray baXml = QStringLiteral("<resNFe><xNome>AUTOPEÇAS SÃO JOÃO</xNome></resNFe>").toUtf8();
  EXPECT_EQ(DescompactaXML(CompactaDocZip(baXml)), QString::fromUtf8(baXml));
  EXPECT_EQ(DescompactaXML(QStringLiteral("  ") + CompactaDocZip(baXml) + QStringLiteral("\n")),
            QString::fromUtf8(baXml));
  // xs:base64Binary allows blanks between the characters: lines of any length, CR LF or LF.
  const QString sZip = CompactaDocZip(baXml);
  QString sLinhas;
  // Pieces of 10 characters do not line up with Base64's groups of four, so breaks fall inside
  // groups. The separators alternate: CR LF after the pieces at 0, 20 and 40, blank, tab and LF
  // after those at 10 and 30.
  for (qsizetype i = 0; i < sZip.size(); i += 10)
    sLinhas += sZip.mid(i, 10) + (i % 20 == 0 ? QStringLiteral("\r\n") : QStringLiteral(" \t\n"));
  EXPECT_EQ(DescompactaXML(sLinhas), QString::fromUtf8(baXml));
  EXPECT_EQ(DescompactaXML(sZip.left(8) + u'\n' + sZip.mid(8)), QString::fromUtf8(baXml));
  // A long text: 3 MB of a document stored without compression, about 4 MB of Base64.
  QByteArray baLongo = "<a>" + QByteArray(3 * 1024 * 1024, 'x') + "</a>";
  const QString sLongo = CompactaDocZip(baLongo, 0);
  // Makes sure the text is as long as intended: had the packer compressed the repeated x, the next
  // check would prove little.
  ASSERT_GT(sLongo.size(), 4 * 1024 * 1024);
  EXPECT_EQ(DescompactaXML(sLongo).size(), baLongo.size());
  // A document of exactly the largest size unpacked.
  EXPECT_EQ(DescompactaBytes(CompactaDocZip(QByteArray(iTamanhoMaximoDescompactado, ' '))).size(),
            iTamanhoMaximoDescompactado);
}

TEST(Descompacta, EntradasRecusadas)
{
  // Most rows damage this one valid text in a single way. Cutting with left(8) and mid(9) replaces
  // the ninth character and keeps the length, so the length rule is not what refuses them.
  const QString sValido = CompactaDocZip("<a/>");
  // One byte over the limit, the smallest size that must be refused.
  QByteArray baBomba(iTamanhoMaximoDescompactado + 1, ' ');
  // In UTF-8 the byte C3 opens a two-byte sequence, and the letter O cannot continue it, so the
  // text is invalid though it unpacks well.
  const QByteArray baLatin1 = QByteArray("<a>S\xC3O</a>");
  const std::pair<const char*, QString> casos[] = {
      {"empty", QString()},
      {"outside the Base64 alphabet", sValido.left(8) + u'*' + sValido.mid(9)},
      {"padding inside", sValido.left(8) + u'=' + sValido.mid(9)},
      {"three padding characters", sValido.left(sValido.size() - 4) + QStringLiteral("A===")},
      {"a length that is not a multiple of four", sValido + QStringLiteral("QQ")},
      {"a character outside Latin-1", sValido.left(8) + QChar(0x0100) + sValido.mid(9)},
      {"only blanks", QStringLiteral(" \r\n\t ")},
      {"Base64 of something that is no gzip", QString::fromLatin1(QByteArray("nada de gzip aqui").toBase64())},
      {"gzip cut short", QString::fromLatin1(QByteArray::fromBase64(sValido.toLatin1()).chopped(6).toBase64())},
      {"data after the gzip member",
       QString::fromLatin1((QByteArray::fromBase64(sValido.toLatin1()) + "lixo").toBase64())},
      {"a bomb that inflates past the limit", CompactaDocZip(baBomba)},
      {"a trailer that lies about the size", [&] {
         QByteArray ba = QByteArray::fromBase64(sValido.toLatin1());
         // The last four bytes of a gzip member hold the unpacked size, low byte first. For <a/>
         // that byte is 4, and here it becomes 5 while the data and the checksum stay right.
         ba[ba.size() - 4] = char(ba[ba.size() - 4] + 1);
         return QString::fromLatin1(ba.toBase64());
       }()},
      {"bytes that are not UTF-8", CompactaDocZip(baLatin1)},
  };
  for (const auto& [sNome, sTexto] : casos)
    EXPECT_THROW(DescompactaXML(sTexto), EServicoFiscal) << sNome;
  // Shows that the packed size gives no warning: the limit has to be applied to what comes out.
  EXPECT_LT(CompactaDocZip(baBomba).size(), 100000) << "the bomb is small when packed";
}

TEST(RespostaDoIntegrador, InteirosForaDaFaixaRecusados)
{
  TValorRetorno v;
  // The first two values are the ends of the signed 32-bit range. A number in quotes and a whole
  // number written as 3.0 are accepted as integers.
  LeValorRetorno(QStringLiteral("{\"RetornoIntegradorList\": [{\"IdReferenciaClient\": 2147483647, "
                                "\"IdPagamento\": \"-2147483648\", \"IdFila\": 3.0}]}"),
                 v);
  // Stops the test here if the list is empty, since the lines below index its first element.
  ASSERT_EQ(v.RetornoIntegradorList.size(), 1);
  EXPECT_EQ(v.RetornoIntegradorList[0].IdReferenciaClient, 2147483647);
  EXPECT_EQ(v.RetornoIntegradorList[0].IdPagamento, -2147483648LL);
  EXPECT_EQ(v.RetornoIntegradorList[0].IdFila, 3);
  // The first two are one step past each end of the range; 1e300 and 9.3e18 do not fit even in 64
  // bits, whose maximum is about 9.22e18; 1.5 is not whole.
  for (const char* sNumero : {"2147483648", "-2147483649", "1e300", "-1e300", "9.3e18", "1.5"})
    EXPECT_THROW(LeValorRetorno(QStringLiteral("{\"RetornoIntegradorList\": [{\"IdPagamento\": %1}]}")
                                    .arg(QLatin1String(sNumero)),
                                v),
                 EServicoFiscal)
        << sNumero;
}
