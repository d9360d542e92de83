#include "app/Datas.h"
#include "app/DialetoBanco.h"
#include "db/JsonDataSet.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/FusoDoProcesso.h"
#include "tests/support/ImpressaoQt.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

struct GravaBancoTeste : ::testing::Test
{
  TConexaoTeste t;
  TdmConexao& dm = t.Conexao();

  void SetUp() override
  {
    t.Banco().Executa({"CREATE TABLE CLIENTE (EMPRESA INTEGER NOT NULL, CODIGO INTEGER NOT NULL, "
                       "NOME VARCHAR(40) NOT NULL, NASCIMENTO DATE, OBS BLOB SUB_TYPE TEXT, "
                       "CONSTRAINT PK_CLIENTE PRIMARY KEY (EMPRESA, CODIGO))",
                       "INSERT INTO CLIENTE VALUES (1, 1, 'Ana', '1990-05-01', NULL)"});
  }

  int Linhas() { return t.Valor("select count(*) from CLIENTE").toInt(); }
};

} // namespace

TEST_F(GravaBancoTeste, InsertsAndUpdatesByThePrimaryKeyKeepingAccents)
{
  dm.GravaBanco(QString::fromUtf8(
      R"({"tabela":"cliente","dataset":[
          {"CODIGO":1,"EMPRESA":1,"NOME":"Ana Conceição","INEXISTENTE":"ignorada"},
          {"EMPRESA":1,"CODIGO":2,"NOME":"João d'Ávila","NASCIMENTO":"2001-02-03","OBS":"ação"}]})"));
  EXPECT_EQ(Linhas(), 2);
  EXPECT_EQ(t.Valor("select NOME from CLIENTE where CODIGO = 1").toString(), QString::fromUtf8("Ana Conceição"));
  EXPECT_EQ(t.Valor("select NASCIMENTO from CLIENTE where CODIGO = 1").toDate(), QDate(1990, 5, 1)); // untouched
  EXPECT_EQ(t.Valor("select NOME from CLIENTE where CODIGO = 2").toString(), QString::fromUtf8("João d'Ávila"));
  EXPECT_EQ(t.Valor("select NASCIMENTO from CLIENTE where CODIGO = 2").toDate(), QDate(2001, 2, 3));
  EXPECT_EQ(QString::fromUtf8(t.Valor("select OBS from CLIENTE where CODIGO = 2").toByteArray()),
            QString::fromUtf8("ação"));
}

TEST_F(GravaBancoTeste, DeletesByTheNamedKey)
{
  dm.GravaBanco(R"({"tabela":"CLIENTE","where":"EMPRESA, CODIGO","acao":"E","dataset":[{"EMPRESA":1,"CODIGO":9}]})");
  EXPECT_EQ(Linhas(), 1); // no match: nothing
  dm.GravaBanco(R"({"tabela":"CLIENTE","where":"EMPRESA, CODIGO","acao":"E","dataset":[{"EMPRESA":1,"CODIGO":1}]})");
  EXPECT_EQ(Linhas(), 0);
}

TEST_F(GravaBancoTeste, KeyValuesThatReadAsDatesGoAsDates)
{
  t.Banco().Executa({"CREATE TABLE AGENDA (DIA DATE NOT NULL PRIMARY KEY, NUMERO INTEGER)",
                     "INSERT INTO AGENDA VALUES ('2024-03-10', 1)"});
  dm.GravaBanco(R"({"tabela":"AGENDA","where":"DIA","dataset":[{"DIA":"2024-03-10","NUMERO":2}]})");
  EXPECT_EQ(t.Valor("select count(*) from AGENDA").toInt(), 1);
  EXPECT_EQ(t.Valor("select NUMERO from AGENDA").toInt(), 2);
  // A small whole number is passed as it is.
  dm.GravaBanco(R"({"tabela":"CLIENTE","where":"CODIGO","dataset":[{"CODIGO":"12","EMPRESA":1,"NOME":"Doze"}]})");
  EXPECT_EQ(t.Valor("select NOME from CLIENTE where CODIGO = 12").toString(), "Doze");
}

TEST_F(GravaBancoTeste, BadRequestsAreRefusedWithNothingWritten)
{
  struct Caso
  {
    const char* pJson;
    const char* pMensagem;
  };
  const Caso casos[] = {
      {R"({"tabela":"CLIENTE; drop table CLIENTE","dataset":[{"CODIGO":5}]})", "não encontrada"},
      {R"({"tabela":"NAO_EXISTE","dataset":[{"CODIGO":5}]})", "Tabela [NAO_EXISTE]"},
      {R"({"tabela":"CLIENTE","where":"CODIGO = 1 or 1=1","dataset":[{"CODIGO":5}]})", "Coluna [=]"},
      {R"({"tabela":"CLIENTE","where":"NAO_EXISTE","dataset":[{"CODIGO":5}]})", "Coluna [NAO_EXISTE]"},
      {R"({"tabela":"CLIENTE"})", "obrigatórios"},
      {R"([1,2])", "objeto JSON"},
      {R"({"tabela":)", "JSON inválido"},
      // The second row breaks a NOT NULL column: the first one is not written either.
      {R"({"tabela":"CLIENTE","dataset":[{"EMPRESA":1,"CODIGO":7,"NOME":"Sete"},{"EMPRESA":1,"CODIGO":8}]})", "NOME"},
  };
  for (const Caso& c : casos) {
    try {
      dm.GravaBanco(QString::fromUtf8(c.pJson));
      ADD_FAILURE() << "accepted " << c.pJson;
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Mensagem().contains(QString::fromUtf8(c.pMensagem)))
          << c.pJson << " -> " << e.Mensagem().toStdString();
    }
    EXPECT_EQ(Linhas(), 1) << c.pJson;
    EXPECT_FALSE(dm.EmTransacao());
  }
}

TEST_F(GravaBancoTeste, EveryKindHasAPrimaryKeyQuery)
{
  // Without "where" the key comes from the catalogue: each kind has its own query, with the
  // table name as its one parameter.
  for (const char* pTipo : {"ORACLE", "SQLSERVER", "INTERBASE", "DB2"}) {
    const QString sComando = TDialetoBanco::DoTipo(QString::fromLatin1(pTipo)).ComandoChavePrimaria();
    EXPECT_FALSE(sComando.isEmpty()) << pTipo;
    EXPECT_EQ(sComando.count(u'?'), 1) << pTipo;
  }
  EXPECT_EQ(TDialetoBanco::DoTipo("DB2").ComandoChavePrimaria(),
            "select K.COLNAME from SYSCAT.KEYCOLUSE K inner join SYSCAT.TABCONST C on C.CONSTNAME = K.CONSTNAME "
            "and C.TABSCHEMA = K.TABSCHEMA and C.TABNAME = K.TABNAME where C.TABNAME = ? "
            "and C.TABSCHEMA = CURRENT SCHEMA and C.TYPE = 'P' order by K.COLSEQ");
  // The Firebird one runs: the key columns in key order.
  EXPECT_EQ(dm.BuscaChavePrimaria("CLIENTE"), "EMPRESA,CODIGO");
}

TEST_F(GravaBancoTeste, ClientSideWriteMapsValuesByName)
{
  TClientDataSet* cds = nullptr;
  ASSERT_TRUE(dm.RetornaDataset(cds, "select * from CLIENTE where 1 = 0", "CLIENTE"));
  std::unique_ptr<TClientDataSet> guarda(cds);
  cds->SetProvider(dm.Servidor()->Dsp("dspConsulta"));
  // Members in any order: values still go to the columns of the same name.
  dm.GravaBanco(QString::fromUtf8(R"({"tabela":"CLIENTE","dataset":[{"NOME":"Zé","CODIGO":3,"EMPRESA":1}]})"), cds);
  EXPECT_EQ(t.Valor("select NOME from CLIENTE where CODIGO = 3").toString(), QString::fromUtf8("Zé"));
  dm.GravaBanco(R"({"tabela":"CLIENTE","dataset":[{"NOME":"Anna","CODIGO":1,"EMPRESA":1}]})", cds);
  EXPECT_EQ(t.Valor("select NOME from CLIENTE where CODIGO = 1").toString(), "Anna");
  EXPECT_EQ(Linhas(), 2);
}

TEST(JsonDataSet, WritesTheSuiteFieldRules)
{
  TClientDataSet cds;
  cds.FieldDefs() = {{"CODIGO", ftInteger}, {"NOME", ftString},       {"DESCRICAO", ftWideString},
                     {"ATIVO", ftBoolean},  {"QTD", ftLargeint},      {"VALOR", ftFloat},
                     {"DIA", ftDate},       {"MOMENTO", ftTimeStamp}, {"FOTO", ftBlob},
                     {"SIGLA", ftFixedChar}};
  cds.CreateDataSet();
  EXPECT_EQ(DataSetToJsonTexto(cds), "[]"); // empty: no row of nulls
  cds.AppendRecord({7, "ABC", "", true, qint64(1) << 40, 1.5, QDate(2024, 5, 31),
                    QDateTime(QDate(2024, 5, 31), QTime(14, 30, 5)), QByteArray(60, 'x'), "S"});
  cds.AppendRecord({8});
  const QString sFoto = QString::fromLatin1(QByteArray(60, 'x').toBase64());
  EXPECT_EQ(DataSetToJsonTexto(cds),
            "[{\"codigo\":7,\"nome\":\"ABC\",\"descricao\":\" \",\"ativo\":true,\"qtd\":1099511627776,"
            "\"valor\":1.5,\"dia\":\"2024-05-31\",\"momento\":\"2024-05-31 14:30:05\",\"foto\":\"" +
                sFoto.left(76) + "\\r\\n" + sFoto.mid(76) +
                "\",\"sigla\":\"S\"},"
                "{\"codigo\":8,\"nome\":null,\"descricao\":null,\"ativo\":null,\"qtd\":null,\"valor\":null,"
                "\"dia\":null,\"momento\":null,\"foto\":null,\"sigla\":null}]");
  cds.First();
  EXPECT_EQ(DataSetToJsonTexto(cds, "linhas", true).left(21), "{\"linhas\":[{\"codigo\":");
  QJsonObject o;
  EXPECT_EQ(FieldsToJsonPairs(cds, &o, false), 10);
  EXPECT_EQ(o.value("ativo"), QJsonValue(true));
  EXPECT_THROW(FieldsToJsonPairs(cds, nullptr, true), EDatabaseError);
  EXPECT_EQ(DataSetToJsonValue(cds, QString(), false).toArray().size(), 2);

  TClientDataSet dt;
  dt.FieldDefs() = {{"QUANDO", ftDateTime}};
  dt.CreateDataSet();
  const QDateTime dtLocal(QDate(2024, 5, 31), QTime(14, 30, 5));
  dt.AppendRecord({dtLocal});
  const QString s = DataSetToJsonTexto(dt);
  const int iOffset = dtLocal.offsetFromUtc();
  EXPECT_TRUE(s.startsWith("[{\"quando\":\"2024-05-31T14:30:05.000")) << s.toStdString();
  EXPECT_TRUE(iOffset == 0 ? s.endsWith("Z\"}]") : s.contains(iOffset < 0 ? "-" : "+")) << s.toStdString();
  // Read back as ISO 8601, converted to local time.
  PreencheDataSetJson(dt, s);
  ASSERT_EQ(dt.RecordCount(), 1);
  EXPECT_EQ(dt.FieldByName("QUANDO")->AsDateTime(), dtLocal);
}

// In a zone three hours behind UTC a date-time is written with its date and time and -03:00,
// also when it is held in Qt::UTC (as the NF-e readers and the date edits hold theirs).
TEST(JsonDataSet, DataHoraComoHoraLocalEDeslocamentoDoFuso)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  TClientDataSet dt;
  dt.FieldDefs() = {{"QUANDO", ftDateTime}};
  dt.CreateDataSet();
  dt.AppendRecord({QDateTime(QDate(2024, 5, 31), QTime(14, 30, 5))});
  dt.AppendRecord({QDateTime(QDate(2024, 5, 31), QTime(14, 30, 5), Qt::UTC)});
  EXPECT_EQ(DataSetToJsonTexto(dt),
            "[{\"quando\":\"2024-05-31T14:30:05.000-03:00\"},{\"quando\":\"2024-05-31T14:30:05.000-03:00\"}]");
  // Read back converted to local time.
  PreencheDataSetJson(dt, "[{\"quando\":\"2024-05-31T17:30:05.000Z\"}]");
  ASSERT_EQ(dt.RecordCount(), 1);
  EXPECT_EQ(dt.FieldByName("QUANDO")->AsDateTime().time(), QTime(14, 30, 5));
}

// In the users' zone a date-time of Sao Paulo's local mean time (before 1914, 3:06:28 behind UTC)
// is written with its offset cut to whole minutes, as ISO 8601 writes an offset and as rows saved
// before were written, and comes back with the date and time written: 10:00 of 30 Dec 1899 (where
// a time-only value lives), and a time in the minutes the zone skipped on 1 Jan 1914 (00:00 to
// 00:06:28).
TEST(JsonDataSet, DataHoraAntesDe1914VoltaComoEscrita)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  TClientDataSet dt;
  dt.FieldDefs() = {{"QUANDO", ftDateTime}};
  dt.CreateDataSet();
  const QDateTime dtHora(QDate(1899, 12, 30), QTime(10, 0));
  const QDateTime dtPulada = DataHoraLocal(QDate(1914, 1, 1), QTime(0, 3, 15));
  dt.AppendRecord({dtHora});
  dt.AppendRecord({dtPulada});
  const QString sJson = DataSetToJsonTexto(dt);
  EXPECT_EQ(sJson.toStdString(),
            R"([{"quando":"1899-12-30T10:00:00.000-03:06"},{"quando":"1914-01-01T00:03:15.000-03:06"}])");
  const auto Lida = [&dt](int iLinha) {
    dt.First();
    dt.MoveBy(iLinha);
    const QDateTime dtLida = dt.FieldByName("QUANDO")->AsDateTime();
    return (dtLida.date().toString(Qt::ISODate) + u' ' + dtLida.time().toString("HH:mm:ss.zzz")).toStdString();
  };
  PreencheDataSetJson(dt, sJson);
  ASSERT_EQ(dt.RecordCount(), 2);
  EXPECT_EQ(Lida(0), "1899-12-30 10:00:00.000");
  EXPECT_EQ(Lida(1), "1914-01-01 00:03:15.000");
  // A row saved before in the same form.
  PreencheDataSetJson(dt, R"([{"quando":"1899-12-30T10:00:00.000-03:06"}])");
  ASSERT_EQ(dt.RecordCount(), 1);
  EXPECT_EQ(Lida(0), "1899-12-30 10:00:00.000");
}

TEST(JsonDataSet, ReadingRows)
{
  TClientDataSet cds;
  cds.FieldDefs() = {{"CODIGO", ftInteger}, {"NOME", ftString}};
  cds.CreateDataSet();
  cds.AppendRecord({1, "x"});
  for (const char* pVazio : {"[{}]", "  [ { } ]  ", "", "[{\"codigo\":null}]"}) {
    PreencheDataSetJson(cds, pVazio);
    EXPECT_TRUE(cds.IsEmpty()) << pVazio;
  }
  PreencheDataSetJson(cds, QString::fromUtf8(R"([{"codigo":7,"nome":"Açaí","outro":1},{"codigo":"8"}])"));
  ASSERT_EQ(cds.RecordCount(), 2);
  cds.First();
  EXPECT_EQ(cds.FieldByName("NOME")->AsString(), QString::fromUtf8("Açaí"));
  cds.Next();
  EXPECT_EQ(cds.FieldByName("CODIGO")->AsInteger(), 8);

  TClientDataSet derivado;
  JSONParaDataSet(derivado, R"([{"a":1,"b":"x","c":true},{"a":2.5,"d":null}])");
  ASSERT_EQ(derivado.FieldCount(), 4);
  EXPECT_EQ(derivado.FieldByName("a")->DataType(), ftFloat);
  EXPECT_EQ(derivado.FieldByName("b")->DataType(), ftString);
  EXPECT_EQ(derivado.FieldByName("c")->DataType(), ftBoolean);
  EXPECT_EQ(derivado.RecordCount(), 2);
  EXPECT_EQ(derivado.ChangeCount(), 0);
  EXPECT_THROW(JSONParaDataSet(derivado, "{}"), EDatabaseError);

  // Numbers of a write request keep every digit (a text of them would keep 15).
  TClientDataSet numeros;
  JSONParaDataSet(numeros, R"([{"real":0.30000000000000004}])");
  EXPECT_EQ(numeros.FieldByName("real")->AsFloat(), 0.1 + 0.2);

  std::unique_ptr<TClientDataSet> pLinhas;
  QString sTabela, sWhere, sAcao;
  LeJSONGravacao(R"({"tabela":"T","dataset":[{"X":1}]})", pLinhas, sTabela, sWhere, sAcao);
  EXPECT_EQ(sTabela, "T");
  EXPECT_TRUE(sWhere.isEmpty());
  EXPECT_TRUE(sAcao.isEmpty());
  EXPECT_EQ(pLinhas->FieldByName("X")->DataType(), ftLargeint);
}

// A date-time without an offset is read as the local time it writes, also in the hour the zone
// skipped when summer time began (4 Nov 2018 00:00-01:00 in Sao Paulo).
TEST(JsonDataSet, DataHoraSemDeslocamentoNaHoraQueOHorarioDeVeraoPulou)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  TClientDataSet dt;
  dt.FieldDefs() = {{"QUANDO", ftDateTime}};
  dt.CreateDataSet();
  PreencheDataSetJson(dt, "[{\"quando\":\"2018-11-04T00:30:00\"}]");
  ASSERT_EQ(dt.RecordCount(), 1);
  EXPECT_EQ(dt.FieldByName("QUANDO")->AsDateTime().date(), QDate(2018, 11, 4));
  EXPECT_EQ(dt.FieldByName("QUANDO")->AsDateTime().time(), QTime(0, 30));
}

