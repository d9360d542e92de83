// Entry batches of parts with two tax regimes: balances moved by returns, deletions and budget
// allocations, and a pending requested part recorded into its workshop order.
#include "PecasTeste.h"

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"
#include "tests/support/OutroUsuario.h"
#include "tests/support/TempoMedido.h"
#include "tests/support/TravaDeOutroUsuario.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class Lotes : public PecasTeste
{
protected:
  void SetUp() override
  {
    PecasTeste::SetUp();
    Apl().SetBitributacao(true);
    Servidor().sPbArquivoLogBitributacao = pasta.filePath(QStringLiteral("LogProcessoBitributacao.txt"));
    // Two batches of part 10; workshop order 50 used 3 (1 returned) from the first and 2 from
    // the second, entries 1 and 2 of request 1 of attendance 30.
    Executa(
        {"insert into PEC_PECA_DUAS_TRIBUTACOES (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
         "TIPO_TRANSACAO, CONTADOR, ORDEM_ITEM_NF, ITEM_ESTOQUE, QTDE_SALDO) values (1, 1, 900, '1', 'E01', 1, 1, "
         "10, 10)",
         "insert into PEC_PECA_DUAS_TRIBUTACOES (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
         "TIPO_TRANSACAO, CONTADOR, ORDEM_ITEM_NF, ITEM_ESTOQUE, QTDE_SALDO) values (1, 1, 901, 'U', 'E01', 1, 2, "
         "10, 20)",
         "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
         "ITEM_ESTOQUE, QUANTIDADE, QTD_DEVOLVIDA) values (1, 1, 50, 1, 1, 30, 1, 10, 3, 1)",
         "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
         "ITEM_ESTOQUE, QUANTIDADE) values (1, 1, 50, 2, 2, 30, 1, 10, 2)",
         "insert into OFI_PECA_OS_MAISTRIB (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
         "EMPRESA_NOTA_FISCAL_E, REVENDA_NOTA_FISCAL_E, NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, TIPO_TRANSACAO_E, "
         "CONTADOR_E, ORDEM_ITEM_NF_E) values (1, 1, 50, 1, 30, 1, 1, 1, 900, '1', 'E01', 1, 1)",
         "insert into OFI_PECA_OS_MAISTRIB (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
         "EMPRESA_NOTA_FISCAL_E, REVENDA_NOTA_FISCAL_E, NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, TIPO_TRANSACAO_E, "
         "CONTADOR_E, ORDEM_ITEM_NF_E) values (1, 1, 50, 2, 30, 1, 1, 1, 901, 'U', 'E01', 1, 2)"});
  }
  QStringList Saldos()
  {
    QStringList l;
    for (int iNota : {900, 901})
      l << QString::number(
          Valor(QStringLiteral("select QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES where NUMERO_NOTA_FISCAL = %1")
                    .arg(iNota))
              .toDouble());
    return l;
  }
  QString Log()
  {
    QFile f(Servidor().sPbArquivoLogBitributacao);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  int LinhasMaisTrib() { return Valor("select count(*) from OFI_PECA_OS_MAISTRIB").toInt(); }

  QTemporaryDir pasta;
};

TEST_F(Lotes, SomaESubtraiComDuasCasasELog)
{
  dm->SomaQuantidadePecPecaDuasTributacoes(1, 1, 900, "1", "E01", 1, 10, 1, 1.5);
  dm->SubtraiQuantidadePecPecaDuasTributacoes(1, 1, 901, "U", "E01", 1, 10, 2, 0.25);
  EXPECT_EQ(Saldos(), QStringList({"11.5", "19.75"}));
  const QString sLog = Log();
  EXPECT_TRUE(sLog.contains("SQL TdmGeralServer.SomaQuantidadePecPecaDuasTributacoes  update PEC_PECA_DUAS_TRIBUTACOES "
                            "set QTDE_SALDO = QTDE_SALDO + 1.50 "))
      << sLog.toStdString();
  EXPECT_TRUE(sLog.contains("SQL TdmGeralServer.SubtraiQuantidadePecPecaDuasTributacoes  ") &&
              sLog.contains("QTDE_SALDO - 0.25"));
  // A quote in the series stays a value of the statement.
  dm->SomaQuantidadePecPecaDuasTributacoes(1, 1, 900, "1' or '1'='1", "E01", 1, 10, 1, 5);
  EXPECT_EQ(Saldos(), QStringList({"11.5", "19.75"}));
}

// Another user's program holds the stock-lot log locked (flock -x: all it needs is the right to
// read it) while four balances are moved inside one transaction of the caller, a log line each:
// the transaction's rows are held for the short wait once (0.5 s), not for a wait at each line
// (four of 5 s); the balances all move, the lines refused.
TEST_F(Lotes, LogTravadoNaoSeguraATransacao)
{
  if (!OutroUsuario())
    GTEST_SKIP() << "needs the superuser and nobody:nogroup, to be another user";
  const QString sLog = Servidor().sPbArquivoLogBitributacao;
  {
    QFile f(sLog);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0755), 0);
  ASSERT_EQ(chmod(QFile::encodeName(sLog).constData(), 0644), 0);
  const TTravaDeOutroUsuario Trava(sLog, LOCK_EX);
  ASSERT_TRUE(Trava.Posta());
  TdmConexao& conexao = con.Conexao();
  conexao.TratarTransacao(u"I"_qs, false);
  const TTempoMedido Tempo;
  for (int i = 0; i < 2; ++i) {
    dm->SomaQuantidadePecPecaDuasTributacoes(1, 1, 900, "1", "E01", 1, 10, 1, 1);
    dm->SubtraiQuantidadePecPecaDuasTributacoes(1, 1, 901, "U", "E01", 1, 10, 2, 1);
  }
  const qint64 iMs = Tempo.Ms(), iParado = Tempo.ParadoMs();
  conexao.TratarTransacao(u"C"_qs, false);
  RecordProperty("ms_na_transacao", int(iMs));
  EXPECT_GE(iMs, iEsperaTravaEmTransacao);
  // One short wait: a second one, or one long wait, would pass this. The moves' own work, however
  // slow the build or the machine, is no wait.
  EXPECT_LT(iParado, 2 * iEsperaTravaEmTransacao) << Tempo.Conta();
  EXPECT_EQ(Saldos(), QStringList({"12", "18"}));
  EXPECT_EQ(Log(), QString());
}

TEST_F(Lotes, SemDuasTributacoesNadaMuda)
{
  Apl().SetBitributacao(false);
  dm->SomaQuantidadePecPecaDuasTributacoes(1, 1, 900, "1", "E01", 1, 10, 1, 1.5);
  EXPECT_TRUE(dm->DevolveItemOS(1, 1, 30, 1, 1, 1));
  EXPECT_TRUE(dm->ExclusaoItemOS(1, 1, 30, 1, 0));
  EXPECT_EQ(Saldos(), QStringList({"10", "20"}));
  EXPECT_EQ(LinhasMaisTrib(), 2);
  EXPECT_TRUE(Log().isEmpty());
}

TEST_F(Lotes, DevolucaoVoltaAoPrimeiroLote)
{
  EXPECT_TRUE(dm->DevolveItemOS(1, 1, 30, 1, 2, 1.5));
  EXPECT_EQ(Saldos(), QStringList({"10", "21.5"}));
  // The whole request: only the first batch row takes the quantity.
  EXPECT_TRUE(dm->DevolveItemOS(1, 1, 30, 0, 0, 1));
  EXPECT_EQ(Saldos(), QStringList({"11", "21.5"}));
  // A part without a batch row changes nothing.
  EXPECT_TRUE(dm->DevolveItemOS(1, 1, 31, 1, 1, 1));
  EXPECT_EQ(Saldos(), QStringList({"11", "21.5"}));
}

TEST_F(Lotes, ExclusaoDevolveCadaLoteEApagaOsVinculos)
{
  EXPECT_TRUE(dm->ExclusaoItemOS(1, 1, 30, 1, 0));
  // Used minus returned: 2 back to the first batch, 2 to the second.
  EXPECT_EQ(Saldos(), QStringList({"12", "22"}));
  EXPECT_EQ(LinhasMaisTrib(), 0);
}

TEST_F(Lotes, ExclusaoDeUmLancamento)
{
  EXPECT_TRUE(dm->ExclusaoItemOS(1, 1, 30, 1, 2));
  EXPECT_EQ(Saldos(), QStringList({"10", "22"}));
  EXPECT_EQ(LinhasMaisTrib(), 1);
}

TEST_F(Lotes, OrcamentoAlocaELiberaQuantidadeInteira)
{
  Executa(
      {"insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, ITEM_ESTOQUE, "
       "QUANTIDADE, QTD_ALOCADA) values (1, 1, 30, 5, 1, 10, 3, 2.7)",
       "insert into OFI_ORCAMENTO_MAISTRIB (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, NRO_ORCAMENTO, "
       "EMPRESA_NOTA_FISCAL_E, REVENDA_NOTA_FISCAL_E, NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, TIPO_TRANSACAO_E, "
       "CONTADOR_E, ORDEM_ITEM_NF_E) values (1, 1, 30, 1, 5, 77, 1, 1, 900, '1', 'E01', 1, 1)"});
  EXPECT_TRUE(dm->Orcamento_OperacoesNaPecPecaDuasTrib(1, 1, 30, 77, 1, 5, 10, "S"));
  EXPECT_EQ(Saldos(), QStringList({"8", "20"}));
  EXPECT_TRUE(dm->Orcamento_OperacoesNaPecPecaDuasTrib(1, 1, 30, 77, 1, 5, 10, "E"));
  EXPECT_EQ(Saldos(), QStringList({"10", "20"}));
  // Another budget: no row, nothing moves.
  EXPECT_TRUE(dm->Orcamento_OperacoesNaPecPecaDuasTrib(1, 1, 30, 78, 1, 5, 10, "S"));
  EXPECT_EQ(Saldos(), QStringList({"10", "20"}));
}

class PecaPendente : public PecasTeste
{
protected:
  void SetUp() override
  {
    PecasTeste::SetUp();
    Executa({"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 1, 30, 44)",
             "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO) "
             "values (1, 1, 30, 1, 6)",
             "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, KIT, "
             "ITEM_ESTOQUE, QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_DESCONTO) "
             "values (1, 1, 30, 5, 1, 0, 10, 1.5, 2.5, 10, 25.1234, 'P')",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_ORCADA_OFICINA) values (1, 1, 10, 1)"});
  }
  double Orcada()
  {
    return Valor("select QTD_ORCADA_OFICINA from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 10").toDouble();
  }
};

TEST_F(PecaPendente, GravaNaOrdemEReservaOEstoque)
{
  ASSERT_TRUE(dm->GravaPecaPendenteOS(1, 1, 30, 1, 5, 50));
  ASSERT_EQ(Valor("select count(*) from OFI_PECA_OS").toInt(), 1);
  EXPECT_EQ(Valor("select NRO_LANCAMENTO_SOL || '|' || coalesce(KIT, -1) || '|' || VENDEDOR || '|' || TIPO_SERVICO "
                  "|| '|' || QUANTIDADE || '|' || VAL_UNITARIO || '|' || TIPO_LANCAMENTO || '|' || TIPO_ATENDIMENTO "
                  "|| '|' || SITUACAO || '|' || TIPO_DESCONTO || '|' || INDTOT from OFI_PECA_OS")
                .toString(),
            "5|-1|44|6|1.500|25.12|1|1|A|P|1");
  EXPECT_DOUBLE_EQ(Orcada(), 2.5);
  // The next part of the order takes the next entry number.
  ASSERT_TRUE(dm->GravaPecaPendenteOS(1, 1, 30, 1, 5, 50));
  EXPECT_EQ(Valor("select list(NRO_LANCAMENTO) from (select NRO_LANCAMENTO from OFI_PECA_OS order by 1)").toString(),
            "1,2");
}

TEST_F(PecaPendente, SemPecaOuSemEstoqueNadaEGravado)
{
  EXPECT_FALSE(dm->GravaPecaPendenteOS(1, 1, 30, 1, 6, 50));
  EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS").toInt(), 0);
  // The part has no stock row: the reservation fails and the order's part is taken back.
  Executa({"delete from PEC_ITEM_REVENDA"});
  EXPECT_FALSE(dm->GravaPecaPendenteOS(1, 1, 30, 1, 5, 50));
  EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS").toInt(), 0);
}

} // namespace
