// links: updater
// bench.sh: by name only
// The memory of the working window's run over 10,000 and over 100,000 invoices, not its speed.
//
// The road of a scheduled run (/PRO): the window is made, its log names a file that takes each
// line as it comes, Executar with nothing listed searches the stored documents and runs every
// invoice found, and the log is saved whole at the end; the dialogs answer as in an unattended run.
// The invoices are those of bench/NotasMedidas.h (8 parts items, 3 with codes of their own), each
// with its document stored in FAT_XMLNFE_RECEBIDO, on embedded Firebird. Each run's database is
// made once and kept in the build folder (bench/dados: about 290 MB for 10,000 invoices and
// 2.7 GB for 100,000); a run takes a copy of its own. After each run every column the update
// writes is checked and its log must hold one "OK." line per invoice. Runs at once share the kept
// databases, which no run writes.
//
// Printed for each run: the resident memory before it, once the search has listed its invoices,
// at every tenth of them and at the end, and the peak of the whole run (the kernel's high-water
// mark); and, for scripts/bench.sh's table, the ratio of the memory at the end of the run to the
// memory after its first tenth. The search's rows stay while their run goes (the grid shows
// them); the engine's page cache fills during the search and the first invoices; past them a run's
// memory should stay flat. The databases keep the cache a dealership's does (their header names no
// size, set as each is made: the engine's DefaultDbCachePages, 2,048 pages of 8 KB unless
// firebird.conf says otherwise; the tests' template they are made from keeps 64), and the summary
// prints the size the engine gave the run's database (MON$PAGE_BUFFERS). The heap is set as the
// program sets it at start-up (AjustaHeapDoPrograma); "--heap-padrao" keeps glibc's own
// thresholds. scripts/bench.sh runs it only when named (the line above): about 3.5 minutes, and
// 1.5 more the first time.
#include "app/Processo.h"
#include "bench/Heap.h"
#include "bench/NotasMedidas.h"
#include "bench/Rodadas.h"
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"
#include "updater/AtualizaDados.h"
#include "updater/MenuDesassistido.h"

#include "db/CriaBanco.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/MemoriaPico.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlError>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The database of a run over iNotas invoices: the reference data, the invoices entered and their
// documents stored (sequence and number those of the invoice), with the page cache a
// dealership's database gets (its header names no size, set once as it is made). Kept read-only:
// each run takes a copy of its own, so that runs at once never share a database file.
QString BaseExecucao(int iNotas)
{
  const QString sDigesto = DigestoBase({Referencia(), NotasMedidas(iPrimeiraMedida, iNotas), {Documento().sTexto},
                                        {QStringLiteral("cache de páginas do motor")}});
  QDir dir = PastaDados();
  const QString sArquivo = dir.filePath(QStringLiteral("execucao_%1_%2.fdb").arg(iNotas).arg(sDigesto));
  if (QFile::exists(sArquivo))
    return sArquivo;
  for (const QString& sVelho : dir.entryList({QStringLiteral("execucao_%1_*.fdb").arg(iNotas)}, QDir::Files))
    dir.remove(sVelho);
  QElapsedTimer relogio;
  relogio.start();
  TBancoTeste banco;
  banco.Executa(Referencia());
  banco.Executa(NotasMedidas(iPrimeiraMedida, iNotas));
  {
    QSqlDatabase db = banco.Conexao();
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("insert into FAT_XMLNFE_RECEBIDO (SEQUENCIA, CHAVE_NFE, NUMERO_NOTA_FISCAL,"
                                  " SERIE_NOTA_FISCAL, DTA_EMISSAO, CNPJ_EMISSOR, XML_NOTA) values (?, ?, ?, 1,"
                                  " '2018-08-10', 34128745000152, ?)")))
      qFatal("documentos: %s", qPrintable(q.lastError().text()));
    for (int n = iPrimeiraMedida; n < iPrimeiraMedida + iNotas; ++n) {
      q.addBindValue(n);
      q.addBindValue(Chave(n));
      q.addBindValue(n);
      q.addBindValue(TextoNota(n));
      if (!q.exec())
        qFatal("documentos: %s", qPrintable(q.lastError().text()));
      if ((n - iPrimeiraMedida) % 1000 == 999)
        db.commit();
    }
    db.commit();
  }
  banco.Fecha();
  QString sErro;
  if (!DefinePaginasEmCache(banco.Arquivo(), 0, &sErro))
    qFatal("cache de páginas: %s", qPrintable(sErro));
  GuardaBase(banco, sArquivo);
  std::printf("%d notas com seus documentos armazenados preparadas em %.1f s (guardadas em %s)\n", iNotas,
              double(relogio.elapsed()) / 1000, qPrintable(dir.path()));
  return sArquivo;
}

double MiBResidentes() { return double(MemoriaProcessoKB()) / 1024; }

// Resident memory (MiB) along one run.
struct TExecucao
{
  int iNotas = 0;
  double dSegundos = 0;
  double dAntes = 0;
  double dPico = 0;
  int iPaginasEmCache = 0; // the engine's page cache of the run's database
  std::vector<std::pair<int, double>> vAmostras; // invoices done: 0 once the search listed them
};
std::vector<TExecucao> vExecucoes;

void Execucao(benchmark::State& st)
{
  TExecucao e;
  e.iNotas = int(st.range(0));
  if (Documento().sTexto.isEmpty()) {
    st.SkipWithError("documento de exemplo ausente");
    return;
  }
  QString sErro;
  TConexaoTeste con(BaseExecucao(e.iNotas));
  TdmGeral geral(con.Apl(), con.Conexao(), nullptr, {}, [] {});
  TdmFuncoesGerais funcoes(con.Apl(), con.Conexao(), geral, nullptr, std::make_shared<TFuncoesGerais01>(), [] {});
  TServicoDialogoDesassistido dialogos{QString()};
  for (auto _ : st) {
    TfrmAtualizaDados form(con.Apl(), con.Conexao(), geral, funcoes);
    const auto fProgresso = form.Execucao().AoProgresso;
    form.Execucao().AoProgresso = [&](const QString& sTexto, int iMaximo, int iPosicao) {
      fProgresso(sTexto, iMaximo, iPosicao);
      if (sTexto == sProgressoAtualizando && iPosicao % (e.iNotas / 10) == 0)
        e.vAmostras.emplace_back(iPosicao, MiBResidentes());
    };
    QTemporaryDir pasta;
    const QString sLog = pasta.filePath(sArquivoLogPadrao);
    LiberaMemoria();
    QElapsedTimer relogio;
    relogio.start();
    const TMemoriaDoTrabalho m = MemoriaDoTrabalho([&] {
      form.Log().DefineArquivo(sLog);
      emit form.btnExecutar->clicked(false);
      form.Log().DefineArquivo(QString());
      form.Log().Salva(sLog);
    });
    e.dSegundos = double(relogio.elapsed()) / 1000;
    e.dAntes = m.dAntesMiB;
    e.dPico = m.dPicoMiB;
    if (!form.UltimaExecucaoSucesso() || dialogos.Erros() > 0)
      sErro = QStringLiteral("a execução falhou: %1").arg(form.Log().Linha(0));
    else if (form.Log().Tamanho() != e.iNotas || !QFileInfo(sLog).size())
      sErro = QStringLiteral("o log tem %1 linhas de %2 notas").arg(form.Log().Tamanho()).arg(e.iNotas);
  }
  // Read after the run, on the benchmark's own connection to the database: that connection (some
  // 3.3 MiB of the engine's memory and code) and the engine's monitoring snapshot (0.3 MiB more)
  // are the benchmark's, not the program's, and stay out of the memory measured before the run.
  e.iPaginasEmCache = con.Valor(QStringLiteral("select MON$PAGE_BUFFERS from MON$DATABASE")).toInt();
  if (sErro.isEmpty())
    sErro = Conferencia(con.Banco(), iPrimeiraMedida, e.iNotas);
  if (!sErro.isEmpty() || e.vAmostras.empty()) {
    st.SkipWithError(qPrintable(sErro.isEmpty() ? QStringLiteral("sem amostras de memória") : sErro));
    return;
  }
  st.counters["RSS_antes_MiB"] = e.dAntes;
  st.counters["RSS_busca_MiB"] = e.vAmostras.front().second;
  st.counters["RSS_fim_MiB"] = e.vAmostras.back().second;
  st.counters["RSS_pico_MiB"] = e.dPico;
  vExecucoes.push_back(e);
}

void Resumo()
{
  for (const TExecucao& e : vExecucoes) {
    std::printf("\nexecução da janela sobre %d notas armazenadas (%.0f s, cache do banco de %d páginas): memória"
                " residente (MiB) antes %.1f, pico %.1f\n",
                e.iNotas, e.dSegundos, e.iPaginasEmCache, e.dAntes, e.dPico);
    for (const auto& [iFeitas, dMiB] : e.vAmostras)
      std::printf("  %6d notas%s: %6.1f\n", iFeitas, iFeitas == 0 ? " (listadas pela busca)" : "", dMiB);
    if (e.vAmostras.size() > 1)
      ImprimeRazao(qPrintable(QStringLiteral("memória ao fim / a um décimo, %1 notas").arg(e.iNotas)),
                   {e.vAmostras.back().second / e.vAmostras[1].second});
  }
}

} // namespace

int main(int argc, char** argv)
{
  AjustaHeapDoBenchmark(argc, argv);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Execucao", Execucao)
      ->Arg(10000)
      ->Arg(100000)
      ->Iterations(1)
      ->Unit(benchmark::kSecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Resumo();
  return 0;
}
