// links: fiscal_writer
// Writing whole NF-e documents (layouts 4.00, 3.10 and 2.00) from models read off the public
// samples: documents and items written per second.
//
// Comparacao: the 17 public 4.00 samples, each read once into its model; interleaved rounds
// time the writer (NotaToXML on the 17 models) and pugixml building and saving the same trees
// (each written text parsed once; every pass copies its tree into a new document and saves it,
// raw, into a text), in the thread's processor time, the two in an order that turns from round
// to round; the medians of the rounds give documents per second, and the ratios writer / pugixml
// of each round give their median with the least and the greatest.
#include "app/Texto.h"
#include "bench/Rodadas.h"
#include "fiscal/model/NFeSerializer.h"
#include "fiscal/nfe200/RegistroLeitoresNFe.h"
#include "fiscal/writer/RegistroEscritoresNFe.h"
#include "tests/support/BancoTeste.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {
// Reads a sample into the model and completes it with what the readers leave to the suite and
// the layouts require: the final-consumer and presence indicators (3.10 and 4.00) and the
// transport way of each item's import declaration. False when the text is not read.
bool LeAmostra(const QString& sTexto, TNotaFiscalEletronica& Nota, QString& sErro)
{
  RegistraLeitoresNFe();
  if (XMLParaNota(sTexto, Nota, sErro))
    return false;
  Nota.Identificacao()->SetindFinal(ExtraiTagXML(sTexto, QStringLiteral("indFinal"), false));
  Nota.Identificacao()->SetindPres(ExtraiTagXML(sTexto, QStringLiteral("indPres"), false));
  pugi::xml_document Documento;
  Documento.load_string(sTexto.toUtf8().constData());
  const pugi::xml_node Inf =
      Documento.find_node([](const pugi::xml_node& No) { return std::strcmp(No.name(), "infNFe") == 0; });
  int i = 0;
  for (pugi::xml_node Det = Inf.child("det"); Det && i < Nota.Produtos()->Count(); Det = Det.next_sibling("det"), ++i)
    if (const pugi::xml_node Via = Det.child("prod").child("DI").child("tpViaTransp"))
      Nota.Produtos()->Items(i)->DI()->SettpViaTransp(QString::fromUtf8(Via.child_value()));
  return true;
}

void EscreveDocumento(benchmark::State& Estado, const char* sArquivo)
{
  QFile Arquivo(ArquivoFixture(sArquivo));
  if (!Arquivo.open(QIODevice::ReadOnly)) {
    Estado.SkipWithError("amostra ausente");
    return;
  }
  TNotaFiscalEletronica Nota;
  QString sErro;
  if (!LeAmostra(QString::fromUtf8(Arquivo.readAll()), Nota, sErro)) {
    Estado.SkipWithError("leitura falhou");
    return;
  }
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

struct TTexto : pugi::xml_writer
{
  std::string s;
  void write(const void* pDados, size_t nTamanho) override { s.append(static_cast<const char*>(pDados), nTamanho); }
};

void Comparacao(benchmark::State& Estado)
{
  RegistraEscritoresNFe();
  std::vector<std::unique_ptr<TNotaFiscalEletronica>> lNotas;
  std::vector<std::unique_ptr<pugi::xml_document>> lArvores;
  TNFeSerializer Serializer;
  const QDir Pasta(ArquivoFixture("samples/nfe-4.00"));
  for (const QString& sNome : Pasta.entryList({"*.xml"}, QDir::Files, QDir::Name)) {
    QFile Arquivo(Pasta.filePath(sNome));
    if (!Arquivo.open(QIODevice::ReadOnly))
      continue;
    auto pNota = std::make_unique<TNotaFiscalEletronica>();
    QString sErro, sXml;
    if (!LeAmostra(QString::fromUtf8(Arquivo.readAll()), *pNota, sErro) ||
        !Serializer.NotaToXML(*pNota, sXml, sErro)) {
      Estado.SkipWithError(qPrintable(QStringLiteral("amostra não lida ou não escrita: ") + sNome + sErro));
      return;
    }
    auto pArvore = std::make_unique<pugi::xml_document>();
    const QByteArray baXml = sXml.toUtf8();
    if (!pArvore->load_buffer(baXml.constData(), size_t(baXml.size()))) {
      Estado.SkipWithError("texto escrito que o pugixml não lê");
      return;
    }
    lNotas.push_back(std::move(pNota));
    lArvores.push_back(std::move(pArvore));
  }
  const size_t n = lNotas.size();
  if (n != 17) {
    Estado.SkipWithError("as 17 amostras 4.00 não foram encontradas");
    return;
  }
  constexpr unsigned nOpcoes = pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags;
  constexpr int nRodadas = 15;
  constexpr int nCiclos = 20;
  std::vector<double> lEscritor, lPugixml, lRazao;
  QString sXml, sErro;
  for (auto _ : Estado)
    Intercala(nRodadas,
              {[&] {
                 lEscritor.push_back(Taxa(nCiclos, n, [&](size_t i) {
                   Serializer.NotaToXML(*lNotas[i], sXml, sErro);
                   benchmark::DoNotOptimize(sXml.size());
                 }));
               },
               [&] {
                 lPugixml.push_back(Taxa(nCiclos, n, [&](size_t i) {
                   pugi::xml_document Copia;
                   Copia.append_copy(lArvores[i]->document_element());
                   TTexto Texto;
                   Copia.save(Texto, "", nOpcoes, pugi::encoding_utf8);
                   benchmark::DoNotOptimize(Texto.s.size());
                 }));
               }},
              [&] { lRazao.push_back(lEscritor.back() / lPugixml.back()); });
  Estado.counters["escritor_docs/s"] = Mediana(lEscritor);
  Estado.counters["pugixml_docs/s"] = Mediana(lPugixml);
  Estado.counters["razao"] = Mediana(lRazao);
  std::printf("escritor: %.0f documentos/s, pugixml (cópia e gravação da mesma árvore): %.0f documentos/s\n",
              Mediana(lEscritor), Mediana(lPugixml));
  ImprimeRazao("escritor / pugixml", lRazao);
}
BENCHMARK(Comparacao)->Iterations(1)->Unit(benchmark::kMillisecond);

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
