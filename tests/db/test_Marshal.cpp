#include "db/ClientDataSet.h"
#include "db/Marshal.h"
#include "tests/support/FusoDoProcesso.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

struct TItem : TObjetoJson
{
  QString sNome;
  int iQtd = 0;
  QString ClassName() const override { return "TItem"; }
  void CamposJson(TCamposJson& c) override
  {
    c.Campo("nome", sNome);
    c.Campo("qtd", iQtd);
  }
};

struct TPedido : TObjetoJson
{
  QString sTexto = "abc";
  QString sOculto = "NaoGerarJson";
  QVariant vOculto = QString("NaoGerarJson");
  double dValor = 1.5;
  bool bAtivo = true;
  qint64 iGrande = qint64(1) << 40;
  QDateTime dtQuando = QDateTime::fromMSecsSinceEpoch(1717176605000);
  QUuid guid = QUuid("{0f8fad5b-d9cb-469f-a165-70867728950e}");
  QStringList lLista{"a", "b"};
  TClientDataSet* pDados = nullptr;
  TClientDataSet* pSemCampos = nullptr;
  TClientDataSet* pNenhum = nullptr;
  TItem item;
  TObjetoJson* pProprio = this; // a cycle
  std::vector<TItem> vItens;
  TListaJsonDe<TItem> lItens{vItens};

  QString ClassName() const override { return "TPedido"; }
  void CamposJson(TCamposJson& c) override
  {
    c.Campo("texto", sTexto);
    c.Campo("oculto", sOculto);
    c.Campo("vOculto", vOculto);
    c.Campo("valor", dValor);
    c.Campo("ativo", bAtivo);
    c.Campo("grande", iGrande);
    c.Campo("quando", dtQuando);
    c.Campo("guid", guid);
    c.Campo("lista", lLista);
    c.Campo("dados", pDados);
    c.Campo("semCampos", pSemCampos);
    c.Campo("nenhum", pNenhum);
    c.Campo("item", &item);
    c.Campo("proprio", pProprio);
    c.Campo("itens", lItens);
  }
};

struct TEditSelRegistro : TObjetoJson
{
  QString fListaRegsitros = "1,2", fCaption = "Cliente", fFieldIndex = "0", fFieldLabel = "Nome", fOutro = "x";
  QString sClasse = "TEditSelRegistro";
  QString ClassName() const override { return sClasse; }
  void CamposJson(TCamposJson& c) override
  {
    c.Campo("fListaRegsitros", fListaRegsitros);
    c.Campo("fCaption", fCaption);
    c.Campo("fFieldIndex", fFieldIndex);
    c.Campo("fFieldLabel", fFieldLabel);
    c.Campo("fOutro", fOutro);
  }
};

} // namespace

TEST(Marshal, WritesObjectsWithTheDatasetRules)
{
  TClientDataSet dados, semCampos;
  dados.FieldDefs() = {{"CODIGO", ftInteger}, {"NOME", ftString}};
  dados.CreateDataSet();
  dados.AppendRecord({7, "ABC"});
  TPedido p;
  p.pDados = &dados;
  p.pSemCampos = &semCampos;
  p.vItens.push_back(TItem());
  p.vItens[0].sNome = "i1";

  TSuperRttiContext ctx;
  const QJsonObject o = ctx.ToJson(p).toObject();
  EXPECT_EQ(o.value("texto").toString(), "abc");
  EXPECT_FALSE(o.contains("oculto"));
  EXPECT_FALSE(o.contains("vOculto"));
  EXPECT_EQ(o.value("valor").toDouble(), 1.5);
  EXPECT_TRUE(o.value("ativo").toBool());
  EXPECT_EQ(o.value("grande").toInteger(), qint64(1) << 40);
  EXPECT_EQ(o.value("quando").toInteger(), 1717176605000);
  EXPECT_EQ(o.value("guid").toString(), "{0F8FAD5B-D9CB-469F-A165-70867728950E}");
  EXPECT_EQ(o.value("lista").toArray().size(), 2);
  EXPECT_EQ(o.value("dados").toString(), R"([{"codigo":7,"nome":"ABC"}])");
  EXPECT_EQ(o.value("semCampos").toString(), "[{}]");
  EXPECT_FALSE(o.contains("nenhum"));
  EXPECT_EQ(o.value("item").toObject().value("qtd").toInt(), 0);
  EXPECT_TRUE(o.value("proprio").isNull());
  EXPECT_EQ(o.value("itens").toArray().at(0).toObject().value("nome").toString(), "i1");

  EXPECT_EQ(ctx.ToJson(&dados, true).toString(), R"([{"codigo":7,"nome":"ABC"}])");
  EXPECT_TRUE(ctx.ToJson(static_cast<TClientDataSet*>(nullptr)).isNull());

  TEditSelRegistro edit;
  const QJsonObject e = ctx.ToJson(edit).toObject();
  EXPECT_EQ(e.keys(), (QStringList{"fCaption", "fFieldIndex", "fFieldLabel", "fListaRegsitros"}));
}

TEST(Marshal, ReadsBack)
{
  TClientDataSet dados;
  dados.FieldDefs() = {{"CODIGO", ftInteger}, {"NOME", ftString}};
  dados.CreateDataSet();
  TPedido origem;
  TClientDataSet fonte;
  fonte.FieldDefs() = dados.FieldDefs();
  fonte.CreateDataSet();
  fonte.AppendRecord({9, "Nove"});
  origem.pDados = &fonte;
  origem.sTexto = "Ação";
  origem.vItens.resize(2);
  TSuperRttiContext ctx;
  const QJsonValue j = ctx.ToJson(origem);

  TPedido destino;
  destino.sTexto.clear();
  destino.dtQuando = QDateTime();
  destino.pDados = &dados;
  ASSERT_TRUE(ctx.FromJson(j, destino));
  EXPECT_EQ(destino.sTexto, "Ação");
  EXPECT_EQ(destino.dtQuando, origem.dtQuando);
  EXPECT_EQ(destino.guid, origem.guid);
  EXPECT_EQ(destino.vItens.size(), 2u);
  ASSERT_EQ(dados.RecordCount(), 1);
  EXPECT_EQ(dados.FieldByName("NOME")->AsString(), "Nove");

  // An ISO 8601 text is read as a date-time too; a TDBEditSelRegistro reads nothing.
  QJsonObject o = j.toObject();
  o.insert("quando", "2024-05-31T17:30:05.000Z");
  ASSERT_TRUE(ctx.FromJson(o, destino));
  EXPECT_EQ(destino.dtQuando.toUTC(), QDateTime(QDate(2024, 5, 31), QTime(17, 30, 5), Qt::UTC));
  TEditSelRegistro db;
  db.sClasse = "TDBEditSelRegistro";
  EXPECT_TRUE(ctx.FromJson(QJsonObject{{"fCaption", "novo"}}, db));
  EXPECT_EQ(db.fCaption, "Cliente");
  EXPECT_FALSE(ctx.FromJson(QJsonValue("x"), static_cast<TClientDataSet*>(nullptr)));
}

// A date-time is the local time its date and time write, also when it is held in Qt::UTC (as
// the NF-e readers and the date edits hold theirs): 31 May 2024 14:30:05 in Sao Paulo is
// 17:30:05 UTC, 1717176605000 ms after the epoch.
TEST(Marshal, DataHoraEmUTCEscritaComoHoraLocal)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  TPedido p;
  TSuperRttiContext ctx;
  for (const QDateTime& dt :
       {QDateTime(QDate(2024, 5, 31), QTime(14, 30, 5)), QDateTime(QDate(2024, 5, 31), QTime(14, 30, 5), Qt::UTC)}) {
    p.dtQuando = dt;
    EXPECT_EQ(ctx.ToJson(p).toObject().value("quando").toInteger(), 1717176605000) << int(dt.timeSpec());
  }
}

// A date-time text without an offset is the local time it writes, also in the hour the zone
// skipped when summer time began (4 Nov 2018 00:00-01:00 in Sao Paulo), which Qt reads as none.
TEST(Marshal, DataHoraSemDeslocamentoNaHoraQueOHorarioDeVeraoPulou)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  TPedido p;
  TSuperRttiContext ctx;
  ASSERT_TRUE(ctx.FromJson(QJsonObject{{"quando", "2018-11-04T00:30:00"}}, p));
  EXPECT_EQ(p.dtQuando.date(), QDate(2018, 11, 4));
  EXPECT_EQ(p.dtQuando.time(), QTime(0, 30));
  ASSERT_TRUE(ctx.FromJson(QJsonObject{{"quando", "2018-11-05T10:00:00"}}, p));
  EXPECT_EQ(p.dtQuando, QDateTime(QDate(2018, 11, 5), QTime(10, 0)));
}

namespace {

// The rows of a dataset, each its text and the hexadecimal of its bytes.
QStringList Linhas(TClientDataSet& cds)
{
  QStringList l;
  for (cds.First(); !cds.Eof(); cds.Next())
    l << cds.FieldByName("TEXTO")->AsString() + " | " + cds.FieldByName("DADOS")->AsBytes().toHex();
  return l;
}

} // namespace

// A dataset written as a field's JSON string and read back keeps its texts (backslashes before
// an "r" or an "n", line breaks CR LF, quotes, accents) and the bytes of its blobs; rows stored
// before without their line breaks read as they are.
TEST(Marshal, DataSetVoltaComSeusTextosEBytes)
{
  QByteArray baLongo(100, '\0');
  for (int i = 0; i < baLongo.size(); ++i)
    baLongo[i] = char(255 - i);
  const QList<std::pair<QString, QByteArray>> lOrigem{
      {"C:\\r\nPasta\\novo", QByteArray("\x00\xFF\r\n", 4)},
      {"\\n escrito assim", baLongo},
      {"aspas \"duplas\" e 'simples'", QByteArray()},
      {"Ação à vista, pé, maçã", QByteArray("\r\n")},
      {"barra no fim \\", QByteArray("\xFF")},
  };
  TClientDataSet fonte;
  fonte.FieldDefs() = {{"TEXTO", ftMemo}, {"DADOS", ftBlob}};
  fonte.CreateDataSet();
  QStringList lEsperado;
  for (const auto& [sTexto, baDados] : lOrigem) {
    fonte.AppendRecord({sTexto, baDados.isNull() ? QVariant() : QVariant(baDados)});
    lEsperado << sTexto + " | " + baDados.toHex();
  }
  fonte.AppendRecord({"um\\\r\ndois", QVariant()});
  lEsperado << "um\\\r\ndois | ";

  TSuperRttiContext ctx;
  const QString sGravado = ctx.ToJson(&fonte).toString();
  // 00 FF 0D 0A in Base64; the 100 bytes take two lines of Base64, with their line break.
  EXPECT_TRUE(sGravado.contains(R"("dados":"AP8NCg==")")) << sGravado.toStdString();
  const QString sLongo = QJsonDocument::fromJson(sGravado.toUtf8()).array().at(1).toObject().value("dados").toString();
  EXPECT_EQ(sLongo.size(), 138);
  EXPECT_EQ(sLongo.mid(76, 2), "\r\n");
  EXPECT_EQ(QByteArray::fromBase64(sLongo.toLatin1()), baLongo);
  EXPECT_TRUE(sGravado.contains(R"("texto":"um\\\r\ndois")")) << sGravado.toStdString();

  TClientDataSet destino;
  destino.FieldDefs() = fonte.FieldDefs();
  destino.CreateDataSet();
  destino.AppendRecord({"antes", QVariant()});
  ASSERT_TRUE(ctx.FromJson(QJsonValue(sGravado), &destino));
  EXPECT_EQ(Linhas(destino), lEsperado) << Linhas(destino).join("\n").toStdString();

  // A row stored before, its line break left out, reads as it is.
  ASSERT_TRUE(ctx.FromJson(QJsonValue(R"([{"texto":"umdois"}])"), &destino));
  EXPECT_EQ(Linhas(destino), QStringList{"umdois | "});
  ASSERT_TRUE(ctx.FromJson(QJsonValue(sGravado), &destino));

  // Data that does not read raises and leaves the dataset as it was.
  for (const char* sGuardado : {"não é JSON", R"({"texto":"x"})", R"([{"texto":"x"},{"dados":"@@"}])"}) {
    EXPECT_THROW(ctx.FromJson(QJsonValue(QString::fromUtf8(sGuardado)), &destino), EDatabaseError) << sGuardado;
    EXPECT_EQ(Linhas(destino), lEsperado) << sGuardado;
  }
}
