// links: fiscal_model
// Reading NF-e 4.00 documents into the document model, as the invoice updater does for every
// stored XML, beside a plain pugixml parse-and-walk of the same documents in the same run.
//
// Comparacao: interleaved rounds over the 17 public 4.00 samples held in memory; each round
// times the reader (XMLParaNota on the text as the updater holds it, and XMLParaNotaUtf8 on the
// UTF-8 bytes as the database and files give them) and the plain walk (pugixml parses the UTF-8
// bytes and reads every item's ICMS group: the value of each of its elements), in the thread's
// processor time, the three in an order that turns from round to round; the medians of the rounds
// give documents per second, and the ratios reader / plain walk of each round give their median
// with the least and the greatest. Memoria: 100,000 documents read one after another, with the resident memory after
// the first 1,000 and at the end. The per-document benchmarks below give bytes and items per
// second of single documents. The heap is set as the program sets it at start-up
// (AjustaHeapDoPrograma); "--heap-padrao" keeps glibc's own.
#include "bench/Heap.h"
#include "bench/Rodadas.h"
#include "fiscal/model/NFeSerializer.h"
#include "tests/support/BancoTeste.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {
QString Texto(const char* sArquivo)
{
  QFile Arquivo(ArquivoFixture(sArquivo));
  if (!Arquivo.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(Arquivo.readAll());
}

// The 17 public 4.00 samples, as bytes and as text.
struct TAmostras
{
  std::vector<QByteArray> lBytes;
  std::vector<QString> lTextos;
};

const TAmostras& Amostras()
{
  static const TAmostras Lidas = [] {
    TAmostras a;
    const QDir Pasta(ArquivoFixture("samples/nfe-4.00"));
    for (const QString& sNome : Pasta.entryList({"*.xml"}, QDir::Files, QDir::Name)) {
      QFile Arquivo(Pasta.filePath(sNome));
      if (Arquivo.open(QIODevice::ReadOnly)) {
        a.lBytes.push_back(Arquivo.readAll());
        a.lTextos.push_back(QString::fromUtf8(a.lBytes.back()));
      }
    }
    return a;
  }();
  return Lidas;
}

// ---- the plain walk ----

double ValorDe(pugi::xml_node No) { return std::strtod(No.child_value(), nullptr); }

pugi::xml_node Filho(pugi::xml_node Pai, const char* sNome) { return Pai.child(sNome); }

// Parses the bytes and reads every item's ICMS group; returns a checksum of what it read.
double PercorrePugixml(const QByteArray& baXml, pugi::xml_document& Doc)
{
  if (!Doc.load_buffer(baXml.constData(), size_t(baXml.size())))
    return -1;
  pugi::xml_node Raiz = Doc.document_element();
  pugi::xml_node NFe = std::strcmp(Raiz.name(), "NFe") == 0
                           ? Raiz
                           : Raiz.find_node([](pugi::xml_node n) { return std::strcmp(n.name(), "NFe") == 0; });
  double dSoma = 0;
  for (pugi::xml_node Det = Filho(NFe.child("infNFe"), "det"); Det; Det = Det.next_sibling("det")) {
    const pugi::xml_node Grupo = Filho(Filho(Det, "imposto"), "ICMS").first_child();
    for (pugi::xml_node Valor = Grupo.first_child(); Valor; Valor = Valor.next_sibling())
      dSoma += ValorDe(Valor);
  }
  return dSoma;
}

// ---- the reader ----

bool LeTexto(const QString& sXml)
{
  TNotaFiscalEletronica Nota;
  QString sErro;
  const bool bFalhou = XMLParaNota(sXml, Nota, sErro);
  benchmark::DoNotOptimize(Nota.ChaveArmazenada());
  return !bFalhou;
}

bool LeBytes(const QByteArray& baXml)
{
  TNotaFiscalEletronica Nota;
  QString sErro;
  const bool bFalhou = XMLParaNotaUtf8(baXml, Nota, sErro);
  benchmark::DoNotOptimize(Nota.ChaveArmazenada());
  return !bFalhou;
}

void Comparacao(benchmark::State& Estado)
{
  const TAmostras& A = Amostras();
  const size_t n = A.lBytes.size();
  if (n != 17) {
    Estado.SkipWithError("as 17 amostras 4.00 não foram encontradas");
    return;
  }
  for (size_t i = 0; i < n; ++i)
    if (!LeTexto(A.lTextos[i]) || !LeBytes(A.lBytes[i])) {
      Estado.SkipWithError("leitura de amostra falhou");
      return;
    }
  pugi::xml_document Doc;
  constexpr int nRodadas = 15;
  constexpr int nCiclos = 40;
  std::vector<double> lTexto, lBytes, lPugixml, lRazao, lRazaoBytes;
  for (auto _ : Estado)
    Intercala(nRodadas,
              {[&] { lTexto.push_back(Taxa(nCiclos, n, [&](size_t i) { LeTexto(A.lTextos[i]); })); },
               [&] { lBytes.push_back(Taxa(nCiclos, n, [&](size_t i) { LeBytes(A.lBytes[i]); })); },
               [&] {
                 lPugixml.push_back(
                     Taxa(nCiclos, n, [&](size_t i) { benchmark::DoNotOptimize(PercorrePugixml(A.lBytes[i], Doc)); }));
               }},
              [&] {
                lRazao.push_back(lTexto.back() / lPugixml.back());
                lRazaoBytes.push_back(lBytes.back() / lPugixml.back());
              });
  Estado.counters["leitor_docs/s"] = Mediana(lTexto);
  Estado.counters["leitor_bytes_docs/s"] = Mediana(lBytes);
  Estado.counters["pugixml_docs/s"] = Mediana(lPugixml);
  Estado.counters["razao"] = Mediana(lRazao);
  const TFaixa Leitor = Faixa(lTexto), Pugixml = Faixa(lPugixml);
  std::printf("leitor: %.0f documentos/s (%.0f-%.0f), pugixml (análise e percurso): %.0f documentos/s (%.0f-%.0f)\n",
              Leitor.dMediana, Leitor.dMenor, Leitor.dMaior, Pugixml.dMediana, Pugixml.dMenor, Pugixml.dMaior);
  ImprimeRazao("leitor 4.00 / pugixml", lRazao);
  ImprimeRazao("leitor 4.00 (bytes UTF-8) / pugixml", lRazaoBytes);
}
BENCHMARK(Comparacao)->Iterations(1)->Unit(benchmark::kMillisecond);

double RssMiB()
{
  long nPaginas = 0, nResidentes = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &nPaginas, &nResidentes) != 2)
      nResidentes = 0;
    std::fclose(f);
  }
  return double(nResidentes) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Memoria(benchmark::State& Estado)
{
  const TAmostras& A = Amostras();
  const size_t n = A.lTextos.size();
  constexpr int nDocumentos = 100000;
  double dInicio = 0, dMaximo = 0;
  for (auto _ : Estado) {
    for (int i = 0; i < nDocumentos; ++i) {
      LeTexto(A.lTextos[size_t(i) % n]);
      if (i == 999)
        dInicio = RssMiB();
      if (i % 5000 == 4999)
        dMaximo = std::max(dMaximo, RssMiB());
    }
  }
  Estado.counters["RSS_apos_1000_MiB"] = dInicio;
  Estado.counters["RSS_max_MiB"] = dMaximo;
  Estado.counters["RSS_fim_MiB"] = RssMiB();
  Estado.counters["docs"] = nDocumentos;
}
BENCHMARK(Memoria)->Iterations(1)->Unit(benchmark::kMillisecond);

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
  AjustaHeapDoBenchmark(argc, argv);
  QCoreApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
