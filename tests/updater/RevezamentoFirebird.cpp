/*
 * One thread carries bytes between pairs of loopback sockets, one toward the client and one toward
 * the server. Each pass of its loop works out how long it may sleep, polls, takes a new
 * connection, then receives and sends for the pairs it has. What is received goes into a queue
 * with the time it falls due and leaves from the front, so the order within a direction holds. The
 * pairs belong to that thread alone. Other threads reach it through atomics, and for a stop or a
 * release also through a byte in a pipe that ends the poll. The callback runs on the relay's
 * thread.
 */
#include "tests/updater/RevezamentoFirebird.h"

#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Port 0 asks the system to choose one, which the constructor then reads back with getsockname.
sockaddr_in EnderecoLocal(quint16 iPorta)
{
  sockaddr_in Endereco{};
  Endereco.sin_family = AF_INET;
  Endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Endereco.sin_port = htons(iPorta);
  return Endereco;
}

// Closed with a reset, as a peer that is gone.
void Reinicia(int fd)
{
  // Linger on with zero seconds makes close drop unsent data and send a reset instead of an
  // orderly end.
  const linger Agora{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &Agora, sizeof Agora);
  close(fd);
}

bool EnviaTudo(int fd, const QByteArray& ba)
{
  for (qsizetype i = 0; i < ba.size();) {
    // send may take only part of the bytes, so the loop goes on from where it stopped.
    // MSG_NOSIGNAL turns a lost peer into an error return instead of a SIGPIPE that would end the
    // test program.
    const ssize_t k = send(fd, ba.constData() + i, size_t(ba.size() - i), MSG_NOSIGNAL);
    if (k <= 0)
      return false;
    i += k;
  }
  return true;
}

} // namespace

TRevezamento::TRevezamento(TOpcoes Opcoes) : Pv(std::move(Opcoes)), iPvAtraso(Pv.iMsAtraso)
{
  iPvOuvinte = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Endereco = EnderecoLocal(0);
  socklen_t iTamanho = sizeof(Endereco);
  // On a failure here no thread starts and Porta stays 0. The pipe does not block, so that
  // draining it in Executa ends once it is empty.
  if (iPvOuvinte < 0 || bind(iPvOuvinte, reinterpret_cast<sockaddr*>(&Endereco), iTamanho) != 0 ||
      listen(iPvOuvinte, 64) != 0 || getsockname(iPvOuvinte, reinterpret_cast<sockaddr*>(&Endereco), &iTamanho) != 0 ||
      pipe2(aPvAcorda, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  iPvPorta = ntohs(Endereco.sin_port);
  thPv = std::thread([this] { Executa(); });
}

TRevezamento::~TRevezamento()
{
  if (thPv.joinable()) {
    // The flag is set before the byte is written, so the loop that wakes finds it. The descriptors
    // are closed after the join because the thread still uses them.
    bPvParar = true;
    [[maybe_unused]] const ssize_t n = write(aPvAcorda[1], "p", 1);
    thPv.join();
  }
  for (const int fd : {iPvOuvinte, aPvAcorda[0], aPvAcorda[1]})
    if (fd >= 0)
      close(fd);
}

qint64 TRevezamento::MsSemTrafego() const
{
  // Counted from the last receipt on either side, or from construction while nothing has come;
  // sending does not move it.
  const TRelogio::time_point Ultimo{TRelogio::duration(iPvUltimoTrafego.load())};
  return std::chrono::duration_cast<std::chrono::milliseconds>(TRelogio::now() - Ultimo).count();
}

void TRevezamento::Solta()
{
  bPvSoltar = true;
  [[maybe_unused]] const ssize_t n = write(aPvAcorda[1], "s", 1);
}

bool TRevezamento::Recebe(TPar& Par, bool bDoCliente)
{
  char aDados[65536];
  const ssize_t n = recv(bDoCliente ? Par.fdCliente : Par.fdServidor, aDados, sizeof aDados, 0);
  if (n <= 0)
    return false;
  const QByteArray baDados(aDados, n);
  iPvUltimoTrafego = TRelogio::now().time_since_epoch().count();
  // The kept tail joins a text split between two receipts: "UPD" and then "ATE" still match
  // "UPDATE". The first match on any connection is the one that counts, and an empty baTrecho
  // matches nothing.
  if (bDoCliente && !bPvRecebeu && !Pv.baTrecho.isEmpty() && (Par.baCauda + baDados).contains(Pv.baTrecho)) {
    bPvRecebeu = true;
    if (Pv.fAoReceber)
      Pv.fAoReceber();
    if (Pv.Acao == TAcao::Corta)
      return false;
    // Set before the piece is queued below, so the matching bytes are held too.
    Par.bSegurado = true;
  }
  if (bDoCliente)
    Par.baCauda = (Par.baCauda + baDados).right(Pv.baTrecho.size());
  (bDoCliente ? Par.ParaServidor : Par.ParaCliente)
      .push_back({TRelogio::now() + std::chrono::milliseconds(iPvAtraso.load()), baDados});
  return true;
}

bool TRevezamento::Envia(TPar& Par)
{
  const auto Agora = TRelogio::now();
  const auto EnviaDevidos = [Agora](std::deque<TPedaco>& Fila, int fd) {
    for (; !Fila.empty() && Fila.front().Quando <= Agora; Fila.pop_front())
      if (!EnviaTudo(fd, Fila.front().baDados))
        return false;
    return true;
  };
  // A hold stops the way to the server alone; answers still reach the client.
  return (Par.bSegurado || EnviaDevidos(Par.ParaServidor, Par.fdServidor)) &&
         EnviaDevidos(Par.ParaCliente, Par.fdCliente);
}

void TRevezamento::Executa()
{
  std::vector<TPar> vPares;
  while (!bPvParar) {
    if (bPvSoltar.exchange(false))
      for (TPar& Par : vPares)
        Par.bSegurado = false;
    // Until the next piece is due, or something comes.
    int iMs = -1;
    // A held queue is left out, since its overdue front would make the timeout 0 and the loop
    // spin. Rounding up does the same service: 0.4 ms left waits 1 ms, not 0.
    for (const TPar& Par : vPares)
      for (const std::deque<TPedaco>* pFila : {&Par.ParaServidor, &Par.ParaCliente})
        if (!pFila->empty() && !(pFila == &Par.ParaServidor && Par.bSegurado)) {
          const auto iFalta =
              std::chrono::ceil<std::chrono::milliseconds>(pFila->front().Quando - TRelogio::now()).count();
          iMs = iMs < 0 ? int(std::max<long long>(0, iFalta)) : std::min(iMs, int(std::max<long long>(0, iFalta)));
        }
    // Slots 0 and 1 are the pipe and the listener; pair i has 2 + 2i and 3 + 2i. Once the listener
    // is -1, poll ignores its slot.
    std::vector<pollfd> vVigia{{aPvAcorda[0], POLLIN, 0}, {iPvOuvinte, POLLIN, 0}};
    for (const TPar& Par : vPares) {
      vVigia.push_back({Par.fdCliente, POLLIN, 0});
      vVigia.push_back({Par.fdServidor, POLLIN, 0});
    }
    if (poll(vVigia.data(), nfds_t(vVigia.size()), iMs) < 0 && errno != EINTR)
      break;
    char aAcorda[16];
    while (read(aPvAcorda[0], aAcorda, sizeof aAcorda) > 0) {
    }
    if (vVigia[1].revents != 0 && iPvOuvinte >= 0) {
      const int fdCliente = accept4(iPvOuvinte, nullptr, nullptr, SOCK_CLOEXEC);
      const int fdServidor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_in Destino = EnderecoLocal(Pv.iPortaDestino);
      if (fdCliente >= 0 && fdServidor >= 0 &&
          connect(fdServidor, reinterpret_cast<const sockaddr*>(&Destino), sizeof Destino) == 0) {
        vPares.push_back({fdCliente, fdServidor, {}, {}, {}, false});
      } else {
        for (const int fd : {fdCliente, fdServidor})
          if (fd >= 0)
            Reinicia(fd);
      }
    }
    std::vector<size_t> vFeitos;
    // Counted from what was polled: 6 slots give 2 pairs. A pair accepted in this pass has no slot
    // yet.
    const size_t iVigiados = (vVigia.size() - 2) / 2;
    for (size_t i = 0; i < iVigiados; ++i) {
      TPar& Par = vPares[i];
      bool bAberto = true;
      if (vVigia[2 + 2 * i].revents != 0)
        bAberto = Recebe(Par, true);
      if (bAberto && vVigia[3 + 2 * i].revents != 0)
        bAberto = Recebe(Par, false);
      if (bPvRecebeu && Pv.Acao == TAcao::Corta)
        break;
      if (!bAberto || !Envia(Par))
        vFeitos.push_back(i);
    }
    for (size_t i = iVigiados; i < vPares.size(); ++i)
      if (!Envia(vPares[i]))
        vFeitos.push_back(i);
    if (bPvRecebeu && Pv.Acao == TAcao::Corta) {
      // A server that is gone: every connection reset, no new one taken.
      if (iPvOuvinte >= 0)
        close(iPvOuvinte);
      iPvOuvinte = -1;
      vFeitos.clear();
      for (size_t i = 0; i < vPares.size(); ++i)
        vFeitos.push_back(i);
    }
    std::sort(vFeitos.begin(), vFeitos.end());
    vFeitos.erase(std::unique(vFeitos.begin(), vFeitos.end()), vFeitos.end());
    // Erased from the highest index down, so that the lower ones still point at their pairs.
    for (auto it = vFeitos.rbegin(); it != vFeitos.rend(); ++it) {
      Reinicia(vPares[*it].fdCliente);
      Reinicia(vPares[*it].fdServidor);
      vPares.erase(vPares.begin() + qsizetype(*it));
    }
  }
  for (const TPar& Par : vPares) {
    Reinicia(Par.fdCliente);
    Reinicia(Par.fdServidor);
  }
}
