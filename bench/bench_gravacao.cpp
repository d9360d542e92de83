// links: app
// The cost of the write routine on a disk: a whole file of 1 kB written over one that stands and
// as a new file (SubstituiArquivo: written beside without a name, synced, given its name, the
// folder synced: two syncs), a line of 100 bytes appended to a log (AcrescentaArquivo), and a file
// of 1 kB written whole and read back at once (LeArquivo), as a setting just saved or a document
// just dropped into the input folder is read, in a folder of the temporary folder (TMPDIR names
// the disk). Wall time: the syncs wait for the disk,
// so a loaded machine's figures spread; compare medians of repetitions
// (--benchmark_repetitions=N).
#include "app/GravacaoArquivo.h"
#include "app/LeituraArquivo.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>

namespace {

const QByteArray baArquivo(1024, 'x');

void SubstituiExistente(benchmark::State& st)
{
  const QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath(QStringLiteral("conexao.dat"));
  SubstituiArquivo(sArquivo, baArquivo);
  for (auto _ : st)
    if (!SubstituiArquivo(sArquivo, baArquivo))
      st.SkipWithError("arquivo recusado");
}
BENCHMARK(SubstituiExistente)->UseRealTime();

void SubstituiNovo(benchmark::State& st)
{
  const QTemporaryDir pasta;
  int i = 0;
  for (auto _ : st)
    if (!SubstituiArquivo(pasta.filePath(QStringLiteral("novo%1.dat").arg(i++)), baArquivo))
      st.SkipWithError("arquivo recusado");
}
BENCHMARK(SubstituiNovo)->UseRealTime();

void AcrescentaLinha(benchmark::State& st)
{
  const QTemporaryDir pasta;
  const QString sLog = pasta.filePath(QStringLiteral("log.txt"));
  const QByteArray baLinha(100, 'l');
  for (auto _ : st)
    if (!AcrescentaArquivo(sLog, baLinha))
      st.SkipWithError("linha recusada");
}
BENCHMARK(AcrescentaLinha)->UseRealTime();

void SubstituiELe(benchmark::State& st)
{
  const QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath(QStringLiteral("conexao.dat"));
  QByteArray baLido;
  QString sMotivo;
  for (auto _ : st)
    if (!SubstituiArquivo(sArquivo, baArquivo) || !LeArquivo(sArquivo, LimiteConfiguracao, baLido, sMotivo) ||
        baLido != baArquivo)
      st.SkipWithError("arquivo recusado");
}
BENCHMARK(SubstituiELe)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
