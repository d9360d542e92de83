// links: app
// Shared helpers on the road of every NF-e read: fiscal text cleaning, tag extraction,
// field extraction and money rounding.
#include "app/Arredonda.h"
#include "app/Texto.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {

// EIS_FIXTURES_DIR must be a string literal, because it is joined to the path at compile time.
QString DocumentoExemplo()
{
  QFile f(QStringLiteral(EIS_FIXTURES_DIR "/samples/nfe-4.00/spedda_nfe_41itens.xml"));
  f.open(QIODevice::ReadOnly);
  return QString::fromUtf8(f.readAll());
}

void TrocaCaracteres(benchmark::State& state)
{
  const QString sTexto = QStringLiteral("PASTILHA DE FREIO DIANTEIRA - AÇÃO RÁPIDA Nº 3 & CIA 'ORIGINAL' – ½");
  for (auto _ : state)
    benchmark::DoNotOptimize(TrocaCaracteresEspeciais(sTexto, QString(), false));
  // A QString holds UTF-16, two bytes per code unit, hence the factor 2 in the byte rate.
  state.SetBytesProcessed(int64_t(state.iterations()) * sTexto.size() * 2);
}
BENCHMARK(TrocaCaracteres);

void ExtraiElementoNFe(benchmark::State& state)
{
  // Read once before the loop, so disk access and UTF-8 decoding stay out of the measurement.
  const QString sXML = DocumentoExemplo();
  for (auto _ : state)
    benchmark::DoNotOptimize(ExtraiTagXML(sXML, QStringLiteral("NFe"), true));
  state.SetBytesProcessed(int64_t(state.iterations()) * sXML.size() * 2);
}
BENCHMARK(ExtraiElementoNFe);

void ExtraiCampos(benchmark::State& state)
{
  // Seven fields, the third one empty. One iteration extracts them all, so the reported time is
  // for seven calls.
  const QString sTexto = QStringLiteral("1;ABC;;12345,67;PR;3;fim");
  for (auto _ : state)
    for (int i = 1; i <= 7; ++i)
      benchmark::DoNotOptimize(ExtraiCampo(sTexto, i, u';'));
}
BENCHMARK(ExtraiCampos);

void ArredondaCentavos2(benchmark::State& state)
{
  // Starts on half a cent and grows by 0.0137 per pass, so successive calls round different
  // values.
  double d = 0.005;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Arredonda(d, -2));
    d += 0.0137;
  }
}
BENCHMARK(ArredondaCentavos2);

void ArredondaValor2(benchmark::State& state)
{
  double d = 0.005;
  for (auto _ : state) {
    // Two decimals are asked for with 2 here, but with -2 in the Arredonda call above.
    benchmark::DoNotOptimize(ArredondaValor(d, 2, 0.00001));
    d += 0.0137;
  }
}
BENCHMARK(ArredondaValor2);

} // namespace

BENCHMARK_MAIN();
