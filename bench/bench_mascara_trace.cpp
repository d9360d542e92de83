// links: modules_geral
// The masking of secrets in a web answer (the payment hub's answers, the tax API's errors, the SQL
// monitor's trace) on texts a hostile server may craft, from 100 kB to 6.4 MB (two with the request's
// secrets given, written in layers of escapes or echoed raw in a JSON reply, among others like them):
// the whole masking's time must grow in proportion to the text; the trace's, which masks only what
// it keeps (and what a secret there depends on), stays small where the text gives it no reason to
// read on. Beside the time, the peak of the memory each masking holds over the text, in bytes a
// character of it.
#include "modules/geral/GeralWeb.h"
#include "tests/support/MemoriaPico.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <functional>

namespace {

// The text of about n characters that repeats what fPeca writes for each k.
QString Repete(qsizetype n, const std::function<QString(qsizetype)>& fPeca)
{
  QString s;
  s.reserve(n + 64);
  for (qsizetype k = 0; s.size() < n; ++k)
    s += fPeca(k);
  return s;
}

// The character c percent-encoded iVezes times ("\"" once: "%22", twice: "%2522").
QString Codificado(QChar c, int iVezes)
{
  if (iVezes == 0)
    return QString(c);
  return u'%' + QStringLiteral("25").repeated(iVezes - 1) + QString::number(c.unicode(), 16).rightJustified(2, u'0');
}

// The k-th writing of a quote as "&#x0022;" with each of its characters percent-encoded 0 to 6
// times: a different writing for every k.
QString EscritaDaAspa(qsizetype k)
{
  QString s;
  for (const QChar c : QStringView(u"&#x0022;")) {
    s += Codificado(c, int(k % 7));
    k /= 7;
  }
  return s;
}

QString Texto(const std::string& sCaso, qsizetype n)
{
  if (sCaso == "VariantesDaAspa")
    return Repete(n, [](qsizetype k) { return EscritaDaAspa(k) + u'a'; });
  if (sCaso == "NomesEntreVariantes") { // "W1 W2 ... Wk W1= W2= ... Wk=": each name holds k writings
    qsizetype k = 0;
    const QString sAspas = Repete(n / 2, [&k](qsizetype i) { return EscritaDaAspa(k = i); });
    return sAspas + Repete(n / 2, [k](qsizetype i) { return i <= k ? EscritaDaAspa(i) + u'=' : QString(u'a'); });
  }
  if (sCaso == "NomesCurtosEntreVariantes") // names of 60 characters, each over 12 writings
    return Repete(n, [](qsizetype k) { return EscritaDaAspa(k % 12) + u'=' + QString::number(k % 46656, 36); });
  if (sCaso == "Aspas")
    return QString(n, u'"');
  if (sCaso == "EComerciais")
    return QString(n, u'&');
  if (sCaso == "Porcento25")
    return QStringLiteral("%25").repeated(n / 3);
  if (sCaso == "EscapesAninhados")
    return Repete(n, [](qsizetype k) { return QStringLiteral("\\\\\\\"%2525%26amp;amp;quot;").repeated(k % 3 + 1); });
  if (sCaso == "Nomes")
    return Repete(n, [](qsizetype k) { return QStringLiteral("n%1=\"v\", ").arg(k); });
  if (sCaso == "LiteralSemFim")
    return QStringLiteral("{\"senha\":\"") + QString(n, u'x');
  if (sCaso == "ArraysAninhados")
    return QString(n / 2, u'[') + QString(n / 2, u']');
  if (sCaso == "NomeRepetido")
    return QStringLiteral("senha=").repeated(n / 6);
  if (sCaso == "LiteraisNomeRepetido")
    return QStringLiteral("\"senha\":").repeated(n / 8);
  if (sCaso == "Letras")
    return QString(n, u'a');
  if (sCaso == "PalavrasComHifen")
    return QStringLiteral("a-").repeated(n / 2);
  if (sCaso == "MarcaEscapada")
    return QStringLiteral("&lt;a ") + QStringLiteral("&amp;").repeated(n / 5);
  if (sCaso == "EntidadesSemFim") // "&#1" again and again, never closed by ";"
    return QStringLiteral("&#1").repeated(n / 3);
  if (sCaso == "Json")
    return u'[' +
           Repete(n,
                  [](qsizetype k) {
                    return QStringLiteral(R"({"id":%1,"nome":"Ana","senha":"S%1","itens":[1,2,3]},)").arg(k);
                  }) +
           QStringLiteral("{}]");
  if (sCaso == "Utf8Codificado") // UTF-8 percent-encoded, once and twice, and bytes that are no UTF-8
    return Repete(n, [](qsizetype k) {
      return QStringLiteral("a%C3%A9%F0%9F%98%80%E2%82%25C3%25A9%ED%A0%80%C3&#x1F600;").repeated(k % 2 + 1);
    });
  if (sCaso == "SegredosCodificados") // the request's secret JSON-escaped and percent-encoded, and others like it
    return Repete(n, [](qsizetype k) { return QStringLiteral("Zq0ab%5C%22c+d%C3%A9%F0%9F%98%80Zq%1 ").arg(k % 10); });
  if (sCaso == "SegredosEmJson") // a JSON reply echoing the request's secret raw (a backslash before a letter)
    return u'[' +
           Repete(n,
                  [](qsizetype k) {
                    return QStringLiteral(R"({"id":%1,"eco":"Zq0S3nh4\Fort%2","obs":"caixa \"grande\" \\ %1"},)")
                        .arg(k)
                        .arg(k % 10);
                  }) +
           QStringLiteral("{}]");
  if (sCaso == "JsonEmTexto") // a reply whose one member carries that JSON as a string
    return QStringLiteral("{\"dados\":\"") + Texto("Json", n).replace(u'"', QStringLiteral("\\\"")) +
           QStringLiteral("\",\"ok\":true}");
  return QString();
}

// The secrets the request carried, given to the masking of a case.
QStringList Segredos(const std::string& sCaso)
{
  if (sCaso == "SegredosCodificados")
    return {QString::fromUtf8("Zq0ab\"c d\u00e9\U0001F600Zq1"), QStringLiteral("eyJ0.c2Vn.R3d")};
  if (sCaso == "SegredosEmJson")
    return {QStringLiteral("Zq0S3nh4\\Fort1"), QStringLiteral("eyJ0.c2Vn.R3d")};
  return {};
}

void Mede(benchmark::State& state, const std::string& sCaso,
          const std::function<QString(const QString&, const QStringList&)>& fMascara)
{
  const QString sTexto = Texto(sCaso, qsizetype(state.range(0)));
  const QStringList lSegredos = Segredos(sCaso);
  double dPicoMiB = 0;
  for (auto _ : state)
    dPicoMiB = PicoDeAlocacaoMiB([&] { benchmark::DoNotOptimize(fMascara(sTexto, lSegredos)); });
  state.SetBytesProcessed(int64_t(state.iterations()) * sTexto.size());
  state.counters["bytes_por_caractere"] = dPicoMiB * 1024 * 1024 / double(sTexto.size());
}

void Mascara(benchmark::State& state, const std::string& sCaso) { Mede(state, sCaso, MascaraSegredos); }
void Trace(benchmark::State& state, const std::string& sCaso) { Mede(state, sCaso, MascaraTraceWeb); }

void Tamanhos(benchmark::internal::Benchmark* b)
{
  for (const int64_t n : {100'000, 200'000, 400'000, 800'000, 1'600'000, 6'400'000})
    b->Arg(n);
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}

#define EIS_CASO(nome)                                                                                                 \
  BENCHMARK_CAPTURE(Mascara, nome, std::string(#nome))->Apply(Tamanhos);                                               \
  BENCHMARK_CAPTURE(Trace, nome, std::string(#nome))->Apply(Tamanhos)
EIS_CASO(VariantesDaAspa);
EIS_CASO(NomesEntreVariantes);
EIS_CASO(NomesCurtosEntreVariantes);
EIS_CASO(Aspas);
EIS_CASO(EComerciais);
EIS_CASO(Porcento25);
EIS_CASO(EscapesAninhados);
EIS_CASO(Nomes);
EIS_CASO(LiteralSemFim);
EIS_CASO(ArraysAninhados);
EIS_CASO(NomeRepetido);
EIS_CASO(LiteraisNomeRepetido);
EIS_CASO(Letras);
EIS_CASO(PalavrasComHifen);
EIS_CASO(MarcaEscapada);
EIS_CASO(EntidadesSemFim);
EIS_CASO(Utf8Codificado);
EIS_CASO(SegredosCodificados);
EIS_CASO(SegredosEmJson);
EIS_CASO(Json);
EIS_CASO(JsonEmTexto);

} // namespace

int main(int argc, char** argv)
{
  // Fixed limits, so that glibc does not raise them as large blocks come and go: a large block is
  // mapped on its own and a freed one given back at once, and the resident peak is what the masking
  // held.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
