/*
 * Checks the tax arithmetic of service invoices, then the code that writes it to the database and
 * the code that selects the invoices. The first two tests call plain functions. The others share a
 * fixture that inserts header and item rows through one test connection, runs TServicosNota on the
 * same connection, and reads the columns and the log back. Expected amounts are compared as text,
 * with an empty string standing for NULL, so a column never written can be told from one that
 * received zero.
 */
#include "updater/LogExecucao.h"
#include "updater/ServicosNota.h"

#include "tests/support/ConexaoTeste.h"
#include "tests/support/LinhaPresa.h"
#include "tests/updater/LinhasDoLog.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

TEST(CalculoServico, IcmsSobreOTotalPisCofinsSobreOTotalMenosIcms)
{
  // ICMS is 18% of 1000, which is 180. PIS and COFINS are then charged on 1000 - 180 = 820: 1.65%
  // gives 13.53 and 7.6% gives 62.32.
  const TTotaisServico t = CalculaItemServico(1000, 18, 1.65, 7.6);
  EXPECT_DOUBLE_EQ(t.BaseICMS, 1000);
  EXPECT_DOUBLE_EQ(t.ValICMS, 180);
  EXPECT_DOUBLE_EQ(t.BasePIS, 820);
  EXPECT_DOUBLE_EQ(t.ValPIS, 13.53);
  EXPECT_DOUBLE_EQ(t.BaseCOFINS, 820);
  EXPECT_DOUBLE_EQ(t.ValCOFINS, 62.32);
}

TEST(CalculoServico, MeioCentavoVaiParaOParMaisProximo)
{
  // Ties go to the even cent: 0.125 falls to 0.12 while 0.135 rises to 0.14, and the sign makes no
  // difference. 10.006 is past the half cent, so it simply rounds up.
  const std::pair<double, double> aCasos[] = {{0.125, 0.12}, {0.135, 0.14},   {0.145, 0.14},  {2.5, 2.5},
                                              {1.005, 1.0},  {-0.125, -0.12}, {10.006, 10.01}};
  for (const auto& [dValor, dEsperado] : aCasos)
    EXPECT_DOUBLE_EQ(ArredondaServico(dValor), dEsperado) << dValor;
}

class ServicosNota : public ::testing::Test
{
protected:
  ServicosNota() : servicos(con.Conexao(), log) {}

  void Executa(const QStringList& l) { con.Banco().Executa(l); }
  // Inserts an invoice header of company 1 with exempt value 3 and other value 4, amounts a test
  // can recognise later if they were left alone. The ICMS defaults to 1 because the selection
  // skips invoices with none.
  void Nota(int iRevenda, int iNumero, const QString& sTransacao, const QString& sData,
            const QString& sValICMS = u"1"_qs)
  {
    Executa({u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, STATUS, DTA_ENTRADA_SAIDA, VAL_ICMS, VAL_ISENTO, VAL_OUTROS_ICMS)"
             " values (1, %1, %2, '1', '%3', 1, 'F', '%4', %5, 3, 4)"_qs.arg(iRevenda)
                 .arg(iNumero)
                 .arg(sTransacao, sData, sValICMS)});
  }
  // Inserts an item of dealership 1, transaction S01, so it belongs only to a header created with
  // those values. The base and tax columns are left out and stay NULL until the update writes
  // them; exempt is 7 and other is 8.
  void Servico(int iNumero, int iOrdem, const QString& sTotal, const QString& sICMS, const QString& sPIS,
               const QString& sCOFINS)
  {
    Executa({u"insert into FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
             " TIPO_TRANSACAO, CONTADOR, ORDEM, VAL_TOTAL_NOTA_ITEM, ALIQUOTA_ICMS, PCT_PIS, PCT_COFINS, VAL_ISENTO,"
             " VAL_OUTROS) values (1, 1, %1, '1', 'S01', 1, %2, %3, %4, %5, %6, 7, 8)"_qs.arg(iNumero)
                 .arg(iOrdem)
                 .arg(sTotal, sICMS, sPIS, sCOFINS)});
  }
  // Returns the first row only, or an empty list when nothing matches. Twelve significant digits
  // hide binary noise, so a stored 13.53 reads back as "13.53".
  QStringList Linha(const QString& sSql)
  {
    QSqlQuery q(con.Banco().Conexao());
    EXPECT_TRUE(q.exec(sSql)) << sSql.toStdString();
    QStringList l;
    if (q.next())
      for (int i = 0; i < q.record().count(); ++i)
        l.append(q.value(i).isNull() ? QString() : QString::number(q.value(i).toDouble(), 'g', 12));
    return l;
  }
  // BASE_ICMS, VAL_ICMS, BASE_PIS, VAL_PIS, BASE_COFINS, VAL_COFINS, VAL_ISENTO, VAL_OUTROS of an item.
  QStringList ItemServico(int iNumero, int iOrdem)
  {
    return Linha(u"select BASE_ICMS, VAL_ICMS, BASE_PIS, VAL_PIS, BASE_COFINS, VAL_COFINS, VAL_ISENTO, VAL_OUTROS"
                 " from FAT_MOVIMENTO_DESC_LIVRE where NUMERO_NOTA_FISCAL = %1 and ORDEM = %2"_qs.arg(iNumero)
                     .arg(iOrdem));
  }
  // The dealership is part of the condition because invoice numbers repeat between dealerships.
  QStringList CapaServico(int iNumero)
  {
    return Linha(
        u"select VAL_BASE_ICMS, VAL_ICMS, VAL_BASE_PIS, VAL_PIS, VAL_BASE_COFINS, VAL_COFINS, VAL_ISENTO,"
        " VAL_OUTROS_ICMS from FAT_MOVIMENTO_CAPA where REVENDA = 1 and NUMERO_NOTA_FISCAL = %1"_qs.arg(iNumero));
  }
  // A failed query marks the test as failed but still returns a list, so callers assert its size
  // before indexing it.
  QList<TNotaServico> Seleciona(const TFiltroServicos& f)
  {
    QList<TNotaServico> l;
    QString sErro;
    EXPECT_TRUE(servicos.SelecionaNotasServico(f, l, &sErro)) << sErro.toStdString();
    return l;
  }

  // The order of declaration matters: servicos is constructed from con and log, so both must exist
  // before it and outlive it.
  TConexaoTeste con;
  TLogExecucao log;
  TServicosNota servicos;
};

TEST_F(ServicosNota, CadaItemComSeusValoresECapaComAsSomas)
{
  Nota(1, 500, u"S01"_qs, u"2024-03-10"_qs);
  Servico(500, 1, u"1000"_qs, u"18"_qs, u"1.65"_qs, u"7.6"_qs);
  Servico(500, 2, u"200"_qs, u"12"_qs, u"0.65"_qs, u"3"_qs);
  Servico(500, 3, u"0"_qs, u"18"_qs, u"1.65"_qs, u"7.6"_qs);
  ASSERT_TRUE(servicos.AtualizaNotaServico({1, 1, 500, u"1"_qs, u"S01"_qs, 1}));
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"1.1/500/S01 - OK"_qs});
  EXPECT_EQ(ItemServico(500, 1),
            (QStringList{u"1000"_qs, u"180"_qs, u"820"_qs, u"13.53"_qs, u"820"_qs, u"62.32"_qs, QString(), QString()}));
  // ICMS is 12% of 200 = 24, leaving a base of 176. PIS is 0.65% of it, 1.144 rounded to 1.14, and
  // COFINS is 3%, 5.28.
  EXPECT_EQ(ItemServico(500, 2),
            (QStringList{u"200"_qs, u"24"_qs, u"176"_qs, u"1.14"_qs, u"176"_qs, u"5.28"_qs, QString(), QString()}));
  // Total 0 keeps its exempt and other values.
  EXPECT_EQ(ItemServico(500, 3), (QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"7"_qs, u"8"_qs}));
  // The header adds up the rounded items: 180 + 24 = 204, 820 + 176 = 996, 13.53 + 1.14 = 14.67
  // and 62.32 + 5.28 = 67.6. Its exempt and other values, inserted as 3 and 4, become NULL.
  EXPECT_EQ(CapaServico(500),
            (QStringList{u"1200"_qs, u"204"_qs, u"996"_qs, u"14.67"_qs, u"996"_qs, u"67.6"_qs, QString(), QString()}));
}

TEST_F(ServicosNota, NotaSemItensRecebeZeros)
{
  Nota(1, 501, u"S01"_qs, u"2024-03-10"_qs);
  ASSERT_TRUE(servicos.AtualizaNotaServico({1, 1, 501, u"1"_qs, u"S01"_qs, 1}));
  // The sums of no items are written as 0, not NULL, and the exempt and other values keep their 3
  // and 4.
  EXPECT_EQ(CapaServico(501), (QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"3"_qs, u"4"_qs}));
}

TEST_F(ServicosNota, ComandoQueFalhaDesfazANota)
{
  Nota(1, 500, u"S01"_qs, u"2024-03-10"_qs);
  Servico(500, 1, u"1000"_qs, u"18"_qs, u"1.65"_qs, u"7.6"_qs);
  Servico(500, 2, u"200"_qs, u"12"_qs, u"0.65"_qs, u"3"_qs);
  // The trigger lets item 1 through and refuses item 2, so the invoice fails among its item
  // updates.
  Executa({u"CREATE EXCEPTION E_TESTE 'servico bloqueado'"_qs,
           u"CREATE TRIGGER TR_TESTE FOR FAT_MOVIMENTO_DESC_LIVRE BEFORE UPDATE AS BEGIN"
           " IF (NEW.ORDEM = 2) THEN EXCEPTION E_TESTE; END"_qs});
  EXPECT_FALSE(servicos.AtualizaNotaServico({1, 1, 500, u"1"_qs, u"S01"_qs, 1}));
  ASSERT_EQ(LinhasDoLog(log).size(), 1);
  EXPECT_TRUE(LinhasDoLog(log)[0].startsWith(u"1.1/500/S01 - NOK. Erro na atualização das notas: "_qs));
  EXPECT_EQ(ItemServico(500, 1).at(1), QString());
  // The base is the column to look at: Nota already stores 1 in VAL_ICMS, so that one would not
  // show whether the header was written.
  EXPECT_EQ(CapaServico(500).at(0), QString());
  EXPECT_FALSE(con.Conexao().EmTransacao());
}

// A service entry held by another workstation's transaction: the invoice's line says so, with the
// engine's words after, and nothing of the invoice is written.
TEST_F(ServicosNota, ServicoPresoPorOutraEstacaoDizQueEla)
{
  Nota(1, 500, u"S01"_qs, u"2024-03-10"_qs);
  Servico(500, 1, u"1000"_qs, u"18"_qs, u"1.65"_qs, u"7.6"_qs);
  // Setting ORDEM to itself changes no value, yet the row stays under the other transaction until
  // Libera.
  TLinhaPresa outraEstacao(con.Banco().Arquivo(),
                           u"update FAT_MOVIMENTO_DESC_LIVRE set ORDEM = ORDEM where NUMERO_NOTA_FISCAL = 500"_qs,
                           u"UPDATE FAT_MOVIMENTO_DESC_LIVRE"_qs);
  ASSERT_TRUE(outraEstacao.Presa());
  EXPECT_FALSE(servicos.AtualizaNotaServico({1, 1, 500, u"1"_qs, u"S01"_qs, 1}));
  EXPECT_TRUE(outraEstacao.Esperada());
  outraEstacao.Libera();
  ASSERT_EQ(LinhasDoLog(log).size(), 1);
  EXPECT_TRUE(LinhasDoLog(log)[0].startsWith(
      u"1.1/500/S01 - NOK. Erro na atualização das notas: Outra estação está atualizando as mesmas notas; "
      "execute novamente quando ela terminar. Detalhe: "_qs))
      << LinhasDoLog(log)[0].toStdString();
  EXPECT_TRUE(LinhasDoLog(log)[0].contains(u"update conflicts with concurrent update"_qs))
      << LinhasDoLog(log)[0].toStdString();
  EXPECT_EQ(ItemServico(500, 1).at(1), QString());
  EXPECT_EQ(CapaServico(500).at(0), QString());
}

// Without a search, the invoices with ICMS of the entry period, of the dealerships and
// transactions given.
TEST_F(ServicosNota, SelecaoPorPeriodo)
{
  // Only 500 and 502 qualify for March: 502 falls on the last day, which counts, 503 is one day
  // late, 504 has no ICMS and the S02 invoice is from 2023.
  Nota(1, 500, u"S01"_qs, u"2024-03-10"_qs);
  Nota(2, 500, u"S02"_qs, u"2023-01-01"_qs);
  Nota(1, 502, u"S01"_qs, u"2024-03-31"_qs);
  Nota(1, 503, u"S01"_qs, u"2024-04-01"_qs);
  Nota(1, 504, u"S01"_qs, u"2024-03-15"_qs, u"0"_qs); // no ICMS

  TFiltroServicos f;
  f.Empresa = 1;
  f.dInicial = QDate(2024, 3, 1);
  f.dFinal = QDate(2024, 3, 31);
  QList<TNotaServico> l = Seleciona(f);
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0].iNumero, 500);
  EXPECT_EQ(l[1].iNumero, 502);

  // The only S02 invoice is outside the period. The quote in the second code must be taken as part
  // of the value: the query still has to succeed and find nothing.
  f.lTransacoes = {u"S02"_qs, u"S'--"_qs};
  EXPECT_TRUE(Seleciona(f).isEmpty());
  f.lTransacoes.clear();
  f.lRevendas = {2};
  EXPECT_TRUE(Seleciona(f).isEmpty());
  f.lRevendas = {1, 2};
  EXPECT_EQ(Seleciona(f).size(), 2);
  // Each invoice with its whole key.
  f.dInicial = QDate(2023, 1, 1);
  // The invoice dated on the initial day itself counts, and the dealership separates it from the
  // other invoice numbered 500.
  f.lRevendas = {2};
  l = Seleciona(f);
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].iEmpresa, 1);
  EXPECT_EQ(l[0].iRevenda, 2);
  EXPECT_EQ(l[0].iNumero, 500);
  EXPECT_EQ(l[0].sSerie, u"1"_qs);
  EXPECT_EQ(l[0].sTransacao, u"S02"_qs);
  EXPECT_EQ(l[0].iContador, 1);
}

} // namespace
