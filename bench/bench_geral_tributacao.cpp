// links: modules_geral
// The general module on the updater's road: the tax code of a part (one call per item of every
// invoice, inside the invoice's transaction) and the numbering of documents.
#include "modules/geral/Geral.h"

#include "tests/support/ConexaoTeste.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

struct TAmbiente
{
  TAmbiente()
  {
    QStringList lComandos{"insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 1, 'SP')"};
    for (int i = 1; i <= 200; ++i)
      lComandos << QStringLiteral("insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (%1, 'PR', %2)")
                       .arg(i)
                       .arg(i % 4);
    for (int i = 0; i < 100; ++i)
      lComandos << QStringLiteral("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, "
                                  "TIPO_TRANSACAO, UF, CATEGORIA, COD_TRIBUTACAO_ORI, COD_TRIBUTACAO_DEST) "
                                  "values (1, 1, %1, %2, 'E01', 'PR', %3, 0, 60)")
                       .arg(87000000 + i * 10000)
                       .arg(87000000 + i * 10000 + 9999)
                       .arg(i % 4);
    for (int c = 0; c < 4; ++c)
      lComandos << QStringLiteral(
                       "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, "
                       "CATEGORIA, CODIGO_TRIBUTACAO_ORI, CODIGO_TRIBUTACAO) values (1, 1, 'E01', 'PR', %1, 0, 10)")
                       .arg(c);
    con.Banco().Executa(lComandos);
  }
  TConexaoTeste con;
  TdmGeral dm{con.Apl(), con.Conexao(), nullptr, {}, [] {}};
};

TAmbiente& Ambiente()
{
  static TAmbiente ambiente;
  return ambiente;
}

// Items of invoices of 20 items each, one transaction per invoice as the updater runs them.
void BM_RetornaCodTributacaoNaNota(benchmark::State& state)
{
  TAmbiente& amb = Ambiente();
  int i = 0;
  for (auto _ : state) {
    if (i % 20 == 0)
      amb.con.Conexao().IniciaTransacao();
    const QString sNCM = QString::number(87000000 + (i % 100) * 10000 + 1234);
    benchmark::DoNotOptimize(amb.dm.RetornaCodTributacao(1, 1, "E01", 0, 1 + i % 200, sNCM, 0));
    if (++i % 20 == 0)
      amb.con.Conexao().ComitaTransacao();
  }
  if (i % 20 != 0)
    amb.con.Conexao().ComitaTransacao();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RetornaCodTributacaoNaNota)->Unit(benchmark::kMicrosecond);

// A call outside any transaction opens and commits one of its own.
void BM_RetornaCodTributacaoAvulso(benchmark::State& state)
{
  TAmbiente& amb = Ambiente();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(amb.dm.RetornaCodTributacao(1, 1, "E01", 0, 1 + i % 200, "87081234", 0));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RetornaCodTributacaoAvulso)->Unit(benchmark::kMicrosecond);

void BM_BuscaProximoNumero(benchmark::State& state)
{
  TAmbiente& amb = Ambiente();
  for (auto _ : state)
    benchmark::DoNotOptimize(amb.dm.BuscaProximoNumero(1, 1, "BENCH", "N", 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuscaProximoNumero)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
