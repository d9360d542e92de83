// gravasenhabd asking for the password on a terminal (its echo off) is sent a stop, as the user's
// Ctrl+C or a closed session sends it: the terminal gets its echo back and the program ends with
// 128 plus the signal's number.

#include "tests/support/Espera.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace grava_senha_no_sinal {

TEST(GravaSenhaNoSinal, TerminalVoltaComEco)
{
  QTemporaryDir dir;
  for (const int iSinal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(iSinal));
    int iTerminal = -1;
    const pid_t pid = forkpty(&iTerminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl(EIS_GRAVASENHABD, "gravasenhabd", qPrintable(dir.path()), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The question, read from the terminal: its echo is off then.
    QByteArray baTela;
    for (const QDeadlineTimer prazo(iEsperaTeste); !baTela.contains("Senha do banco de dados: ") && !prazo.hasExpired();) {
      pollfd Terminal{iTerminal, POLLIN, 0};
      char aTexto[256];
      ssize_t n = 0;
      if (poll(&Terminal, 1, int(prazo.remainingTime())) == 1 && (n = read(iTerminal, aTexto, sizeof aTexto)) > 0)
        baTela.append(aTexto, n);
      else
        break;
    }
    ASSERT_TRUE(baTela.contains("Senha do banco de dados: ")) << baTela.toStdString();
    termios Modo{};
    // Its echo goes off right after the question is written: looked for until then.
    for (const QDeadlineTimer prazo(iEsperaTeste);
         tcgetattr(iTerminal, &Modo) == 0 && (Modo.c_lflag & ECHO) && !prazo.hasExpired();)
      usleep(1000);
    ASSERT_FALSE(Modo.c_lflag & ECHO);

    kill(pid, iSinal);
    EXPECT_EQ(EsperaProcessoFilho(pid), 128 + iSinal) << "ended by the signal itself";
    ASSERT_EQ(tcgetattr(iTerminal, &Modo), 0);
    EXPECT_TRUE(Modo.c_lflag & ECHO) << "the terminal was left without its echo";
    close(iTerminal);
  }
}

} // namespace grava_senha_no_sinal
