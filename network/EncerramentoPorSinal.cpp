#include "network/EncerramentoPorSinal.h"

#include "network/Esperas.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int aSinais[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// The pipes from the handler to the stop's thread and to the window's.
int aTuboParada[2] = {-1, -1};
int aTuboJanela[2] = {-1, -1};
std::atomic<int> iSinalLido{0};
std::atomic<int> iSinalRecebido{0};
// The window's thread's reading of its pipe (none in a program without a loop to read it).
std::function<void()>* pLeituraJanela = nullptr;
// How the program tells the process's end where its messages go. Never destroyed: the stop's
// thread may run it while the process's exit destroys the statics.
std::atomic<std::function<void(int, const std::string&)>*> pAvisoImediato{nullptr};

// What cuts the libraries' blocking calls. Never destroyed: the stop's thread may run it while the
// process's exit destroys the statics.
struct TCortes
{
  std::mutex Trava;
  std::vector<std::function<void()>> vCortes;
};
TCortes& Cortes()
{
  static auto* const p = new TCortes;
  return *p;
}

void AoSinal(int iSinal)
{
  const int iErro = errno;
  // The end writes its messages to outputs that may be gone with the session (a closed pipe): a
  // refused write, not the end of the process.
  signal(SIGPIPE, SIG_IGN);
  const unsigned char c = static_cast<unsigned char>(iSinal);
  // Full (signals enough already waiting to be read) or not: nothing more to do here.
  [[maybe_unused]] ssize_t n = write(aTuboParada[1], &c, 1);
  if (aTuboJanela[1] >= 0)
    n = write(aTuboJanela[1], &c, 1);
  errno = iErro;
}

void Recebido(int iSinal)
{
  int iNenhum = 0;
  iSinalRecebido.compare_exchange_strong(iNenhum, iSinal);
}

// A signal read from the stop's pipe within iMs (-1: without limit); 0 when none came.
int LeSinal(int iMs)
{
  pollfd Tubo{aTuboParada[0], POLLIN, 0};
  unsigned char c = 0;
  if (poll(&Tubo, 1, iMs) == 1 && read(aTuboParada[0], &c, 1) == 1)
    return c;
  return 0;
}

// On a thread apart, which the stop's thread does not wait for (a cut may block: the client's cancel
// of an attachment on a server that fell silent), nor begins again while it runs.
void Corta()
{
  static std::atomic<bool> bCortando{false};
  if (bCortando.exchange(true))
    return;
  std::vector<std::function<void()>> vCortes;
  {
    const std::lock_guard<std::mutex> Guarda(Cortes().Trava);
    vCortes = Cortes().vCortes;
  }
  std::thread([vCortes = std::move(vCortes)] {
    for (const auto& fCorta : vCortes)
      fCorta();
    bCortando = false;
  }).detach();
}

std::string NomeSinal(int iSinal) { return std::string("SIG") + sigabbrev_np(iSinal); }

// Ends the process with 128 plus iSinal, having written sAviso where the program writes its
// messages, then to the standard error output, and flushed the streams: on a thread apart, waited
// for a moment, so that a write another thread holds (one to a full pipe nobody reads) does not
// keep the process.
[[noreturn]] void Encerra(int iSinal, const std::string& sAviso)
{
  struct TEscrita
  {
    std::mutex Trava;
    std::condition_variable Feita;
    bool bFeita = false;
  };
  const auto pEscrita = std::make_shared<TEscrita>();
  std::thread([pEscrita, iSinal, sAviso] {
    if (const auto* pAviso = pAvisoImediato.load())
      (*pAviso)(iSinal, sAviso);
    const std::string sLinha = sAviso + '\n';
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, sLinha.data(), sLinha.size());
    std::fflush(nullptr);
    const std::lock_guard<std::mutex> Guarda(pEscrita->Trava);
    pEscrita->bFeita = true;
    pEscrita->Feita.notify_one();
  }).detach();
  {
    std::unique_lock<std::mutex> Guarda(pEscrita->Trava);
    pEscrita->Feita.wait_for(Guarda, milliseconds(250), [&] { return pEscrita->bFeita; });
  }
  _exit(128 + iSinal);
}

// The stop's thread: waits for the first signal; cuts what blocks from iMsAte on, every iMsEntre;
// ends the process iMsAteForcar after the signal, or at a second one.
void Parada(int iMsAte, int iMsEntre)
{
  int iSinal = 0;
  while (iSinal == 0)
    iSinal = LeSinal(-1);
  Recebido(iSinal);
  const auto Inicio = steady_clock::now();
  auto ProximoCorte = Inicio + milliseconds(iMsAte);
  const auto Limite = Inicio + milliseconds(iMsAteForcar);
  for (;;) {
    const auto Agora = steady_clock::now();
    if (Agora >= Limite) {
      char aLimite[32];
      std::snprintf(aLimite, sizeof aLimite, "%d,%d s", iMsAteForcar / 1000, iMsAteForcar % 1000 / 100);
      Encerra(iSinal, "Sinal " + NomeSinal(iSinal) + " recebido: o programa não terminou em " + aLimite +
                          " e foi encerrado de imediato.");
    }
    if (Agora >= ProximoCorte) {
      Corta();
      ProximoCorte = steady_clock::now() + milliseconds(iMsEntre);
      continue;
    }
    const auto iMs = std::chrono::ceil<milliseconds>(std::min(ProximoCorte, Limite) - Agora).count();
    if (const int iOutro = LeSinal(int(iMs)))
      Encerra(iSinal,
              "Sinal " + NomeSinal(iOutro) + " recebido depois de " + NomeSinal(iSinal) +
                  ": o programa foi encerrado de imediato.");
  }
}

} // namespace

void InstalaEncerramentoPorSinal(std::function<void(int iSinal)> fPedido)
{
  if (aTuboParada[0] >= 0 || pipe2(aTuboParada, O_CLOEXEC) != 0)
    return;
  fcntl(aTuboParada[1], F_SETFL, O_NONBLOCK);
  const bool bJanela = fPedido && pipe2(aTuboJanela, O_CLOEXEC | O_NONBLOCK) == 0;
  if (bJanela) {
    pLeituraJanela = new std::function<void()>([fPedido = std::move(fPedido)] {
      unsigned char c = 0;
      bool bLido = false;
      while (read(aTuboJanela[0], &c, 1) == 1) {
        bLido = true;
        if (iSinalLido.load() == 0) {
          iSinalLido = c;
          Recebido(c);
        }
      }
      if (!bLido)
        return;
      EncerraEsperas();
      fPedido(iSinalLido);
    });
    auto* pNotificador = new QSocketNotifier(aTuboJanela[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(pNotificador, &QSocketNotifier::activated, pNotificador, [] { (*pLeituraJanela)(); });
  }
  std::thread(Parada, bJanela ? iMsAteCortar : 0, bJanela ? iMsEntreCortes : iMsEntreCortesSemLaco).detach();
  struct sigaction Acao = {};
  Acao.sa_handler = &AoSinal;
  sigemptyset(&Acao.sa_mask);
  Acao.sa_flags = SA_RESTART;
  for (const int iSinal : aSinais)
    sigaction(iSinal, &Acao, nullptr);
}

void LeSinalNaJanela()
{
  if (pLeituraJanela)
    (*pLeituraJanela)();
}

int SinalDeEncerramento() { return iSinalLido.load(); }

int SinalRecebido() { return iSinalRecebido.load(); }

void AoCortarNoEncerramento(std::function<void()> fCorta)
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
