// The dealership's NF-e settings loaded into the application object, the availability check of
// the services, and the DANFE print settings.

#include "tests/modules/fiscal/DistribuicaoTeste.h"

#include "fiscal/services/NfeDMSServer.h"
#include "modules/fiscal/AjustesFiscais.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Fills a test database with service addresses that are plain markers, loads the settings of a
// dealership and compares what reaches the application object. The constructor writes the rows
// shared by the cases; a case then updates the few columns it is about and runs the load, or an
// operation, so that the change shows. Requests that do go out end at the loopback server, which
// answers with `resposta` and keeps what it heard in Pedidos, so a case can check both the answer
// and whether anything was sent. The last test needs no database and reads settings files alone.
class ParametrosNfe : public DistribuicaoTeste
{
protected:
  ParametrosNfe()
  {
    QStringList lAtribuicoes;
    // Each service column receives its own name as its address, once per prefix: 8 services by 2
    // prefixes give 16 assignments. An address read back then tells which column it came from, and
    // a swap between production and homologation cannot pass.
    for (const char* s : {"NFERECEPCAO", "NFERETRECEPCAO", "NFECANCELAMENTO", "NFEINUTILIZACAO", "NFECONSULTAPROTOCOLO",
                          "NFEEVENTO", "CARTA_CORRECAO", "MANIFESTO_DEST"})
      for (const char* p : {"PRO_", "HOM_"}) {
        // Both markers are used twice, so "PRO_" and "NFEEVENTO" give PRO_NFEEVENTO =
        // 'PRO_NFEEVENTO'.
        lAtribuicoes << QStringLiteral("%1%2 = '%1%2'").arg(QLatin1String(p), QLatin1String(s));
      }
    // The order matters: the first two updates have no "where" and reach every row present, so the
    // PR row is inserted after them to keep its own addresses. Inserted earlier, PR_PRO_REC would
    // be overwritten with PRO_NFERECEPCAO and the contingency checks could not tell the two states
    // apart.
    Executa({QStringLiteral("update GER_NFE_WEBSERVICE set TIPO_SINCRONIA = 'S', PRO_DISTRIBUICAO_NFE = 'PRO_DIST',"
                            " PRO_NFESTATUSSERVICO = 'PRO_STATUS'"),
             QStringLiteral("update GER_NFE_WEBSERVICE set %1").arg(lAtribuicoes.join(u',')),
             u"insert into GER_ESTADO (UF, COD_UF) values ('PR', 41)"_qs,
             u"insert into GER_NFE_WEBSERVICE (WS_UF, VERSAO, TIPO_SINCRONIA, PRO_NFERECEPCAO, HOM_NFERECEPCAO,"
             " PRO_NFEEVENTO, HOM_NFEEVENTO) values ('PR', '4.00', 'A', 'PR_PRO_REC', 'PR_HOM_REC', 'PR_PRO_EVE',"
             " 'PR_HOM_EVE')"_qs,
             u"update GER_REVENDA set NFE_UF_CONTINGENCIA = 'PR', NFCE_ENDERECO = 'https://vexa/',"
             " WS_INTEGRACAO_NFE = 'https://integracao', PATH_SCHEMA_NFE = '/schemas', PASTA_NFE_EMITIDA = '/emitidas',"
             " DIR_ARQUIVOS_TXT = '/txt', NFE_TIPO_SVC = 'SVC-AN', DOWNLOAD_DOC_CNPJ_REVENDA = 'S'"_qs});
  }
};

} // namespace

// Three loads in a row, each over the values left by the one before. The test root set for the
// second load is still in force in the third.
TEST_F(ParametrosNfe, CarregaEnderecosDoAmbiente)
{
  // Value 1 selects the PRO_ columns. The cases that leave NFE_AMBIENTE as it was get the HOM_
  // ones.
  Executa({u"update GER_REVENDA set NFE_AMBIENTE = 1"_qs});
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  EXPECT_EQ(Apl().NfeTipoUtilizacao(), "WS");
  EXPECT_EQ(Apl().WsIntegracaoNfe(), "https://integracao");
  EXPECT_EQ(Apl().NfeAmbiente(), 1);
  EXPECT_EQ(Apl().NfeCodigoUf(), 35);
  EXPECT_EQ(Apl().NfeCertificado(), "REVENDA");
  EXPECT_EQ(Apl().PasswordCertificado(), CertificadosTeste().sSenhaRevenda) << "deciphered";
  EXPECT_EQ(Apl().PathSchemaNfe(), "/schemas");
  EXPECT_EQ(Apl().PathNfeEmitida(), "/emitidas");
  EXPECT_EQ(Apl().DiretorioTxtContigencia(), "/txt");
  EXPECT_EQ(Apl().VersaoNfeOrigem(), "4.00");
  EXPECT_EQ(Apl().SincroniaNfeOrigem(), "S");
  EXPECT_EQ(Apl().WsNfeRecepcao(), "PRO_NFERECEPCAO");
  EXPECT_EQ(Apl().WsNfeCartaCorrecao(), "PRO_CARTA_CORRECAO");
  EXPECT_EQ(Apl().WsNfeDistribuicaoDFe(), "PRO_DIST");
  EXPECT_EQ(Apl().WsNfeStatusServico(), "PRO_STATUS");

  // A dealership of the test root gets the homologation addresses even in production.
  TServicosFiscais& s = Funcoes().Servidor()->ServicosFiscais();
  // The root is the first 8 of the 14 digits of a CNPJ. It is set on the server object and takes
  // effect at the next load, not on the addresses already loaded.
  s.sPbRaizCnpjTeste = CNPJ_REVENDA.left(8);
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  EXPECT_EQ(Apl().WsNfeRecepcao(), "HOM_NFERECEPCAO");
  // The constructor fills only PRO_DISTRIBUICAO_NFE, so the homologation column still holds the
  // loopback address.
  EXPECT_EQ(Apl().WsNfeDistribuicaoDFe(), servidor.Url(u"/nfe"_qs));

  // Contingency addresses follow NFE_AMBIENTE alone.
  Executa({u"update GER_REVENDA set NFE_TIPO_CONTINGENCIA = 'S'"_qs});
  // The earlier loads have already turned this on from the 'S' in the row. Turning it off first
  // makes the check below prove that this load writes it.
  Apl().SetDownloadDocCnpjRevenda(false);
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  // The row read is that of NFE_UF_CONTINGENCIA, PR. The test root that gave HOM_NFERECEPCAO above
  // does not turn this one into PR_HOM_REC.
  EXPECT_EQ(Apl().WsNfeRecepcaoSVC(), "PR_PRO_REC");
  EXPECT_EQ(Apl().WsNfeEventoSVC(), "PR_PRO_EVE");
  EXPECT_EQ(Apl().TipoContingenciaSVC(), "SVC-AN");
  EXPECT_EQ(Apl().SincroniaNfeSVC(), "A");
  EXPECT_TRUE(Apl().DownloadDocCnpjRevenda());
}

// The same rows are loaded for two document kinds, and the third argument decides the route: NF-e
// follows TIPOINT_NFE to the middleware, NFC-e follows SISTEMA_SAT.
TEST_F(ParametrosNfe, MiddlewareESat)
{
  Executa({u"update GER_EMPRESA set TIPOINT_NFE = 'M'"_qs,
           u"update GER_REVENDA set NFE_TIPO_CONTINGENCIA = 'S', SISTEMA_SAT = 1"_qs});
  // A value that no row holds: finding it again after the load shows that the contingency address
  // was left alone, not cleared or replaced.
  Apl().SetWsNfeRecepcaoSVC(u"antes"_qs);
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  EXPECT_EQ(Apl().NfeTipoUtilizacao(), "MI");
  EXPECT_EQ(Apl().WsNfeRecepcao(), "https://vexa/NFe/Autoriza");
  EXPECT_EQ(Apl().WsNfeStatusServico(), "https://vexa/Vexa/Consulta_Status");
  EXPECT_EQ(Apl().WsNfeDistribuicaoDFe(), "https://vexa/NFe/GetChaves_Destinacao");
  EXPECT_EQ(Apl().WsNfeManifestoDest(), "https://vexa/NFEntrada/ManifestaXml");
  // Both event columns of the state row are filled, so an empty value here shows that state
  // addresses do not stand in for an operation without a middleware path.
  EXPECT_EQ(Apl().WsNfeEvento(), "");
  EXPECT_EQ(Apl().WsNfeDistribuicaoCTe(), servidor.Url(u"/cte"_qs)) << "the state address stays";
  EXPECT_EQ(Apl().TipoContingenciaNFe(), "") << "no contingency through the middleware";
  EXPECT_EQ(Apl().WsNfeRecepcaoSVC(), "antes");

  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFCe"_qs);
  EXPECT_EQ(Apl().NfeTipoUtilizacao(), "SS") << "NFC-e with SAT";
  EXPECT_EQ(Apl().WsNfeRecepcao(), "HOM_NFERECEPCAO") << "state addresses for NFC-e";
  EXPECT_EQ(Apl().TipoContingenciaNFe(), "S");
}

TEST_F(ParametrosNfe, SemLinhaTudoVazio)
{
  // Dealership 99 has no row. The load does not raise: texts come out empty and numbers 0.
  Funcoes().CarregaParamNfeRevenda(1, 99, u"NFe"_qs);
  EXPECT_EQ(Apl().NfeTipoUtilizacao(), "");
  EXPECT_EQ(Apl().NfeAmbiente(), 0);
  EXPECT_EQ(Apl().WsNfeDistribuicaoDFe(), "");
}

// The answer and the status must be read together. False comes with "9909" when the address cannot
// be reached, but a query that fails after the address was reached still answers True, with "9000"
// in the status.
TEST_F(ParametrosNfe, DisponibilidadeDosServicos)
{
  // Direct integration: the internet check reaches the status service's address, then the
  // status is asked there.
  Executa({QStringLiteral("update GER_NFE_WEBSERVICE set HOM_NFESTATUSSERVICO = '%1' where WS_UF = 'SP'")
               .arg(servidor.Url(u"/status"_qs))});
  resposta = TRespostaFiscal{
      200, "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
           "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><cStat>107</cStat>"
           "<xMotivo>Servico em Operacao</xMotivo></retConsStatServ></soap:Body></soap:Envelope>"};
  // Preset texts, so that the checks below prove both outputs were written by the call.
  QString sDescricao = u"antes"_qs, sStatus = u"antes"_qs;
  EXPECT_TRUE(Funcoes().VerificaServidoNFeZEP(1, 1, sDescricao, sStatus, true, u"NFe"_qs));
  EXPECT_EQ(sStatus, "107");
  EXPECT_EQ(sDescricao, "Servico em Operacao");
  // A single request for two stages: the internet check only connects and sends no request of its
  // own. The assertion stops the case here because the next line reads the first entry.
  ASSERT_EQ(servidor.Pedidos.size(), 1);
  EXPECT_EQ(servidor.Pedidos[0].sCaminho, "/status");

  // Not issuing: no status query.
  EXPECT_TRUE(Funcoes().VerificaServidoNFeZEP(1, 1, sDescricao, sStatus, false, u"NFe"_qs));
  // The status held "107" from the call before, so an empty text shows that it is cleared when no
  // query is made.
  EXPECT_EQ(sStatus, "");
  EXPECT_EQ(servidor.Pedidos.size(), 1);

  // The integration address plays no part: empty, the check still passes.
  Executa({u"update GER_REVENDA set WS_INTEGRACAO_NFE = ''"_qs});
  EXPECT_TRUE(Funcoes().VerificaServidoNFeZEP(1, 1, sDescricao, sStatus, true, u"NFe"_qs));
  EXPECT_EQ(sStatus, "107");

  // No connection to the status service: "9909", whatever the integration address.
  Executa({QStringLiteral("update GER_REVENDA set WS_INTEGRACAO_NFE = '%1'").arg(servidor.Url(u"/"_qs)),
           u"update GER_NFE_WEBSERVICE set HOM_NFESTATUSSERVICO = 'https://127.0.0.1:1/status' where WS_UF = 'SP'"_qs});
  // Nothing is expected to listen on port 1, so the connection fails, while the integration
  // address now points to the running loopback server. The False can therefore come only from the
  // status address.
  EXPECT_FALSE(Funcoes().VerificaServidoNFeZEP(1, 1, sDescricao, sStatus, true, u"NFe"_qs));
  EXPECT_EQ(sStatus, "9909");
  EXPECT_EQ(sDescricao, "Sem acesso a internet.");

  // A failing status query is told, and the answer stays True.
  Executa({QStringLiteral("update GER_NFE_WEBSERVICE set HOM_NFESTATUSSERVICO = '%1' where WS_UF = 'SP'")
               .arg(servidor.Url(u"/status"_qs))});
  // The server is reachable again and answers 503, so the connection check passes and the failure
  // falls in the query itself.
  resposta = TRespostaFiscal{503, "fora", "text/plain"};
  EXPECT_TRUE(Funcoes().VerificaServidoNFeZEP(1, 1, sDescricao, sStatus, true, u"NFe"_qs));
  EXPECT_EQ(sStatus, "9000");
  EXPECT_TRUE(sDescricao.startsWith(QStringLiteral("Erro ao executar módulo [TrovDmsNfeCon]")));

  // NFC-e through the middleware: only the probe, which this library cannot carry to the
  // middleware: "M9999" with the reason, and the services may not be used.
  Executa({u"update GER_REVENDA set USA_NFCE = 'S'"_qs});
  // Earlier steps have already left requests in the list, so the count is kept and compared at the
  // end instead of expecting an empty list.
  const int iPedidos = servidor.Pedidos.size();
  EXPECT_FALSE(Funcoes().VerificaServidoNFeZEP(1, 1, sDescricao, sStatus, true, u"NFCe"_qs));
  EXPECT_EQ(sStatus, "M9999");
  EXPECT_TRUE(sDescricao.startsWith(u"Trov VEXA-e Retornou: [Erro ao executar módulo [TrovDmsNfeCon]]: "_qs))
      << sDescricao.toStdString();
  EXPECT_TRUE(sDescricao.contains(u"ConsultaNfe pelo middleware (tipo MD) não disponível"_qs));
  EXPECT_TRUE(sDescricao.endsWith(u"]"_qs));
  EXPECT_EQ(servidor.Pedidos.size(), iPedidos);
}

// The operations do not report the refusal alike: most return False, VerificaServidoNFeZEP returns
// True with "9000" in the status, and the result of ConsultaNfe is read from its outputs alone.
TEST_F(ParametrosNfe, RotaDoMiddlewareRecusadaEmTodaOperacao)
{
  // TIPOINT_NFE 'M': every operation of the route answers "9000" before any connection; the
  // middleware's address is the loopback service, which hears nothing.
  Executa({u"update GER_EMPRESA set TIPOINT_NFE = 'M'"_qs,
           QStringLiteral("update GER_REVENDA set NFCE_ENDERECO = '%1'").arg(servidor.Url(u"/vexa/"_qs))});
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  // The rest of the case means something only on this route, so it stops here if the load chose
  // another.
  ASSERT_EQ(Apl().NfeTipoUtilizacao(), "MI");
  const QString K = u"35240627373722000148550010000001231000001238"_qs;
  // Only the common part of the message is compared, because the text before it names the
  // operation and changes from call to call.
  auto Recusado = [](const QString& sTexto) { return sTexto.contains(u"pelo middleware (tipo MI) não disponível"_qs); };

  // The two download helpers leave their result in the fixture's sStatus and sMotivo; the calls
  // further down use local variables.
  EXPECT_FALSE(BaixaNFe());
  EXPECT_EQ(sStatus, "9000");
  EXPECT_TRUE(Recusado(sMotivo)) << sMotivo.toStdString();
  EXPECT_FALSE(BaixaCTe());
  EXPECT_TRUE(Recusado(sMotivo)) << sMotivo.toStdString();

  QString sDescr, sSt, sProt, sXml, sEnv, sDanfe;
  int iStatus = 0;
  EXPECT_TRUE(Funcoes().VerificaServidoNFeZEP(1, 1, sDescr, sSt, true, u"NFe"_qs)) << "the caller judges the status";
  EXPECT_EQ(sSt, "9000");
  EXPECT_TRUE(Recusado(sDescr)) << sDescr.toStdString();
  EXPECT_FALSE(Funcoes().EventoNFe(1, 1, 1, u"210210"_qs, K, QString(), QString(), 1, sDescr, sProt, iStatus, sXml,
                                   sEnv, QString()));
  EXPECT_TRUE(Recusado(sDescr)) << sDescr.toStdString();
  EXPECT_FALSE(Funcoes().CartaCorrecaoNFe(1, 1, 1, K, u"Correcao do peso bruto do volume"_qs, 1, sDescr, sProt, iStatus,
                                          sXml, sEnv));
  EXPECT_TRUE(Recusado(sDescr)) << sDescr.toStdString();
  EXPECT_FALSE(Funcoes().CancelaNFe(1, 1, K, u"135240000000001"_qs, u"Cancelada por erro de digitacao"_qs, QString(),
                                    QString(), 1, sDescr, sProt, iStatus, sXml, sDanfe, QString(), 0));
  EXPECT_TRUE(Recusado(sDescr)) << sDescr.toStdString();
  EXPECT_FALSE(Funcoes().InutilizaNFE(2024, 55, 1, u"Numeracao saltada pelo sistema"_qs, 10, 20, sSt, sDescr, sProt,
                                      sXml));
  EXPECT_TRUE(Recusado(sDescr)) << sDescr.toStdString();
  QDateTime dt;
  Funcoes().ConsultaNfe(K, sSt, sDescr, sProt, dt, 0);
  EXPECT_EQ(sSt, "9000");
  EXPECT_TRUE(Recusado(sDescr)) << sDescr.toStdString();

  // Lets the loopback server handle a connection that may still be waiting in the event queue.
  // Without it an empty list could just mean that the server had not run yet.
  QCoreApplication::processEvents();
  EXPECT_TRUE(servidor.Pedidos.isEmpty());
  EXPECT_EQ(servidor.iRecusas, 0) << "no connection is tried";
}

TEST_F(ParametrosNfe, ConfiguracaoDoDanfe)
{
  Executa({u"update GER_REVENDA set LOGOMARCA = 'logo.png', USAR_4DECIMAIS_PECAS = 'S'"_qs});
  TImprimeDanfe danfe(1, 1, con.Conexao(), CHAVE_NFE);
  EXPECT_EQ(danfe.Logotipo(), "logo.png");
  EXPECT_TRUE(danfe.Utiliza4DecimaisPecas());
  EXPECT_EQ(danfe.MarcaDagua(), "");
  EXPECT_EQ(danfe.ChaveNfe(), CHAVE_NFE);
  // Dealership 2 has no settings row: the object is still built, with an empty logo and the
  // four-decimal option off.
  TImprimeDanfe semLinha(1, 2, con.Conexao(), CHAVE_NFE);
  EXPECT_EQ(semLinha.Logotipo(), "");
  EXPECT_FALSE(semLinha.Utiliza4DecimaisPecas());
}

// The files live in a temporary folder, so the settings of the machine running the test play no
// part.
TEST(AjustesFiscais, ValoresDaSuiteSemConfiguracao)
{
  QTemporaryDir dir;
  // This file is never created; QSettings treats a missing file as one without keys, so every
  // value read is the default.
  QSettings vazia(dir.filePath(u"vazia.ini"_qs), QSettings::IniFormat);
  const TAjustesFiscais padrao = TAjustesFiscais::DaConfiguracao(vazia);
  EXPECT_EQ(padrao.sRaizCnpjTeste, "99999999");
  EXPECT_EQ(padrao.sGuidPOSPadrao, "71804263-3027-4410-2073-180492736504");
  EXPECT_EQ(padrao.sDominioAmbienteNacional, "www.nfe.fazenda.gov.br/");
  QSettings configurada(dir.filePath(u"configurada.ini"_qs), QSettings::IniFormat);
  configurada.setValue(u"Fiscal/RaizCnpjTeste"_qs, u"11222333"_qs);
  EXPECT_EQ(TAjustesFiscais::DaConfiguracao(configurada).sRaizCnpjTeste, "11222333");
  // Defaults apply key by key: setting the CNPJ root leaves the other value at its default.
  EXPECT_EQ(TAjustesFiscais::DaConfiguracao(configurada).sGuidPOSPadrao, padrao.sGuidPOSPadrao);
}
