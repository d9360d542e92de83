/*
 * Checks how client datasets find their providers and how TSQLDataSetTrov sends a command.
 * LigaDataSets pairs the datasets of one module with the providers of another by name, and gives
 * the TSQLDataSetTrov its connection. ExecSQL has two routes, chosen by Tecnologia: the local
 * connection, or a proxy made by CriaProxy, which must be set first. On both, a failure comes out
 * as EDatabaseError, with the engine's or the proxy's message.
 */
#include "db/DataModulo.h"
#include "db/DataSetProvider.h"
#include "db/SQLDataSetTrov.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

// The provider's name is the dataset's with its first "cds" or "sds" turned into "dsp":
// cdsGrupoCds looks for dspGrupoCds. CDSGrupo matches only when case is ignored, and then finds
// dspGrupo.
TEST(DataModulo, BindsDatasetsToProvidersByName)
{
  TDataModule cliente;
  TDataModule servidor;
  TSQLDataSet sds(&servidor);
  for (const char* pNome : {"dspGrupoCds", "dspGrupo", "dspTransacao"})
    new TDataSetProvider(QString::fromLatin1(pNome), &sds, &servidor);
  auto* cdsGrupoCds = new TClientDataSet(&cliente);
  cdsGrupoCds->SetName("cdsGrupoCds");
  auto* cdsMaiusculo = new TClientDataSet(&cliente);
  cdsMaiusculo->SetName("CDSGrupo");
  auto* sdsTransacao = new TSQLDataSetTrov(&cliente);
  sdsTransacao->SetName("sdsTransacao");
  // Set to the other route so that the binding is seen to put it back to tClientServer.
  sdsTransacao->SetTecnologia(tDataSnap);
  bool bProprio = false;
  cdsMaiusculo->BeforeOpen = [&](TClientDataSet*) { bProprio = true; };
  TSQLConnection con;

  LigaDataSets(&cliente, &servidor, &con);
  ASSERT_NE(cdsGrupoCds->Provider(), nullptr);
  EXPECT_EQ(cdsGrupoCds->Provider()->Name(), "dspGrupoCds"); // first occurrence only
  EXPECT_EQ(cdsMaiusculo->Provider(), nullptr);              // case-sensitive
  ASSERT_NE(sdsTransacao->Provider(), nullptr);
  EXPECT_EQ(sdsTransacao->Provider()->Name(), "dspTransacao");
  EXPECT_EQ(sdsTransacao->Tecnologia(), tClientServer);
  EXPECT_EQ(sdsTransacao->SQLConnection(), &con);

  // The default before-open handler binds again; a dataset's own handler is kept.
  cdsGrupoCds->SetProvider(nullptr);
  EXPECT_THROW(cdsGrupoCds->Open(), EDatabaseError); // binds, then the closed connection fails
  EXPECT_EQ(cdsGrupoCds->Provider()->Name(), "dspGrupoCds");
  EXPECT_THROW(cdsMaiusculo->Open(), EDatabaseError); // no provider
  EXPECT_TRUE(bProprio);

  LigaDataSets(&cliente, &servidor, &con, Qt::CaseInsensitive);
  ASSERT_NE(cdsMaiusculo->Provider(), nullptr);
  EXPECT_EQ(cdsMaiusculo->Provider()->Name(), "dspGrupo");
}

namespace {

// Refuses each command: ExecutaDML records it and returns false, after which ExecSQL raises the
// text of GetMensagemErro. The list belongs to the test, since ownership of the proxy itself
// passes to whoever calls CriaProxy.
class TProxyRoteirizado : public TdmConexaoServerClient
{
public:
  explicit TProxyRoteirizado(QStringList* pComandos) : pComandos(pComandos) {}
  bool ExecutaDML(const QString& s, bool) override
  {
    *pComandos << s;
    return false;
  }
  int ExecutaSQLInteger(const QString&) override { return -1; }
  QString GetMensagemErro() override { return "erro remoto"; }
  bool IniciaTransacao() override { return true; }
  bool ComitaTransacao() override { return true; }
  bool RollbackTransacao() override { return true; }
  QStringList* pComandos;
};

} // namespace

TEST(SQLDataSetTrov, ExecSQLOnBothRoutes)
{
  TBancoTeste banco;
  banco.Executa({"CREATE TABLE T (A INTEGER)", "INSERT INTO T VALUES (0)"});
  TSQLConnection con;
  con.DriverName = "Firebird";
  con.Params = {"DataBase=" + banco.Arquivo(), "User_Name=SYSDBA"};
  con.Open();

  TSQLDataSetTrov sds;
  EXPECT_EQ(sds.Tecnologia(), tClientServer);
  sds.SetSQLConnection(&con);
  sds.SetCommandText("update T set A = 1");
  EXPECT_TRUE(sds.ExecSQL(true));
  // Read through the test database's own connection, so the value seen is one ExecSQL has
  // committed.
  QSqlQuery q(banco.Conexao());
  q.exec("select A from T");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
  EXPECT_TRUE(sds.findChildren<QObject*>().isEmpty()); // nothing left behind

  sds.SetCommandText("update T st A = 1");
  try {
    sds.ExecSQL(true);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Mensagem().contains("Token unknown")) << e.Mensagem().toStdString();
  }
  // A named parameter has no value on this route.
  sds.SetCommandText("update T set A = :A");
  // Both values of the argument raise, so the error does not depend on it.
  EXPECT_THROW(sds.ExecSQL(false), EDatabaseError);
  EXPECT_THROW(sds.ExecSQL(true), EDatabaseError);

  QStringList lComandos;
  sds.SetTecnologia(tDataSnap);
  sds.SetCommandText("delete from T");
  EXPECT_THROW(sds.ExecSQL(), EDatabaseError); // no remote transport configured
  sds.CriaProxy = [&] { return std::make_unique<TProxyRoteirizado>(&lComandos); };
  try {
    sds.ExecSQL();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(), "erro remoto");
  }
  EXPECT_EQ(lComandos, QStringList{"delete from T"});
}
