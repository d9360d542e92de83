/*
 * Runs the connection module against a real test database, from query to write-back.
 * RetornaDataset opens a query into a client dataset; when a table is named, a post or delete goes
 * to the database at once, its row located by the key list or, without one, by the values as read.
 * A refused write passes through the reconciliation service, scripted here to answer OK, and a
 * refused post keeps what was typed until Cancel. Other tests cover the server half: values
 * written into the SQL text before an open, the key list of one open, and commands run through a
 * provider.
 */
#include "db/ReconcileError.h"
#include "tests/support/ConexaoTeste.h"

#include <gtest/gtest.h>

namespace {

// Registered for as long as it exists: the constructor takes the service's place and the
// destructor puts the former one back, so a test that stops early cannot leave a dangling one.
class TReconciliacaoRoteirizada : public TServicoReconciliacao
{
public:
  TReconciliacaoRoteirizada() : pAnterior(DefineServicoReconciliacao(this)) {}
  ~TReconciliacaoRoteirizada() override { DefineServicoReconciliacao(pAnterior); }
  bool Mostra(TDadosReconciliacao& Dados) override
  {
    lVistos << Dados.UpdateType() + ": " + Dados.ErrorMsg();
    return true; // OK: skip
  }
  QStringList lVistos;
  TServicoReconciliacao* pAnterior;
};

// Member order counts: dm refers into t, so t comes first, and reconciliacao, declared after both,
// is destroyed before them.
struct RetornaDatasetTeste : ::testing::Test
{
  TConexaoTeste t;
  TdmConexao& dm = t.Conexao();
  TReconciliacaoRoteirizada reconciliacao;
  TClientDataSet* cds = nullptr;

  void SetUp() override
  {
    // CK_VALOR refuses a negative VALOR, and FILHO 1 points at PAI 2: that row cannot be deleted
    // while PAI 1 can.
    t.Banco().Executa({"CREATE TABLE PAI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30) NOT NULL, "
                       "VALOR NUMERIC(15,2), CONSTRAINT CK_VALOR CHECK (VALOR >= 0))",
                       "CREATE TABLE FILHO (ID INTEGER NOT NULL PRIMARY KEY, PAI INTEGER REFERENCES PAI(ID))",
                       "INSERT INTO PAI VALUES (1, 'Um', 10)", "INSERT INTO PAI VALUES (2, 'Dois', 20)",
                       "INSERT INTO FILHO VALUES (1, 2)"});
  }
  // Runs before the members are destroyed, so cds, a child of dm, is deleted while its parent
  // exists and leaves the parent's list; deleting a null cds does nothing.
  void TearDown() override { delete cds; }
};

} // namespace

TEST_F(RetornaDatasetTeste, PostWritesAnUpdateLocatedByTheKey)
{
  ASSERT_TRUE(dm.RetornaDataset(cds, "select * from PAI where ID = 1", "PAI", "ID"));
  EXPECT_EQ(cds->parent(), &dm);
  // Naming ID as the key flags it pfInKey; NOME is left with the default flags, and the update
  // below finds its row by ID.
  EXPECT_EQ(cds->FieldByName("ID")->ProviderFlags(), pfInUpdate | pfInWhere | pfInKey);
  EXPECT_EQ(cds->FieldByName("NOME")->ProviderFlags(), pfPadrao);
  t.Banco().Executa({"UPDATE PAI SET VALOR = 11 WHERE ID = 1"}); // changed elsewhere: the key still finds it
  cds->Edit();
  cds->FieldByName("NOME")->SetAsString("Ümlaut ção");
  cds->Post();
  EXPECT_EQ(cds->State(), dsBrowse);
  EXPECT_EQ(cds->ChangeCount(), 0); // merged
  EXPECT_EQ(t.Valor("select NOME from PAI where ID = 1").toString(), QString::fromUtf8("Ümlaut ção"));
  // The 11 written elsewhere survives though the dataset read 10: the update sets only the column
  // that was edited.
  EXPECT_EQ(t.Valor("select VALOR from PAI where ID = 1").toDouble(), 11.0);
  EXPECT_TRUE(reconciliacao.lVistos.isEmpty());

  cds->Append();
  cds->FieldByName("ID")->SetAsInteger(3);
  cds->FieldByName("NOME")->SetAsString("Três");
  cds->Post();
  EXPECT_EQ(t.Valor("select NOME from PAI where ID = 3").toString(), QString::fromUtf8("Três"));
}

TEST_F(RetornaDatasetTeste, WithoutKeyTheRowIsLocatedByAllColumnsAsRead)
{
  // Without a key the stale VALOR takes part in the search: the row was read with 10 and holds 11
  // when the post comes, so no row matches.
  ASSERT_TRUE(dm.RetornaDataset(cds, "select * from PAI where ID = 1", "PAI"));
  t.Banco().Executa({"UPDATE PAI SET VALOR = 11 WHERE ID = 1"});
  cds->Edit();
  cds->FieldByName("NOME")->SetAsString("Outro");
  cds->Post();
  // Not found as read: the post stays in edit mode with the typed value, through the reconcile question.
  EXPECT_EQ(cds->State(), dsEdit);
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "Outro");
  ASSERT_EQ(reconciliacao.lVistos.size(), 1);
  EXPECT_TRUE(reconciliacao.lVistos[0].startsWith(QString::fromUtf8("Alteração: Registro não encontrado")));
  EXPECT_EQ(t.Valor("select NOME from PAI where ID = 1").toString(), "Um");
  cds->Cancel(); // the pending change goes too
  EXPECT_EQ(cds->ChangeCount(), 0);
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "Um");
}

// Two refusals and a delete that succeeds, in one dataset: the refused post stays in edit with -5
// until Cancel brings back 10, the refused delete returns its row, and neither leaves a pending
// change to disturb the last delete.
TEST_F(RetornaDatasetTeste, RejectedPostAndDeleteKeepTheDatasetAsTyped)
{
  ASSERT_TRUE(dm.RetornaDataset(cds, "select * from PAI order by ID", "PAI", "ID"));
  cds->Edit();
  cds->FieldByName("VALOR")->SetAsFloat(-5); // check constraint
  cds->Post();
  EXPECT_EQ(cds->State(), dsEdit);
  EXPECT_EQ(cds->FieldByName("VALOR")->AsFloat(), -5.0);
  EXPECT_TRUE(dm.GetMensagemErro().contains("CK_VALOR")) << dm.GetMensagemErro().toStdString();
  cds->Cancel();
  EXPECT_EQ(cds->FieldByName("VALOR")->AsFloat(), 10.0);

  cds->Locate("ID", 2);
  cds->Delete(); // referenced by FILHO
  EXPECT_EQ(cds->RecordCount(), 2);
  EXPECT_TRUE(cds->Locate("ID", 2));
  EXPECT_EQ(cds->ChangeCount(), 0);
  EXPECT_EQ(t.Valor("select count(*) from PAI").toInt(), 2);
  EXPECT_EQ(reconciliacao.lVistos.size(), 2);
  EXPECT_TRUE(reconciliacao.lVistos[1].startsWith(QString::fromUtf8("Exclusão:")));

  cds->Locate("ID", 1);
  cds->Delete();
  EXPECT_EQ(t.Valor("select count(*) from PAI").toInt(), 1);
}

TEST_F(RetornaDatasetTeste, FailedQueryKeepsTheErrorAndTheKeyListServesOneQuery)
{
  TClientDataSet* pAntes = cds;
  EXPECT_FALSE(dm.RetornaDataset(cds, "select * from NAO_EXISTE", "NAO_EXISTE", "ID"));
  // After a failed open the caller's pointer, null here, is left as it was.
  EXPECT_EQ(cds, pAntes);
  EXPECT_TRUE(dm.GetMensagemErro().contains("NAO_EXISTE"));
  EXPECT_EQ(t.Valor("select count(*) from GER_LOG_ERRO").toInt(), 0);
  // The key of the failed query does not leak into the next one.
  ASSERT_TRUE(dm.RetornaDataset(cds, "select * from PAI"));
  EXPECT_EQ(cds->FieldByName("ID")->ProviderFlags(), pfPadrao);
  // Without a table nothing is written back.
  cds->Edit();
  cds->FieldByName("NOME")->SetAsString("Só na memória");
  cds->Post();
  // The change stays pending in memory, since without a table there is no handler to write and
  // merge it.
  EXPECT_EQ(cds->ChangeCount(), 1);
  EXPECT_EQ(t.Valor("select NOME from PAI where ID = 1").toString(), "Um");
}

TEST_F(RetornaDatasetTeste, PovoaColunaDatasetJoinsThePerRowQuery)
{
  t.Banco().Executa({"CREATE TABLE ITEM (PAI INTEGER, LETRA CHAR(1))", "INSERT INTO ITEM VALUES (1, 'A')",
                     "INSERT INTO ITEM VALUES (1, 'B')", "INSERT INTO ITEM VALUES (1, 'C')"});
  ASSERT_TRUE(dm.RetornaDataset(cds, "select ID, cast('' as varchar(100)) LETRAS from PAI order by ID"));
  // For each row :ID takes that row's ID and the letters found are joined with the separator: PAI
  // 1 gives "A, B, C", PAI 2 has no ITEM row and gives an empty text.
  ASSERT_TRUE(dm.PovoaColunaDataset(cds, "LETRAS", "select LETRA from ITEM where PAI = :ID order by LETRA", ", "));
  cds->First();
  EXPECT_EQ(cds->FieldByName("LETRAS")->AsString(), "A, B, C");
  cds->Next();
  EXPECT_EQ(cds->FieldByName("LETRAS")->AsString(), "");
  EXPECT_FALSE(dm.PovoaColunaDataset(cds, "LETRAS", "select X from NAO_EXISTE where PAI = :ID", ","));
  EXPECT_FALSE(dm.GetMensagemErro().isEmpty());
}

// The before-open handler is called directly, so only the text and the parameters are examined and
// no query is run.
TEST(ConexaoServer, SQLServerInliningBehindMarkers)
{
  TAplicacao apl;
  apl.SetBancoDados("SQLSERVER");
  TdmConexao dm(apl);
  dm.CriaServidor();
  TdmConexaoServer& srv = *dm.Servidor();
  TSQLDataSet sds;
  sds.SetCommandText("select A from T where B = :B and C in (select C from U where D = :D)");
  sds.Params().ParamByName("B").SetAsString("5");
  sds.Params().ParamByName("D").SetAsString("X");
  srv.sdsPadraoBeforeOpen(&sds);
  EXPECT_EQ(sds.CommandText(), "select A from T where B = /*B*/'5' and C in (select C from U where D = /*D*/'X')");
  EXPECT_EQ(sds.Params().Count(), 0);
  // Reopened with new values: the old values behind the markers are replaced.
  sds.Params().CreateParam(ftString, "B").SetAsString("7");
  sds.Params().CreateParam(ftString, "D").SetAsString("Y");
  srv.sdsPadraoBeforeOpen(&sds);
  // Each renewed literal is followed by an added blank, hence the two blanks after '7' and the one
  // before the parenthesis.
  EXPECT_EQ(sds.CommandText(), "select A from T where B = /*B*/'7'  and C in (select C from U where D = /*D*/'Y' )");

  // A quote in a value cannot end its literal.
  TSQLDataSet injecao;
  injecao.SetCommandText("select A from T where B = :B and C in (select C from U)");
  injecao.Params().ParamByName("B").SetAsString("x' or '1'='1");
  srv.sdsPadraoBeforeOpen(&injecao);
  EXPECT_EQ(injecao.CommandText(), "select A from T where B = /*B*/'x'' or ''1''=''1' and C in (select C from U)");

  // No sub-select: sent as written, parameter kept, not converted.
  TSQLDataSet simples;
  simples.SetCommandText("select A from T where B = :B");
  simples.Params().ParamByName("B").SetAsInteger(1);
  srv.sdsPadraoBeforeOpen(&simples);
  EXPECT_EQ(simples.CommandText(), "select A from T where B = :B");
  EXPECT_EQ(simples.Params().Count(), 1);

  // Sub-select with only empty values: nothing inlined, text left as written.
  TSQLDataSet vazio;
  vazio.SetCommandText("select A from T where B = :B and C in (select C from U)");
  // The parameter :B exists from the command text, but was not given a value.
  srv.sdsPadraoBeforeOpen(&vazio);
  EXPECT_EQ(vazio.CommandText(), "select A from T where B = :B and C in (select C from U)");
}

TEST(ConexaoServer, KeyListMarksTheNamedFieldsOfOneOpen)
{
  TConexaoTeste t;
  TdmConexaoServer& srv = *t.Conexao().Servidor();
  TSQLDataSet* sds = srv.Sds("sdsConsulta");
  auto abre = [&](const QString& sChave) {
    srv.SetChaveSdsConsulta(sChave);
    sds->Close();
    sds->SetCommandText("select EMPRESA, REVENDA from GER_REVENDA");
    sds->Open();
    std::vector<bool> v;
    for (const TFieldDef& d : sds->Campos())
      v.push_back(d.ProviderFlags & pfInKey);
    sds->Close();
    return v;
  };
  EXPECT_EQ(abre("EMPRESA;REVENDA"), (std::vector<bool>{true, true}));
  // The blank before the whole list is dropped, the one after the semicolon is not: " REVENDA"
  // matches no column, which stays unmarked.
  EXPECT_EQ(abre(" EMPRESA; REVENDA"), (std::vector<bool>{true, false}));
  EXPECT_EQ(abre(""), (std::vector<bool>{false, false}));
}

TEST_F(RetornaDatasetTeste, OpenDatasetErrorIsTriedOnceMore)
{
  // A procedure that fails with an "open dataset" error on its first run only.
  t.Banco().Executa({"CREATE SEQUENCE TENTATIVA",
                     "CREATE EXCEPTION E_ABERTO 'Cannot perform this operation on an open dataset'",
                     "CREATE PROCEDURE P_TESTE RETURNS (X INTEGER) AS BEGIN "
                     "IF (GEN_ID(TENTATIVA, 1) = 1) THEN EXCEPTION E_ABERTO; X = 1; SUSPEND; END",
                     "CREATE PROCEDURE P_FALHA RETURNS (X INTEGER) AS BEGIN EXCEPTION E_ABERTO; X = 1; SUSPEND; END"});
  ASSERT_TRUE(dm.RetornaDataset(cds, "select X from P_TESTE"));
  EXPECT_EQ(cds->RecordCount(), 1);
  // Reading with a step of 0 leaves the sequence alone, so 2 means exactly two runs. A sequence is
  // not undone by a rollback, so the failed first run still counts.
  EXPECT_EQ(t.Valor("select gen_id(TENTATIVA, 0) from RDB$DATABASE").toInt(), 2);
  delete cds;
  cds = nullptr;
  // A fetch error is an error, tried once more, and then reported.
  EXPECT_FALSE(dm.RetornaDataset(cds, "select X from P_FALHA"));
  EXPECT_TRUE(dm.GetMensagemErro().contains("open dataset"));
}

TEST_F(RetornaDatasetTeste, ExecuteThroughAProviderClearsItsParameters)
{
  TClientDataSet aux;
  aux.SetProvider(dm.Servidor()->Dsp("dspExecutaDMLParamDS"));
  aux.SetCommandText("update PAI set NOME = :NOME where ID = :ID");
  aux.FetchParams();
  aux.Params().ParamByName("NOME").SetAsString("Executado");
  aux.Params().ParamByName("ID").SetAsInteger(2);
  aux.Execute();
  EXPECT_EQ(t.Valor("select NOME from PAI where ID = 2").toString(), "Executado");
  // The server's dataset is reached by name and used again, so parameters left in it would still
  // be there for the next command.
  EXPECT_EQ(dm.Servidor()->Sds("sdsExecutaDMLParamDS")->Params().Count(), 0);
}

// The dataset carries its own write-back target as aggregate names, table first and key after it;
// naming a table is what installs AfterPost.
TEST_F(RetornaDatasetTeste, TableAndKeyTravelAsAggregatesOfTheDataset)
{
  struct
  {
    const char* pTabela;
    const char* pChave;
    QStringList lAgregados;
    bool bGrava;
  } casos[] = {
      {"PAI", "ID", {"PAI", "ID"}, true},
      {"PAI", "", {"PAI"}, true},
      {"", "ID", {"ID"}, false}, // a key list alone: kept, nothing reads it
      {"", "", {}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.pTabela) + "/" + c.pChave);
    // Each case starts from a null cds, so RetornaDataset makes a new one without the former
    // case's aggregates or handler.
    delete cds;
    cds = nullptr;
    ASSERT_TRUE(dm.RetornaDataset(cds, "select * from PAI where ID = 1", c.pTabela, c.pChave));
    QStringList lNomes;
    for (const TAggregate& a : cds->Aggregates())
      lNomes << a.AggregateName;
    EXPECT_EQ(lNomes, c.lAgregados);
    EXPECT_EQ(bool(cds->AfterPost), c.bGrava);
  }
  // The handlers write to the table the dataset names at the time of the post.
  delete cds;
  cds = nullptr;
  t.Banco().Executa(
      {"CREATE TABLE PAI2 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30) NOT NULL, VALOR NUMERIC(15,2))",
       "INSERT INTO PAI2 VALUES (1, 'Um', 10)"});
  ASSERT_TRUE(dm.RetornaDataset(cds, "select * from PAI where ID = 1", "PAI", "ID"));
  // The handlers installed for PAI stay; only the names change, in the same order, so the next
  // post must land in PAI2, whose row also has ID 1.
  cds->Aggregates().Clear();
  cds->Aggregates().Add("PAI2");
  cds->Aggregates().Add("ID");
  cds->Edit();
  cds->FieldByName("NOME")->SetAsString("Outro");
  cds->Post();
  EXPECT_EQ(t.Valor("select NOME from PAI2 where ID = 1").toString(), "Outro");
  EXPECT_EQ(t.Valor("select NOME from PAI where ID = 1").toString(), "Um");
}
