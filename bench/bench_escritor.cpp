// links: fiscal_writer
// Writing whole NF-e documents (layouts 4.00, 3.10 and 2.00) from models read off the public
// samples: documents and items written per second.
#include "app/Texto.h"
#include "fiscal/model/NFeSerializer.h"
#include "fiscal/nfe200/RegistroLeitoresNFe.h"
#include "fiscal/writer/RegistroEscritoresNFe.h"
#include "tests/support/BancoTeste.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

namespace {
void EscreveDocumento(benchmark::State& Estado, const char* sArquivo)
{
  QFile Arquivo(ArquivoFixture(sArquivo));
  if (!Arquivo.open(QIODevice::ReadOnly)) {
    Estado.SkipWithError("amostra ausente");
    return;
  }
  RegistraLeitoresNFe();
  TNotaFiscalEletronica Nota;
  QString sErro;
  const QString sTexto = QString::fromUtf8(Arquivo.readAll());
  if (XMLParaNota(sTexto, Nota, sErro)) {
    Estado.SkipWithError("leitura falhou");
    return;
  }
  // The indicators that the readers leave to the suite (layouts 3.10 and 4.00 require them).
  Nota.Identificacao()->SetindFinal(ExtraiTagXML(sTexto, QStringLiteral("indFinal"), false));
  Nota.Identificacao()->SetindPres(ExtraiTagXML(sTexto, QStringLiteral("indPres"), false));
  RegistraEscritoresNFe();
  TNFeSerializer Serializer;
  QString sXml;
  for (auto _ : Estado) {
    if (!Serializer.NotaToXML(Nota, sXml, sErro))
      Estado.SkipWithError("escrita falhou");
    benchmark::DoNotOptimize(sXml.size());
  }
  Estado.SetBytesProcessed(Estado.iterations() * sXml.toUtf8().size());
  Estado.counters["docs/s"] = benchmark::Counter(double(Estado.iterations()), benchmark::Counter::kIsRate);
  Estado.counters["itens/s"] =
      benchmark::Counter(double(Estado.iterations()) * Nota.Produtos()->Count(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE(EscreveDocumento, um_item,
                  "samples/nfe-4.00/41170706117473000150550010000463201612756527-procNFe.xml");
BENCHMARK_CAPTURE(EscreveDocumento, dezesseis_itens,
                  "samples/nfe-4.00/35180834128745000152550010000476491552806942-nfe.xml");
BENCHMARK_CAPTURE(EscreveDocumento, quarenta_e_um_itens, "samples/nfe-4.00/spedda_nfe_41itens.xml");
BENCHMARK_CAPTURE(EscreveDocumento, layout_310, "samples/nfe-3.10/mod55-nfe.xml");
BENCHMARK_CAPTURE(EscreveDocumento, layout_200, "samples/nfe-2.00/nfe_with_fci.xml");

int main(int argc, char** argv)
{
  QCoreApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
