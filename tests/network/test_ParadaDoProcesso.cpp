// A stop reaches a process whatever its threads are in: a child process whose only thread blocks
// in a call that no loop of it can leave (a read of a pipe nobody writes, as a statement waits for
// a row another workstation holds, or for a server that froze) is sent signals. What the libraries
// registered cuts the call once the orderly end has had its moment (at once in a program without
// a loop to read the signal); a call only a closed connection releases is released once the end
// stood still; an end that keeps moving is let finish; a call nothing releases ends with the
// process, with 128 plus the signal's number and a notice, on the standard error output first and
// then where the program writes its messages. Signals that come together are one stop; a stop
// asked again later ends the process at once; a signal the starter left ignored stays ignored.

#include "network/EncerramentoPorSinal.h"
#include "tests/support/Espera.h"
#include "tests/support/FimPorSinal.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace parada_processo {

// What the child's thread does after its call was released: ends with this code (no stop's own).
constexpr int iSaidaLiberada = 42;

// What the child registers to cut its blocked call.
enum class TLiberacao {
  Nenhuma,       // nothing releases it
  QualquerCorte, // any cut (a statement the client cancels)
  SoConexao,     // only a closed connection (a server that froze)
};

// What the child does as the stop's thread tells it the forced end (where it writes its messages).
enum class TAvisoFilho {
  Pronto,   // written at once
  Demorado, // written after a while of work (a slow share, a loaded machine)
  Preso,    // never: it waits for something that never comes
};

struct TParada
{
  std::vector<TSinalEnviado> vSinais;
  bool bLaco = true; // the window's thread reads the signal in its loop (fPedido)
  TLiberacao Liberacao = TLiberacao::QualquerCorte;
  int iMsTrabalho = 0;         // work its thread does once released, before it ends
  std::vector<int> vIgnorados; // signals its starter left ignored
  bool bErroCheio = false;     // its standard error output a full pipe, read once it ended
  TAvisoFilho Aviso = TAvisoFilho::Pronto;
};

struct TFimFilho
{
  int iSaida = -1;        // its exit code; -1 when a signal ended it (or it did not end)
  qint64 iMs = -1;        // from the first signal to its end
  qint64 iMsSemFila = -1; // the same, less what the path of the end waited for a processor
  QByteArray baErro;      // its standard error output
  QByteArray baAviso;     // what it was told of the forced end (AoEncerrarDeImediato): "SIGxxx notice"
  QByteArray baCortes;    // the cuts it saw, in order: 'c' a statement's, 'x' a connection's
};

// Work of the calling thread for iMs (it keeps a processor busy: it moves).
void Trabalha(int iMs)
{
  QElapsedTimer Relogio;
  Relogio.start();
  volatile unsigned iConta = 0;
  while (Relogio.elapsed() < iMs)
    iConta = iConta + 1;
}

// In the child: installs the stop as Parada asks and blocks its only thread in a read of a pipe.
[[noreturn]] void Filho(const TParada& Parada, int iAviso, int iPreso, int iPresoEscrita, int iFim, int iCortes)
{
  for (const int iSinal : Parada.vIgnorados)
    signal(iSinal, SIG_IGN);
  if (Parada.bLaco)
    InstalaEncerramentoPorSinal([](int) {});
  else
    InstalaEncerramentoPorSinal();
  AoCortarNoEncerramento([Liberacao = Parada.Liberacao, iPresoEscrita, iCortes](TCorteDoFim Corte) {
    [[maybe_unused]] ssize_t n = write(iCortes, Corte == TCorteDoFim::Comando ? "c" : "x", 1);
    if (Liberacao == TLiberacao::QualquerCorte || (Liberacao == TLiberacao::SoConexao && Corte == TCorteDoFim::Conexao))
      n = write(iPresoEscrita, "c", 1);
  });
  AoEncerrarDeImediato([Aviso = Parada.Aviso, iFim](int iSinal, const std::string& sAviso) {
    if (Aviso == TAvisoFilho::Preso)
      pause();
    if (Aviso == TAvisoFilho::Demorado)
      Trabalha(600);
    const std::string sTexto = std::string("SIG") + sigabbrev_np(iSinal) + ' ' + sAviso;
    [[maybe_unused]] const ssize_t n = write(iFim, sTexto.data(), sTexto.size());
  });
  [[maybe_unused]] ssize_t n = write(iAviso, "e", 1);
  char c = 0;
  n = read(iPreso, &c, 1);
  Trabalha(Parada.iMsTrabalho);
  _exit(iSaidaLiberada);
}

// A child process (Filho) sent the signals once it blocks, and awaited.
TFimFilho Executa(const TParada& Parada)
{
  TFimFilho Fim;
  int aAviso[2], aPreso[2], aErro[2], aFim[2], aCortes[2];
  if (pipe(aAviso) != 0 || pipe(aPreso) != 0 || pipe2(aErro, O_CLOEXEC) != 0 || pipe2(aFim, O_CLOEXEC) != 0 ||
      pipe2(aCortes, O_CLOEXEC) != 0)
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
    Filho(Parada, aAviso[1], aPreso[0], aPreso[1], aFim[1], aCortes[1]);
  }
  for (const int fd : {aAviso[1], aPreso[0], aErro[1], aFim[1], aCortes[1]})
    close(fd);
  pollfd Aviso{aAviso[0], POLLIN, 0};
  char c = 0;
  const bool bPreso = poll(&Aviso, 1, iEsperaTeste) == 1 && read(aAviso[0], &c, 1) == 1;
  EXPECT_TRUE(bPreso) << "the child never blocked";
  const TFimMedido Medida = SinalizaEMede(pid, Parada.vSinais);
  Fim.iSaida = EsperaProcessoFilho(pid);
  Fim.iMs = Medida.iMs;
  Fim.iMsSemFila = Medida.iMsSemFila;
  const auto LeTudo = [](int fd, QByteArray& ba) {
    char aTexto[4096];
    for (ssize_t n; (n = read(fd, aTexto, sizeof aTexto)) > 0;)
      ba.append(aTexto, n);
  };
  LeTudo(aErro[0], Fim.baErro);
  LeTudo(aFim[0], Fim.baAviso);
  LeTudo(aCortes[0], Fim.baCortes);
  for (const int fd : {aAviso[0], aPreso[1], aErro[0], aFim[0], aCortes[0]})
    close(fd);
  return Fim;
}

QByteArray Nome(int iSinal) { return QByteArray("SIG") + sigabbrev_np(iSinal); }

QByteArray AvisoParado(int iSinal)
{
  return "Sinal " + Nome(iSinal) +
         " recebido: o encerramento do programa ficou parado e o programa foi encerrado de imediato.";
}

// The call is cut, and the process goes on to its own end: not before the orderly end's moment
// when the window's loop reads the signal, at once when nothing does.
TEST(ParadaDoProcesso, OCorteLiberaOQueBloqueia)
{
  for (const bool bLaco : {true, false}) {
    SCOPED_TRACE(bLaco ? "with the window's loop" : "without a loop");
    TParada Parada;
    Parada.vSinais = {{SIGTERM}};
    Parada.bLaco = bLaco;
    const TFimFilho Fim = Executa(Parada);
    RecordProperty(bLaco ? "ms_ate_o_fim_com_laco" : "ms_ate_o_fim_sem_laco", int(Fim.iMs));
    EXPECT_EQ(Fim.iSaida, iSaidaLiberada) << Fim.baErro.toStdString();
    if (bLaco)
      EXPECT_GE(Fim.iMs, iMsAteCortar) << "cut before the orderly end had its moment";
    EXPECT_LT(Fim.iMsSemFila, bLaco ? iMsSemAvanco : iMsAteCortar) << "the cut came late";
    EXPECT_EQ(Fim.baCortes.left(1), QByteArray("c"));
    EXPECT_FALSE(Fim.baErro.contains("encerrado de imediato")) << Fim.baErro.toStdString();
  }
}

// A call the cut of its statement does not release (a server that froze) is released once the end
// stood still, by the close of its connection: the end goes on in order.
TEST(ParadaDoProcesso, OFimParadoFechaAsConexoes)
{
  TParada Parada;
  Parada.vSinais = {{SIGTERM}};
  Parada.Liberacao = TLiberacao::SoConexao;
  const TFimFilho Fim = Executa(Parada);
  RecordProperty("ms_ate_o_fim", int(Fim.iMs));
  EXPECT_EQ(Fim.iSaida, iSaidaLiberada) << Fim.baErro.toStdString();
  EXPECT_GE(Fim.iMs, iMsSemAvanco) << "the connections closed before the end stood still";
  EXPECT_LT(Fim.iMsSemFila, 2 * iMsSemAvanco) << "the connections closed late";
  // Statements were cut first, every iMsEntreCortes, and the connection once.
  EXPECT_TRUE(Fim.baCortes.startsWith("cc")) << Fim.baCortes.toStdString();
  EXPECT_EQ(Fim.baCortes.count('x'), 1) << Fim.baCortes.toStdString();
  EXPECT_FALSE(Fim.baErro.contains("encerrado de imediato")) << Fim.baErro.toStdString();
}

// Nothing releases the call: each signal of a stop ends the process once its end stood still after
// its connections closed, with 128 plus the signal's number, telling so on the standard error output
// and where the program writes its messages.
TEST(ParadaDoProcesso, OFimParadoEEncerrado)
{
  for (const int iSinal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sigabbrev_np(iSinal));
    TParada Parada;
    Parada.vSinais = {{iSinal}};
    Parada.Liberacao = TLiberacao::Nenhuma;
    const TFimFilho Fim = Executa(Parada);
    EXPECT_EQ(Fim.iSaida, 128 + iSinal) << Fim.baErro.toStdString();
    EXPECT_GE(Fim.iMs, 2 * iMsSemAvanco) << "forced before its end stood still twice";
    EXPECT_LT(Fim.iMsSemFila, iMsLimiteDoFim) << "the process outlived the stop's limit";
    EXPECT_TRUE(Fim.baErro.contains(AvisoParado(iSinal))) << Fim.baErro.toStdString();
    EXPECT_EQ(Fim.baAviso, Nome(iSinal) + ' ' + AvisoParado(iSinal));
  }
}

// An end that keeps moving (its thread works, released by the cut) is let finish, well past the
// time a still end is given, and ends as it ends itself.
TEST(ParadaDoProcesso, OFimQueAvancaNaoEForcado)
{
  TParada Parada;
  Parada.vSinais = {{SIGTERM}};
  Parada.iMsTrabalho = 2 * iMsSemAvanco + 500;
  const TFimFilho Fim = Executa(Parada);
  RecordProperty("ms_ate_o_fim", int(Fim.iMs));
  EXPECT_EQ(Fim.iSaida, iSaidaLiberada) << Fim.baErro.toStdString();
  EXPECT_FALSE(Fim.baErro.contains("encerrado de imediato")) << Fim.baErro.toStdString();
}

// Signals that come together are one stop (the orderly end goes on); a SIGTERM, SIGINT or SIGQUIT
// past a moment after the first is the stop asked again: the process ends at once, with the first
// one's code, telling so.
TEST(ParadaDoProcesso, SinaisDeUmaParadaEParadaPedidaDeNovo)
{
  const int iDepois = iMsMesmaParada + 200;
  const struct
  {
    const char* sCaso;
    std::vector<TSinalEnviado> vSinais;
    bool bDeImediato;
  } aCasos[] = {
      {"a session's end: SIGTERM and SIGHUP", {{SIGTERM}, {SIGHUP, 100}}, false},
      {"a closed terminal: SIGHUP twice", {{SIGHUP}, {SIGHUP, 50}}, false},
      {"the same stop within a moment", {{SIGINT}, {SIGINT, 100}}, false},
      {"a hang-up later", {{SIGTERM}, {SIGHUP, iDepois}}, false},
      {"SIGINT later", {{SIGTERM}, {SIGINT, iDepois}}, true},
      {"SIGTERM again later", {{SIGTERM}, {SIGTERM, iDepois}}, true},
  };
  for (const auto& Caso : aCasos) {
    SCOPED_TRACE(Caso.sCaso);
    TParada Parada;
    Parada.vSinais = Caso.vSinais;
    // Its call released only by the close of its connection, once the end stood still: the end is
    // still there at iDepois; nothing releases it where the stop is asked again (a late second
    // signal, on a loaded machine, is not passed by the end's own).
    Parada.Liberacao = Caso.bDeImediato ? TLiberacao::Nenhuma : TLiberacao::SoConexao;
    const TFimFilho Fim = Executa(Parada);
    const int iPrimeiro = Caso.vSinais.front().iSinal;
    if (!Caso.bDeImediato) {
      EXPECT_EQ(Fim.iSaida, iSaidaLiberada) << Fim.baErro.toStdString();
      EXPECT_FALSE(Fim.baErro.contains("encerrado de imediato")) << Fim.baErro.toStdString();
      continue;
    }
    const int iSegundo = Caso.vSinais.back().iSinal;
    EXPECT_EQ(Fim.iSaida, 128 + iPrimeiro) << Fim.baErro.toStdString();
    EXPECT_GE(Fim.iMs, iDepois);
    EXPECT_LT(Fim.iMsSemFila, iMsSemAvanco) << "the stop asked again waited for the end";
    const QByteArray baAviso = "Sinal " + Nome(iSegundo) + " recebido depois de " + Nome(iPrimeiro) +
                               ": o programa foi encerrado de imediato.";
    EXPECT_TRUE(Fim.baErro.contains(baAviso)) << Fim.baErro.toStdString();
    EXPECT_EQ(Fim.baAviso, Nome(iPrimeiro) + ' ' + baAviso);
  }
}

// A signal the process's starter left ignored (nohup's SIGHUP, a script's background job's SIGINT
// and SIGQUIT) stays ignored: the process goes on, and a stop it takes later ends it as any stop.
TEST(ParadaDoProcesso, SinalIgnoradoNoInicioContinuaIgnorado)
{
  for (const int iIgnorado : {SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(sigabbrev_np(iIgnorado));
    TParada Parada;
    constexpr int iMsStop = iMsAteCortar + 500;
    Parada.vSinais = {{iIgnorado}, {SIGTERM, iMsStop}};
    Parada.vIgnorados = {SIGHUP, SIGINT, SIGQUIT};
    const TFimFilho Fim = Executa(Parada);
    EXPECT_EQ(Fim.iSaida, iSaidaLiberada) << Fim.baErro.toStdString();
    // Released by the cut of the later SIGTERM's stop, not by one of the ignored signal's.
    EXPECT_GE(Fim.iMs, iMsStop + iMsAteCortar) << "the ignored signal stopped it";
    EXPECT_FALSE(Fim.baErro.contains("encerrado de imediato")) << Fim.baErro.toStdString();
  }
}

// The forced end's notice goes to the standard error output first, on the stop's own thread, then
// where the program writes its messages, whose write is waited for while it moves: a full standard
// error output nobody reads does not keep it from the messages, a slow write is awaited, and one
// that hangs does not keep the process.
TEST(ParadaDoProcesso, OAvisoDoFimForcado)
{
  const QByteArray baNoErro = AvisoParado(SIGTERM);
  const struct
  {
    const char* sCaso;
    bool bErroCheio;
    TAvisoFilho Aviso;
    bool bNoErro;  // the notice on the standard error output
    bool bNoAviso; // and where the program writes its messages
  } aCasos[] = {
      {"its standard error output full", true, TAvisoFilho::Pronto, false, true},
      {"its messages written slowly", false, TAvisoFilho::Demorado, true, true},
      {"its messages' write hanging", false, TAvisoFilho::Preso, true, false},
  };
  for (const auto& Caso : aCasos) {
    SCOPED_TRACE(Caso.sCaso);
    TParada Parada;
    Parada.vSinais = {{SIGTERM}};
    Parada.Liberacao = TLiberacao::Nenhuma;
    Parada.bErroCheio = Caso.bErroCheio;
    Parada.Aviso = Caso.Aviso;
    const TFimFilho Fim = Executa(Parada);
    EXPECT_EQ(Fim.iSaida, 128 + SIGTERM);
    EXPECT_LT(Fim.iMsSemFila, iMsLimiteDoFim) << "the process outlived the stop's limit";
    EXPECT_EQ(Fim.baErro.contains(baNoErro), Caso.bNoErro) << Fim.baErro.right(300).toStdString();
    EXPECT_EQ(Fim.baAviso, Caso.bNoAviso ? "SIGTERM " + baNoErro : QByteArray());
  }
}

} // namespace parada_processo
