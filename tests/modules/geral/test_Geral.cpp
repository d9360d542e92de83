// The general module pair: creation and binding by name, version check of the companion
// libraries, the connection check, and every dataset of the pair opening on the schema.
#include "tests/modules/geral/GeralTeste.h"

#include "db/ConverteSQL.h"
#include "db/Parametros.h"
#include "db/SQLConnection.h"
#include "db/SQLDataSetTrov.h"
#include "modules/geral/GeralDataSets.h"
#include "tests/network/EsperaDeOutraChamada.h"
#include "tests/support/OuvinteCalado.h"
#include "tests/support/RelogioDaJanela.h"
#include "tests/support/TempoMedido.h"
#include "ui/VariaveisComponentes.h"

#include <QRegularExpression>
#include <QTimer>

namespace {

using Geral = TGeralTeste;

TEST_F(Geral, ClientesLigadosAoProviderDoMesmoNome)
{
  TdmGeralServer* srv = dm->Servidor();
  EXPECT_EQ(dmGeralServer, srv);
  struct TCaso
  {
    const char* sCliente;
    const char* sProvider; // empty: none
  } casos[] = {
      {"cdsConEstado", "dspConEstado"},
      {"cdsServidorNFe", "dspServidorNFe"},
      {"cdsConsFornecedor", "dspConsFornecedor"},
      {"cdsGrupoMenu", "dspGrupoMenu"},
      {"cdsPermissaoMenuB", ""},
      {"cdsMarcaCumpas", ""},
      {"cdsGrupoCumpas", ""},
  };
  for (const TCaso& c : casos) {
    TClientDataSet* cds = dm->Cds(c.sCliente);
    ASSERT_NE(cds, nullptr) << c.sCliente;
    EXPECT_EQ(cds->Provider(), *c.sProvider ? srv->Dsp(c.sProvider) : nullptr) << c.sCliente;
  }
  TSQLDataSetTrov* sds = dm->SdsTrov("sdsAAux");
  ASSERT_NE(sds, nullptr);
  EXPECT_EQ(sds->Provider(), srv->Dsp("dspAAux"));
  EXPECT_EQ(sds->SQLConnection(), con.Conexao().SQLConnection());
  EXPECT_EQ(sds->Tecnologia(), tClientServer);
  // Opening without a provider fails; the rule itself ignores case.
  EXPECT_THROW(dm->Cds("cdsPermissaoMenuB")->Open(), EDatabaseError);
  TClientDataSet outro;
  outro.SetName("CdsXcdsEstado");
  ReligaProvider(&outro, srv, Qt::CaseInsensitive);
  EXPECT_EQ(NomeProvider(&outro, Qt::CaseInsensitive), QStringLiteral("dspXcdsEstado"));
}

TEST_F(Geral, ProvidersAceitamOComandoDoClienteQuandoAFormaManda)
{
  TdmGeralServer* srv = dm->Servidor();
  EXPECT_TRUE(srv->Dsp("dspAux")->AllowCommandText);
  EXPECT_TRUE(srv->Dsp("dspLogErro")->AllowCommandText);
  EXPECT_FALSE(srv->Dsp("dspEmpresa")->AllowCommandText);
  EXPECT_EQ(srv->Dsp("dspConsultaLoc1"), nullptr);
}

// Every dataset of the pair with a fixed command text opens on the schema.
TEST_F(Geral, TodosOsDataSetsAbremNoSchema)
{
  for (const GeralDataSets::TDefSdsFixo& def : GeralDataSets::SdsFixos) {
    QString sCliente = QStringLiteral("cds") + QString::fromLatin1(def.sNome).mid(3);
    if (sCliente == u"cdsServidorNfe")
      sCliente = QStringLiteral("cdsServidorNFe");
    if (sCliente == u"cdsConsFornecdor")
      sCliente = QStringLiteral("cdsConsFornecedor");
    TClientDataSet* cds = dm->Cds(sCliente);
    if (!cds)
      cds = dm->Servidor()->Cds(sCliente);
    if (!cds) {
      // Datasets only the server reads or whose client is another module's: open them there.
      TSQLDataSet* sds = dm->Servidor()->Sds(def.sNome);
      for (TParam& p : sds->Params())
        p.SetValue(p.Name.startsWith("Data", Qt::CaseInsensitive) ? QVariant(QDate(2024, 1, 1)) : QVariant("0"));
      EXPECT_NO_THROW(sds->Open()) << def.sNome;
      sds->Close();
      continue;
    }
    for (const QString& sNome : NomesDosParametros(QString::fromUtf8(def.sComando))) {
      TParam* p = cds->Params().FindParam(sNome);
      if (!p)
        p = &cds->Params().CreateParam(ftUnknown, sNome);
      p->SetValue(sNome.startsWith("Data", Qt::CaseInsensitive) ? QVariant(QDate(2024, 1, 1)) : QVariant("0"));
    }
    try {
      cds->Open();
    } catch (const std::exception& e) {
      ADD_FAILURE() << def.sNome << ": " << e.what();
    }
    EXPECT_TRUE(cds->Active()) << def.sNome;
    cds->Close();
  }
}

TEST_F(Geral, VersaoDaBibliotecaIncompativelComOBanco)
{
  struct TCaso
  {
    const char* sVersaoBD;
    const char* sPecas;
    const char* sMensagem; // empty: fits
  } casos[] = {
      {"", "2025.01.1", ""},
      {"2025.01.9", "2025.01.1", ""},
      {"2024.07.2", "2025.01.1", "Versão da DLL VQGeral01.dll 2025.01.1 incompatível com banco versão 2024.07.2"},
      {"2025.01.9", "2024.03.5",
       "Versão da DLL VQGeral01.dll 2025.01.1 e VQPecas01.dll 2024.03.5 incompatível com banco versão 2025.01.9"},
  };
  for (const TCaso& c : casos) {
    Apl().SetVersaoBD(c.sVersaoBD);
    dialogos.Mensagens.clear();
    iFinalizacoes = 0;
    TBibliotecasGeral bib;
    bib.pPecas01 = std::make_shared<TPecas01>(QString::fromLatin1(c.sPecas));
    Cria(bib);
    if (!*c.sMensagem) {
      EXPECT_TRUE(dialogos.Mensagens.isEmpty()) << c.sVersaoBD;
      EXPECT_EQ(iFinalizacoes, 0);
      EXPECT_FALSE(dm->VersaoIncompativel());
      continue;
    }
    ASSERT_EQ(dialogos.Mensagens.size(), 1) << c.sVersaoBD;
    EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QString::fromUtf8(c.sMensagem));
    EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
    EXPECT_EQ(dialogos.Mensagens[0].Botoes, TMsgDlgButtons(mbOK));
    EXPECT_EQ(iFinalizacoes, 1);
    EXPECT_TRUE(dm->VersaoIncompativel());
  }
}

TEST_F(Geral, ConexaoOKNoBancoReal)
{
  TVariaveisComponentes variaveis;
  variaveis.TecnologiaPadrao = QStringLiteral("DATASNAP");
  VariaveisComponentes = &variaveis;
  EXPECT_TRUE(dm->ConexaoOK());
  EXPECT_EQ(Apl().DriverBanco(), QStringLiteral("dbexpida40.dll"));
  EXPECT_TRUE(dm->Cds("cdsDBVersao")->Active());
  EXPECT_EQ(variaveis.TecnologiaPadrao, QString());
  EXPECT_EQ(variaveis.BancoDadosPadrao, QStringLiteral("INTERBASE"));
  EXPECT_NE(dm->MensagemCallback(), nullptr);
  EXPECT_EQ(udmGeral::MensagemCallback, dm->MensagemCallback());
  EXPECT_NE(MensagemCallback, nullptr);
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  VariaveisComponentes = nullptr;
}

// The line that tells how long the check's two tries took (the whole seconds of their time) agrees
// with the call around them: iMs measured (the most they can have taken), iSemFila that less what
// this thread waited for a processor meanwhile.
::testing::AssertionResult TentativasDitasNoTempo(const QString& sLinha, qint64 iMs, qint64 iSemFila)
{
  const QRegularExpressionMatch Tempo =
      QRegularExpression(QStringLiteral("^Duas tentativas de conexão, em (\\d+) s\\.$")).match(sLinha);
  if (!Tempo.hasMatch())
    return ::testing::AssertionFailure() << "not the tries' time: " << sLinha.toStdString();
  const qint64 iDito = Tempo.captured(1).toLongLong() * 1000;
  if (iDito > iMs + 500 || iDito + 500 < iSemFila)
    return ::testing::AssertionFailure() << "told " << iDito << " ms of tries that took " << iMs << " ms (" << iSemFila
                                         << " less the wait for a processor)";
  return ::testing::AssertionSuccess();
}

// No database at the name: the suite's text, then the driver's own reason; where the two tries
// took a second or more (a loaded machine), a third line tells how long.
TEST(GeralConexao, SemBancoMostraErro2004)
{
  for (const bool bNaoMostra : {false, true}) {
    TDialogoRoteirizado dialogos;
    TAplicacao apl;
    apl.SetBancoDados("INTERBASE");
    apl.SetDataBase("/nao/existe/banco.fdb");
    TdmConexao con(apl);
    TdmGeral geral(apl, con, nullptr, {}, [] {});
    geral.bPbNaoMostraTela = bNaoMostra;
    const TTempoMedido Tempo;
    EXPECT_FALSE(geral.ConexaoOK());
    const qint64 iMs = Tempo.Ms(), iSemFila = Tempo.SemFila();
    if (bNaoMostra) {
      EXPECT_TRUE(dialogos.Mensagens.isEmpty());
      continue;
    }
    ASSERT_EQ(dialogos.Mensagens.size(), 1);
    const QStringList lLinhas = dialogos.Mensagens[0].sMensagem.split(u'\n');
    ASSERT_TRUE(lLinhas.size() == 2 || (lLinhas.size() == 3 && iMs >= 1000))
        << iMs << " ms: " << dialogos.Mensagens[0].sMensagem.toStdString();
    EXPECT_EQ(lLinhas[0], QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."));
    EXPECT_TRUE(lLinhas[1].contains("/nao/existe/banco.fdb")) << lLinhas[1].toStdString();
    if (lLinhas.size() == 3)
      EXPECT_TRUE(TentativasDitasNoTempo(lLinhas[2], iMs, iSemFila));
    EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
    EXPECT_EQ(apl.DriverBanco(), QStringLiteral("dbxint30.dll"));
  }
}

// The connection module ended by an event of the check's opening (once Firebird's client has
// connected to a server that never answers): the check raises the opening's error, with no second
// try on the module that is gone and no message.
TEST(GeralConexao, ModuloDeConexaoEncerradoDuranteAVerificacao)
{
  TDialogoRoteirizado dialogos;
  TOuvinteCalado Calado;
  TAplicacao apl;
  auto* pCon = NovaConexaoNoServidor(apl, Calado.Porta(), 1000);
  TdmGeral geral(apl, *pCon, nullptr, {}, [] {});
  QTimer Vigia;
  QObject::connect(&Vigia, &QTimer::timeout, [&] {
    if (Calado.Conexoes() < 2)
      return;
    Vigia.stop();
    delete pCon;
    pCon = nullptr;
  });
  Vigia.start(5);
  try {
    geral.ConexaoOK();
    ADD_FAILURE() << "the check answered";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(),
              QStringLiteral("O servidor do banco de dados 127.0.0.1:%1 aceitou a conexão, mas não a completou em 1 s.")
                  .arg(Calado.Porta()));
  }
  EXPECT_EQ(pCon, nullptr);
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  EXPECT_EQ(Calado.Conexoes(), 2) << "no second try";
  EXPECT_TRUE(Calado.FechaEAguardaAsSoltas());
}

// A server that takes the connection and never answers (Firebird's client would wait for its
// handshake 180 s): each of the check's two tries ends at the connection's limit (1 s here), the
// window's loop running meanwhile, and the error tells why, and how long the user waited for the
// two (in whole seconds).
TEST(GeralConexao, ServidorCaladoTerminaNoLimiteDeCadaTentativa)
{
  TDialogoRoteirizado dialogos;
  TOuvinteCalado Calado;
  TAplicacao apl;
  const std::unique_ptr<TdmConexao> pCon(NovaConexaoNoServidor(apl, Calado.Porta(), 1000));
  TdmGeral geral(apl, *pCon, nullptr, {}, [] {});
  const TEsperaMedida Espera = TRelogioDaJanela::Durante([&] { EXPECT_FALSE(geral.ConexaoOK()); });
  RecordProperty("ms_ate_o_fim", int(Espera.iMs));
  RecordProperty("maior_intervalo_da_janela_ms", int(Espera.iMaiorIntervalo));
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  const QStringList lLinhas = dialogos.Mensagens[0].sMensagem.split(u'\n');
  ASSERT_EQ(lLinhas.size(), 3) << dialogos.Mensagens[0].sMensagem.toStdString();
  EXPECT_EQ(lLinhas[0], QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."));
  EXPECT_EQ(lLinhas[1],
            QStringLiteral("O servidor do banco de dados 127.0.0.1:%1 aceitou a conexão, mas não a completou em 1 s.")
                .arg(Calado.Porta()));
  // The time told is the time waited, to the nearest second.
  EXPECT_TRUE(TentativasDitasNoTempo(lLinhas[2], Espera.iMs, Espera.iSemFila));
  EXPECT_EQ(Calado.ConexoesQuandoVierem(4), 4) << "each try reaches the server, then Firebird's client connects";
  // Two limits, and room for a loaded 2-core machine.
  EXPECT_GE(Espera.iMs, 1980);
  EXPECT_LT(Espera.iSemFila, 8000);
  EXPECT_TRUE(Espera.LacoRodando(pCon->SQLConnection()->iTempoLimiteConexao));
  EXPECT_TRUE(Calado.FechaEAguardaAsSoltas());
}

// A database's opening begun by an event of a web call's wait (300 ms), on a server that takes the
// connection and never answers (the opening's own limit 10 s): it ends by the web call's deadline
// and says so, in whichever step it had come to (the server's reach, on a loaded machine, or the
// opening itself), and the web call ends near its own.
TEST(GeralConexao, AberturaDentroDaEsperaDeOutraChamadaGuardaOPrazoDela)
{
  TOuvinteCalado Calado;
  TSQLConnection Conexao;
  Conexao.DriverName = QStringLiteral("Firebird");
  Conexao.Params = {QStringLiteral("DataBase=127.0.0.1/%1:/dados/banco.fdb").arg(Calado.Porta()),
                    QStringLiteral("User_Name=sysdba"), QStringLiteral("Password=x")};
  Conexao.iTempoLimiteConexao = 10000;
  QString sErro;
  TTempoMedido Relogio;
  DentroDaEsperaDeOutraChamada(300, [&] {
    try {
      Conexao.Open();
      ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
      sErro = e.Mensagem();
    }
  });
  const qint64 iMs = Relogio.Ms();
  const qint64 iMsSemFila = Relogio.SemFila();
  RecordProperty("ms_ate_o_fim", int(iMs));
  EXPECT_EQ(sErro.toStdString(), "A conexão com o banco de dados não foi aberta: a espera pela resposta foi "
                                 "interrompida: a espera em que esta começou chegou ao seu limite de tempo.");
  EXPECT_FALSE(Conexao.Connected());
  EXPECT_GE(iMs, 300);
  EXPECT_LT(iMsSemFila, (300 + 10000) / 2) << "the web call was held by the opening begun inside it";
  EXPECT_TRUE(Calado.FechaEAguardaAsSoltas());
}

TEST_F(Geral, MarcacaoDasChavesDepoisDeAbrir)
{
  Banco().Executa(
      {"insert into GER_MENU (MENU, ATIVO) values (10, 'S')", "insert into GER_EMPRESA (EMPRESA) values (1)"});
  TClientDataSet* cdsMenu = dm->Cds("cdsMenu");
  cdsMenu->Open();
  EXPECT_EQ(cdsMenu->FieldByName("MENU")->ProviderFlags(), TProviderFlags(pfInUpdate | pfInWhere | pfInKey));
  EXPECT_EQ(cdsMenu->FieldByName("ICONE")->ProviderFlags(), TProviderFlags(0));
  EXPECT_EQ(cdsMenu->FieldByName("ATIVO")->ProviderFlags(), TProviderFlags(pfInUpdate));
  cdsMenu->Close();
  dm->SetsdsMenuAfterOpen(true);
  cdsMenu->Open();
  EXPECT_EQ(cdsMenu->FieldByName("MENU")->ProviderFlags(), pfPadrao);
  cdsMenu->Close();
  dm->SetsdsMenuAfterOpen(false);
  cdsMenu->Open();
  EXPECT_EQ(cdsMenu->FieldByName("MENU")->ProviderFlags(), TProviderFlags(pfInUpdate | pfInWhere | pfInKey));
  // An "always" key field missing from the query stops the open.
  TSQLDataSet* sds = dm->Servidor()->Sds("sdsEmpresa");
  sds->SetCommandText("select BASE_PRODUCAO from GER_EMPRESA");
  EXPECT_THROW(sds->Open(), EDatabaseError);
}

// On every kind the text is converted for the dialect and the parameters stay bound: a value
// never becomes part of the statement's text, nested SELECT or not.
TEST_F(Geral, AntesDeAbrirConverteEMantemOsParametros)
{
  TSQLDataSet* sds = dm->Servidor()->Sds("sdsAux");
  for (const char* sTipo : {"SQLSERVER", "ORACLE", "INTERBASE"}) {
    Apl().SetBancoDados(sTipo);
    const QString sTexto = QStringLiteral("select A from T where B in (select C from U where D = :D)");
    sds->SetCommandText(sTexto);
    sds->Params().ParamByName("D").SetValue("5' or '1'='1");
    dm->Servidor()->sdsPadraoBeforeOpen(sds);
    EXPECT_EQ(sds->CommandText(), ConverteSQL(sTexto, sTipo, Apl().Revenda(), false).trimmed()) << sTipo;
    ASSERT_EQ(sds->Params().Count(), 1) << sTipo;
    EXPECT_EQ(sds->Params()[0].Value().toString(), QStringLiteral("5' or '1'='1")) << sTipo;
    EXPECT_FALSE(sds->CommandText().contains("1'='1")) << sTipo;
  }
  Apl().SetBancoDados("INTERBASE");
}

TEST_F(Geral, PropriedadesRepassadasAoServidor)
{
  dm->SetsPbSerieNFe("1");
  dm->SetAtendeLigacao(true);
  EXPECT_EQ(dm->Servidor()->sPbSerieNFe, QStringLiteral("1"));
  EXPECT_TRUE(dm->Servidor()->AtendeLigacao);
  dm->Servidor()->DDDLigacaoTelefonica = 41;
  EXPECT_EQ(dm->DDDLigacaoTelefonica(), 41);
}

} // namespace
