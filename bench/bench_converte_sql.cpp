// links: db
// Cost of the SQL conversion that runs before every query: the price substitution on every
// database kind, the whole dialect rewrite on SQL Server.
#include "db/ConverteSQL.h"

#include <benchmark/benchmark.h>

namespace {

// The updater's search over the received NF-e, as the suite writes it.
const QString sBusca = QStringLiteral(
    "SELECT X.CHAVE_ACESSO, X.NUMERO_NOTA, X.SERIE, X.DATA_EMISSAO, C.EMPRESA, C.REVENDA, C.NUMERO_NOTA_FISCAL,\n"
    "       C.SERIE_NOTA_FISCAL, C.TIPO_TRANSACAO, T.DES_TIPO_TRANSACAO, C.VAL_TOTAL_NOTA, C.CONTATO\n"
    "  FROM FAT_XMLNFE_RECEBIDO X\n"
    " INNER JOIN FAT_MOVIMENTO_CAPA C ON C.CHAVE_NFE = X.CHAVE_ACESSO\n"
    " INNER JOIN FAT_TIPO_TRANSACAO T ON T.EMPRESA = C.EMPRESA AND T.TIPO_TRANSACAO = C.TIPO_TRANSACAO\n"
    " WHERE C.EMPRESA = 1 AND C.REVENDA = 2 AND C.STATUS = 'F'\n"
    "   AND C.DTA_ENTRADA_SAIDA BETWEEN CAST('2024-01-01' AS DATE) AND CURRENT_DATE\n"
    "   AND T.TIPO_TRANSACAO IN ('E01', 'E02', 'E05')\n"
    " ORDER BY X.DATA_EMISSAO");

// Input heavy in || concatenation and with a SUBSTR call, two constructs whose T-SQL forms are
// traditionally + and SUBSTRING.
const QString sConcatenacao = QStringLiteral(
    "SELECT C.EMPRESA || '-' || C.REVENDA || '-' || C.NUMERO_NOTA_FISCAL CHAVE, SUBSTR(C.CONTATO, 1, 30) CONTATO,\n"
    "       C.SERIE_NOTA_FISCAL || ' / ' || C.TIPO_TRANSACAO SERIE_TIPO\n"
    "  FROM FAT_MOVIMENTO_CAPA C\n"
    " WHERE C.EMPRESA = 1 AND C.STATUS = 'F'");

// Has a SUM around a correlated subquery that itself contains a SUM, a form SQL Server does not
// accept as it stands.
const QString sSubSelect = QStringLiteral("SELECT C.EMPRESA, C.REVENDA, C.NUMERO_NOTA_FISCAL,\n"
                                          "       SUM((SELECT SUM(I.QUANTIDADE) FROM FAT_MOVIMENTO_ITEM I WHERE "
                                          "I.EMPRESA = C.EMPRESA AND I.REVENDA = C.REVENDA\n"
                                          "            AND I.CONTADOR = C.CONTADOR)) QTDE\n"
                                          "  FROM FAT_MOVIMENTO_CAPA C\n"
                                          " WHERE C.EMPRESA = 1\n"
                                          " GROUP BY C.EMPRESA, C.REVENDA, C.NUMERO_NOTA_FISCAL");

// The only one of the four texts that selects PRECO_ columns, so it is the one to use where the
// price substitution should have something to work on.
const QString sPreco = QStringLiteral("SELECT PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PIE.DES_ITEM_ESTOQUE, "
                                      "PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_GARANTIA,\n"
                                      "       PIE.QTDE_DISPONIVEL\n"
                                      "  FROM PEC_ITEM_ESTOQUE PIE\n"
                                      " WHERE PIE.EMPRESA = 1 AND PIE.ITEM_ESTOQUE_PUB = '0123456789'");

// Shared body of the captures below: only the text and the database kind vary, while the last two
// arguments of ConverteSQL stay at 2 and false. The kind becomes a QString before the loop, so
// that conversion is not timed.
void Converte(benchmark::State& state, const QString& sSQL, const char* sBanco)
{
  const QString sTipo = QString::fromLatin1(sBanco);
  for (auto _ : state)
    benchmark::DoNotOptimize(ConverteSQL(sSQL, sTipo, 2, false));
  // Shows the length of the input text beside the time, since the texts differ in size and their
  // times are not directly comparable without it.
  state.SetLabel(QStringLiteral("%1 chars").arg(sSQL.size()).toStdString());
}

// The two INTERBASE runs differ in their text, one without price columns and one with them. Each
// text also runs under SQLSERVER below, so the same input can be compared across both kinds:
// sBusca here against SQLServer_Busca, sPreco against SQLServer_Preco.
BENCHMARK_CAPTURE(Converte, Firebird_SemPreco, sBusca, "INTERBASE");
BENCHMARK_CAPTURE(Converte, Firebird_ComPreco, sPreco, "INTERBASE");
BENCHMARK_CAPTURE(Converte, SQLServer_Busca, sBusca, "SQLSERVER");
BENCHMARK_CAPTURE(Converte, SQLServer_Concatenacao, sConcatenacao, "SQLSERVER");
BENCHMARK_CAPTURE(Converte, SQLServer_SubSelect, sSubSelect, "SQLSERVER");
BENCHMARK_CAPTURE(Converte, SQLServer_Preco, sPreco, "SQLSERVER");

} // namespace

BENCHMARK_MAIN();
