#include "network/EncerramentoPorSinal.h"

#include "network/AvancoDaThread.h"
#include "network/Esperas.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int aSinais[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// How often the stop's thread looks at the end's threads.
constexpr int iMsEntreOlhadas = 100;
// The standard error output is waited for this long to take the forced end's notice (a full pipe
// nobody reads, as a closed session's, never does).
constexpr int iMsSaidaDeErros = 500;
// Where the program writes its messages gets this long at most after the stop's limit.
constexpr int iMsEscritasDoFim = 1000;
// A write of the forced end that stood still this long is not waited for.
constexpr int iMsEscritaParada = 100;

// The pipes from the handler to the stop's thread and to the window's.
int aTuboParada[2] = {-1, -1};
int aTuboJanela[2] = {-1, -1};
std::atomic<int> iSinalLido{0};
std::atomic<int> iSinalRecebido{0};
// The signals the program's starter left ignored (by their place in aSinais).
bool aIgnorados[std::size(aSinais)] = {};
// The thread that does the orderly end (the one that installed the stop).
pid_t iThreadDoFim = 0;
// The window's thread's reading of its pipe (none in a program without a loop to read it).
std::function<void()>* pLeituraJanela = nullptr;
// How the program tells the process's end where its messages go. Never destroyed: the stop's
// thread may run it while the process's exit destroys the statics.
std::atomic<std::function<void(int, const std::string&)>*> pAvisoImediato{nullptr};

// What cuts the libraries' blocking calls, and the thread that runs a cut now (0: none). Never
// destroyed: the stop's thread may run it while the process's exit destroys the statics.
struct TCortes
{
  std::mutex Trava;
  std::vector<std::function<void(TCorteDoFim)>> vCortes;
  std::atomic<pid_t> iThreadCortando{0};
};
TCortes& Cortes()
{
  static auto* const p = new TCortes;
  return *p;
}

// A signal as the handler tells the stop's thread: which, and when it came (the steady clock's
// count), so that a thread that reads it late still judges by when it came.
struct TSinalChegado
{
  int iSinal = 0;
  steady_clock::rep iQuando = 0;
};

void AoSinal(int iSinal)
{
  const int iErro = errno;
  // The end writes its messages to outputs that may be gone with the session (a closed pipe): a
  // refused write, not the end of the process.
  signal(SIGPIPE, SIG_IGN);
  int iNenhum = 0;
  iSinalRecebido.compare_exchange_strong(iNenhum, iSinal);
  // The steady clock is CLOCK_MONOTONIC's, which a handler may read.
  timespec Agora{};
  clock_gettime(CLOCK_MONOTONIC, &Agora);
  const TSinalChegado Sinal{iSinal, std::chrono::duration_cast<steady_clock::duration>(
                                        std::chrono::seconds(Agora.tv_sec) + std::chrono::nanoseconds(Agora.tv_nsec))
                                        .count()};
  // Full (signals enough already waiting to be read) or not: nothing more to do here. One record
  // is written whole (less than PIPE_BUF).
  [[maybe_unused]] ssize_t n = write(aTuboParada[1], &Sinal, sizeof Sinal);
  const unsigned char c = static_cast<unsigned char>(iSinal);
  if (aTuboJanela[1] >= 0)
    n = write(aTuboJanela[1], &c, 1);
  errno = iErro;
}

// A signal read from the stop's pipe within iMs (-1: without limit); none when none came.
std::optional<TSinalChegado> LeSinal(int iMs)
{
  pollfd Tubo{aTuboParada[0], POLLIN, 0};
  TSinalChegado Sinal;
  if (poll(&Tubo, 1, iMs) == 1 && read(aTuboParada[0], &Sinal, sizeof Sinal) == ssize_t(sizeof Sinal))
    return Sinal;
  return std::nullopt;
}

steady_clock::time_point Quando(const TSinalChegado& Sinal)
{
  return steady_clock::time_point(steady_clock::duration(Sinal.iQuando));
}

// On a thread apart, which the stop's thread watches but does not wait for (a cut may block: the
// client's cancel of an attachment on a server that fell silent), nor begins again while a cut of
// the same kind runs.
void Corta(TCorteDoFim Corte)
{
  static std::atomic<bool> aCortando[2] = {false, false};
  std::atomic<bool>& bCortando = aCortando[Corte == TCorteDoFim::Comando ? 0 : 1];
  if (bCortando.exchange(true))
    return;
  std::vector<std::function<void(TCorteDoFim)>> vCortes;
  {
    const std::lock_guard<std::mutex> Guarda(Cortes().Trava);
    vCortes = Cortes().vCortes;
  }
  try {
    std::thread([vCortes = std::move(vCortes), Corte, &bCortando] {
      Cortes().iThreadCortando = gettid();
      for (const auto& fCorta : vCortes)
        fCorta(Corte);
      Cortes().iThreadCortando = 0;
      bCortando = false;
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the end goes on without this cut.
    bCortando = false;
  }
}

std::string NomeSinal(int iSinal) { return std::string("SIG") + sigabbrev_np(iSinal); }

// The text into the standard error output, on this thread, if it takes it within a moment.
void EscreveNaSaidaDeErros(const std::string& sTexto)
{
  pollfd Saida{STDERR_FILENO, POLLOUT, 0};
  if (poll(&Saida, 1, iMsSaidaDeErros) == 1 && (Saida.revents & POLLOUT) != 0) {
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, sTexto.data(), sTexto.size());
  }
}

// The forced end's write where the program writes its messages, on a thread of its own.
struct TEscritaDoFim
{
  std::atomic<pid_t> iThread{0};
  std::atomic<bool> bFeita{false};
};

// Waits for the write while it moves (runs, or waits for a processor or the disk), until Limite.
void EsperaEnquantoMove(const TEscritaDoFim& Escrita, steady_clock::time_point Limite)
{
  std::optional<TAvancoDaThread> avanco;
  auto ParadaDesde = steady_clock::now();
  while (!Escrita.bFeita && steady_clock::now() < Limite) {
    std::this_thread::sleep_for(milliseconds(10));
    const auto Agora = steady_clock::now();
    if (const pid_t iThread = Escrita.iThread; iThread != 0 && !avanco)
      avanco.emplace(iThread);
    // A thread not begun yet is runnable; one the kernel does not tell of gets the same moment.
    if (!avanco || avanco->Moveu().value_or(false))
      ParadaDesde = Agora;
    else if (Agora - ParadaDesde >= milliseconds(iMsEscritaParada))
      return;
  }
}

// Ends the process with 128 plus iSinal, having written sAviso to the standard error output, then
// where the program writes its messages, and flushed the streams (on a thread apart, waited for
// while it moves, until Limite): a write another thread holds (one to a full pipe nobody reads)
// does not keep the process.
[[noreturn]] void Encerra(int iSinal, const std::string& sAviso, steady_clock::time_point Limite)
{
  try {
    // Whatever the writes below are in, the process ends once their time is up.
    std::thread([iSinal, Limite] {
      std::this_thread::sleep_until(Limite + milliseconds(iMsEntreOlhadas));
      _exit(128 + iSinal);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the writes below are all there is.
  }
  EscreveNaSaidaDeErros(sAviso + '\n');
  const auto pEscrita = std::make_shared<TEscritaDoFim>();
  try {
    std::thread([pEscrita, iSinal, sAviso] {
      pEscrita->iThread = gettid();
      if (const auto* pAviso = pAvisoImediato.load())
        (*pAviso)(iSinal, sAviso);
      std::fflush(nullptr);
      pEscrita->bFeita = true;
    }).detach();
    EsperaEnquantoMove(*pEscrita, Limite);
  } catch (const std::system_error&) {
    // No thread to be had: the standard error output was told.
  }
  _exit(128 + iSinal);
}

std::string AvisoDeFim(int iSinal, const char* sComo) { return "Sinal " + NomeSinal(iSinal) + " recebido: " + sComo; }

// The stop's thread: waits for the first signal, then watches the end (see the header): cuts the
// statements that keep the program from it, closes the connections whose calls still block, and
// ends the process when nothing moved it, at the stop's limit, or when the stop is asked for again.
// With the window's loop (bLaco), the work is cut from iMsAteCortar after the signal on, every
// iMsEntreCortes, until the window's thread read the signal (a cut statement brings it back to a
// place that reads it); from then on it does the orderly end, which is cut only once it stood still
// iMsAteCortar, and again every iMsEntreCortes while it stands still: an end that moves (its
// statements answered, over a slow link too) is not cut. Without that loop nothing else tells the
// work the stop came: it is cut at once, and every iMsEntreCortesSemLaco.
void Parada(bool bLaco)
{
  std::optional<TSinalChegado> Primeiro;
  while (!Primeiro)
    Primeiro = LeSinal(-1);
  const int iSinal = Primeiro->iSinal;
  const auto Inicio = Quando(*Primeiro);
  const auto Limite = Inicio + milliseconds(iMsLimiteDoFim);
  const auto LimiteDasEscritas = Limite + milliseconds(iMsEscritasDoFim);
  auto ProximoCorte = Inicio + milliseconds(bLaco ? iMsAteCortar : 0);
  auto ProximaOlhada = Inicio + milliseconds(iMsEntreOlhadas);
  auto UltimoAvanco = Inicio;
  // The connections were closed since the end last moved.
  bool bConexoesCortadas = false;
  bool bLidoNaJanela = false;
  TAvancoDaThread fim(iThreadDoFim);
  for (;;) {
    auto Agora = steady_clock::now();
    if (Agora >= Limite) {
      char aLimite[64];
      std::snprintf(aLimite, sizeof aLimite, "o programa não terminou em %d s e foi encerrado de imediato.",
                    iMsLimiteDoFim / 1000);
      Encerra(iSinal, AvisoDeFim(iSinal, aLimite), LimiteDasEscritas);
    }
    if (Agora >= ProximaOlhada) {
      // The end moves: the window's thread read the signal, or it ran or is runnable (starved on a
      // loaded machine), or waits for the disk.
      const bool bLido = !bLidoNaJanela && iSinalLido != 0;
      bLidoNaJanela = iSinalLido != 0;
      if (fim.Moveu().value_or(false) || bLido) {
        UltimoAvanco = Agora;
        bConexoesCortadas = false;
      }
      ProximaOlhada = Agora + milliseconds(iMsEntreOlhadas);
    }
    // A cut still running (its thread starved, or the client's cancel slow) is let end first.
    if (Agora - UltimoAvanco >= milliseconds(iMsSemAvanco) && Cortes().iThreadCortando == 0) {
      if (bConexoesCortadas)
        Encerra(iSinal,
                AvisoDeFim(iSinal, "o encerramento do programa ficou parado e o programa foi encerrado de imediato."),
                LimiteDasEscritas);
      // What still blocks waits for a peer that no longer answers: its connection goes, and the
      // end has its time again (each time it stands still after it moved).
      Corta(TCorteDoFim::Conexao);
      bConexoesCortadas = true;
      UltimoAvanco = Agora;
    }
    if (Agora >= ProximoCorte) {
      if (!bLaco || !bLidoNaJanela || Agora - UltimoAvanco >= milliseconds(iMsAteCortar))
        Corta(TCorteDoFim::Comando);
      ProximoCorte = steady_clock::now() + milliseconds(bLaco ? iMsEntreCortes : iMsEntreCortesSemLaco);
    }
    Agora = steady_clock::now();
    const auto Proximo = std::min({ProximoCorte, ProximaOlhada, Limite});
    const int iMs = int(std::max<long long>(0, std::chrono::ceil<milliseconds>(Proximo - Agora).count()));
    const std::optional<TSinalChegado> Outro = LeSinal(iMs);
    if (Outro && Outro->iSinal != SIGHUP && Quando(*Outro) - Inicio >= milliseconds(iMsMesmaParada))
      Encerra(iSinal,
              "Sinal " + NomeSinal(Outro->iSinal) + " recebido depois de " + NomeSinal(iSinal) +
                  ": o programa foi encerrado de imediato.",
              LimiteDasEscritas);
  }
}

} // namespace

void InstalaEncerramentoPorSinal(std::function<void(int iSinal)> fPedido)
{
  if (aTuboParada[0] >= 0 || pipe2(aTuboParada, O_CLOEXEC) != 0)
    return;
  fcntl(aTuboParada[1], F_SETFL, O_NONBLOCK);
  iThreadDoFim = gettid();
  const bool bJanela = fPedido && pipe2(aTuboJanela, O_CLOEXEC | O_NONBLOCK) == 0;
  if (bJanela) {
    pLeituraJanela = new std::function<void()>([fPedido = std::move(fPedido)] {
      unsigned char c = 0;
      bool bLido = false;
      while (read(aTuboJanela[0], &c, 1) == 1)
        bLido = true;
      // The stop is told once, however many signals it came with.
      if (!bLido || iSinalLido.load() != 0)
        return;
      iSinalLido = iSinalRecebido.load();
      EncerraEsperas();
      fPedido(iSinalLido);
    });
    auto* pNotificador = new QSocketNotifier(aTuboJanela[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(pNotificador, &QSocketNotifier::activated, pNotificador, [] { (*pLeituraJanela)(); });
  }
  std::thread(Parada, bJanela).detach();
  struct sigaction Acao = {};
  Acao.sa_handler = &AoSinal;
  sigemptyset(&Acao.sa_mask);
  Acao.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(aSinais); ++i) {
    struct sigaction Antes = {};
    aIgnorados[i] = sigaction(aSinais[i], nullptr, &Antes) == 0 && Antes.sa_handler == SIG_IGN;
    if (!aIgnorados[i])
      sigaction(aSinais[i], &Acao, nullptr);
  }
}

bool SinalIgnoradoNoInicio(int iSinal)
{
  for (size_t i = 0; i < std::size(aSinais); ++i)
    if (aSinais[i] == iSinal)
      return aIgnorados[i];
  return false;
}

void LeSinalNaJanela()
{
  if (pLeituraJanela)
    (*pLeituraJanela)();
}

int SinalDeEncerramento() { return iSinalLido.load(); }

int SinalRecebido() { return iSinalRecebido.load(); }

void AoCortarNoEncerramento(std::function<void(TCorteDoFim)> fCorta)
{
  const std::lock_guard<std::mutex> Guarda(Cortes().Trava);
  Cortes().vCortes.push_back(std::move(fCorta));
}

void AoEncerrarDeImediato(std::function<void(int iSinal, const std::string& sAviso)> fAviso)
{
  auto* pNovo = new std::function<void(int, const std::string&)>(std::move(fAviso));
  std::function<void(int, const std::string&)>* pNenhum = nullptr;
  if (!pAvisoImediato.compare_exchange_strong(pNenhum, pNovo))
    delete pNovo;
}

int CodigoDoFim(int iCodigo)
{
  const int iSinal = SinalRecebido();
  return iSinal != 0 ? 128 + iSinal : iCodigo;
}
