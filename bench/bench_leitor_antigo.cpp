// links: fiscal_nfe200
// Reading NF-e documents of layouts 3.10 and 2.00 into the document model, as the invoice updater
// does for older stored documents: the published ones, and one of 300 items made from a published
// one. Documents and bytes per second, and items per second.
#include "fiscal/model/NFeSerializer.h"
#include "fiscal/nfe200/RegistroLeitoresNFe.h"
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

// The document with its det elements repeated until it has nItens of them.
QString ComItens(const QString& sXml, int nItens)
{
  const qsizetype nInicio = sXml.indexOf(QLatin1String("<det "));
  const qsizetype nFim = sXml.lastIndexOf(QLatin1String("</det>")) + 6;
  if (nInicio < 0 || nFim < 6)
    return {};
  const QString sItens = sXml.mid(nInicio, nFim - nInicio);
  const int nPorBloco = int(sItens.count(QLatin1String("<det ")));
  QString sTodos;
  for (int n = 0; n < nItens; n += nPorBloco)
    sTodos += sItens;
  return sXml.left(nInicio) + sTodos + sXml.mid(nFim);
}

void Le(benchmark::State& Estado, const QString& sXml)
{
  RegistraLeitoresNFe();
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

void LeArquivo(benchmark::State& Estado, const char* sArquivo) { Le(Estado, Texto(sArquivo)); }

void LeTrezentosItens(benchmark::State& Estado, const char* sArquivo) { Le(Estado, ComItens(Texto(sArquivo), 300)); }

// A 2.00 document whose texts come in CDATA sections.
void LeComCDATA(benchmark::State& Estado)
{
  QString sXml = Texto("samples/nfe-2.00/nfe_with_fci.xml");
  for (const char* sTag : {"xNome", "xLgr", "xProd", "infCpl"}) {
    const QString sAbre = QStringLiteral("<%1>").arg(QLatin1String(sTag));
    const QString sFecha = QStringLiteral("</%1>").arg(QLatin1String(sTag));
    sXml.replace(sAbre, sAbre + QStringLiteral("<![CDATA[")).replace(sFecha, QStringLiteral("]]>") + sFecha);
  }
  Le(Estado, sXml);
}
} // namespace

BENCHMARK_CAPTURE(LeArquivo, v310_cinco_itens, "samples/nfe-3.10/mod55-nfe.xml");
BENCHMARK_CAPTURE(LeArquivo, v310_recuado, "samples/nfe-3.10/2017protocoled.xml");
BENCHMARK_CAPTURE(LeArquivo, v310_nfce, "samples/nfe-3.10/NFCeProd1.xml");
BENCHMARK_CAPTURE(LeTrezentosItens, v310_300_itens, "samples/nfe-3.10/mod55-nfe.xml");
BENCHMARK_CAPTURE(LeArquivo, v200_dois_itens, "samples/nfe-2.00/11101284613439000180550010000004881093997017-nfe.xml");
BENCHMARK_CAPTURE(LeArquivo, v200_nfe_nua,
                  "samples/nfe-2.00/35101158716523000119550010000000011003000000-nfeSigned.xml");
BENCHMARK_CAPTURE(LeTrezentosItens, v200_300_itens,
                  "samples/nfe-2.00/11101284613439000180550010000004881093997017-nfe.xml");
BENCHMARK(LeComCDATA);

int main(int argc, char** argv)
{
  QCoreApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
