/*
 * Checks the functions module, TdmFuncoesGerais, on a test database with scripted dialogs and a
 * recording version library. The fixture builds the module lazily, so a test prepares versions,
 * rows and triggers first and then calls into it. Most tests pass a client dataset to the
 * change-log calls, directly or through dataset events, and read back the header and item rows
 * written. Others cover provider binding, the version check, user groups, error rows and the web
 * menu. Log rows pile up within a test, so each expected header count builds on the steps before
 * it.
 */
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Processo.h"
#include "db/DataSetProvider.h"
#include "db/SQLDataSetTrov.h"
#include "modules/geral/Geral.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSqlQuery>

namespace {

// The library as the sign-in meets it, remembering what it was asked to check.
class TFuncoesGerais01Registro : public TFuncoesGerais01
{
public:
  using TFuncoesGerais01::TFuncoesGerais01;
  // The arguments are kept before the call is passed on, so they stay readable even when the base
  // check throws.
  bool DLL_VerificaVersao(const QString& sPrograma, const QString& sVersao, int iIDSessao) override
  {
    sPrograma_ = sPrograma;
    sVersao_ = sVersao;
    return TFuncoesGerais01::DLL_VerificaVersao(sPrograma, sVersao, iIDSessao);
  }
  QString sPrograma_;
  QString sVersao_;
};

class FuncoesGerais : public ::testing::Test
{
protected:
  // Builds the module on the first call and returns the same one afterwards, so whatever must
  // influence its creation has to be set before that call. The last argument counts the request to
  // end the application instead of ending the test process.
  TdmFuncoesGerais& Funcoes()
  {
    if (!pFuncoes)
      pFuncoes = std::make_unique<TdmFuncoesGerais>(con.Apl(), con.Conexao(), geral, nullptr, pBiblioteca,
                                                    [this] { ++iFinalizacoes; });
    return *pFuncoes;
  }

  struct TLinhaLog
  {
    // The tests compare whole vectors of these with the defaulted equality. A null QString equals
    // an empty one, so an expected QString() matches a null column as well as an empty one.
    QString sCampo, sAnterior, sAtual, sChave;
    bool operator==(const TLinhaLog&) const = default;
  };
  // The logged items in field order of their insertion.
  std::vector<TLinhaLog> Itens(int iLog)
  {
    QSqlQuery q(con.Banco().Conexao());
    // RDB$DB_KEY is Firebird's physical record key; it stands in for insertion order, which the
    // comparisons depend on.
    q.exec(u"select CAMPO, VALOR_ANTERIOR, VALOR_ATUAL, CONTEUDO_CHAVE from GER_LOG_CADASTROS_ITENS "
           "where LOG_CADASTROS = %1 order by RDB$DB_KEY"_qs.arg(iLog));
    std::vector<TLinhaLog> lItens;
    while (q.next())
      lItens.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return lItens;
  }
  int Cabecalhos() { return con.Valor(u"select count(*) from GER_LOG_CADASTROS"_qs).toInt(); }
  // On an empty table max() is null and toInt() makes it 0, so the tests check the header count
  // before trusting this number.
  int UltimoLog() { return con.Valor(u"select max(LOG_CADASTROS) from GER_LOG_CADASTROS"_qs).toInt(); }

  // A master record as read: CODIGO, NOME, CIDADE, OBS (memo), DEPARTAMENTO and a calculated field.
  static std::unique_ptr<TClientDataSet> Cadastro(const QVariantList& lValores)
  {
    auto cds = std::make_unique<TClientDataSet>();
    // AppendRecord takes its values in this order, which is why the lists given by the tests end
    // with an empty QVariant for TOTAL.
    cds->FieldDefs() = {{u"CODIGO"_qs, ftInteger},       {u"NOME"_qs, ftString, 40},
                        {u"CIDADE"_qs, ftString, 40},    {u"OBS"_qs, ftMemo},
                        {u"DEPARTAMENTO"_qs, ftInteger}, {u"TOTAL"_qs, ftFloat, 0, false, pfPadrao, fkCalculated}};
    cds->CreateDataSet();
    if (!lValores.isEmpty()) {
      cds->AppendRecord(lValores);
      // Folds the appended row into the base data, so it counts as a record already read, with old
      // values to compare, and not as a pending insertion. An empty list leaves an open dataset
      // without rows.
      cds->MergeChangeLog();
    }
    return cds;
  }

  // The table GER_TESTE (CODIGO, NOME, CIDADE, DEPARTAMENTO) made with its rows and a trigger
  // that refuses a change ("recusado"), and a client dataset over it through a provider of its
  // own, with the aggregates given.
  struct TTabelaTeste
  {
    // The provider keeps the address of sds and cds is given the address of dsp, so the order
    // matters: destruction runs backwards and releases each user before what it uses.
    TSQLDataSet sds;
    TDataSetProvider dsp{u"dspTeste"_qs, &sds, nullptr};
    TClientDataSet cds;
  };
  std::unique_ptr<TTabelaTeste> TabelaTeste(const QStringList& lLinhas, const QString& sGatilho,
                                            const QStringList& lAgregados)
  {
    QStringList l{u"create table GER_TESTE (CODIGO integer not null primary key, NOME varchar(40), "
                  "CIDADE varchar(40), DEPARTAMENTO integer)"_qs};
    // Each string is a bare value list: "1, 'A', 'X', 5" becomes "insert into GER_TESTE values (1,
    // 'A', 'X', 5)".
    for (const QString& sLinha : lLinhas)
      l << u"insert into GER_TESTE values ("_qs + sLinha + u')';
    // The exception has to exist before the trigger whose body names it.
    con.Banco().Executa(l << u"create exception E_TESTE 'recusado'"_qs
                          << u"create trigger T_TESTE for GER_TESTE "_qs + sGatilho);
    // Held on the heap so that the addresses the three datasets exchange stay valid when the
    // result is returned.
    auto t = std::make_unique<TTabelaTeste>();
    t->sds.SetSQLConnection(con.Conexao().SQLConnection());
    t->cds.SetProvider(&t->dsp);
    t->cds.SetCommandText(u"select * from GER_TESTE order by CODIGO"_qs);
    t->cds.Open();
    // Only the names count here: the log handlers read the table and the key fields from them.
    for (const QString& sNome : lAgregados)
      t->cds.Aggregates().Add(sNome);
    return t;
  }

  // The declaration order is also the lifetime order: geral is built from con, and pFuncoes,
  // declared last, is destroyed first, while the connection, the library and the counter its
  // callback increments still exist.
  TConexaoTeste con;
  TDialogoRoteirizado dialogo;
  TdmGeral geral{con.Apl(), con.Conexao()};
  std::shared_ptr<TFuncoesGerais01Registro> pBiblioteca = std::make_shared<TFuncoesGerais01Registro>(u"2025.01.1"_qs);
  int iFinalizacoes = 0;
  std::unique_ptr<TdmFuncoesGerais> pFuncoes;
};

} // namespace

// Creating the module yields a client half and a server half, its child, with a global pointer to
// each. A dataset finds its provider by name: cdsAux goes to dspAux and sdsFordAux to dspFordAux.
TEST_F(FuncoesGerais, ParCriadoELigadoPeloNome)
{
  TdmFuncoesGerais& f = Funcoes();
  TdmFuncoesGeraisServer* s = f.Servidor();
  EXPECT_EQ(dmFuncoesGerais, &f);
  EXPECT_EQ(dmFuncoesGeraisServer, s);
  EXPECT_EQ(s->parent(), &f);
  EXPECT_FALSE(f.VersaoIncompativel());
  EXPECT_EQ(f.SqlPecasTerceiros().EmpresaA, -1);
  EXPECT_EQ(f.SqlPecasTerceiros().RevendaA, u"-1"_qs);
  // Creation opened library session 0, which the end of this test expects to be closed again.
  EXPECT_TRUE(pBiblioteca->SessaoAberta(0));

  EXPECT_EQ(f.Cds(u"cdsAux"_qs)->Provider(), s->Dsp(u"dspAux"_qs));
  EXPECT_EQ(f.Cds(u"cdsAux2"_qs)->Provider(), s->Dsp(u"dspAux2"_qs));
  EXPECT_EQ(f.Cds(u"cdsMovtoCapaSubstituido"_qs)->Provider(), s->Dsp(u"dspMovtoCapaSubstituido"_qs));
  TSQLDataSetTrov* sds = f.SdsTrov(u"sdsFordAux"_qs);
  EXPECT_EQ(sds->Provider(), s->Dsp(u"dspFordAux"_qs));
  EXPECT_EQ(sds->SQLConnection(), con.Conexao().SQLConnection());
  EXPECT_EQ(sds->Tecnologia(), tClientServer);
  // No provider carries the name: an in-memory dataset of its user.
  EXPECT_EQ(f.Cds(u"cdsCamposArquivo"_qs)->Provider(), nullptr);
  // Handlers are attached to particular datasets, not to the whole set: cdsAux2 ends up without an
  // AfterPost.
  EXPECT_TRUE(bool(f.Cds(u"cdsCamposArquivo"_qs)->BeforeOpen));
  EXPECT_TRUE(bool(f.Cds(u"cdsFordSEIS"_qs)->AfterPost));
  EXPECT_FALSE(bool(f.Cds(u"cdsAux2"_qs)->AfterPost));

  // The rule replaces the lower-case prefix only, and only its first occurrence.
  TClientDataSet maiusculas, duas;
  maiusculas.SetName(u"CDSAux"_qs);
  // This one turns into dspAuxcds, a name no provider carries, so it stays unbound.
  duas.SetName(u"cdsAuxcds"_qs);
  f.VinculaProvedorDataset(&maiusculas);
  f.VinculaProvedorDataset(&duas);
  EXPECT_EQ(maiusculas.Provider(), nullptr);
  EXPECT_EQ(duas.Provider(), nullptr);
  // The name is read at the time of the call, so the same dataset binds once it is renamed.
  maiusculas.SetName(u"cdsAux"_qs);
  f.VinculaProvedorDataset(&maiusculas);
  EXPECT_EQ(maiusculas.Provider(), s->Dsp(u"dspAux"_qs));

  // Destroying the client half destroys the server half, which ends the library session.
  pFuncoes.reset();
  EXPECT_FALSE(pBiblioteca->SessaoAberta(0));
  EXPECT_EQ(dmFuncoesGeraisServer, nullptr);
  // Ordinary destruction must not ask for the application to end; only the version mismatch does.
  EXPECT_EQ(iFinalizacoes, 0);
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
}

TEST_F(FuncoesGerais, VersaoDaBibliotecaIncompativelEncerraAplicacao)
{
  // Set before the first Funcoes(), because the versions are compared while the module is being
  // created.
  con.Apl().SetVersaoBD(u"2024.12.3"_qs);
  TdmFuncoesGerais& f = Funcoes();
  // A fatal check, since the lines below index the first message and an empty list has none.
  ASSERT_EQ(dialogo.Mensagens.size(), 1);
  EXPECT_EQ(dialogo.Mensagens[0].sMensagem,
            u"Versão da DLL VQFuncoesGerais01.dll 2025.01.1 incompatível com banco versão 2024.12.3"_qs);
  EXPECT_EQ(dialogo.Mensagens[0].Tipo, mtError);
  EXPECT_EQ(iFinalizacoes, 1);
  // Creation still completes.
  EXPECT_TRUE(f.VersaoIncompativel());
  EXPECT_NE(f.Servidor(), nullptr);
  EXPECT_EQ(f.Cds(u"cdsAux"_qs)->Provider(), f.Servidor()->Dsp(u"dspAux"_qs));
  EXPECT_EQ(f.SqlPecasTerceiros().RevendaA, u"-1"_qs);
}

// An empty program name is replaced by the running module's file name in upper case, while a given
// name goes through with its case untouched. An empty version raises even when the program is
// named.
TEST_F(FuncoesGerais, VerificaVersaoComNomeDoExecutavel)
{
  Funcoes().VerificaVersao(u"28/03/2026 - 04:14"_qs, QString());
  EXPECT_EQ(pBiblioteca->sPrograma_, QFileInfo(NomeModulo()).fileName().toUpper());
  EXPECT_EQ(pBiblioteca->sVersao_, u"28/03/2026 - 04:14"_qs);
  Funcoes().VerificaVersao(u"1.0"_qs, u"Outro.exe"_qs);
  EXPECT_EQ(pBiblioteca->sPrograma_, u"Outro.exe"_qs);
  EXPECT_THROW(Funcoes().VerificaVersao(QString(), u"Outro.exe"_qs), EGeral01);
}

// A user without a group and a user that does not exist both answer 0, so callers cannot tell the
// two apart.
TEST_F(FuncoesGerais, GrupoDoUsuarioPeloServidor)
{
  con.Banco().Executa({u"insert into GER_USUARIO (USUARIO, LOGIN, GRUPO) values (1, 'ANA', 7)"_qs,
                       u"insert into GER_USUARIO (USUARIO, LOGIN) values (2, 'BIA')"_qs});
  EXPECT_EQ(Funcoes().BuscaGrupo(1), 7);
  EXPECT_EQ(Funcoes().BuscaGrupo(2), 0);
  EXPECT_EQ(Funcoes().BuscaGrupo(99), 0);
}

// The steps share one database, so the header count climbs from 0 to 4. The type letter selects
// what is logged: "A" the changed fields, "E" the old record, "I" a single field of the new one.
TEST_F(FuncoesGerais, LogDeAlteracaoExclusaoEInclusao)
{
  auto cds = Cadastro({7, u"ANA"_qs, u"CURITIBA"_qs, u"d'Ávila"_qs, 3, QVariant()});

  // An alteration that changes nothing writes nothing.
  cds->Edit();
  cds->FieldByName(u"NOME"_qs)->SetAsString(u"ANA"_qs);
  Funcoes().GravaLogAlteracao(cds.get(), u"GER_TESTE"_qs, u"7"_qs, u"A"_qs);
  EXPECT_EQ(Cabecalhos(), 0);

  // Two changed fields: one header, two items.
  cds->FieldByName(u"NOME"_qs)->SetAsString(u"ANA MARIA"_qs);
  cds->FieldByName(u"CIDADE"_qs)->Clear();
  // TOTAL is calculated, so its new value must not turn into a third item.
  cds->FieldByName(u"TOTAL"_qs)->SetAsFloat(1);
  Funcoes().GravaLogAlteracao(cds.get(), u"GER_TESTE"_qs, u"7"_qs, u"A"_qs);
  ASSERT_EQ(Cabecalhos(), 1);
  const int iLog = UltimoLog();
  EXPECT_EQ(Itens(iLog), (std::vector<TLinhaLog>{{u"NOME"_qs, u"ANA"_qs, u"ANA MARIA"_qs, u"7"_qs},
                                                 {u"CIDADE"_qs, u"CURITIBA"_qs, QString(), u"7"_qs}}));
  // This call passed no company or dealership and the header gets 1 and 1, unlike the deletion
  // below. Concatenating a null gives null in SQL, so the match also proves that none of the five
  // columns is empty.
  EXPECT_EQ(con.Valor(u"select EMPRESA || '/' || REVENDA || '/' || USUARIO || '/' || TIPO_ALTERACAO || '/' || "
                      "TABELA from GER_LOG_CADASTROS"_qs)
                .toString(),
            u"1/1/1/A/GER_TESTE"_qs);
  EXPECT_TRUE(con.Valor(u"select DTA_ALTERACAO from GER_LOG_CADASTROS"_qs).toDateTime().isValid());
  // Puts ANA and CURITIBA back, so the deletion below logs the record as it was read.
  cds->Cancel();

  // A deletion logs every non-empty field with an empty new value, under the company given.
  Funcoes().GravaLogAlteracao(cds.get(), u"GER_TESTE"_qs, u"7"_qs, u"E"_qs, 3, 4);
  ASSERT_EQ(Cabecalhos(), 2);
  // The apostrophe in d'Ávila has to reach the table unchanged. TOTAL is empty and gets no item.
  EXPECT_EQ(Itens(UltimoLog()), (std::vector<TLinhaLog>{{u"CODIGO"_qs, u"7"_qs, QString(), u"7"_qs},
                                                        {u"NOME"_qs, u"ANA"_qs, QString(), u"7"_qs},
                                                        {u"CIDADE"_qs, u"CURITIBA"_qs, QString(), u"7"_qs},
                                                        {u"OBS"_qs, u"d'Ávila"_qs, QString(), u"7"_qs},
                                                        {u"DEPARTAMENTO"_qs, u"3"_qs, QString(), u"7"_qs}}));
  // Both columns are checked in one number: company 3 and dealership 4 give 3 * 10 + 4 = 34.
  EXPECT_EQ(
      con.Valor(u"select EMPRESA * 10 + REVENDA from GER_LOG_CADASTROS where LOG_CADASTROS = %1"_qs.arg(UltimoLog()))
          .toInt(),
      34);

  // An insertion logs its first non-empty field only.
  auto novo = Cadastro({});
  novo->Append();
  // CODIGO is left empty, which makes NOME the first filled field; CIDADE, filled next, must not
  // appear.
  novo->FieldByName(u"NOME"_qs)->SetAsString(u"BIA"_qs);
  novo->FieldByName(u"CIDADE"_qs)->SetAsString(u"LAPA"_qs);
  Funcoes().GravaLogAlteracao(novo.get(), u"GER_TESTE"_qs, u"8"_qs, u"I"_qs);
  ASSERT_EQ(Cabecalhos(), 3);
  EXPECT_EQ(Itens(UltimoLog()), (std::vector<TLinhaLog>{{u"NOME"_qs, QString(), u"BIA"_qs, u"8"_qs}}));

  // OFI_ATENDIMENTO logs its department only: nothing while it is empty.
  Funcoes().GravaLogAlteracao(novo.get(), u"OFI_ATENDIMENTO"_qs, u"8"_qs, u"I"_qs);
  EXPECT_EQ(Cabecalhos(), 3);
  // NOME and CIDADE are filled and come earlier, so an item for DEPARTAMENTO can come only from
  // the rule for this table, not from the first-field rule.
  novo->FieldByName(u"DEPARTAMENTO"_qs)->SetAsInteger(2);
  Funcoes().GravaLogAlteracao(novo.get(), u"OFI_ATENDIMENTO"_qs, u"8"_qs, u"I"_qs);
  ASSERT_EQ(Cabecalhos(), 4);
  EXPECT_EQ(Itens(UltimoLog()), (std::vector<TLinhaLog>{{u"DEPARTAMENTO"_qs, QString(), u"2"_qs, u"8"_qs}}));
}

// The limit is inclusive: 401 characters are skipped and 400 are logged whole. OBS is the only
// changed field, so skipping it leaves no item and therefore no header.
TEST_F(FuncoesGerais, TextoAcimaDe400CaracteresNaoEhLogado)
{
  auto cds = Cadastro({1, u"A"_qs, QVariant(), QString(400, u'x'), QVariant(), QVariant()});
  cds->Edit();
  cds->FieldByName(u"OBS"_qs)->SetAsString(QString(401, u'y'));
  Funcoes().GravaLogAlteracao(cds.get(), u"GER_TESTE"_qs, u"1"_qs, u"A"_qs);
  EXPECT_EQ(Cabecalhos(), 0);
  cds->FieldByName(u"OBS"_qs)->SetAsString(QString(400, u'y'));
  Funcoes().GravaLogAlteracao(cds.get(), u"GER_TESTE"_qs, u"1"_qs, u"A"_qs);
  ASSERT_EQ(Cabecalhos(), 1);
  EXPECT_EQ(Itens(UltimoLog()).at(0).sAtual, QString(400, u'y'));
}

// The trail is written on a connection of its own: the caller's rollback does not erase it, and
// its number is drawn there too, so the next change gets the next number.
TEST_F(FuncoesGerais, LogSobreviveAoRollbackDoChamador)
{
  auto cds = Cadastro({1, u"A"_qs, QVariant(), QVariant(), QVariant(), QVariant()});
  cds->Edit();
  cds->FieldByName(u"NOME"_qs)->SetAsString(u"B"_qs);
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  Funcoes().GravaLogAlteracao(cds.get(), u"GER_TESTE"_qs, u"1"_qs, u"A"_qs);
  ASSERT_TRUE(con.Conexao().RollbackTransacao());
  ASSERT_EQ(Cabecalhos(), 1);
  const int iPrimeiro = UltimoLog();
  EXPECT_EQ(Itens(iPrimeiro), (std::vector<TLinhaLog>{{u"NOME"_qs, u"A"_qs, u"B"_qs, u"1"_qs}}));
  // The dataset is still in edit with the same change, so the call logs it again; the number must
  // be exactly one higher, with no gap or reuse after the rollback.
  Funcoes().GravaLogAlteracao(cds.get(), u"GER_TESTE"_qs, u"1"_qs, u"A"_qs);
  EXPECT_EQ(Cabecalhos(), 2);
  EXPECT_EQ(UltimoLog(), iPrimeiro + 1);
}

// A header never stands without its items: an item the database refuses takes the header and
// its number back, and the failure is recorded.
TEST_F(FuncoesGerais, LogRecusadoNaoDeixaCabecalhoSozinho)
{
  auto cds = Cadastro({1, u"A"_qs, QVariant(), QVariant(), QVariant(), QVariant()});
  cds->Edit();
  cds->FieldByName(u"NOME"_qs)->SetAsString(u"B"_qs);
  // The trigger sits on the items table alone, so nothing but the failed item can be the reason
  // the header is missing.
  con.Banco().Executa({u"create exception E_ITEM 'item recusado'"_qs,
                       u"create trigger T_ITEM for GER_LOG_CADASTROS_ITENS before insert as "
                       "begin exception E_ITEM; end"_qs});
  Funcoes().GravaLogAlteracao(cds.get(), u"GER_TESTE"_qs, u"1"_qs, u"A"_qs);
  EXPECT_EQ(Cabecalhos(), 0);
  EXPECT_TRUE(con.Conexao().GetMensagemErro().contains(u"item recusado"_qs))
      << con.Conexao().GetMensagemErro().toStdString();
  // The error row has to outlast the undoing of the log rows, or the failure would leave no trace.
  EXPECT_EQ(
      con.Valor(u"select count(*) from GER_LOG_ERRO where MENSAGEM = 'Erro ao executar a rotina [GravaLogAlteracao]'"_qs)
          .toInt(),
      1);
}

// The before-post handler logs a change once its dataset's apply wrote it: a change a trigger
// refuses leaves no log row.
TEST_F(FuncoesGerais, ManipuladoresTiramTabelaEChaveDosAgregados)
{
  // The table comes from the GER_TESTE aggregate and the key from the CHAVE: one; TOTAL is
  // neither. The space before DEPARTAMENTO is tolerated and NOME, after the empty entry, stays
  // out, so the key is 1-5.
  const auto tabela =
      TabelaTeste({u"1, 'A', 'X', 5"_qs}, u"before update as begin if (new.NOME = 'Z') then exception E_TESTE; end"_qs,
                  {u"GER_TESTE"_qs, u"TOTAL"_qs, u"CHAVE:CODIGO; DEPARTAMENTO;;NOME"_qs});
  TClientDataSet* cds = &tabela->cds;
  cds->BeforePost = [this](TClientDataSet* d) { Funcoes().GravaLogAlteracaoBeforePost(d); };
  cds->Edit();
  cds->FieldByName(u"NOME"_qs)->SetAsString(u"Z"_qs);
  cds->Post();
  // ApplyUpdates returns the number of errors, and -1 lets it go on however many there are. The
  // trigger refuses Z, so the result is above zero.
  EXPECT_GT(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(Cabecalhos(), 0);
  // Drops the refused change; otherwise it would still be pending at the next apply.
  cds->CancelUpdates();
  cds->Edit();
  cds->FieldByName(u"NOME"_qs)->SetAsString(u"B"_qs);
  cds->Post();
  EXPECT_EQ(Cabecalhos(), 0);
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  ASSERT_EQ(Cabecalhos(), 1);
  // The old value is A, not Z: the refused attempt left nothing behind in the dataset or in the
  // log.
  EXPECT_EQ(Itens(UltimoLog()), (std::vector<TLinhaLog>{{u"NOME"_qs, u"A"_qs, u"B"_qs, u"1-5"_qs}}));
  EXPECT_EQ(con.Valor(u"select TIPO_ALTERACAO || TABELA from GER_LOG_CADASTROS"_qs).toString(), u"AGER_TESTE"_qs);

  // Without aggregates nothing is logged.
  auto semAgregados = Cadastro({2, u"A"_qs, QVariant(), QVariant(), QVariant(), QVariant()});
  // The same handler is reused, so the missing aggregates are the only reason the count stays at
  // 1.
  semAgregados->BeforePost = cds->BeforePost;
  semAgregados->Edit();
  semAgregados->FieldByName(u"NOME"_qs)->SetAsString(u"B"_qs);
  semAgregados->Post();
  EXPECT_EQ(Cabecalhos(), 1);
}

// The after-delete handler logs a deletion once its dataset's apply wrote it, with the deleted
// record's values: not before the apply, not when the database refuses it, not when the
// caller's transaction is rolled back.
TEST_F(FuncoesGerais, ExclusaoRegistradaQuandoOBancoATomou)
{
  const auto tabela = TabelaTeste({u"1, 'A', 'X', 5"_qs, u"2, 'B', null, 6"_qs, u"3, 'C', 'Y', 7"_qs},
                                  u"before delete as begin if (old.NOME = 'B') then exception E_TESTE; end"_qs,
                                  {u"GER_TESTE"_qs, u"CHAVE:CODIGO;DEPARTAMENTO"_qs});
  TClientDataSet* cds = &tabela->cds;
  cds->AfterDelete = [this](TClientDataSet* d) { Funcoes().GravaLogAlteracaoAfterDelete(d); };
  // The fatal check inside needs a lambda returning void, and its failure leaves only the lambda,
  // not the test.
  const auto Exclui = [&](int iCodigo) {
    ASSERT_TRUE(cds->Locate(u"CODIGO"_qs, iCodigo));
    cds->Delete();
  };

  Exclui(1);
  EXPECT_EQ(Cabecalhos(), 0) << "not before the apply";
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  ASSERT_EQ(Cabecalhos(), 1);
  EXPECT_EQ(Itens(UltimoLog()), (std::vector<TLinhaLog>{{u"CODIGO"_qs, u"1"_qs, QString(), u"1-5"_qs},
                                                        {u"NOME"_qs, u"A"_qs, QString(), u"1-5"_qs},
                                                        {u"CIDADE"_qs, u"X"_qs, QString(), u"1-5"_qs},
                                                        {u"DEPARTAMENTO"_qs, u"5"_qs, QString(), u"1-5"_qs}}));
  EXPECT_EQ(con.Valor(u"select TIPO_ALTERACAO || TABELA from GER_LOG_CADASTROS"_qs).toString(), u"EGER_TESTE"_qs);

  Exclui(2);
  EXPECT_GT(cds->ApplyUpdates(-1), 0);
  // Brings record 2 back into the client data and clears the pending deletion, so the later
  // applies carry record 3 alone.
  cds->CancelUpdates();
  EXPECT_EQ(Cabecalhos(), 1) << "refused by the database";

  // The first pass rolls back and the second commits. The count is still 1 inside the second pass,
  // which shows that the rollback discarded the waiting log entry and did not merely delay it.
  for (const bool bConfirma : {false, true}) {
    SCOPED_TRACE(bConfirma);
    // Reopening reads record 3 again, which the first pass removed from the client data although
    // the database kept it.
    cds->Close();
    cds->Open();
    ASSERT_TRUE(con.Conexao().IniciaTransacao());
    Exclui(3);
    EXPECT_EQ(cds->ApplyUpdates(-1), 0);
    EXPECT_EQ(Cabecalhos(), 1) << "not before the caller's commit";
    ASSERT_TRUE(bConfirma ? con.Conexao().ComitaTransacao() : con.Conexao().RollbackTransacao());
  }
  // Only record 2 is left: 1 and 3 were deleted and the trigger kept 2.
  EXPECT_EQ(con.Valor(u"select count(*) from GER_TESTE"_qs).toInt(), 1);
  ASSERT_EQ(Cabecalhos(), 2);
  EXPECT_EQ(Itens(UltimoLog()).at(0), (TLinhaLog{u"CODIGO"_qs, u"3"_qs, QString(), u"3-7"_qs}));
}

TEST_F(FuncoesGerais, LinhaDeErroInformadaPeloChamador)
{
  // A blank form name and an empty message are stored as null. Company 0 leaves both company and
  // dealership null, even though dealership 5 was passed; the -9 only makes those nulls visible.
  EXPECT_TRUE(Funcoes().GravaLogErro(5, u"   "_qs, u"Erro 'x'"_qs, u"select 1"_qs, QString(), 0, 5, u"N"_qs));
  EXPECT_EQ(con.Valor(u"select coalesce(FORMULARIO, '<nulo>') || '|' || EMESSAGE || '|' || SQL || '|' || "
                      "coalesce(MENSAGEM, '<nulo>') || '|' || coalesce(EMPRESA, -9) || '|' || coalesce(REVENDA, -9) "
                      "|| '|' || TROV_DMS || '|' || USUARIO from GER_LOG_ERRO"_qs)
                .toString(),
            u"<nulo>|Erro 'x'|select 1|<nulo>|-9|-9|N|5"_qs);
  EXPECT_TRUE(con.Valor(u"select DTA_ERRO from GER_LOG_ERRO"_qs).toDateTime().isValid());

  EXPECT_TRUE(Funcoes().GravaLogErro(5, u"frmTeste"_qs, QString(), QString(), u"Mensagem"_qs, 2, 3, QString()));
  EXPECT_EQ(con.Valor(u"select EMPRESA * 10 + REVENDA from GER_LOG_ERRO where FORMULARIO = 'frmTeste'"_qs).toInt(), 23);
  // A row the database refuses answers false.
  EXPECT_FALSE(Funcoes().GravaLogErro(5, u"frmTeste"_qs, QString(), QString(), QString(), 2, 3, u"NAO"_qs));
}

// The general module's web build check writes its failure through this module's error log.
TEST_F(FuncoesGerais, VersaoWebSemRespostaGravaLogDeErro)
{
  // No web server is expected on this loopback port, so the request fails without an answer.
  con.Apl().SetAPITrovDMS(u"http://127.0.0.1:1"_qs);
  con.Apl().SetsPbSenhaUsuario(u"x"_qs);
  con.Apl().SetEmpresa(2);
  con.Apl().SetRevenda(3);
  EXPECT_FALSE(geral.TrovDMSWebDesatualizado());
  // Before the functions module exists the general module has nowhere to log: the check still
  // answers false, and no row appears.
  EXPECT_EQ(con.Valor(u"select count(*) from GER_LOG_ERRO"_qs).toInt(), 0);
  // Creating the module is all it takes to connect the general module to the error log.
  Funcoes();
  EXPECT_FALSE(geral.TrovDMSWebDesatualizado());
  EXPECT_EQ(con.Valor(u"select FORMULARIO || '|' || MENSAGEM || '|' || EMPRESA || '|' || REVENDA || '|' || TROV_DMS "
                      "from GER_LOG_ERRO"_qs)
                .toString(),
            u"udmGeral|Não foi possível verificar a versão do Trov DMS Web na abertura do programa.|2|3|N"_qs);
  // The transfer's error text can vary, so only its presence is checked.
  EXPECT_FALSE(con.Valor(u"select EMESSAGE from GER_LOG_ERRO"_qs).toString().isEmpty());
  // Once the module is gone nothing is written, and nothing fails.
  pFuncoes.reset();
  EXPECT_FALSE(geral.TrovDMSWebDesatualizado());
  EXPECT_EQ(con.Valor(u"select count(*) from GER_LOG_ERRO"_qs).toInt(), 1);
}

// Before a desktop menu opens the general module decides whether the web front end serves it.
TEST_F(FuncoesGerais, MenuWebDecididoPeloModuloGeral)
{
  // With no web address set, menu 15020 answers true and shows one message, while 70110 answers
  // false and adds none.
  con.Apl().SetURLTrovDMS(QString());
  EXPECT_TRUE(Funcoes().VerificaMenuWeb(15020, true, 0));
  EXPECT_EQ(dialogo.Mensagens.size(), 1);
  EXPECT_FALSE(Funcoes().VerificaMenuWeb(70110, true, 0));
  EXPECT_EQ(dialogo.Mensagens.size(), 1);
}
