#include "db/ClientDataSet.h"
#include "db/DataModulo.h"
#include "db/DataSetProvider.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

namespace {

// A table of three rows whose trigger refuses the deletion of a row listed in RECUSA and an edit
// to the name "X", and a dataset over it wired as the modules wire their change logs (edits and
// inserts from the before-post, deletions from the after-delete). Each logged change becomes a
// GER_LOG_CADASTROS header with one GER_LOG_CADASTROS_ITENS row per field whose text changed,
// written on a connection of its own as the general functions' writer does.
struct LogAplicado : ::testing::Test
{
  TBancoTeste banco;
  TSQLConnection con;
  TSQLDataSet sds;
  TDataSetProvider dsp{QStringLiteral("dspLogTeste"), &sds, nullptr};
  std::unique_ptr<TClientDataSet> cds = std::make_unique<TClientDataSet>();

  void SetUp() override
  {
    banco.Executa({"CREATE TABLE LOG_TESTE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))",
                   "CREATE TABLE RECUSA (ID INTEGER NOT NULL)", "INSERT INTO LOG_TESTE VALUES (1, 'Um')",
                   "INSERT INTO LOG_TESTE VALUES (2, 'Dois')", "INSERT INTO LOG_TESTE VALUES (3, 'Tres')",
                   "CREATE EXCEPTION E_RECUSA 'recusado'",
                   "CREATE TRIGGER T_RECUSA_EXCLUSAO FOR LOG_TESTE BEFORE DELETE AS BEGIN "
                   "IF (EXISTS(SELECT 1 FROM RECUSA WHERE ID = OLD.ID)) THEN EXCEPTION E_RECUSA; END",
                   "CREATE TRIGGER T_RECUSA_ALTERACAO FOR LOG_TESTE BEFORE UPDATE AS BEGIN "
                   "IF (NEW.NOME = 'X') THEN EXCEPTION E_RECUSA; END"});
    con.DriverName = QStringLiteral("Firebird");
    con.Params = {QStringLiteral("DataBase=") + banco.Arquivo(), QStringLiteral("User_Name=SYSDBA")};
    con.Open();
    sds.SetSQLConnection(&con);
    cds->SetName(QStringLiteral("cdsLogTeste"));
    cds->SetProvider(&dsp);
    cds->SetCommandText(QStringLiteral("select * from LOG_TESTE order by ID"));
    cds->Open();
    // The key locates the row the database holds when a change is refused (for a refresh).
    cds->FieldByName(QStringLiteral("ID"))->SetProviderFlags(pfPadrao | pfInKey);
    const auto chave = [](TClientDataSet* d) { return d->FieldByName(QStringLiteral("ID"))->AsString(); };
    const auto grava = [this](TClientDataSet* d, const QString& sChave, const QString& sTipo) {
      Grava(d, sChave, sTipo);
    };
    cds->BeforePost = [=](TClientDataSet* d) { LogAposAplicar(d, chave, grava); };
    cds->AfterDelete = [=](TClientDataSet* d) { LogExclusaoAposAplicar(d, chave, grava); };
  }

  void Grava(TClientDataSet* d, const QString& sChave, const QString& sTipo)
  {
    QSqlQuery q(banco.Conexao());
    ASSERT_TRUE(q.exec("select coalesce(max(LOG_CADASTROS), 0) + 1 from GER_LOG_CADASTROS") && q.next());
    const int iLog = q.value(0).toInt();
    q.prepare("insert into GER_LOG_CADASTROS (LOG_CADASTROS, TIPO_ALTERACAO, TABELA) values (?, ?, 'LOG_TESTE')");
    q.addBindValue(iLog);
    q.addBindValue(sTipo);
    ASSERT_TRUE(q.exec());
    for (int i = 0; i < d->FieldCount(); ++i) {
      const TField* f = d->Fields(i);
      const QString sAnterior = sTipo == u"I" ? QString() : f->OldValue().toString();
      const QString sAtual = sTipo == u"E" ? QString() : f->AsString();
      if (sAnterior == sAtual)
        continue;
      q.prepare("insert into GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, VALOR_ANTERIOR, VALOR_ATUAL, "
                "CONTEUDO_CHAVE) values (?, ?, ?, ?, ?)");
      for (const QVariant& v :
           {QVariant(iLog), QVariant(f->FieldName()), QVariant(sAnterior), QVariant(sAtual), QVariant(sChave)})
        q.addBindValue(v);
      ASSERT_TRUE(q.exec());
    }
  }

  // The log as the database holds it, one text per header in the order of their numbers: kind,
  // key and the items ("NOME=Dois>Dos": field, value before, value after).
  std::vector<std::string> Log()
  {
    QSqlQuery q(banco.Conexao());
    q.exec("select C.TIPO_ALTERACAO, I.CONTEUDO_CHAVE, I.CAMPO, I.VALOR_ANTERIOR, I.VALOR_ATUAL, C.LOG_CADASTROS "
           "from GER_LOG_CADASTROS C left join GER_LOG_CADASTROS_ITENS I on I.LOG_CADASTROS = C.LOG_CADASTROS "
           "where C.TABELA = 'LOG_TESTE' order by C.LOG_CADASTROS, I.CAMPO");
    std::vector<std::string> lLog;
    int iAnterior = -1;
    while (q.next()) {
      if (q.value(5).toInt() != iAnterior) {
        iAnterior = q.value(5).toInt();
        lLog.push_back((q.value(0).toString().trimmed() + u' ' + q.value(1).toString()).toStdString());
      }
      lLog.back() +=
          (u' ' + q.value(2).toString() + u'=' + q.value(3).toString() + u'>' + q.value(4).toString()).toStdString();
    }
    return lLog;
  }

  // How many rows of LOG_TESTE have the id.
  int Linhas(int iId)
  {
    QSqlQuery q(banco.Conexao());
    q.exec(QStringLiteral("select count(*) from LOG_TESTE where ID = %1").arg(iId));
    return q.next() ? q.value(0).toInt() : -1;
  }

  void Exclui(int iId)
  {
    ASSERT_TRUE(cds->Locate(QStringLiteral("ID"), iId));
    cds->Delete();
  }
  void Altera(int iId, const QString& sNome)
  {
    ASSERT_TRUE(cds->Locate(QStringLiteral("ID"), iId));
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOME"))->SetAsString(sNome);
    cds->Post();
  }
  void Inclui(int iId, const QString& sNome) { cds->AppendRecord({iId, sNome}); }
};

using TLog = std::vector<std::string>;

} // namespace

// One apply, two deletions, the second refused: the first is logged at once with the values
// read; the second when a later apply takes it, once.
TEST_F(LogAplicado, ExclusaoTomadaRegistradaEARecusadaNao)
{
  banco.Executa({"INSERT INTO RECUSA VALUES (2)"});
  Exclui(1);
  Exclui(2);
  EXPECT_EQ(cds->ApplyUpdates(-1), 1);
  EXPECT_EQ(Linhas(1), 0);
  EXPECT_EQ(Linhas(2), 1);
  EXPECT_EQ(Log(), (TLog{"E 1 ID=1> NOME=Um>"}));

  banco.Executa({"DELETE FROM RECUSA"});
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(Linhas(2), 0);
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(Log(), (TLog{"E 1 ID=1> NOME=Um>", "E 2 ID=2> NOME=Dois>"}));
}

// A refused edit and a refused insert that the reconcile handler cancels are not logged; the
// edit the database took in the same apply is.
TEST_F(LogAplicado, AlteracaoEInclusaoRecusadasECanceladasNaoSaoRegistradas)
{
  cds->OnReconcileError = [](TClientDataSet*, TUpdateKind, const EReconcileError&, auto*) { return raCancel; };
  Altera(1, "X");
  Altera(3, QString::fromUtf8("Três"));
  Inclui(2, "Outro dois"); // the key is taken
  EXPECT_EQ(cds->ApplyUpdates(-1), 2);
  EXPECT_EQ(cds->ChangeCount(), 0);
  ASSERT_TRUE(cds->Locate(QStringLiteral("ID"), 1));
  EXPECT_EQ(cds->FieldByName(QStringLiteral("NOME"))->AsString(), "Um");
  EXPECT_EQ(Log(), (TLog{"A 3 NOME=Tres>Três"}));
}

// A row deleted and inserted again in one apply is logged in the order of the changes, after an
// edit made before them: the deletion before the insertion.
TEST_F(LogAplicado, ExcluidaEIncluidaDeNovoNaOrdemDasAlteracoes)
{
  Altera(2, "Dos");
  Exclui(1);
  Inclui(1, "Um de novo");
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(Log(), (TLog{"A 2 NOME=Dois>Dos", "E 1 ID=1> NOME=Um>", "I 1 ID=>1 NOME=>Um de novo"}));
}

namespace {

// How the caller's transaction around the apply ends.
enum class TFim { Confirmada, Desfeita, SemDataSet };

struct LogNaTransacao : LogAplicado, ::testing::WithParamInterface<TFim>
{};

} // namespace

// Inside the caller's transaction the log waits for its commit, in the order of the changes; a
// rollback, or a dataset gone before the commit, logs nothing.
TEST_P(LogNaTransacao, RegistradoNaConfirmacao)
{
  const TFim eFim = GetParam();
  const int iTransacao = con.BeginTransaction();
  Exclui(3);
  Inclui(3, "Tres de novo");
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(Log(), TLog{}) << "not before the commit";
  if (eFim == TFim::SemDataSet)
    cds.reset();
  if (eFim == TFim::Desfeita)
    con.Rollback(iTransacao);
  else
    con.Commit(iTransacao);
  EXPECT_EQ(Log(), eFim == TFim::Confirmada ? (TLog{"E 3 ID=3> NOME=Tres>", "I 3 ID=>3 NOME=>Tres de novo"}) : TLog{});
}

INSTANTIATE_TEST_SUITE_P(Fins, LogNaTransacao, ::testing::Values(TFim::Confirmada, TFim::Desfeita, TFim::SemDataSet));

namespace {

// A refused deletion and the reconcile handler's answer: whether the change stays pending.
struct TCasoRecusa
{
  TReconcileAction eAcao;
  bool bPendente;
};

struct ExclusaoRecusada : LogAplicado, ::testing::WithParamInterface<TCasoRecusa>
{};

std::string NomeDaAcao(const ::testing::TestParamInfo<TCasoRecusa>& info)
{
  static const char* const sNomes[] = {"Ignorar", "Abortar", "Unir", "Corrigir", "Cancelar", "Reler"};
  return sNomes[info.param.eAcao];
}

} // namespace

// Whatever the handler answers, a refused deletion is not logged while the row is in the
// database; an answer that keeps it pending has it logged once by the apply that takes it.
TEST_P(ExclusaoRecusada, RegistradaSoQuandoOBancoATomar)
{
  const TCasoRecusa caso = GetParam();
  cds->OnReconcileError = [caso](TClientDataSet*, TUpdateKind, const EReconcileError&, auto*) { return caso.eAcao; };
  banco.Executa({"INSERT INTO RECUSA VALUES (2)"});
  Exclui(2);
  EXPECT_EQ(cds->ApplyUpdates(-1), 1);
  EXPECT_EQ(Linhas(2), 1);
  EXPECT_EQ(cds->ChangeCount(), caso.bPendente ? 1 : 0);
  EXPECT_EQ(Log(), TLog{});

  banco.Executa({"DELETE FROM RECUSA"});
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(Linhas(2), caso.bPendente ? 0 : 1);
  EXPECT_EQ(Log(), caso.bPendente ? TLog{"E 2 ID=2> NOME=Dois>"} : TLog{});
}

INSTANTIATE_TEST_SUITE_P(Acoes, ExclusaoRecusada,
                         ::testing::Values(TCasoRecusa{raSkip, true}, TCasoRecusa{raAbort, true},
                                           TCasoRecusa{raCorrect, true}, TCasoRecusa{raCancel, false},
                                           TCasoRecusa{raRefresh, false}, TCasoRecusa{raMerge, false}),
                         NomeDaAcao);
