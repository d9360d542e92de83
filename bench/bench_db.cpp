// links: db
// Database layer: statements per second through the statement API and rows per second through
// the in-memory dataset, on an embedded Firebird test database.
#include "db/Conexao.h"
#include "tests/support/ConexaoTeste.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// Creates the connection and the BENCH table on the first call and hands the same object to each
// later one. The benchmarks therefore share one table, and those that change it roll back so that
// the others find the original rows.
TConexaoTeste& Conexao()
{
  static TConexaoTeste t;
  static bool bPronta = false;
  if (!bPronta) {
    // The block inserts IDs 0 to 4999 with VALOR = ID * 1.5, so row 3 holds 4.50. The 5000 used in
    // the benchmarks below must match this loop's limit.
    t.Banco().Executa(
        {"CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), VALOR NUMERIC(15,2), "
         "DTA TIMESTAMP)",
         "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 5000) DO BEGIN "
         "INSERT INTO BENCH VALUES (:I, 'Peça ' || :I, :I * 1.5, CURRENT_TIMESTAMP); I = I + 1; END END"});
    bPronta = true;
  }
  return t;
}

void ExecutaSQLInteger(benchmark::State& st)
{
  TdmConexao& dm = Conexao().Conexao();
  int i = 0;
  // The remainder keeps the ID within the existing rows: after 4999 comes 0 again. The SQL text is
  // built inside the loop, so its formatting is part of the time.
  for (auto _ : st)
    benchmark::DoNotOptimize(
        dm.ExecutaSQLInteger(QStringLiteral("select VALOR from BENCH where ID = %1").arg(i++ % 5000)));
  st.counters["statements/s"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ExecutaSQLInteger);

void ExecutaDMLNaTransacao(benchmark::State& st)
{
  TdmConexao& dm = Conexao().Conexao();
  int i = 0;
  // One transaction spans all the iterations, so starting and ending it stays out of the timed
  // loop. The rollback afterwards undoes the increments to VALOR.
  dm.IniciaTransacao();
  for (auto _ : st)
    benchmark::DoNotOptimize(
        dm.ExecutaDML(QStringLiteral("update BENCH set VALOR = VALOR + 1 where ID = %1").arg(i++ % 5000)));
  dm.RollbackTransacao();
  st.counters["statements/s"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ExecutaDMLNaTransacao);

void RetornaDataset(benchmark::State& st)
{
  TdmConexao& dm = Conexao().Conexao();
  for (auto _ : st) {
    TClientDataSet* cds = nullptr;
    // The call receives a null pointer and sets it to a dataset that this loop owns, hence the
    // delete at the end of each iteration.
    dm.RetornaDataset(cds, QStringLiteral("select * from BENCH"));
    double dSoma = 0;
    // The field is looked up once, before the scan, so the search by name is not repeated for 5000
    // rows.
    TField* f = cds->FieldByName(QStringLiteral("VALOR"));
    for (cds->First(); !cds->Eof(); cds->Next())
      dSoma += f->AsFloat();
    benchmark::DoNotOptimize(dSoma);
    delete cds;
  }
  st.counters["rows/s"] = benchmark::Counter(double(st.iterations()) * 5000, benchmark::Counter::kIsRate);
}
BENCHMARK(RetornaDataset)->Unit(benchmark::kMillisecond);

void DataSetEmMemoria(benchmark::State& st)
{
  const int nLinhas = int(st.range(0));
  for (auto _ : st) {
    TClientDataSet cds;
    cds.FieldDefs() = {{"ID", ftInteger}, {"NOME", ftString}, {"VALOR", ftFloat}};
    cds.CreateDataSet();
    // The indexes follow the order of FieldDefs above: 0 is ID, 1 is NOME, 2 is VALOR.
    TField* fId = cds.Fields(0);
    TField* fNome = cds.Fields(1);
    TField* fValor = cds.Fields(2);
    const QString sNome = QStringLiteral("Peça");
    for (int i = 0; i < nLinhas; ++i) {
      cds.Append();
      fId->SetAsInteger(i);
      fNome->SetAsString(sNome);
      fValor->SetAsFloat(i * 1.5);
      cds.Post();
    }
    // A second pass edits each row just appended. The rate below still counts a row once, so it
    // covers one append and one edit.
    for (cds.First(); !cds.Eof(); cds.Next()) {
      cds.Edit();
      fValor->SetAsFloat(fValor->AsFloat() + 1);
      cds.Post();
    }
    benchmark::DoNotOptimize(cds.ChangeCount());
  }
  st.counters["rows/s"] = benchmark::Counter(double(st.iterations()) * nLinhas, benchmark::Counter::kIsRate);
}
BENCHMARK(DataSetEmMemoria)->Arg(10000)->Unit(benchmark::kMillisecond);

void GravaAlteracoes(benchmark::State& st)
{
  TdmConexao& dm = Conexao().Conexao();
  for (auto _ : st) {
    TClientDataSet* cds = nullptr;
    dm.RetornaDataset(cds, QStringLiteral("select * from BENCH where ID < 1000"), QString(), QStringLiteral("ID"));
    cds->SetProvider(dm.Servidor()->Dsp(QStringLiteral("dspGravaRegistro")));
    for (cds->First(); !cds->Eof(); cds->Next()) {
      cds->Edit();
      // No row starts at 1, because VALOR is a multiple of 1.5, and the rollback restores it, so
      // each iteration has 1000 real changes to apply.
      cds->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(1);
      cds->Post();
    }
    dm.IniciaTransacao();
    benchmark::DoNotOptimize(dm.ApplyUpdatesMem(cds, QStringLiteral("BENCH"), 0, QStringLiteral("ID")));
    dm.RollbackTransacao();
    delete cds;
  }
  st.counters["rows/s"] = benchmark::Counter(double(st.iterations()) * 1000, benchmark::Counter::kIsRate);
}
BENCHMARK(GravaAlteracoes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  // The application object must exist before the benchmarks run, which is why main is written out
  // instead of using BENCHMARK_MAIN.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
