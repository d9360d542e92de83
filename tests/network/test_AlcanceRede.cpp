// The reach of a server (Alcanca) on a loaded machine: a connection the system made within the
// connection's limit is made, however long the calling process was kept from running past it.

#include "network/AlcanceRede.h"
#include "tests/support/Espera.h"
#include "tests/support/OuvinteCalado.h"
#include "tests/support/ProcessoFilho.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <unistd.h>

// The reach runs in a child process, with a limit of 1 s, which is stopped once the listener holds
// its connection (the system made it) and kept stopped 1.5 s, as a loaded machine keeps a process
// from a processor: the libraries' limit passed meanwhile, and the connection is made all the
// same, not told as not made in 1 s. Three times: the loop meets the connection's limit and its
// socket in either order. Time itself is tested: the stop lasts past the limit.
TEST(AlcanceRede, ConexaoFeitaNoLimiteComOProcessoParado)
{
  for (int iVez = 1; iVez <= 3; ++iVez) {
    SCOPED_TRACE(iVez);
    TOuvinteCalado Calado;
    int aMotivo[2];
    ASSERT_EQ(pipe(aMotivo), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TLimitesTransferencia Limites;
      Limites.iConexao = 1000;
      Limites.iTotal = iEsperaTeste;
      TRespostaRede Resposta;
      const TFimTransferencia Fim = Alcanca(QStringLiteral("127.0.0.1"), Calado.Porta(), Limites, Resposta);
      const QByteArray baMotivo =
          Fim == TFimTransferencia::Terminou ? "feita" : MotivoDoFim(Fim, Resposta, Limites).toUtf8();
      _exit(write(aMotivo[1], baMotivo.constData(), size_t(baMotivo.size())) == baMotivo.size() ? 0 : 1);
    }
    close(aMotivo[1]);
    const QDeadlineTimer Teto(iEsperaTeste);
    while (Calado.Conexoes() < 1 && !Teto.hasExpired())
      QThread::usleep(100);
    kill(pid, SIGSTOP);
    QThread::msleep(1500);
    kill(pid, SIGCONT);
    char aMotivoLido[512] = {};
    const ssize_t iLido = read(aMotivo[0], aMotivoLido, sizeof aMotivoLido - 1);
    const int iErroLeitura = iLido < 0 ? errno : 0;
    close(aMotivo[0]);
    std::string sComo;
    EXPECT_EQ(EsperaProcessoFilho(pid, &sComo), 0) << sComo;
    EXPECT_EQ(iErroLeitura, 0) << strerrordesc_np(iErroLeitura);
    EXPECT_EQ(Calado.Conexoes(), 1);
    EXPECT_EQ(std::string(aMotivoLido, size_t(std::max<ssize_t>(0, iLido))), "feita");
  }
}
