// The NF-e event operations of the fiscal module against the loopback fiscal service: where each
// goes, what it sends (valid against the published schema, signed), what it answers, and the
// authority's answer saved in the issued-document folder.

#include "tests/modules/fiscal/OperacoesFiscaisTeste.h"

#include "tests/fiscal/nfe400/ValidaEsquema.h"

#include "app/Texto.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString Tag(const QString& sXml, const char* sTag) { return ExtraiTagXML(sXml, QLatin1String(sTag), false); }

QString Esquema(const char* s) { return ArquivoFixture(QStringLiteral("schemas/events/") + QLatin1String(s)); }

class EventosNfe : public OperacoesFiscaisTeste
{
protected:
  // Outputs of the last operation, with the caller's values before it.
  QString sDescr = u"antes"_qs, sProtocolo = u"antes"_qs, sXml = u"antes"_qs, sXmlEnvio = u"antes"_qs;
  int iStatus = -1;

  bool Manifesta(const QString& sTipo, const QString& sChave, const QString& sMotivo = QString(), int iSeq = 1)
  {
    return Funcoes().EventoNFe(1, 1, iSeq, sTipo, sChave, QString(), sMotivo, 7, sDescr, sProtocolo, iStatus, sXml,
                               sXmlEnvio, QString());
  }
};

} // namespace

TEST_F(EventosNfe, CienciaDaOperacaoAceitaESalva)
{
  const QString K = ChaveRevenda();
  Responde(u"/manifesto"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"135"_qs, K));
  ASSERT_TRUE(Manifesta(u"210210"_qs, K)) << sDescr.toStdString();
  EXPECT_EQ(iStatus, 135);
  EXPECT_EQ(sDescr, "Motivo 135");
  EXPECT_EQ(sProtocolo, "135240000000077");
  EXPECT_TRUE(sXml.startsWith(u"<retEnvEvento"_qs));
  const QString sEnviado = EventoRecebido(u"/manifesto"_qs);
  EXPECT_TRUE(sXmlEnvio.contains(u"<descEvento>Ciencia da Operacao</descEvento>"_qs))
      << "the request as the event object wrote it";
  EXPECT_EQ(ErrosDeEsquema(sEnviado, Esquema("manifestation/envConfRecebto_v1.00.xsd")), "");
  EXPECT_EQ(FalhaAssinatura(sEnviado), "");
  EXPECT_EQ(Tag(sEnviado, "cOrgao"), "91") << "the manifestation organ of the state's row";
  EXPECT_TRUE(Tag(sEnviado, "dhEvento").endsWith(u"-03:00"_qs)) << "the dealership's FUSO_HORARIO (180)";
  EXPECT_EQ(Tag(sEnviado, "idLote"), "000000000000007");
  EXPECT_EQ(PedidosEm(u"/manifesto"_qs).value(0).sClienteCN, "REVENDA DE TESTE:27373722000148");
  // The answer is kept as <key><sequence>-eve.xml, with CR LF line ends.
  EXPECT_EQ(LeArquivo(K + u"01-eve.xml"_qs), sXml);

  // Without the manifestation address the event service takes it; sequence 12 names the file.
  Executa({u"update GER_NFE_WEBSERVICE set HOM_MANIFESTO_DEST = null"_qs});
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  Responde(u"/evento"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"135"_qs, K, u"210200"_qs));
  ASSERT_TRUE(Manifesta(u"210200"_qs, K, QString(), 12));
  EXPECT_EQ(PedidosEm(u"/evento"_qs).size(), 1);
  EXPECT_TRUE(QFile::exists(Emitidas(K + u"12-eve.xml"_qs)));
}

TEST_F(EventosNfe, RecusadoEFalhaNaoSalvam)
{
  const QString K = ChaveRevenda();
  // Refused by the authority: False with its status and reason; the event XML and protocol
  // outputs keep the caller's values, and the answer is not saved.
  Responde(u"/manifesto"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"573"_qs, K));
  EXPECT_FALSE(Manifesta(u"210220"_qs, K));
  EXPECT_EQ(iStatus, 573);
  EXPECT_EQ(sDescr, "Motivo 573");
  EXPECT_EQ(sXml, "antes");
  EXPECT_EQ(sXmlEnvio, "antes");
  EXPECT_EQ(sProtocolo, "antes");
  EXPECT_FALSE(QFile::exists(Emitidas(K + u"01-eve.xml"_qs)));
  // A correction letter refused the same way.
  Responde(u"/evento"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"501"_qs, K, u"110110"_qs));
  EXPECT_FALSE(Funcoes().CartaCorrecaoNFe(1, 1, 1, K, u"Correcao do peso bruto do volume"_qs, 3, sDescr, sProtocolo,
                                          iStatus, sXml, sXmlEnvio));
  EXPECT_EQ(iStatus, 501);
  EXPECT_EQ(sXml, "antes");
  EXPECT_EQ(sProtocolo, "antes");
  // A cancellation refused: its XML and protocol outputs untouched too.
  Responde(u"/cancela"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"218"_qs, K, u"110111"_qs));
  QString sProtCanc = u"null"_qs, sDanfe = u"antes"_qs;
  EXPECT_FALSE(Funcoes().CancelaNFe(1, 1, K, u"135240000000001"_qs, u"Cancelada por erro de digitação"_qs, QString(),
                                    QString(), 5, sDescr, sProtCanc, iStatus, sXml, sDanfe, QString(), 0));
  EXPECT_EQ(iStatus, 218);
  EXPECT_EQ(sDescr, "Motivo 218");
  EXPECT_EQ(sProtCanc, "null");
  EXPECT_EQ(sXml, "antes");
  EXPECT_EQ(sDanfe, "antes");
  EXPECT_FALSE(QFile::exists(Emitidas(K + u"-can.xml"_qs)));

  // The library fails ("9000"): False, the outputs other than the reason and the status keep
  // the caller's values.
  sXml = sXmlEnvio = sProtocolo = u"antes"_qs;
  Executa({u"update GER_NFE_WEBSERVICE set HOM_MANIFESTO_DEST = 'https://127.0.0.1:1/fechado'"_qs});
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  EXPECT_FALSE(Manifesta(u"210210"_qs, K));
  EXPECT_EQ(iStatus, 9000);
  EXPECT_TRUE(sDescr.startsWith(u"Erro ao executar módulo [TrovDmsNfeCon]]: "_qs));
  EXPECT_EQ(sXml, "antes");
  EXPECT_EQ(sXmlEnvio, "antes");
  EXPECT_EQ(sProtocolo, "antes");

  // A status that is no number is 99.
  Responde(u"/evento"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"abc"_qs, K));
  Funcoes().EventoNFe(1, 1, 1, u"110111"_qs, K, QString(), QString(), 1, sDescr, sProtocolo, iStatus, sXml, sXmlEnvio,
                      QString());
  EXPECT_EQ(iStatus, 99);
}

TEST_F(EventosNfe, ChaveDeEmitenteComCnpjAlfanumericoSalva)
{
  // A supplier whose CNPJ carries letters (12.ABC.345/01DE-35): the manifestation's answer is
  // kept under its key like any other.
  const QString K = u"41170712ABC34501DE35550010000463201612756521"_qs;
  Responde(u"/manifesto"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"135"_qs, K));
  ASSERT_TRUE(Manifesta(u"210210"_qs, K)) << sDescr.toStdString();
  EXPECT_EQ(iStatus, 135);
  EXPECT_EQ(Tag(EventoRecebido(u"/manifesto"_qs), "chNFe"), K);
  EXPECT_EQ(LeArquivo(K + u"01-eve.xml"_qs), sXml);
}

TEST_F(EventosNfe, NomeDoArquivoSoDentroDaPasta)
{
  // An accepted answer for a key that is not 44 digits is not written anywhere, and the
  // caller learns why in the reason.
  const QString sChaveMa = u"../../../../tmp/x"_qs;
  Responde(u"/manifesto"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"135"_qs, ChaveRevenda()));
  Manifesta(u"210210"_qs, sChaveMa);
  EXPECT_EQ(iStatus, 135);
  EXPECT_TRUE(sDescr.contains(u"[XML de retorno não salvo: chave de acesso inválida"_qs)) << sDescr.toStdString();
  EXPECT_TRUE(QDir(Emitidas(QString())).entryList(QDir::Files).isEmpty());

  // A folder that cannot be written: the event stands, the reason tells the failure.
  const QString sArquivo = pastaEmitidas.filePath(u"arquivo"_qs);
  QFile f(sArquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  Executa({QStringLiteral("update GER_REVENDA set PASTA_NFE_EMITIDA = '%1'").arg(sArquivo + u"/sub"_qs)});
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  EXPECT_TRUE(Manifesta(u"210210"_qs, ChaveRevenda()));
  EXPECT_EQ(iStatus, 135);
  EXPECT_TRUE(sDescr.startsWith(u"Motivo 135 [XML de retorno não salvo: não foi possível criar a pasta"_qs));
}

TEST_F(EventosNfe, CartaDeCorrecao)
{
  const QString K = ChaveRevenda();
  Responde(u"/evento"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"135"_qs, K, u"110110"_qs));
  ASSERT_TRUE(Funcoes().CartaCorrecaoNFe(1, 1, 1, K, u"  Corrige o <xCondUso> & o peso bruto para 10 kg  "_qs, 3,
                                         sDescr, sProtocolo, iStatus, sXml, sXmlEnvio));
  const QString sEnviado = EventoRecebido(u"/evento"_qs);
  EXPECT_EQ(ErrosDeEsquema(sEnviado, Esquema("cce/envCCe_v1.00.xsd")), "");
  EXPECT_EQ(FalhaAssinatura(sEnviado), "");
  EXPECT_EQ(Tag(sEnviado, "xCorrecao"), "Corrige o &lt;xCondUso&gt; e o peso bruto para 10 kg");
  EXPECT_EQ(Tag(sEnviado, "cOrgao"), "35");
  EXPECT_TRUE(QFile::exists(Emitidas(K + u"01-cce.xml"_qs)));
  // The correction-letter address wins when the state has one.
  Executa({QStringLiteral("update GER_NFE_WEBSERVICE set HOM_CARTA_CORRECAO = '%1'").arg(servidor.Url(u"/cce"_qs))});
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  Responde(u"/cce"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"135"_qs, K, u"110110"_qs));
  ASSERT_TRUE(Funcoes().CartaCorrecaoNFe(1, 1, 2, K, u"Segunda correcao do documento"_qs, 4, sDescr, sProtocolo,
                                         iStatus, sXml, sXmlEnvio));
  EXPECT_EQ(PedidosEm(u"/cce"_qs).size(), 1);
  EXPECT_TRUE(QFile::exists(Emitidas(K + u"02-cce.xml"_qs)));
}

TEST_F(EventosNfe, Cancelamento)
{
  const QString K = ChaveRevenda();
  Responde(u"/cancela"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"135"_qs, K, u"110111"_qs));
  QString sProtCanc = u"null"_qs, sDanfe = u"antes"_qs;
  ASSERT_TRUE(Funcoes().CancelaNFe(1, 1, K, u"135240000000001"_qs, u"Cancelada por erro de digitação"_qs, QString(),
                                   QString(), 5, sDescr, sProtCanc, iStatus, sXml, sDanfe, QString(), 3));
  EXPECT_EQ(iStatus, 135);
  EXPECT_EQ(sProtCanc, "135240000000077") << "\"null\": the event's protocol comes back";
  EXPECT_EQ(sDanfe, "antes");
  const QString sEnviado = EventoRecebido(u"/cancela"_qs);
  EXPECT_EQ(ErrosDeEsquema(sEnviado, Esquema("cancel/envEventoCancNFe_v1.00.xsd")), "");
  EXPECT_EQ(FalhaAssinatura(sEnviado), "");
  EXPECT_EQ(Tag(sEnviado, "nProt"), "135240000000001");
  EXPECT_EQ(Tag(sEnviado, "tpEvento"), "110111");
  EXPECT_EQ(Tag(sEnviado, "xJust"), "Cancelada por erro de digitacao");
  EXPECT_EQ(LeArquivo(K + u"-can.xml"_qs), sXml) << "the key alone, whatever the sequence";

  // A protocol given is sent and comes back unchanged.
  sProtCanc = u"135240000000055"_qs;
  Funcoes().CancelaNFe(1, 1, K, u"135240000000001"_qs, u"Cancelada por erro de digitação"_qs, QString(), QString(), 5,
                       sDescr, sProtCanc, iStatus, sXml, sDanfe, QString(), 0);
  EXPECT_EQ(sProtCanc, "135240000000055");
  EXPECT_EQ(Tag(EventoRecebido(u"/cancela"_qs), "nProt"), "135240000000055");

  // Organ "0" of a virtual authoriser: the national environment, 91.
  Executa({u"update GER_NFE_WEBSERVICE set HOM_ORGAO_CANCEL = '0', TIPO_AUTORIZADO = 'SV' where WS_UF = 'SP'"_qs});
  Funcoes().CancelaNFe(1, 1, K, u"135240000000001"_qs, u"Cancelada por erro de digitação"_qs, QString(), QString(), 5,
                       sDescr, sProtCanc, iStatus, sXml, sDanfe, QString(), 0);
  EXPECT_EQ(Tag(EventoRecebido(u"/cancela"_qs), "cOrgao"), "91");
  Executa({u"update GER_NFE_WEBSERVICE set TIPO_AUTORIZADO = 'N' where WS_UF = 'SP'"_qs});
  Funcoes().CancelaNFe(1, 1, K, u"135240000000001"_qs, u"Cancelada por erro de digitação"_qs, QString(), QString(), 5,
                       sDescr, sProtCanc, iStatus, sXml, sDanfe, QString(), 0);
  EXPECT_EQ(Tag(EventoRecebido(u"/cancela"_qs), "cOrgao"), "35");
}

TEST_F(EventosNfe, CancelamentoEmContingencia)
{
  // Emission type 7: the contingency state's services; the application's addresses are the
  // dealership's again afterwards, also after an exception.
  const QString K = ChaveRevenda(u"55"_qs, u"7"_qs);
  const QString sEvento = Apl().WsNfeEvento(), sCancelamento = Apl().WsNfeCancelamento();
  Responde(u"/pr/cancela"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"101"_qs, K, u"110111"_qs));
  QString sProtCanc, sDanfe;
  ASSERT_TRUE(Funcoes().CancelaNFe(1, 1, K, u"135240000000001"_qs, u"Cancelamento em contingencia"_qs, QString(),
                                   QString(), 5, sDescr, sProtCanc, iStatus, sXml, sDanfe, QString(), 0));
  EXPECT_EQ(PedidosEm(u"/pr/cancela"_qs).size(), 1);
  EXPECT_EQ(iStatus, 101);
  EXPECT_TRUE(QFile::exists(Emitidas(K + u"-can.xml"_qs)));
  EXPECT_EQ(Apl().WsNfeEvento(), sEvento);
  EXPECT_EQ(Apl().WsNfeCancelamento(), sCancelamento);

  Executa({u"alter table GER_NFE_WEBSERVICE drop HOM_ORGAO_CANCEL"_qs});
  EXPECT_ANY_THROW(Funcoes().CancelaNFe(1, 1, K, u"135240000000001"_qs, u"Cancelamento em contingencia"_qs, QString(),
                                        QString(), 5, sDescr, sProtCanc, iStatus, sXml, sDanfe, QString(), 0));
  EXPECT_EQ(Apl().WsNfeEvento(), sEvento);
  EXPECT_EQ(Apl().WsNfeCancelamento(), sCancelamento);

  // Cancellation of an event (110001): the event service and the dealership's state.
  Responde(u"/evento"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"135"_qs, K, u"110001"_qs));
  Funcoes().CancelaNFe(1, 1, ChaveRevenda(), u"135240000000001"_qs, u"110110"_qs, QString(), QString(), 5, sDescr,
                       sProtCanc, iStatus, sXml, sDanfe, u"110001"_qs, 2);
  const QString sEnviado = EventoRecebido(u"/evento"_qs);
  EXPECT_EQ(ErrosDeEsquema(sEnviado, Esquema("generic/envEvento_v1.00.xsd")), "");
  EXPECT_EQ(Tag(sEnviado, "tpEventoAut"), "110110");
  EXPECT_EQ(Tag(sEnviado, "nSeqEvento"), "2");
}

TEST_F(EventosNfe, DemaisEventosEDesviosAoMiddleware)
{
  const QString K = ChaveRevenda();
  Responde(u"/evento"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, QString(), K));
  Responde(u"/manifesto"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, QString(), K));
  Responde(u"/reforma"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, QString(), K));

  // ICMS extension: saved for the batch's 128.
  ASSERT_TRUE(Funcoes().EventoProrrogSuspICMS(1, 1, 1, u"111500"_qs, K, QString(), u"  Pedido de prorrogação  "_qs,
                                              u"135240000000001"_qs, 8, sDescr, sProtocolo, iStatus, sXml, sXmlEnvio,
                                              QString()));
  EXPECT_EQ(iStatus, 128);
  EXPECT_EQ(Tag(EventoRecebido(u"/evento"_qs), "descEvento"), "Pedido de prorrogacao");
  EXPECT_EQ(ErrosDeEsquema(EventoRecebido(u"/evento"_qs), Esquema("generic/envEvento_v1.00.xsd")), "");
  EXPECT_TRUE(QFile::exists(Emitidas(K + u"01-eve.xml"_qs)));

  // Interested party, to the manifestation address.
  ASSERT_TRUE(Funcoes().EventoAtorInteressado(1, 1, 2, u"110150"_qs, K, QString(), QString(), 9, sDescr, sProtocolo,
                                              iStatus, sXml, sXmlEnvio, 0, QString(), QString(), u"59594315000157"_qs,
                                              u"1"_qs));
  EXPECT_EQ(Tag(EventoRecebido(u"/manifesto"_qs), "autXML"), "<CNPJ>59594315000157</CNPJ>");
  EXPECT_EQ(FalhaAssinatura(EventoRecebido(u"/manifesto"_qs)), "");

  // CBS/IBS, to the address given, organ 91.
  ASSERT_TRUE(Funcoes().EventoCBSIBS(1, 1, 3, u"211124"_qs, K, u"1"_qs, servidor.Url(u"/reforma"_qs), u"Perecimento"_qs,
                                     QString(), 10, sDescr, sProtocolo, iStatus, sXml, sXmlEnvio, QString(), u"KG"_qs,
                                     1, 2, 3.5, 0, 0, QDateTime(), 0, 0, 0, 0));
  const QString sReforma = EventoRecebido(u"/reforma"_qs);
  EXPECT_EQ(Tag(sReforma, "cOrgao"), "91");
  EXPECT_TRUE(sReforma.contains(u"<gPerecimento nItem=\"1\"><vIBS>1.00</vIBS><vCBS>2.00</vCBS><gControleEstoque>"
                                "<qPerecimento>3.5000</qPerecimento><uPerecimento>KG</uPerecimento>"_qs));
  EXPECT_EQ(ErrosDeEsquema(sReforma, Esquema("generic/envEvento_v1.00.xsd")), "");

  // ECONF.
  ASSERT_TRUE(Funcoes().EventoECONF(1, 1, 1, u"110750"_qs, K, QString(), QString(), 11, sDescr, sProtocolo, iStatus,
                                    sXml, sXmlEnvio, QString(), u"99"_qs, u"0"_qs, QString(), QString(), QString(),
                                    QString(), QString(), QString(), QString(), 150.5,
                                    QDateTime(QDate(2024, 6, 10), QTime())));
  EXPECT_TRUE(EventoRecebido(u"/evento"_qs)
                  .contains(u"<tPag>99</tPag><xPag>OUTROS</xPag><vPag>150.50</vPag>"
                            "<dPag>2024-06-10</dPag>"_qs));

  // With NFC-e through the middleware, an NFC-e key goes there (kind MD); this library does not
  // speak the middleware's event routes, so the call fails without reaching any service.
  Executa({u"update GER_REVENDA set USA_NFCE = 'S'"_qs});
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  const int iPedidos = servidor.Pedidos.size();
  EXPECT_FALSE(Manifesta(u"210210"_qs, ChaveRevenda(u"65"_qs)));
  EXPECT_EQ(iStatus, 9000);
  EXPECT_TRUE(sDescr.contains(u"middleware (tipo MD)"_qs));
  EXPECT_FALSE(Funcoes().CartaCorrecaoNFe(1, 1, 1, ChaveRevenda(u"59"_qs), u"Correcao de texto qualquer"_qs, 1, sDescr,
                                          sProtocolo, iStatus, sXml, sXmlEnvio));
  EXPECT_TRUE(sDescr.contains(u"middleware (tipo SS)"_qs));
  EXPECT_EQ(servidor.Pedidos.size(), iPedidos);
  // Model 55 stays with the state's service.
  EXPECT_TRUE(Manifesta(u"210210"_qs, K));
}

TEST_F(EventosNfe, OrgaoEFusoDoCliente)
{
  ServicosFiscais().ObtemActiveTimeBias = [] { return 120; };
  Executa({u"update GER_REVENDA set FUSO_HORARIO = null"_qs});
  EXPECT_EQ(Funcoes().ObtemFusoHorario(), 120);
  Executa({u"update GER_REVENDA set FUSO_HORARIO = 240"_qs});
  EXPECT_EQ(Funcoes().ObtemFusoHorario(), 240);

  // The organ of the events: the column, else 91 for a virtual authoriser, else the state's.
  EXPECT_EQ(ServicosFiscais().BuscaOrgaoEvento(1, 1), "35");
  Executa({u"update GER_NFE_WEBSERVICE set HOM_ORGAO_EVENTO = '0', TIPO_AUTORIZADO = 'SV' where WS_UF = 'SP'"_qs});
  EXPECT_EQ(ServicosFiscais().BuscaOrgaoEvento(1, 1), "91");
  Executa({u"update GER_NFE_WEBSERVICE set TIPO_AUTORIZADO = null where WS_UF = 'SP'"_qs,
           u"update GER_ESTADO set ORGAO_RECEPCAO_EVENTO_NFE = '77' where UF = 'SP'"_qs});
  EXPECT_EQ(ServicosFiscais().BuscaOrgaoEvento(1, 1), "77");
  Executa({u"update GER_NFE_WEBSERVICE set HOM_ORGAO_CCORRECAO = '44' where WS_UF = 'SP'"_qs,
           u"update GER_NFE_WEBSERVICE set HOM_CARTA_CORRECAO = 'https://cce' where WS_UF = 'SP'"_qs});
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  EXPECT_EQ(ServicosFiscais().BuscaOrgaoEvento(1, 1), "44");
  EXPECT_EQ(ServicosFiscais().OrgaoEventoRevenda(1, 1, true), "91");
  Executa({u"update GER_NFE_WEBSERVICE set HOM_ORGAO_MANDEST = null where WS_UF = 'SP'"_qs});
  EXPECT_EQ(ServicosFiscais().OrgaoEventoRevenda(1, 1, true), "77");
}

TEST_F(EventosNfe, ValoresDeImplantacaoDaConfiguracaoDoPrograma)
{
  // The program settings, in a folder of the test's own.
  QTemporaryDir pastaConfiguracao;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, pastaConfiguracao.path());
  {
    QSettings c(QSettings::IniFormat, QSettings::UserScope, u"TrovDMS"_qs, u"AtualizaDadosXMLEntradaNota"_qs);
    c.setValue(u"Fiscal/RaizCnpjTeste"_qs, CNPJ_REVENDA.left(8));
    c.setValue(u"Fiscal/GuidPOSPadrao"_qs, u"GUID-DA-CONFIGURACAO"_qs);
    // The loopback service stands for the national environment's domain.
    c.setValue(u"Fiscal/DominioAmbienteNacional"_qs, QStringLiteral("127.0.0.1:%1/").arg(servidor.serverPort()));
  }
  TServicosFiscais s(Apl(), con.Conexao(), *geral.Servidor(), pBibliotecaNfe);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  EXPECT_EQ(s.sPbGuidPOSPadrao, "GUID-DA-CONFIGURACAO");

  // The test root: homologation addresses in production.
  Executa({u"update GER_REVENDA set NFE_AMBIENTE = 1"_qs});
  s.CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  EXPECT_EQ(Apl().WsNfeEvento(), servidor.Url(u"/evento"_qs));

  // The national domain: an event to that address goes to organ 91.
  const QString K = ChaveRevenda();
  Responde(u"/evento"_qs, "NFeRecepcaoEvento4", RetEnvEvento(u"128"_qs, u"135"_qs, K, u"110110"_qs));
  ASSERT_TRUE(s.CartaCorrecaoNFe(1, 1, 1, K, u"Correcao do peso bruto do volume"_qs, 1, sDescr, sProtocolo, iStatus,
                                 sXml, sXmlEnvio, 0, QString()))
      << sDescr.toStdString();
  EXPECT_EQ(Tag(EventoRecebido(u"/evento"_qs), "cOrgao"), "91");
}
