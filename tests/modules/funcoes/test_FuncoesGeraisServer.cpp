/*
 * Exercises the server data module against a test database, then, without a database, the handlers
 * of two credit modules that rewrite a query before it opens. The fixture creates the server on
 * first use over the connection and library it owns, so a test can change the application settings
 * before the first call to Servidor() and have them in place at creation. Rows are mostly set up
 * and checked through the test connection rather than through the server, so a result is confirmed
 * by a second path.
 */
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/credito/IntegracaoTrovDMSFuncoesGerais.h"
#include "modules/geral/credito/IntegracaoTrovDMSGeral.h"

#include "db/SQLDataSet.h"
#include "tests/support/ConexaoTeste.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class FuncoesGeraisServer : public ::testing::Test
{
protected:
  // Reaches the library without creating the server, so a test can still ask about the session
  // after the server is gone.
  TFuncoesGerais01& Biblioteca() { return *pBiblioteca; }
  TdmFuncoesGeraisServer& Servidor()
  {
    // Created on the first call and again after pServidor is reset; until then no server exists.
    // Later calls return the same object, so state left in its datasets carries over within a
    // test.
    if (!pServidor)
      pServidor = std::make_unique<TdmFuncoesGeraisServer>(nullptr, con.Apl(), con.Conexao(), pBiblioteca);
    return *pServidor;
  }
  // Provider flags of the fields of a query opened on one of the server's datasets.
  std::map<QString, TProviderFlags> Flags(const char* pDataSet, const QString& sComando)
  {
    TSQLDataSet* sds = Servidor().Sds(QString::fromLatin1(pDataSet));
    // The server's datasets are reused between calls, so an earlier query is closed before its
    // text is replaced. This also covers a previous call that threw before reaching the Close at
    // the end.
    sds->Close();
    sds->SetCommandText(sComando);
    sds->Open();
    std::map<QString, TProviderFlags> mapFlags;
    // The flags are read while the dataset is open, after whatever the server does on opening has
    // run, and are copied out so they outlive the Close.
    for (const TFieldDef& def : sds->Campos())
      mapFlags[def.Name] = def.ProviderFlags;
    sds->Close();
    return mapFlags;
  }

  // Declaration order matters: members are destroyed in reverse, so the server goes first, while
  // the connection and library it was built with still exist.
  TConexaoTeste con;
  std::shared_ptr<TFuncoesGerais01> pBiblioteca = std::make_shared<TFuncoesGerais01>(u"2025.01.1"_qs);
  std::unique_ptr<TdmFuncoesGeraisServer> pServidor;
};

// What a key field must carry: it is written, takes part in the where clause and identifies the
// row. Ordinary fields are expected to have pfInUpdate alone.
constexpr TProviderFlags pfChave = pfInUpdate | pfInWhere | pfInKey;

} // namespace

TEST_F(FuncoesGeraisServer, SessaoDaBibliotecaAbertaNaCriacaoEEncerradaNaDestruicao)
{
  QString sVersao;
  EXPECT_TRUE(Servidor().CriadmServer(sVersao));
  EXPECT_EQ(sVersao, u"2025.01.1"_qs);
  EXPECT_TRUE(Biblioteca().SessaoAberta(0));
  EXPECT_EQ(dmFuncoesGeraisServer, pServidor.get());

  Servidor().VerificaVersao(u"ATUALIZADADOS.EXE"_qs, u"28/03/2026 - 04:14"_qs);
  // What the library raises reaches the caller.
  EXPECT_THROW(Servidor().VerificaVersao(u"ATUALIZADADOS.EXE"_qs, QString()), EGeral01);

  // Destroying the server must both close session 0 of the library and clear the global pointer.
  // The fixture's own shared pointer keeps the library alive for the check.
  pServidor.reset();
  EXPECT_FALSE(Biblioteca().SessaoAberta(0));
  EXPECT_EQ(dmFuncoesGeraisServer, nullptr);

  // With a different database version the next server, created by the call below, reports failure,
  // yet still hands back the library's version, 2025.01.1, not 2024.07.
  con.Apl().SetVersaoBD(u"2024.07"_qs);
  EXPECT_FALSE(Servidor().CriadmServer(sVersao));
  EXPECT_EQ(sVersao, u"2025.01.1"_qs);
}

TEST_F(FuncoesGeraisServer, DataSetsNaConexaoCompartilhada)
{
  for (const char* pNome : {"sdsAux", "sdsDisponivel", "sdsFordFacil", "sdsExecutaDML", "SQLDataSet3"}) {
    TSQLDataSet* sds = Servidor().Sds(QString::fromLatin1(pNome));
    ASSERT_NE(sds, nullptr) << pNome;
    EXPECT_EQ(sds->SQLConnection(), con.Conexao().SQLConnection()) << pNome;
    EXPECT_TRUE(bool(sds->BeforeOpen)) << pNome;
  }
  EXPECT_EQ(Servidor().Dsp(u"dspAux2"_qs)->DataSet(), Servidor().Sds(u"sdsAux2"_qs));
  EXPECT_EQ(Servidor().Cds(u"cdsFordFacil"_qs)->Provider(), Servidor().Dsp(u"dspFordFacil"_qs));
  EXPECT_EQ(Servidor().Sds(u"sdsFordSEIS"_qs)->Params().Count(), 4);
  Servidor().Sds(u"sdsAux"_qs)->SetCommandText(u"select 1 from RDB$DATABASE"_qs);
  Servidor().Sds(u"sdsAux"_qs)->Open();
  Servidor().FechaSds(u"sdsAux"_qs);
  EXPECT_FALSE(Servidor().Sds(u"sdsAux"_qs)->Active());
  // An unknown dataset name must be ignored: the test passes only if this call does not throw.
  Servidor().FechaSds(u"sdsNaoExiste"_qs);
}

TEST_F(FuncoesGeraisServer, FlagsDeGravacaoDosCampos)
{
  auto flags = Flags("sdsAux", u"select 1 MENU, 2 CONTADOR, 3 OUTRO from RDB$DATABASE"_qs);
  EXPECT_EQ(flags[u"MENU"_qs], pfChave);
  EXPECT_EQ(flags[u"CONTADOR"_qs], pfChave);
  EXPECT_EQ(flags[u"OUTRO"_qs], pfInUpdate);
  // The key fields are marked only where the dataset has them.
  flags = Flags("sdsRateio", u"select 1 CONTADOR, 3 OUTRO from RDB$DATABASE"_qs);
  EXPECT_EQ(flags[u"CONTADOR"_qs], pfChave);
  EXPECT_EQ(flags[u"OUTRO"_qs], pfInUpdate);

  flags = Flags("sdsEnviaSMS",
                u"select 1 EMPRESA, 1 REVENDA, 5 CONTATO, 'Ana' NOME, 'S' GRAVA, 0 DDD from RDB$DATABASE"_qs);
  EXPECT_EQ(flags[u"EMPRESA"_qs], pfChave);
  EXPECT_EQ(flags[u"CONTATO"_qs], pfChave);
  // NOME and GRAVA come back with no flags at all, so they are neither written nor used to find
  // the row, while DDD in the same query stays writable.
  EXPECT_EQ(flags[u"NOME"_qs], 0u);
  EXPECT_EQ(flags[u"GRAVA"_qs], 0u);
  EXPECT_EQ(flags[u"DDD"_qs], pfInUpdate);

  flags = Flags("sdsFordFacil", u"select 1 EMPRESA, 1 REVENDA, 5 CONTATO, 2 PROVIDENCIA, 'x' OBS from RDB$DATABASE"_qs);
  EXPECT_EQ(flags[u"PROVIDENCIA"_qs], pfChave);
  EXPECT_EQ(flags[u"OBS"_qs], pfInUpdate);
  // Unlike sdsRateio above, which accepts a query without MENU, this dataset requires its key
  // fields: with only EMPRESA present, opening it raises an error.
  EXPECT_THROW(Flags("sdsFordFacil", u"select 1 EMPRESA from RDB$DATABASE"_qs), EDatabaseError);
}

TEST_F(FuncoesGeraisServer, GravacaoImediataDosDataSetsCliente)
{
  // A table keyed like the schedules the auxiliary dataset serves.
  con.Banco().Executa({u"create table AGENDA_TESTE (MENU integer not null, CONTADOR integer not null, "
                       "DESCRICAO varchar(20), constraint PK_AGENDA_TESTE primary key (MENU, CONTADOR))"_qs,
                       u"insert into AGENDA_TESTE values (1, 1, 'A')"_qs,
                       u"insert into AGENDA_TESTE values (1, 2, 'B')"_qs});
  TClientDataSet cds;
  cds.SetName(u"cdsAux"_qs);
  ReligaProvider(&cds, &Servidor());
  Servidor().LigaHandlersPadrao(&cds);
  cds.SetCommandText(u"select MENU, CONTADOR, DESCRICAO from AGENDA_TESTE order by CONTADOR"_qs);
  cds.Open();

  // A post is written at once.
  cds.Edit();
  cds.FieldByName(u"DESCRICAO"_qs)->SetAsString(u"Alterada"_qs);
  cds.Post();
  EXPECT_EQ(cds.ChangeCount(), 0);
  EXPECT_EQ(con.Valor(u"select DESCRICAO from AGENDA_TESTE where CONTADOR = 1"_qs).toString(), u"Alterada"_qs);

  // A post the database refuses leaves the record in edit mode for the user to correct.
  cds.Append();
  cds.FieldByName(u"MENU"_qs)->SetAsInteger(1);
  // MENU 1 with CONTADOR 2 repeats the key of row 'B', so the primary key rejects the insert. Post
  // is expected to return without throwing.
  cds.FieldByName(u"CONTADOR"_qs)->SetAsInteger(2);
  cds.Post();
  EXPECT_EQ(cds.State(), dsEdit);
  // Cancelling drops the pending insert.
  cds.Cancel();
  EXPECT_EQ(cds.ChangeCount(), 0);
  EXPECT_EQ(cds.RecordCount(), 2);

  // A delete is written at once too.
  cds.First();
  // The query is ordered by CONTADOR, so the first record is number 1. Deleting it leaves number 2
  // as the current record for the last step.
  cds.Delete();
  EXPECT_EQ(cds.ChangeCount(), 0);
  EXPECT_FALSE(con.Valor(u"select DESCRICAO from AGENDA_TESTE where CONTADOR = 1"_qs).isValid());

  // A delete the database refuses (the row is gone already) is undone.
  con.Banco().Executa({u"delete from AGENDA_TESTE"_qs});
  // The client still holds record 2 although the table is now empty. The refused delete puts it
  // back, hence one record here against none in the database.
  cds.Delete();
  EXPECT_EQ(cds.ChangeCount(), 0);
  EXPECT_EQ(cds.RecordCount(), 1);
}

TEST_F(FuncoesGeraisServer, ExecutaDMLComoEscritoSemLinhaDeErro)
{
  TSQLConnection* pConexao = con.Conexao().SQLConnection();
  // The literal contains colons, and ":X" looks like a parameter. The value read back proves that
  // the text ran unparsed.
  EXPECT_TRUE(Servidor().ExecutaDML(pConexao, u"insert into GER_USUARIO (USUARIO, LOGIN) values (3, '10:30 :X')"_qs));
  EXPECT_EQ(con.Valor(u"select LOGIN from GER_USUARIO where USUARIO = 3"_qs).toString(), u"10:30 :X"_qs);

  // Failure is reported by the return value and MensagemErro(), not by an exception, and adds no
  // row to GER_LOG_ERRO.
  EXPECT_FALSE(Servidor().ExecutaDML(pConexao, u"insert into TABELA_QUE_NAO_EXISTE values (1)"_qs));
  EXPECT_TRUE(Servidor().MensagemErro().contains(u"TABELA_QUE_NAO_EXISTE"_qs));
  EXPECT_EQ(con.Valor(u"select count(*) from GER_LOG_ERRO"_qs).toInt(), 0);
}

TEST_F(FuncoesGeraisServer, EscreveLogSemDataCriaEAcrescenta)
{
  const QString sArquivo = con.Banco().Pasta() + u"/erros.txt"_qs;
  // The file does not exist yet, so this call creates it. The return value is the text "NULL", not
  // an empty or null string.
  EXPECT_EQ(Servidor().EscreveLogSemData(sArquivo, u"primeira"_qs), u"NULL"_qs);
  Servidor().EscreveLogSemData(sArquivo, u"segunda"_qs);
  QFile f(sArquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts),
            (QStringList{u"primeira"_qs, u"segunda"_qs}));
}

TEST_F(FuncoesGeraisServer, GrupoDoUsuarioEParametroDeVeiculos)
{
  con.Banco().Executa({u"insert into GER_USUARIO (USUARIO, LOGIN, GRUPO) values (1, 'ANA', 7)"_qs,
                       u"insert into GER_USUARIO (USUARIO, LOGIN) values (2, 'BIA')"_qs,
                       u"insert into VEI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_WEBMOTORS) values (1, 1, 'S')"_qs,
                       u"insert into VEI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_WEBMOTORS) values (1, 2, 'N')"_qs});
  EXPECT_EQ(Servidor().BuscaGrupo(1), 7);
  // User 2 exists with a null group and user 99 does not exist; both give 0, so the caller cannot
  // tell them apart.
  EXPECT_EQ(Servidor().BuscaGrupo(2), 0);
  EXPECT_EQ(Servidor().BuscaGrupo(99), 0);
  EXPECT_TRUE(Servidor().UtilizaWebVeiculos(1, 1));
  EXPECT_FALSE(Servidor().UtilizaWebVeiculos(1, 2));
  // Dealership 1/3 has no parameter row, which counts as switched off.
  EXPECT_FALSE(Servidor().UtilizaWebVeiculos(1, 3));
}

TEST_F(FuncoesGeraisServer, MargemNaTransacaoDaConexao)
{
  con.Banco().Executa({u"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (10, 'PR', 0)"_qs});
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  ASSERT_TRUE(con.Conexao().ExecutaDML(
      u"insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI, "
      "PCT_MARGEM_LUCRO_CFOP) values (1, 1, 'E01', 'PR', 0, 10, 71.78)"_qs));
  // The margin row is uncommitted, so finding 71.78 shows that the lookup runs inside the
  // connection's open transaction. The row is for PR, the customer's delivery state, although the
  // call passes SP.
  EXPECT_DOUBLE_EQ(Servidor().BuscaPercMargemLucro(1, 1, 10, 10, u"E01"_qs, u"SP"_qs, QString(), u"S"_qs), 71.78);
  EXPECT_THROW(Servidor().BuscaPercMargemLucro(1, 1, 10, 10, u"E01"_qs, u"SP"_qs, u"87.08"_qs, u"S"_qs),
               EDatabaseError);
  ASSERT_TRUE(con.Conexao().RollbackTransacao());
  // The rollback removed the only margin row, and no match yields 0 rather than an error.
  EXPECT_DOUBLE_EQ(Servidor().BuscaPercMargemLucro(1, 1, 10, 10, u"E01"_qs, u"SP"_qs, QString(), u"S"_qs), 0);
}

TEST(IntegracaoTrovDMS, ValoresNoTextoSoComConsultaAninhadaNoModuloDeCredito)
{
  TdmIntegracaoTrovDMSGeral credito(nullptr, u"SQLSERVER"_qs, 3);
  credito.sdsAux->SetCommandText(u"select A from FIN_TITULO where CLIENTE = :Cliente"_qs);
  credito.sdsAux->Params().ParamByName(u"Cliente"_qs).SetValue(12);
  // The handler is called by hand, as opening the dataset would do, so the rewriting is tested
  // without any connection. A plain query must keep its text and its parameter.
  credito.sdsAux->BeforeOpen(credito.sdsAux);
  EXPECT_EQ(credito.sdsAux->CommandText(), u"select A from FIN_TITULO where CLIENTE = :Cliente"_qs);
  EXPECT_EQ(credito.sdsAux->Params().Count(), 1);

  credito.sdsAux->SetCommandText(
      u"select A from FIN_TITULO where CLIENTE in (select CLIENTE from FAT_CLIENTE where GRUPO = :Grupo)"_qs);
  credito.sdsAux->Params().ParamByName(u"Grupo"_qs).SetValue(4);
  // The nested select triggers the rewriting: 4 becomes the quoted literal '4', preceded by a
  // comment with the parameter's name.
  credito.sdsAux->BeforeOpen(credito.sdsAux);
  EXPECT_EQ(
      credito.sdsAux->CommandText(),
      u"select A from FIN_TITULO where CLIENTE in (select CLIENTE from FAT_CLIENTE where GRUPO = /*Grupo*/'4')"_qs);

  TdmIntegracaoTrovDMSFuncoesGerais classificacao(nullptr, u"SQLSERVER"_qs);
  // In this module both datasets put the value in the text even for a plain query, the case the
  // credit module above leaves alone.
  for (TSQLDataSet* sds : {classificacao.sdsAux, classificacao.sdsAuxClassificacao}) {
    sds->SetCommandText(u"select A from VEI_VEICULO where CLIENTE = :Cliente"_qs);
    sds->Params().ParamByName(u"Cliente"_qs).SetValue(12);
    sds->BeforeOpen(sds);
    EXPECT_EQ(sds->CommandText(), u"select A from VEI_VEICULO where CLIENTE = /*Cliente*/'12'"_qs);
  }
}

TEST_F(FuncoesGeraisServer, QuatroDecimaisDePecasDaRevendaAtual)
{
  con.Banco().Executa({u"insert into GER_REVENDA (EMPRESA, REVENDA, USAR_4DECIMAIS_PECAS) values (1, 1, 'S')"_qs,
                       u"insert into GER_REVENDA (EMPRESA, REVENDA, USAR_4DECIMAIS_PECAS) values (1, 2, 'N')"_qs,
                       u"insert into GER_REVENDA (EMPRESA, REVENDA) values (2, 1)"_qs});
  struct Caso
  {
    int iEmpresa, iRevenda;
    bool bEsperado;
  };
  // The switch of each dealership is read again: a "S" before does not stay for the next one.
  for (const Caso& c : {Caso{1, 1, true}, Caso{1, 2, false}, Caso{1, 1, true}, Caso{2, 1, false}, Caso{1, 1, true},
                        Caso{3, 3, false}}) {
    // Company and dealership must be set before PovoaUsa4CasasDecimais(), which loads the switch
    // that Utiliza4DecimaisPecas() then reports. A null switch (2/1) and a missing row (3/3) both
    // give false, each tried right after a true from 1/1.
    con.Apl().SetEmpresa(c.iEmpresa);
    con.Apl().SetRevenda(c.iRevenda);
    Servidor().PovoaUsa4CasasDecimais();
    EXPECT_EQ(Servidor().Utiliza4DecimaisPecas(), c.bEsperado) << c.iEmpresa << "." << c.iRevenda;
  }
}
