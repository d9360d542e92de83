// links: fiscal_nfe400
// NF-e 4.00 binding: documents bound per second on the public samples, the way the invoice
// updater reads them (parse, bind the root, walk identification, parties, every item with the
// ICMS choice probed alternative by alternative, and the totals).

#include "fiscal/nfe400/procNFe_v400.h"
#include "tests/support/BancoTeste.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <vector>

using namespace procNFe_v400;

namespace {

// The lambda fills the static vector on the first call only, so reading the files and decoding
// them from UTF-8 happens once. Both callers take the reference before their timed loop, which
// keeps disk access out of the figures. Sorting by name gives each run the same document order,
// and a file that does not open is left out of the count.
const std::vector<QString>& Textos()
{
  static const std::vector<QString> textos = [] {
    std::vector<QString> lista;
    const QDir pasta(ArquivoFixture("samples/nfe-4.00"));
    for (const QString& sNome : pasta.entryList({"*.xml"}, QDir::Files, QDir::Name)) {
      QFile arquivo(pasta.filePath(sNome));
      if (arquivo.open(QIODevice::ReadOnly))
        lista.push_back(QString::fromUtf8(arquivo.readAll()));
    }
    return lista;
  }();
  return textos;
}

// The CST of the ICMS alternative the item carries, found as the reader finds it.
QString CstDoICMS(const TXMLICMS& icms)
{
  // The braced list is built in full before the loop looks at its first element, so all nine
  // alternatives are read even when ICMS00 already holds the code. That cost is part of what is
  // measured. The trim serves only the blank test; the code is returned as it was read.
  for (const QString& s : {icms.Get_ICMS00().Get_CST(), icms.Get_ICMS10().Get_CST(), icms.Get_ICMS20().Get_CST(),
                           icms.Get_ICMS30().Get_CST(), icms.Get_ICMS40().Get_CST(), icms.Get_ICMS51().Get_CST(),
                           icms.Get_ICMS60().Get_CST(), icms.Get_ICMS70().Get_CST(), icms.Get_ICMS90().Get_CST()})
    if (!s.trimmed().isEmpty())
      return s;
  // Reached only when no CST was found. These six groups carry a CSOSN instead, and their list is
  // likewise built in full before the first test.
  for (const QString& s :
       {icms.Get_ICMSSN101().Get_CSOSN(), icms.Get_ICMSSN102().Get_CSOSN(), icms.Get_ICMSSN201().Get_CSOSN(),
        icms.Get_ICMSSN202().Get_CSOSN(), icms.Get_ICMSSN500().Get_CSOSN(), icms.Get_ICMSSN900().Get_CSOSN()})
    if (!s.trimmed().isEmpty())
      return s;
  return {};
}

// Adds up the lengths of the texts it reads, so that each getter has a result the caller can hand
// to DoNotOptimize. The sum has no meaning of its own; adding or removing a field here changes the
// work being timed.
qsizetype Percorre(const TXMLInfNFe& inf)
{
  qsizetype n = inf.Get_Id().size();
  const auto ide = inf.Get_ide();
  n += ide.Get_nNF().size() + ide.Get_serie().size() + ide.Get_dhEmi().size() + ide.Get_mod().size();
  n += inf.Get_emit().Get_CNPJ().size() + inf.Get_emit().Get_xNome().size() + inf.Get_emit().Get_IE().size();
  n += inf.Get_dest().Get_CNPJ().size() + inf.Get_dest().Get_enderDest().Get_UF().size();
  for (const auto det : inf.Get_det()) {
    const auto prod = det.Get_prod();
    n += prod.Get_cProd().size() + prod.Get_xProd().size() + prod.Get_NCM().size() + prod.Get_CFOP().size();
    n += prod.Get_qCom().size() + prod.Get_vUnCom().size() + prod.Get_vProd().size() + prod.Get_vDesc().size();
    const auto imposto = det.Get_imposto();
    n += CstDoICMS(imposto.Get_ICMS()).size();
    n += imposto.Get_IPI().Get_IPITrib().Get_vIPI().size();
    n += imposto.Get_PIS().Get_PISAliq().Get_vPIS().size() + imposto.Get_COFINS().Get_COFINSAliq().Get_vCOFINS().size();
  }
  const auto tot = inf.Get_total().Get_ICMSTot();
  n += tot.Get_vBC().size() + tot.Get_vICMS().size() + tot.Get_vBCST().size() + tot.Get_vST().size() +
       tot.Get_vProd().size() + tot.Get_vNF().size();
  return n;
}

void BM_LeNotasPelaLigacao(benchmark::State& state)
{
  const auto& textos = Textos();
  TXMLDocument doc;
  for (auto _ : state) {
    for (const QString& sTexto : textos) {
      doc.LoadFromXML(sTexto);
      // A sample may hold the note inside an nfeProc envelope or have the NFe as its root, so the
      // root's name picks the binding. Both paths end at the same infNFe type, and Percorre does
      // not need to know which was taken.
      const bool bProc = doc.DocumentElement().LocalName() == QLatin1String("nfeProc");
      const auto inf = bProc ? GetNfeProc(doc).Get_NFe().Get_infNFe() : GetNFe(doc).Get_infNFe();
      benchmark::DoNotOptimize(Percorre(inf));
    }
  }
  // One item is one document: 100 iterations over 12 texts count as 1200 items.
  state.SetItemsProcessed(state.iterations() * qsizetype(textos.size()));
  state.SetLabel("items/s = documentos ligados e percorridos por segundo");
}
BENCHMARK(BM_LeNotasPelaLigacao)->Unit(benchmark::kMillisecond);

// Parses the same texts into one reused document, as the benchmark above does, but binds and walks
// nothing. The difference in time per iteration between the two is the cost of the binding.
void BM_SoAnalisaOTexto(benchmark::State& state)
{
  const auto& textos = Textos();
  TXMLDocument doc;
  for (auto _ : state)
    for (const QString& sTexto : textos)
      benchmark::DoNotOptimize(doc.LoadFromXML(sTexto));
  state.SetItemsProcessed(state.iterations() * qsizetype(textos.size()));
}
BENCHMARK(BM_SoAnalisaOTexto)->Unit(benchmark::kMillisecond);

void BM_EscreveNotaNova(benchmark::State& state)
{
  for (auto _ : state) {
    const auto proc = NewNfeProc();
    proc->Set_versao("4.00");
    const auto inf = proc->Get_NFe().Get_infNFe();
    inf.Set_versao("4.00");
    const auto ide = inf.Get_ide();
    ide.Set_cUF("35");
    ide.Set_natOp("VENDA");
    for (int i = 1; i <= 50; ++i) {
      const auto det = inf.Get_det().Add();
      det.Set_nItem(QString::number(i));
      const auto prod = det.Get_prod();
      prod.Set_cProd(QStringLiteral("P%1").arg(i));
      prod.Set_CFOP("5405");
      prod.Set_vProd("10.00");
      const auto icms = det.Get_imposto().Get_ICMS().Get_ICMS10();
      icms.Set_orig("0");
      icms.Set_CST("10");
      icms.Set_vBC("10.00");
    }
    // The total is a literal that agrees with the loop: 50 items of 10.00 make 500.00. Change it
    // together with the item count or the price.
    inf.Get_total().Get_ICMSTot().Set_vNF("500.00");
    benchmark::DoNotOptimize(proc->Get_NFe().XML().size());
  }
  // Here an item is a whole note, not one of its 50 lines.
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items/s = notas de 50 itens escritas por segundo");
}
BENCHMARK(BM_EscreveNotaNova)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
