// links: fiscal_model
// Reading NF-e 4.00 documents into the document model, as the invoice updater does for every
// stored XML: documents and bytes per second, and items per second.
#include "fiscal/model/NFeSerializer.h"
#include "tests/support/BancoTeste.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

namespace {
QString Texto(const char* sArquivo)
{
  QFile Arquivo(ArquivoFixture(sArquivo));
  if (!Arquivo.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(Arquivo.readAll());
}

void LeDocumento(benchmark::State& Estado, const char* sArquivo)
{
  const QString sXml = Texto(sArquivo);
  int nItens = 0;
  for (auto _ : Estado) {
    TNotaFiscalEletronica Nota;
    QString sErro;
    if (XMLParaNota(sXml, Nota, sErro))
      Estado.SkipWithError("leitura falhou");
    nItens = Nota.Produtos()->Count();
    benchmark::DoNotOptimize(Nota.ChaveDeAcesso());
  }
  Estado.SetBytesProcessed(Estado.iterations() * sXml.toUtf8().size());
  Estado.counters["docs/s"] = benchmark::Counter(double(Estado.iterations()), benchmark::Counter::kIsRate);
  Estado.counters["itens/s"] = benchmark::Counter(double(Estado.iterations()) * nItens, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE(LeDocumento, um_item, "samples/nfe-4.00/41170706117473000150550010000463201612756527-procNFe.xml");
BENCHMARK_CAPTURE(LeDocumento, dezesseis_itens,
                  "samples/nfe-4.00/35180834128745000152550010000476491552806942-nfe.xml");
BENCHMARK_CAPTURE(LeDocumento, quarenta_e_um_itens, "samples/nfe-4.00/spedda_nfe_41itens.xml");
BENCHMARK_CAPTURE(LeDocumento, reforma, "samples/nfe-4.00/nfe_reforma_tributaria.xml");

int main(int argc, char** argv)
{
  QCoreApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
