// A stop reaches a process whatever its threads are in: a child process whose only thread blocks
// in a call that no loop of it can leave (a read of a pipe nobody writes, as a statement waits for
// a row another workstation holds) is sent a signal. What the libraries registered cuts the call
// once the orderly end has had its moment (at once in a program without a loop to read the
// signal); a call nothing cuts ends with the process at the stop's limit, with 128 plus the
// signal's number and a notice; a second signal ends it at once.

#include "network/EncerramentoPorSinal.h"
#include "tests/support/Espera.h"
#include "tests/support/FimPorSinal.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace parada_processo {

// What the child's thread does after the cut released it: ends with this code (no stop's own).
constexpr int iSaidaLiberada = 42;

struct TParada
{
  bool bLaco = true;          // the window's thread reads the signal in its loop (fPedido)
  bool bCorte = true;         // a cut that releases the blocked call is registered
  std::vector<int> vSinais;   // sent one right after the other, once the child blocks
  bool bErroCheio = false;    // its standard error output a full pipe, read only once it ended
};

struct TFimFilho
{
  int iSaida = -1;           // its exit code; -1 when a signal ended it (or it did not end)
  qint64 iMs = -1;           // from the first signal to its end
  qint64 iMsSemFila = -1;    // the same, less what the threads waited for a processor
  QByteArray baErro;         // its standard error output
  QByteArray baAviso;        // what the program was told of the end (AoEncerrarDeImediato): "signal notice"
};

// A child process that installs the stop, registers the cut asked for and what it is told of the
// end, and blocks its only thread in a read of a pipe; sent the signals once it blocks, and
// awaited.
TFimFilho Executa(const TParada& Parada)
{
  TFimFilho Fim;
  int aAviso[2], aPreso[2], aErro[2], aFim[2];
  if (pipe(aAviso) != 0 || pipe(aPreso) != 0 || pipe2(aErro, O_CLOEXEC) != 0 || pipe2(aFim, O_CLOEXEC) != 0)
    return Fim;
  const pid_t pid = fork();
  if (pid < 0)
    return Fim;
  if (pid == 0) {
    dup2(aErro[1], STDERR_FILENO);
    if (Parada.bErroCheio) {
      fcntl(STDERR_FILENO, F_SETFL, O_NONBLOCK);
      while (write(STDERR_FILENO, "x", 1) == 1) {
      }
      fcntl(STDERR_FILENO, F_SETFL, 0);
    }
    if (Parada.bLaco)
      InstalaEncerramentoPorSinal([](int) {});
    else
      InstalaEncerramentoPorSinal();
    if (Parada.bCorte)
      AoCortarNoEncerramento([iEscrita = aPreso[1]] { [[maybe_unused]] const ssize_t n = write(iEscrita, "c", 1); });
    AoEncerrarDeImediato([iEscrita = aFim[1]](int iSinal, const std::string& sAviso) {
      const std::string sTexto = std::string("SIG") + sigabbrev_np(iSinal) + ' ' + sAviso;
      [[maybe_unused]] const ssize_t n = write(iEscrita, sTexto.data(), sTexto.size());
    });
    [[maybe_unused]] ssize_t n = write(aAviso[1], "e", 1);
    char c = 0;
    n = read(aPreso[0], &c, 1);
    _exit(iSaidaLiberada);
  }
  close(aAviso[1]);
  close(aPreso[0]);
  close(aErro[1]);
  close(aFim[1]);
  pollfd Aviso{aAviso[0], POLLIN, 0};
  char c = 0;
  const bool bPreso = poll(&Aviso, 1, iEsperaTeste) == 1 && read(aAviso[0], &c, 1) == 1;
  EXPECT_TRUE(bPreso) << "the child never blocked";
  const TFimMedido Medida = SinalizaEMede(pid, Parada.vSinais);
  Fim.iSaida = EsperaProcessoFilho(pid);
  Fim.iMs = Medida.iMs;
  Fim.iMsSemFila = Medida.iMsSemFila;
  char aTexto[4096];
  for (ssize_t n; (n = read(aErro[0], aTexto, sizeof aTexto)) > 0;)
    Fim.baErro.append(aTexto, n);
  for (ssize_t n; (n = read(aFim[0], aTexto, sizeof aTexto)) > 0;)
    Fim.baAviso.append(aTexto, n);
  for (const int fd : {aAviso[0], aPreso[1], aErro[0], aFim[0]})
    close(fd);
  return Fim;
}


// The call is cut, and the process goes on to its own end: not before the orderly end's moment
// when the window's loop reads the signal, at once when nothing does.
TEST(ParadaDoProcesso, OCorteLiberaOQueBloqueia)
{
  for (const bool bLaco : {true, false}) {
    SCOPED_TRACE(bLaco ? "with the window's loop" : "without a loop");
    const TFimFilho Fim = Executa({bLaco, true, {SIGTERM}});
    RecordProperty(bLaco ? "ms_ate_o_fim_com_laco" : "ms_ate_o_fim_sem_laco", int(Fim.iMs));
    EXPECT_EQ(Fim.iSaida, iSaidaLiberada) << Fim.baErro.toStdString();
    if (bLaco)
      EXPECT_GE(Fim.iMs, iMsAteCortar) << "cut before the orderly end had its moment";
    EXPECT_LT(Fim.iMsSemFila, bLaco ? iMsAteForcar : iMsAteCortar) << "the cut came late";
    EXPECT_FALSE(Fim.baErro.contains("encerrado de imediato")) << Fim.baErro.toStdString();
  }
}

// Nothing cuts the call: each signal of a stop ends the process at the stop's limit, with 128 plus
// its number, telling so.
TEST(ParadaDoProcesso, OLimiteEncerraOQueNadaCorta)
{
  for (const int iSinal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sigabbrev_np(iSinal));
    const TFimFilho Fim = Executa({true, false, {iSinal}});
    EXPECT_EQ(Fim.iSaida, 128 + iSinal) << Fim.baErro.toStdString();
    EXPECT_GE(Fim.iMs, iMsAteForcar);
    EXPECT_LT(Fim.iMsSemFila, 2 * iMsAteForcar) << "the process outlived the stop's limit";
    const QByteArray baAviso = QByteArray("Sinal SIG") + sigabbrev_np(iSinal) +
                               " recebido: o programa não terminou em 2,5 s e foi encerrado de imediato.";
    EXPECT_TRUE(Fim.baErro.contains(baAviso)) << Fim.baErro.toStdString();
    // And where the program writes its messages (what it registered), with the signal.
    EXPECT_EQ(Fim.baAviso, QByteArray("SIG") + sigabbrev_np(iSinal) + ' ' + baAviso);
  }
}

// What the program registered is told the end before the standard error output, which may hold
// the stop's thread (a full pipe nobody reads, as a closed session's): at the limit, and at a second
// signal; the process ends all the same.
TEST(ParadaDoProcesso, OFimEDitoAntesDaSaidaDeErros)
{
  {
    SCOPED_TRACE("at the limit");
    const TFimFilho Fim = Executa({true, false, {SIGTERM}, true});
    EXPECT_EQ(Fim.iSaida, 128 + SIGTERM);
    EXPECT_LT(Fim.iMsSemFila, 2 * iMsAteForcar) << "the process outlived the stop's limit";
    EXPECT_EQ(Fim.baAviso,
              QByteArray("SIGTERM Sinal SIGTERM recebido: o programa não terminou em 2,5 s e foi encerrado de imediato."));
  }
  {
    SCOPED_TRACE("at a second signal");
    const TFimFilho Fim = Executa({true, true, {SIGTERM, SIGINT}, true});
    const bool bTermAntes = Fim.iSaida == 128 + SIGTERM;
    EXPECT_TRUE(bTermAntes || Fim.iSaida == 128 + SIGINT) << Fim.iSaida;
    EXPECT_LT(Fim.iMsSemFila, iMsAteCortar) << "the second signal waited for the cut";
    EXPECT_EQ(Fim.baAviso,
              QByteArray(bTermAntes ? "SIGTERM Sinal SIGINT recebido depois de SIGTERM: o programa foi encerrado de imediato."
                                    : "SIGINT Sinal SIGTERM recebido depois de SIGINT: o programa foi encerrado de imediato."));
  }
}

// A second signal ends the process at once, with the first one's code, before any cut. (Sent one
// right after the other, two signals reach the process in either order.)
TEST(ParadaDoProcesso, SegundoSinalEncerraDeImediato)
{
  const TFimFilho Fim = Executa({true, true, {SIGTERM, SIGINT}});
  RecordProperty("ms_ate_o_fim", int(Fim.iMs));
  const bool bTermAntes = Fim.iSaida == 128 + SIGTERM;
  EXPECT_TRUE(bTermAntes || Fim.iSaida == 128 + SIGINT) << Fim.iSaida << ' ' << Fim.baErro.toStdString();
  EXPECT_LT(Fim.iMsSemFila, iMsAteCortar) << "the second signal waited for the cut";
  EXPECT_TRUE(Fim.baErro.contains(bTermAntes ? "Sinal SIGINT recebido depois de SIGTERM: o programa foi encerrado de imediato."
                                             : "Sinal SIGTERM recebido depois de SIGINT: o programa foi encerrado de imediato."))
      << Fim.baErro.toStdString();
}

} // namespace parada_processo
