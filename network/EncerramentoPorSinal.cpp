#include "network/EncerramentoPorSinal.h"

#include "network/Esperas.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe from the handler to the thread that reads it.
int aTubo[2] = {-1, -1};
int iSinalLido = 0;

void AoSinal(int iSinal)
{
  const int iErro = errno;
  const unsigned char c = static_cast<unsigned char>(iSinal);
  // Full (signals enough already waiting to be read) or not: nothing more to do here.
  [[maybe_unused]] const ssize_t n = write(aTubo[1], &c, 1);
  errno = iErro;
}

} // namespace

void InstalaEncerramentoPorSinal(std::function<void(int iSinal)> fPedido)
{
  if (aTubo[0] >= 0 || pipe2(aTubo, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  auto* pNotificador = new QSocketNotifier(aTubo[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(pNotificador, &QSocketNotifier::activated, pNotificador, [fPedido = std::move(fPedido)] {
    unsigned char c = 0;
    while (read(aTubo[0], &c, 1) == 1)
      if (iSinalLido == 0)
        iSinalLido = c;
    EncerraEsperas();
    if (fPedido)
      fPedido(iSinalLido);
  });
  struct sigaction Acao = {};
  Acao.sa_handler = &AoSinal;
  sigemptyset(&Acao.sa_mask);
  Acao.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &Acao, nullptr);
  sigaction(SIGINT, &Acao, nullptr);
}

int SinalDeEncerramento() { return iSinalLido; }
