// links: fiscal_nfe200
// The bindings of the older layouts on their roads: a stored 3.10 document parsed and walked
// the way a reader walks it (header, every item's product and tax groups probed one by one),
// and a 2.00 document written item by item through setters that drop blank values.
#include "fiscal/nfe200/procNFe_v200.h"
#include "tests/support/BancoTeste.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

namespace {
// A file that can't be opened gives an empty string, not an error.
QString Texto(const char* sArquivo)
{
  QFile Arquivo(ArquivoFixture(sArquivo));
  if (!Arquivo.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(Arquivo.readAll());
}

// The file is read once before the loop, so each timed iteration covers the parse and the walk but
// no disk access.
void LeNfe310(benchmark::State& Estado, const char* sArquivo)
{
  const QString sXml = Texto(sArquivo);
  int nItens = 0;
  for (auto _ : Estado) {
    // Built anew in each iteration because the ICMS probes below add groups to it: a document kept
    // between iterations would already hold them, and later walks would measure something else.
    TXMLDocument Doc;
    if (!Doc.LoadFromXML(sXml))
      Estado.SkipWithError("documento ilegível");
    const auto Proc = procNFe_v310::GetNfeProc(Doc);
    const auto Inf = Proc.Get_NFe().Get_infNFe();
    benchmark::DoNotOptimize(Proc.Get_protNFe().Get_infProt().Get_nProt());
    benchmark::DoNotOptimize(Inf.Get_Id());
    benchmark::DoNotOptimize(Inf.Get_ide().Get_dhEmi());
    benchmark::DoNotOptimize(Inf.Get_emit().Get_CNPJ());
    benchmark::DoNotOptimize(Inf.Get_dest().Get_enderDest().Get_UF());
    // Reset for each document, so that after the loop it holds the items of one document and not a
    // running total.
    nItens = 0;
    for (const auto Det : Inf.Get_det()) {
      const auto Prod = Det.Get_prod();
      benchmark::DoNotOptimize(Prod.Get_cProd());
      benchmark::DoNotOptimize(Prod.Get_qCom());
      benchmark::DoNotOptimize(Prod.Get_vProd());
      // The probes stop at the first CST found: an item with ICMS00 filled costs one probe, while
      // one with neither ICMS00 nor ICMS10 goes through all three groups.
      const auto Icms = Det.Get_imposto().Get_ICMS();
      // The reader finds the group present by probing; each probe of an absent one adds it.
      if (Icms.Get_ICMS00().Get_CST().isEmpty() && Icms.Get_ICMS10().Get_CST().isEmpty())
        benchmark::DoNotOptimize(Icms.Get_ICMSSN101().Get_CSOSN());
      benchmark::DoNotOptimize(Det.Get_imposto().Get_PIS().Get_PISAliq().Get_vPIS());
      ++nItens;
    }
    benchmark::DoNotOptimize(Inf.Get_total().Get_ICMSTot().Get_vNF());
  }
  // Counted in UTF-8 bytes, since the QString's own size is in UTF-16 units; the conversion runs
  // outside the timed loop.
  Estado.SetBytesProcessed(Estado.iterations() * sXml.toUtf8().size());
  Estado.counters["docs/s"] = benchmark::Counter(double(Estado.iterations()), benchmark::Counter::kIsRate);
  Estado.counters["itens/s"] = benchmark::Counter(double(Estado.iterations()) * nItens, benchmark::Counter::kIsRate);
}

// Each iteration creates a document, fills it and serialises it, so the fixed cost of the header
// is spread over the items asked for.
void EscreveNfe200(benchmark::State& Estado)
{
  const int nItens = int(Estado.range(0));
  for (auto _ : Estado) {
    auto Novo = procNFe_v200::NewNfeProc();
    Novo->Set_versao("2.00");
    const auto Inf = Novo->Get_NFe().Get_infNFe();
    Inf.Set_versao("2.00");
    Inf.Set_Id("NFe35101158716523000119550010000000011003000000");
    const auto Ide = Inf.Get_ide();
    Ide.Set_cUF("35");
    Ide.Set_dEmi("2010-11-02");
    // Blank on purpose, like cEAN and vFrete in each item: with 50 items, 101 of the calls carry
    // an empty value.
    Ide.Set_hSaiEnt("");
    for (int i = 1; i <= nItens; ++i) {
      const auto Det = Inf.Get_det().Add();
      Det.Set_nItem(QString::number(i));
      const auto Prod = Det.Get_prod();
      Prod.Set_cProd(QStringLiteral("P%1").arg(i));
      Prod.Set_cEAN("");
      Prod.Set_xProd("PECA DE REPOSICAO");
      Prod.Set_NCM("87089990");
      Prod.Set_vProd("10.00");
      Prod.Set_vFrete("");
      const auto Icms = Det.Get_imposto().Get_ICMS().Get_ICMS00();
      Icms.Set_orig("0");
      Icms.Set_CST("00");
      Icms.Set_vBC("10.00");
      Icms.Set_pICMS("18.00");
      Icms.Set_vICMS("1.80");
    }
    // Serialising is part of the timed work, and starts at the NFe element, not at its outer
    // wrapper.
    benchmark::DoNotOptimize(Novo->Get_NFe().XML());
  }
  Estado.counters["itens/s"] = benchmark::Counter(double(Estado.iterations()) * nItens, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE(LeNfe310, um_item, "samples/nfe-3.10/2017protocoled.xml");
BENCHMARK_CAPTURE(LeNfe310, cinco_itens, "samples/nfe-3.10/mod55-nfe.xml");
// One item shows mostly the fixed cost of a document, fifty mostly the cost per item.
BENCHMARK(EscreveNfe200)->Arg(1)->Arg(50);

int main(int argc, char** argv)
{
  QCoreApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
