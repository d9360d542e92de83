// links: ui
// The result grid of a search over thousands of invoices: loading the rows into the grid's
// model, sorting by a title click and filtering by a find text.
#include "db/ClientDataSet.h"
#include "ui/ModeloDataSet.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

void Preenche(TClientDataSet& cds, int nLinhas)
{
  cds.FieldDefs() = {{"NOTA", ftInteger}, {"EMITENTE", ftString, 60}, {"VALOR", ftFloat}, {"EMISSAO", ftDate}};
  cds.CreateDataSet();
  cds.DisableControls();
  // NOTA comes out scattered but without repeats, because 7919 is prime and doesn't divide the row
  // counts used: with 1000 rows, i = 1 gives 919 and i = 2 gives 838. The product fits an int up
  // to about 271,000 rows.
  for (int i = 0; i < nLinhas; ++i)
    cds.AppendRecord({(i * 7919) % nLinhas, QStringLiteral("Fornecedor %1 Ltda").arg(i % 500), i * 1.25,
                      QDate(2024, 1, 1).addDays(i % 365)});
  cds.MergeChangeLog();
  cds.EnableControls();
}

void BM_CarregaModelo(benchmark::State& st)
{
  TClientDataSet cds;
  Preenche(cds, int(st.range(0)));
  TModeloDataSet modelo;
  // Detaching at the end of each pass makes the next SetDataSet start from an empty model; the
  // detach is timed too.
  for (auto _ : st) {
    modelo.SetDataSet(&cds);
    benchmark::DoNotOptimize(modelo.rowCount());
    modelo.SetDataSet(nullptr);
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_CarregaModelo)->Arg(1000)->Arg(10000);

void BM_OrdenaPorTitulo(benchmark::State& st)
{
  TClientDataSet cds;
  Preenche(cds, int(st.range(0)));
  TModeloDataSet modelo;
  modelo.SetDataSet(&cds);
  int i = 0;
  // The key alternates so that no pass asks for the order already set. VALOR rises with i, so it
  // matches the append order; EMITENTE has 500 distinct names, 20 rows each at 10,000, and NOTA
  // breaks those ties.
  for (auto _ : st)
    modelo.SetIndexFieldNames((i++ % 2) ? QStringLiteral("EMITENTE;NOTA") : QStringLiteral("VALOR"));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_OrdenaPorTitulo)->Arg(10000);

void BM_FiltraBusca(benchmark::State& st)
{
  TClientDataSet cds;
  Preenche(cds, int(st.range(0)));
  TModeloDataSet modelo;
  modelo.SetDataSet(&cds);
  int i = 0;
  // Two texts take turns, so each pass changes the filter.
  for (auto _ : st)
    modelo.SetTextoFiltro((i++ % 2) ? QStringLiteral("fornecedor 42") : QStringLiteral("ltda 1"));
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_FiltraBusca)->Arg(10000);

} // namespace

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
