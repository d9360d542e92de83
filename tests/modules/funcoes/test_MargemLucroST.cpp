#include "modules/funcoes/MargemLucroST.h"

#include "db/SQLConnection.h"
#include "tests/support/BancoTeste.h"

#include <gtest/gtest.h>

namespace {

// Customers: 10 delivers in PR (category 2), 11 has no delivery state nor category, 12 a blank
// delivery state (category 1).
// CFOP reference (transaction E01, origin tax code 60): PR/2 30, SP/0 25, SC/1 20, and a row for
// the empty state that an unknown customer must not reach.
// NCM reference: 8708 NCM 40 and parallel 50; 4011 null and 0; 8400-8499 0 and parallel 45;
// 8708 again under the empty state (33) and under PR/0 (44).
// National table: 7318.15.00 55.5, 4011.10.00 99 (never reached: 4011 has an NCM row),
// 7318.16.00 0, and an NBS row of 7318.15.00 that margins never read.
class MargemLucroST : public ::testing::Test
{
protected:
  void SetUp() override
  {
    banco.Executa({
        u"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (10, 'PR', 2)"_qs,
        u"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (11, null, null)"_qs,
        u"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (12, '', 1)"_qs,
        Cfop(u"PR"_qs, 2, u"30"_qs),
        Cfop(u"SP"_qs, 0, u"25"_qs),
        Cfop(u"SC"_qs, 1, u"20"_qs),
        Cfop(QString(), 0, u"11"_qs),
        Ncm(87080000, 87089999, u"PR"_qs, 2, u"40"_qs, u"50"_qs),
        Ncm(40110000, 40119999, u"PR"_qs, 2, u"null"_qs, u"0"_qs),
        Ncm(84000000, 84999999, u"PR"_qs, 2, u"0"_qs, u"45"_qs),
        Ncm(87080000, 87089999, QString(), 0, u"33"_qs, u"null"_qs),
        Ncm(87080000, 87089999, u"PR"_qs, 0, u"44"_qs, u"null"_qs),
        Nacional(0, u"73181500"_qs, u"55.5"_qs),
        Nacional(0, u"40111000"_qs, u"99"_qs),
        Nacional(0, u"73181600"_qs, u"0"_qs),
        Nacional(1, u"73181700"_qs, u"77"_qs),
    });
    con.DriverName = u"Firebird"_qs;
    con.Params = {u"DataBase="_qs + banco.Arquivo(), u"User_Name=SYSDBA"_qs};
    con.Open();
  }

  static QString Cfop(const QString& sUF, int iCategoria, const QString& sMargem)
  {
    return u"insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, "
           "CODIGO_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_CFOP) values (1, 1, 'E01', '%1', %2, 60, %3)"_qs.arg(sUF)
               .arg(iCategoria)
               .arg(sMargem);
  }
  static QString Ncm(qint64 iInicial, qint64 iFinal, const QString& sUF, int iCategoria, const QString& sNcm,
                     const QString& sParalelo)
  {
    return u"insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, UF, "
           "CATEGORIA, COD_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_NCM, PCT_MARGEM_LUCRO_NCM_PARALELO) "
           "values (1, 1, %1, %2, 'E01', '%3', %4, 60, %5, %6)"_qs.arg(iInicial)
               .arg(iFinal)
               .arg(sUF)
               .arg(iCategoria)
               .arg(sNcm, sParalelo);
  }
  static QString Nacional(int iTabela, const QString& sCodigo, const QString& sMargem)
  {
    return u"insert into FAT_IMPOSTO_NCM_NBS (TABELA_NCM_NBS, CODIGO_NCM_NBS, UF, PCT_MARGEM_LUCRO_NCM) "
           "values (%1, '%2', 'PR', %3)"_qs.arg(iTabela)
               .arg(sCodigo, sMargem);
  }

  double Margem(int iCliente, const QString& sUF, const QString& sNCM, const QString& sOriginal,
                const QString& sTransacao = u"E01"_qs, int iEmpresa = 1)
  {
    return margem.BuscaPercMargemLucro(con, iEmpresa, 1, iCliente, 60, sTransacao, sUF, sNCM, sOriginal);
  }

  TBancoTeste banco;
  TSQLConnection con;
  TMargemLucroST margem;
};

struct TCasoMargem
{
  const char* sCaso;
  int iCliente;
  const char* sUF;
  const char* sNCM;
  const char* sOriginal;
  double dEsperada;
};

} // namespace

TEST_F(MargemLucroST, PrecedenciaEntreAsTabelas)
{
  const TCasoMargem aCasos[] = {
      {"NCM margin over the CFOP margin for an original part", 10, "SP", "87089990", "S", 40},
      {"parallel margin for a part that is not original", 10, "SP", "87089990", "N", 50},
      {"an empty factory flag counts as not original", 10, "SP", "87089990", "", 50},
      {"null and zero NCM margins keep the CFOP margin; national table not read", 10, "SP", "40111000", "N", 30},
      {"zero NCM margin, original part: CFOP margin", 10, "SP", "84829900", "S", 30},
      {"zero NCM margin, parallel part: parallel margin", 10, "SP", "84829900", "N", 45},
      {"no NCM row: national margin", 10, "SP", "73181500", "N", 55.5},
      {"no NCM row, national margin zero: CFOP margin", 10, "SP", "73181600", "N", 30},
      {"NBS rows are not NCM rows", 10, "SP", "73181700", "N", 30},
      {"empty NCM: CFOP margin alone", 10, "SP", "", "N", 30},
      {"no delivery state: the state given", 11, "SP", "", "N", 25},
      {"blank delivery state: the state given", 12, "SC", "", "N", 20},
      {"unknown customer: no CFOP margin, NCM rows of the empty state only", 99, "PR", "87089990", "S", 33},
      {"unknown customer without NCM", 99, "PR", "", "S", 0},
  };
  for (const TCasoMargem& caso : aCasos) {
    SCOPED_TRACE(caso.sCaso);
    EXPECT_DOUBLE_EQ(Margem(caso.iCliente, QString::fromLatin1(caso.sUF), QString::fromLatin1(caso.sNCM),
                            QString::fromLatin1(caso.sOriginal)),
                     caso.dEsperada);
  }
  EXPECT_DOUBLE_EQ(Margem(10, u"SP"_qs, u"87089990"_qs, u"N"_qs, u"E02"_qs), 0);
  EXPECT_DOUBLE_EQ(Margem(10, u"SP"_qs, u"87089990"_qs, u"N"_qs, u"E01"_qs, 2), 0);
  // A text with a quote is a value like any other.
  EXPECT_DOUBLE_EQ(Margem(10, u"SP"_qs, u"87089990"_qs, u"N"_qs, u"E'01"_qs), 0);
}

TEST_F(MargemLucroST, NCMQueNaoEhNumeroFalha)
{
  for (const QString& sNCM : {u"8708.99.90"_qs, u"87089990 or 1=1"_qs, u"ABC"_qs, u"12345678901234567890"_qs})
    EXPECT_THROW(Margem(10, u"SP"_qs, sNCM, u"N"_qs), EDatabaseError) << sNCM.toStdString();
  // The statements stay usable after a failure.
  EXPECT_DOUBLE_EQ(Margem(10, u"SP"_qs, u"87089990"_qs, u"S"_qs), 40);
}

TEST_F(MargemLucroST, LeDentroDaTransacaoDoChamadorDeUmaNotaAOutra)
{
  EXPECT_DOUBLE_EQ(Margem(10, u"SP"_qs, u"73189900"_qs, u"N"_qs), 30);
  // Outside a transaction every call reads what is committed by then.
  banco.Executa({Nacional(0, u"73189900"_qs, u"61.25"_qs)});
  EXPECT_DOUBLE_EQ(Margem(10, u"SP"_qs, u"73189900"_qs, u"N"_qs), 61.25);

  // One transaction per invoice: the statements prepared in one serve it, and the next one
  // gets them prepared again, ending either way.
  const char* aMargens[] = {"12.5", "13.5", "14.5"};
  for (const char* pMargem : aMargens) {
    SCOPED_TRACE(pMargem);
    con.BeginTransaction();
    const double dAntes = Margem(10, u"SP"_qs, u"73189900"_qs, u"N"_qs);
    con.ExecuteDirect(
        u"update FAT_IMPOSTO_NCM_NBS set PCT_MARGEM_LUCRO_NCM = %1 where CODIGO_NCM_NBS = '73189900'"_qs.arg(
            QLatin1String(pMargem)));
    EXPECT_DOUBLE_EQ(Margem(10, u"SP"_qs, u"73189900"_qs, u"N"_qs), QString::fromLatin1(pMargem).toDouble());
    if (pMargem == aMargens[1]) {
      con.Commit(0);
    } else {
      con.Rollback(0);
      EXPECT_DOUBLE_EQ(Margem(10, u"SP"_qs, u"73189900"_qs, u"N"_qs), dAntes);
    }
  }
  EXPECT_DOUBLE_EQ(Margem(10, u"SP"_qs, u"73189900"_qs, u"N"_qs), 13.5);
}
