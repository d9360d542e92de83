// links: fiscal_services ZLIB::ZLIB OpenSSL::Crypto
// Unpacking the docZips of a distribution answer (DescompactaXML: Base64 with its checks, the
// bounded gzip inflate, the UTF-8 text), beside the plain work on the same docZips in the same
// run: OpenSSL's Base64 decode of the text's bytes and one zlib inflate into a buffer made ready.
//
// The docZips are the public NF-e 4.00, CT-e 3.00 and distribution samples packed as the
// national distribution packs them (gzip of the document, in Base64), and one large document
// (the 41-item NF-e repeated to about 1 MB). Comparacao: interleaved rounds, each timing both
// sides over every docZip in the thread's processor time, in an order that turns from round to
// round; the medians give megabytes of docZip text per second for each side, and the ratios
// DescompactaXML / plain work of each round give their median with the least and the greatest.
// The per-docZip benchmarks below give the rate of single docZips. The heap is set as the
// program sets it at start-up (AjustaHeapDoPrograma); "--heap-padrao" keeps glibc's own.
#include "bench/Heap.h"
#include "bench/Rodadas.h"
#include "fiscal/services/NFeUtil.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DocZip.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One docZip: its text as the binding gives it, the same text's bytes, and the document's size.
struct TDocZip
{
  QString sTexto;
  QByteArray baTexto;
  qsizetype iTamanho = 0;
};

TDocZip Empacota(const QByteArray& baDocumento)
{
  const QString sTexto = CompactaDocZip(baDocumento, Z_DEFAULT_COMPRESSION);
  return {sTexto, sTexto.toLatin1(), baDocumento.size()};
}

const std::vector<TDocZip>& DocZips()
{
  static const std::vector<TDocZip> lDocZips = [] {
    std::vector<TDocZip> l;
    for (const char* sPasta : {"samples/nfe-4.00", "samples/cte-3.00", "samples/distribution"}) {
      const QDir Pasta(ArquivoFixture(QString::fromLatin1(sPasta)));
      for (const QString& sNome : Pasta.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile Arquivo(Pasta.filePath(sNome));
        if (Arquivo.open(QIODevice::ReadOnly))
          l.push_back(Empacota(Arquivo.readAll()));
      }
    }
    QFile Grande(ArquivoFixture(QStringLiteral("samples/nfe-4.00/spedda_nfe_41itens.xml")));
    if (Grande.open(QIODevice::ReadOnly))
      l.push_back(Empacota(Grande.readAll().repeated(10)));
    return l;
  }();
  return lDocZips;
}

// ---- the plain work: Base64 decode, then one inflate into a buffer big enough ----

size_t Simples(const TDocZip& d, std::vector<unsigned char>& Compactado, std::vector<unsigned char>& Saida)
{
  const int iDecodificados =
      EVP_DecodeBlock(Compactado.data(), reinterpret_cast<const unsigned char*>(d.baTexto.constData()),
                      int(d.baTexto.size()));
  const int iPreenchimento = int(d.baTexto.endsWith("==") ? 2 : d.baTexto.endsWith('=') ? 1 : 0);
  z_stream z{};
  inflateInit2(&z, 16 + MAX_WBITS);
  z.next_in = Compactado.data();
  z.avail_in = uInt(iDecodificados - iPreenchimento);
  z.next_out = Saida.data();
  z.avail_out = uInt(Saida.size());
  inflate(&z, Z_FINISH);
  const size_t iTamanho = z.total_out;
  inflateEnd(&z);
  return iTamanho;
}

qsizetype DoSistema(const TDocZip& d) { return DescompactaXML(d.sTexto).size(); }

// Megabytes of docZip text per second of nCiclos passes over every docZip with Le.
template <class TLe>
double MegabytesPorSegundo(int nCiclos, const std::vector<TDocZip>& l, TLe Le)
{
  double dBytes = 0;
  const double dInicio = TempoDaThread();
  for (int c = 0; c < nCiclos; ++c)
    for (const TDocZip& d : l) {
      Le(d);
      dBytes += double(d.baTexto.size());
    }
  return dBytes / (TempoDaThread() - dInicio) / 1e6;
}

void Comparacao(benchmark::State& Estado)
{
  const std::vector<TDocZip>& l = DocZips();
  if (l.size() < 20) {
    Estado.SkipWithError("as amostras públicas não foram encontradas");
    return;
  }
  size_t iMaiorTexto = 0, iMaiorDocumento = 0;
  for (const TDocZip& d : l) {
    iMaiorTexto = std::max(iMaiorTexto, size_t(d.baTexto.size()));
    iMaiorDocumento = std::max(iMaiorDocumento, size_t(d.iTamanho));
  }
  std::vector<unsigned char> Compactado(iMaiorTexto), Saida(iMaiorDocumento + 1);
  // Both sides give every document whole before they are timed.
  for (const TDocZip& d : l)
    if (Simples(d, Compactado, Saida) != size_t(d.iTamanho) || DescompactaBytes(d.sTexto).size() != d.iTamanho) {
      Estado.SkipWithError("docZip não descompactado por inteiro");
      return;
    }
  constexpr int nRodadas = 15;
  constexpr int nCiclos = 20;
  std::vector<double> lSistema, lSimples, lRazao;
  for (auto _ : Estado)
    Intercala(nRodadas,
              {[&] {
                 lSistema.push_back(
                     MegabytesPorSegundo(nCiclos, l, [](const TDocZip& d) { benchmark::DoNotOptimize(DoSistema(d)); }));
               },
               [&] {
                 lSimples.push_back(MegabytesPorSegundo(
                     nCiclos, l, [&](const TDocZip& d) { benchmark::DoNotOptimize(Simples(d, Compactado, Saida)); }));
               }},
              [&] { lRazao.push_back(lSistema.back() / lSimples.back()); });
  Estado.counters["DescompactaXML_MB/s"] = Mediana(lSistema);
  Estado.counters["base64_zlib_MB/s"] = Mediana(lSimples);
  Estado.counters["razao"] = Mediana(lRazao);
  ImprimeRazao("DescompactaXML / Base64 e zlib", lRazao);
  Estado.counters["docZips"] = double(l.size());
}
BENCHMARK(Comparacao)->Iterations(1)->Unit(benchmark::kMillisecond);

void UmDocZip(benchmark::State& Estado, bool bGrande)
{
  const std::vector<TDocZip>& l = DocZips();
  if (l.empty()) {
    Estado.SkipWithError("as amostras públicas não foram encontradas");
    return;
  }
  const TDocZip& d = bGrande ? l.back() : l.front();
  for (auto _ : Estado)
    benchmark::DoNotOptimize(DoSistema(d));
  Estado.SetBytesProcessed(Estado.iterations() * d.baTexto.size());
  Estado.counters["docZip_bytes"] = double(d.baTexto.size());
}
BENCHMARK_CAPTURE(UmDocZip, pequeno, false);
BENCHMARK_CAPTURE(UmDocZip, grande, true);

} // namespace

int main(int argc, char** argv)
{
  AjustaHeapDoBenchmark(argc, argv);
  QCoreApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
