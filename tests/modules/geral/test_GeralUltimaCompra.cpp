// The last purchase of a part or vehicle along the transfer chain, its unit values, and the tax
// adjustments of an invoice, on a real database.
#include "tests/modules/geral/GeralTeste.h"

#include "app/Aplicacao.h"

#include <QDir>
#include <QFile>

namespace {

class GeralUltimaCompra : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    dm->Servidor()->sPbPastaExecutavel = Banco().Pasta();
    Banco().Executa(
        {"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'N')",
         "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('T01', 'E', 'T')",
         "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'T')",
         "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('D01', 'E', 'D')"});
  }
  // An invoice header; a transfer names the dealership and operation it came from.
  void Capa(int iRevenda, int iNota, const char* sTipo, int iContador, const char* sEntrada, const char* sProcessamento,
            const char* sStatus = "F", int iRevendaOrigem = 0, int iOperacaoOrigem = 0, int iOperacao = 0)
  {
    Banco().Executa(
        {QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                        "TIPO_TRANSACAO, CONTADOR, STATUS, DTA_ENTRADA_SAIDA, DTA_PROCESSAMENTO, NFE_CHAVE_ACESSO, "
                        "EMPRESA_ORIGINAL_TRANS, REVENDA_ORIGINAL_TRANS, NF_ORIGINAL_TRANS, OPERACAO_ORIGINAL_TRANS, "
                        "OPERACAO) values (1, %1, %2, '1', '%3', %4, '%5', '%6', '%7', 'CH%2', %8, %9, %10, %11, %12)")
             .arg(iRevenda)
             .arg(iNota)
             .arg(QString::fromLatin1(sTipo))
             .arg(iContador)
             .arg(QString::fromLatin1(sStatus), QString::fromLatin1(sEntrada), QString::fromLatin1(sProcessamento))
             .arg(iRevendaOrigem ? QStringLiteral("1") : QStringLiteral("null"))
             .arg(iRevendaOrigem ? QString::number(iRevendaOrigem) : QStringLiteral("null"))
             .arg(iRevendaOrigem ? QString::number(iNota) : QStringLiteral("null"))
             .arg(iOperacaoOrigem ? QString::number(iOperacaoOrigem) : QStringLiteral("null"))
             .arg(iOperacao ? QString::number(iOperacao) : QStringLiteral("null"))});
  }
  // A part line: quantity and "COLUMN=value" pairs.
  void Item(int iRevenda, int iNota, const char* sTipo, int iContador, int iOrdem, int iPeca, double dQuantidade,
            const QStringList& lValores = {})
  {
    QString sColunas, sValores;
    for (const QString& s : lValores) {
      sColunas += QStringLiteral(", ") + s.section(u'=', 0, 0);
      sValores += QStringLiteral(", ") + s.section(u'=', 1);
    }
    Banco().Executa(
        {QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                        "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, ORDEM_TRANSACAO, ITEM_ESTOQUE, "
                        "QUANTIDADE%1) values (1, %2, %3, '1', '%4', %5, %6, %6, %7, %8%9)")
             .arg(sColunas)
             .arg(iRevenda)
             .arg(iNota)
             .arg(QString::fromLatin1(sTipo))
             .arg(iContador)
             .arg(iOrdem)
             .arg(iPeca)
             .arg(dQuantidade)
             .arg(sValores)});
  }
  std::unique_ptr<TClientDataSet> Busca(const QString& sProduto, const QDate& dData, const QString& sTipo = "P",
                                        int iRevenda = 1)
  {
    auto cds = std::make_unique<TClientDataSet>();
    cds->SetData(dm->BuscaUltimaNotaCompra(1, iRevenda, sProduto, sTipo, QDateTime(dData, QTime(15, 0))));
    return cds;
  }
  static double V(const std::unique_ptr<TClientDataSet>& cds, const char* sCampo)
  {
    return cds->FieldByName(QLatin1String(sCampo))->AsFloat();
  }
};

TEST_F(GeralUltimaCompra, CompraDiretaEmValoresUnitarios)
{
  Capa(1, 90, "E01", 1, "2024-02-01", "2024-02-01 10:00");
  Item(1, 90, "E01", 1, 1, 555, 1, {"BASE_ICMS=10", "VAL_ICMS=1.2"});
  Capa(1, 100, "E01", 1, "2024-03-01", "2024-03-01 10:00");
  Item(1, 100, "E01", 1, 1, 555, 4,
       {"BASE_ICMS=400", "VAL_ICMS=48", "ALIQUOTA_ICMS=12", "VAL_BASE_ICM_RETIDO=200", "VAL_ICMS_RETIDO=36.02",
        "ALIQ_ICMS_RETIDO=18", "BASE_PIS=400", "VAL_PIS=6.6", "PCT_PIS=1.65"});
  Item(1, 100, "E01", 1, 2, 777, 1);
  Capa(1, 110, "E01", 1, "2024-04-01", "2024-04-01 10:00"); // after the date
  Item(1, 110, "E01", 1, 1, 555, 1);
  Capa(1, 120, "E01", 1, "2024-02-15", "2024-02-15 10:00", "C"); // not finished
  Item(1, 120, "E01", 1, 1, 555, 1);
  Capa(1, 130, "D01", 1, "2024-02-20", "2024-02-20 10:00"); // neither purchase nor transfer
  Item(1, 130, "D01", 1, 1, 555, 1);

  const auto cds = Busca("555", QDate(2024, 3, 15));
  ASSERT_EQ(cds->RecordCount(), 2);
  // The columns in their order.
  const QStringList lEsperadas = {"EMPRESA",
                                  "REVENDA",
                                  "NUMERO_NOTA_FISCAL",
                                  "SERIE_NOTA_FISCAL",
                                  "TIPO_TRANSACAO",
                                  "CONTADOR",
                                  "DTA_ENTRADA_SAIDA",
                                  "DTA_PROCESSAMENTO",
                                  "DTA_PROCESSAMENTO_SAIDA",
                                  "NFE_CHAVE_ACESSO",
                                  "BASE_ICMS_ULT_COMPRA",
                                  "VAL_ICMS_ULT_COMPRA",
                                  "ALIQ_ICMS_ULT_COMPRA",
                                  "BASE_ICMS_RET_ULT_COMPRA",
                                  "VAL_ICMS_RET_ULT_COMPRA",
                                  "ALIQ_ICMS_RET_ULT_COMPRA",
                                  "BASE_ICMS",
                                  "VALOR_ICMS",
                                  "ALIQ_ICMS",
                                  "BASE_ICMS_RETIDO",
                                  "VAL_ICMS_RETIDO",
                                  "ALIQ_ICMS_RETIDO",
                                  "BASE_ICMSRET_ARECOLHER",
                                  "VALOR_ICMSRET_ARECOLHER",
                                  "BASE_ICMS_AUX_OUTROS",
                                  "VALOR_ICMS_AUX_OUTROS",
                                  "ALIQ_ICMS_AUX_OUTROS",
                                  "BASE_PIS",
                                  "VALOR_PIS",
                                  "ALIQ_PIS",
                                  "BASE_COFINS",
                                  "VALOR_COFINS",
                                  "ALIQ_COFINS",
                                  "QUANTIDADE",
                                  "EMPRESA_ORIGINAL_TRANS",
                                  "REVENDA_ORIGINAL_TRANS",
                                  "NF_ORIGINAL_TRANS",
                                  "OPERACAO_ORIGINAL_TRANS",
                                  "SUBTIPO_TRANSACAO",
                                  "ORDEM"};
  QStringList lCampos;
  for (int i = 0; i < cds->FieldCount(); ++i)
    lCampos.append(cds->Fields(i)->FieldName().toUpper());
  EXPECT_EQ(lCampos, lEsperadas);

  cds->First();
  EXPECT_EQ(cds->FieldByName("NUMERO_NOTA_FISCAL")->AsInteger(), 100);
  EXPECT_EQ(cds->FieldByName("ORDEM")->AsInteger(), 1);
  EXPECT_DOUBLE_EQ(V(cds, "BASE_ICMS_ULT_COMPRA"), 100);
  EXPECT_DOUBLE_EQ(V(cds, "VAL_ICMS_ULT_COMPRA"), 12);
  EXPECT_DOUBLE_EQ(V(cds, "ALIQ_ICMS_ULT_COMPRA"), 12);
  EXPECT_DOUBLE_EQ(V(cds, "BASE_ICMS_RET_ULT_COMPRA"), 50);
  EXPECT_DOUBLE_EQ(V(cds, "VAL_ICMS_RET_ULT_COMPRA"), 9.01); // 36.02 / 4, to the cent
  EXPECT_DOUBLE_EQ(V(cds, "ALIQ_ICMS_RET_ULT_COMPRA"), 18);
  // The line's own columns stay totals.
  EXPECT_DOUBLE_EQ(V(cds, "BASE_ICMS"), 400);
  EXPECT_DOUBLE_EQ(V(cds, "VALOR_PIS"), 6.6);
  EXPECT_DOUBLE_EQ(V(cds, "BASE_COFINS"), 0); // null read as 0
  cds->Next();
  EXPECT_EQ(cds->FieldByName("NUMERO_NOTA_FISCAL")->AsInteger(), 90);
  EXPECT_EQ(cds->FieldByName("ORDEM")->AsInteger(), 2);
  EXPECT_DOUBLE_EQ(V(cds, "BASE_ICMS_ULT_COMPRA"), 0); // only the first row is recalculated

  // Never bought before the date; a code that is no number.
  EXPECT_EQ(Busca("555", QDate(2024, 1, 1))->RecordCount(), 0);
  EXPECT_EQ(Busca("999", QDate(2024, 3, 15))->RecordCount(), 0);
  EXPECT_EQ(Busca("555' or '1'='1", QDate(2024, 3, 15))->RecordCount(), 0);
}

TEST_F(GeralUltimaCompra, RegrasDoValorUnitario)
{
  const struct
  {
    QStringList lValores;
    double dQuantidade;
    double dBase, dValor, dAliq;
  } Casos[] = {
      // The last purchase's own ICMS.
      {{"BASE_ICMS_ULT_COMPRA=90", "VAL_ICMS_ULT_COMPRA=9", "ALIQ_ICMS_ULT_COMPRA=10", "BASE_ICMS=400", "VAL_ICMS=48",
        "ALIQUOTA_ICMS=12"},
       3,
       30,
       3,
       10},
      // A base without a value: the line's ICMS.
      {{"BASE_ICMS_ULT_COMPRA=90", "BASE_ICMS=400", "VAL_ICMS=48", "ALIQUOTA_ICMS=12"}, 4, 100, 12, 12},
      // ... or its other ICMS when the line's ICMS is not positive.
      {{"BASE_ICMS_ULT_COMPRA=90", "BASE_ICMS=400", "BASE_ICMS_AUX_OUTROS=80", "VALOR_ICMS_AUX_OUTROS=5.6",
        "ALIQ_ICMS_AUX_OUTROS=7"},
       4,
       20,
       1.4,
       7},
      // Quantity 0: unchanged.
      {{"BASE_ICMS_ULT_COMPRA=90", "BASE_ICMS=400", "VAL_ICMS=48"}, 0, 90, 0, 0},
      {{"BASE_ICMS_ULT_COMPRA=90", "BASE_ICMS=400", "VAL_ICMS=48"}, 0.0005, 90, 0, 0},
  };
  int iNota = 1;
  for (const auto& c : Casos) {
    Banco().Executa({"delete from FAT_MOVIMENTO_ITEM", "delete from FAT_MOVIMENTO_CAPA"});
    Capa(1, iNota, "E01", 1, "2024-03-01", "2024-03-01 10:00");
    Item(1, iNota, "E01", 1, 1, 555, c.dQuantidade, c.lValores);
    const auto cds = Busca("555", QDate(2024, 3, 1));
    ASSERT_EQ(cds->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(V(cds, "BASE_ICMS_ULT_COMPRA"), c.dBase) << c.lValores.join(' ').toStdString();
    EXPECT_DOUBLE_EQ(V(cds, "VAL_ICMS_ULT_COMPRA"), c.dValor) << c.lValores.join(' ').toStdString();
    EXPECT_DOUBLE_EQ(V(cds, "ALIQ_ICMS_ULT_COMPRA"), c.dAliq) << c.lValores.join(' ').toStdString();
    ++iNota;
  }
}

TEST_F(GeralUltimaCompra, CadeiaDeTransferencias)
{
  // Dealership 1 received by transfer from 2 (outgoing operation 77), which bought it.
  Capa(1, 300, "T01", 1, "2024-05-10", "2024-05-10 08:00", "F", 2, 77);
  Item(1, 300, "T01", 1, 1, 555, 1, {"BASE_ICMS_RET_ULT_COMPRA=0", "VAL_BASE_ICM_RETIDO=10"});
  Capa(2, 300, "S01", 2, "2024-05-09", "2024-05-09 12:00", "F", 0, 0, 77);
  Capa(2, 250, "E01", 1, "2024-05-01", "2024-05-01 09:00");
  Item(2, 250, "E01", 1, 1, 555, 2, {"BASE_ICMS_RET_ULT_COMPRA=30", "VAL_ICMS_RET_ULT_COMPRA=5"});
  // Processed after the goods left: not the purchase that sent them.
  Capa(2, 260, "E01", 1, "2024-05-05", "2024-05-09 13:00");
  Item(2, 260, "E01", 1, 1, 555, 1, {"BASE_ICMS_RET_ULT_COMPRA=99", "VAL_ICMS_RET_ULT_COMPRA=99"});

  QFile(Banco().Pasta() + "/DEBUGANDO.TXT").open(QIODevice::WriteOnly);
  const auto cds = Busca("555", QDate(2024, 6, 1));
  ASSERT_EQ(cds->RecordCount(), 1);
  EXPECT_EQ(cds->FieldByName("REVENDA")->AsInteger(), 2);
  EXPECT_EQ(cds->FieldByName("NUMERO_NOTA_FISCAL")->AsInteger(), 250);
  EXPECT_DOUBLE_EQ(V(cds, "BASE_ICMS_RET_ULT_COMPRA"), 15);
  EXPECT_DOUBLE_EQ(V(cds, "VAL_ICMS_RET_ULT_COMPRA"), 2.5);

  // The diagnostic log: the first query and one of the chain.
  const QStringList lLogs = QDir(Banco().Pasta()).entryList({"*_SQL_Recursividade.txt"});
  ASSERT_EQ(lLogs.size(), 1);
  QFile log(Banco().Pasta() + "/" + lLogs[0]);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString sLog = QString::fromUtf8(log.readAll());
  EXPECT_EQ(sLog.count("] : 01 - "), 1);
  EXPECT_EQ(sLog.count("] : 02 - "), 1);
  // A trace its file refuses (a folder stands in its name) does not stop the search.
  log.close();
  ASSERT_TRUE(QFile::remove(log.fileName()));
  ASSERT_TRUE(QDir().mkdir(log.fileName()));
  const auto cdsRecusado = Busca("555", QDate(2024, 6, 1));
  ASSERT_EQ(cdsRecusado->RecordCount(), 1);
  EXPECT_EQ(cdsRecusado->FieldByName("NUMERO_NOTA_FISCAL")->AsInteger(), 250);
  ASSERT_TRUE(QDir().rmdir(log.fileName()));

  // A transfer that carries both ICMS-ST values of the last purchase answers by itself.
  Banco().Executa({"update FAT_MOVIMENTO_ITEM set BASE_ICMS_RET_ULT_COMPRA = 40, VAL_ICMS_RET_ULT_COMPRA = 8 "
                   "where REVENDA = 1 and NUMERO_NOTA_FISCAL = 300"});
  const auto cds2 = Busca("555", QDate(2024, 6, 1));
  ASSERT_EQ(cds2->RecordCount(), 1);
  EXPECT_EQ(cds2->FieldByName("REVENDA")->AsInteger(), 1);
  EXPECT_DOUBLE_EQ(V(cds2, "BASE_ICMS_RET_ULT_COMPRA"), 40);
  // The log starts again on each call.
  log.close();
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(log.readAll()).count(" - "), 1);

  // The source dealership sold nothing before: an empty answer.
  Banco().Executa({"update FAT_MOVIMENTO_ITEM set BASE_ICMS_RET_ULT_COMPRA = 0 where REVENDA = 1",
                   "delete from FAT_MOVIMENTO_ITEM where REVENDA = 2 and NUMERO_NOTA_FISCAL = 250"});
  EXPECT_EQ(Busca("555", QDate(2024, 6, 1))->RecordCount(), 0);
}

TEST_F(GeralUltimaCompra, CadeiaParaDepoisDe50Passos)
{
  // Two dealerships that sent the part to each other: the chain never reaches a purchase.
  Capa(3, 900, "T01", 1, "2024-06-01", "2024-06-01 08:00", "F", 4, 44);
  Item(3, 900, "T01", 1, 1, 555, 2, {"VAL_BASE_ICM_RETIDO=20", "VAL_ICMS_RETIDO=4"});
  Capa(4, 900, "T01", 1, "2024-06-01", "2024-06-01 08:00", "F", 3, 33);
  Item(4, 900, "T01", 1, 1, 555, 2, {"VAL_BASE_ICM_RETIDO=20", "VAL_ICMS_RETIDO=4"});
  Capa(4, 900, "S01", 2, "2024-07-01", "2024-07-01 08:00", "F", 0, 0, 44);
  Capa(3, 900, "S01", 2, "2024-07-01", "2024-07-01 08:00", "F", 0, 0, 33);
  QFile(Banco().Pasta() + "/DEBUGANDO.TXT").open(QIODevice::WriteOnly);

  const auto cds = Busca("555", QDate(2024, 8, 1), "P", 3);
  ASSERT_EQ(cds->RecordCount(), 1);
  // The 50th step was at dealership 3 again.
  EXPECT_EQ(cds->FieldByName("REVENDA")->AsInteger(), 3);
  EXPECT_DOUBLE_EQ(V(cds, "BASE_ICMS_RET_ULT_COMPRA"), 10);
  EXPECT_DOUBLE_EQ(V(cds, "VAL_ICMS_RET_ULT_COMPRA"), 2);
  const QStringList lLogs = QDir(Banco().Pasta()).entryList({"*_SQL_Recursividade.txt"});
  ASSERT_EQ(lLogs.size(), 1);
  QFile log(Banco().Pasta() + "/" + lLogs[0]);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(log.readAll()).count("] : 02 - "), 50);
}

TEST_F(GeralUltimaCompra, Veiculo)
{
  Capa(1, 400, "E01", 1, "2024-03-01", "2024-03-01 10:00");
  Banco().Executa({"insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                   "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_BASE_ICMS, VAL_ICMS, ALIQUOTA_ICMS, "
                   "VAL_BASE_ICMS_RETIDO, VAL_ICMS_RETIDO, VAL_BASE_PIS, PCT_COFINS) values "
                   "(1, 1, 400, '1', 'E01', 1, 1, 8080, 50000, 6000, 12, 0, 0, 50000, 7.6)"});
  const auto cds = Busca("8080", QDate(2024, 3, 1), "V");
  ASSERT_EQ(cds->RecordCount(), 1);
  EXPECT_DOUBLE_EQ(V(cds, "QUANTIDADE"), 1);
  EXPECT_DOUBLE_EQ(V(cds, "BASE_ICMS_ULT_COMPRA"), 50000);
  EXPECT_DOUBLE_EQ(V(cds, "VAL_ICMS_ULT_COMPRA"), 6000);
  EXPECT_DOUBLE_EQ(V(cds, "BASE_PIS"), 50000);
  EXPECT_DOUBLE_EQ(V(cds, "ALIQ_COFINS"), 7.6);
  // A part of the same code is another item.
  EXPECT_EQ(Busca("8080", QDate(2024, 3, 1), "P")->RecordCount(), 0);
}

TEST_F(GeralUltimaCompra, TotaisDaNota)
{
  Capa(1, 500, "E01", 1, "2024-03-01", "2024-03-01 10:00");
  Capa(1, 500, "E01", 2, "2024-03-01", "2024-03-01 10:00");
  Banco().Executa({"update FAT_MOVIMENTO_CAPA set CONTATO = 77 where CONTADOR = 1",
                   "update FAT_MOVIMENTO_CAPA set CONTATO = 78 where CONTADOR = 2"});
  QStringList lValores;
  for (int i = 1; i <= 16; ++i)
    lValores.append(QString::number(i * 10 + 0.25, 'f', 2));
  dm->AtualizaTotalOutros("77", "500", "E01", "1", lValores);
  EXPECT_EQ(Valor("select VAL_BASE_ICMS || '|' || VAL_ICMS || '|' || VAL_ISENTO || '|' || VAL_OUTROS_ICMS || '|' || "
                  "VAL_BASE_ICM_RETIDO || '|' || VAL_ICMS_RETIDO || '|' || BASE_ICMS_AUX_OUTROS || '|' || "
                  "VALOR_ICMS_AUX_OUTROS || '|' || VAL_BASE_PIS || '|' || VAL_PIS || '|' || VAL_BASE_COFINS || '|' || "
                  "VAL_COFINS || '|' || TOT_CUSTO_MEDIO || '|' || TOT_CUSTO_MEDIO_SEM_ICMSRET || '|' || "
                  "BASE_ICMSRET_ARECOLHER || '|' || VALOR_ICMSRET_ARECOLHER from FAT_MOVIMENTO_CAPA where CONTADOR = 1")
                .toString(),
            "10.25|20.25|30.25|40.25|50.25|60.25|70.25|80.25|90.25|100.25|110.25|120.25|130.25|140.25|150.25|160.25");
  EXPECT_TRUE(Valor("select VAL_BASE_ICMS from FAT_MOVIMENTO_CAPA where CONTADOR = 2").isNull());

  // Texts that are not numbers never reach the statement.
  for (const QStringList& lRuins :
       {QStringList(lValores).replaceInStrings("10.25", "0, CONTATO = 1"), QStringList(lValores.mid(1))}) {
    EXPECT_THROW(dm->AtualizaTotalOutros("77", "500", "E01", "1", lRuins), EDatabaseError);
  }
  EXPECT_THROW(dm->AtualizaTotalOutros("77 or 1=1", "500", "E01", "1", lValores), EDatabaseError);
  // Series and type are compared as values.
  dm->AtualizaTotalOutros("78", "500", "E01", "1' or '1'='1", QStringList(16, "1"));
  EXPECT_TRUE(Valor("select VAL_BASE_ICMS from FAT_MOVIMENTO_CAPA where CONTADOR = 2").isNull());
  EXPECT_EQ(Valor("select VAL_BASE_ICMS from FAT_MOVIMENTO_CAPA where CONTADOR = 1").toString(), "10.25");
}

TEST_F(GeralUltimaCompra, DivisaoDoValorPeloCodigoDeTributacao)
{
  Banco().Executa({"insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM, "
                   "SUBSTITUICAO, BCRED_ISEN_OUT) values (1, 1, '1', 60, 'S', 'O')",
                   "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM) "
                   "values (1, 2, '2', 100)",
                   "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM) "
                   "values (1, 3, '3', 100)",
                   "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM, "
                   "BCRED_ISEN_OUT) values (1, 4, '1', 100, 'I')"});
  const struct
  {
    const char* sArredonda;
    const char* sReduz;
    double dValor, dAliq;
    int iCodigo;
    double dICMS, dIsento, dOutros, dBase, dReduzido;
    bool bSubstituicao;
  } Casos[] = {
      {"S", "N", 1000.00, 18, 1, 108.00, 400.00, 0, 600.00, 0, true},
      {"S", "N", 1000.00, 18, 2, 0, 1000.00, 0, 0, 0, false},
      {"S", "N", 1000.00, 18, 3, 0, 0, 1000.00, 0, 0, false},
      {"S", "N", 1000.00, 18, 9, 0, 0, 0, 0, 0, false}, // no such code
      // Rounding: half to even, or cut.
      {"S", "N", 10.15, 18, 4, 1.83, 0, 0, 10.15, 0, false},
      {"N", "N", 10.15, 18, 4, 1.82, 0, 0, 10.15, 0, false},
      // An exact half goes to the even cent: 1.25 x 10 % = 0.125 -> 0.12, 3.75 x 10 % = 0.375 -> 0.38;
      // 26.75 x 10 % is the double just below 2.675 -> 2.67.
      {"S", "N", 1.25, 10, 4, 0.12, 0, 0, 1.25, 0, false},
      {"S", "N", 3.75, 10, 4, 0.38, 0, 0, 3.75, 0, false},
      {"S", "N", 26.75, 10, 4, 2.67, 0, 0, 26.75, 0, false},
      // Reduced base: the whole value is the base; the difference to the full ICMS.
      {"S", "S", 1000.00, 18, 1, 108.00, 0, 0, 1000.00, 72.00, true},
  };
  for (const auto& c : Casos) {
    double dIsento = -1, dOutros = -1, dBase = -1, dReduzido = -1;
    bool bSubstituicao = true;
    EXPECT_NEAR(dm->Servidor()->CalculaICMSFSEE(c.sArredonda, c.sReduz, c.dValor, c.dAliq, c.iCodigo, dIsento, dOutros,
                                                dBase, dReduzido, bSubstituicao),
                c.dICMS, 1e-9)
        << c.iCodigo << c.sArredonda << c.sReduz;
    EXPECT_NEAR(dIsento, c.dIsento, 1e-9) << c.iCodigo;
    EXPECT_NEAR(dOutros, c.dOutros, 1e-9) << c.iCodigo;
    EXPECT_NEAR(dBase, c.dBase, 1e-9) << c.iCodigo;
    EXPECT_NEAR(dReduzido, c.dReduzido, 1e-9) << c.iCodigo;
    EXPECT_EQ(bSubstituicao, c.bSubstituicao) << c.iCodigo;
  }
}

TEST_F(GeralUltimaCompra, AjusteDaBiblioteca)
{
  // The library works on the session's current company and dealership, on this connection.
  Banco().Executa({"insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM) "
                   "values (1, 4, '1', 60)",
                   "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) "
                   "values (1, 1, 1102, 12)"});
  TGeral01::TEntradaAjuste e;
  e.iCodTributacao = 4;
  e.iCodFiscalOperacao = 1102;
  e.dValorItem = 1000;
  e.sEntradaSaida = "E";
  e.sCalculaPisCofins = "S";
  e.dPctPis = 1.65;
  const TGeral01::TImpostosAjuste r = dm->CalculaImpostoNFAjuste(e);
  EXPECT_DOUBLE_EQ(r.dBaseICMS, 600);
  EXPECT_DOUBLE_EQ(r.dAliqICMS, 12);
  EXPECT_DOUBLE_EQ(r.dValorICMS, 72);
  EXPECT_DOUBLE_EQ(r.dIsento, 400);
  EXPECT_DOUBLE_EQ(r.dValorPis, 16.5);
}

} // namespace
