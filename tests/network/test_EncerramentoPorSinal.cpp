// SIGTERM to a process whose window's thread waits (each kind of wait): the wait ends at once as
// cancelled, told as the program's end, and so does every wait begun afterwards, the loop having
// run or not; the program is asked to end once, with the signal.

#include "network/EncerramentoPorSinal.h"
#include "network/Esperas.h"
#include "tests/network/TiposDeEspera.h"
#include "tests/support/Espera.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/TempoMedido.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <csignal>

#include <poll.h>
#include <unistd.h>

namespace {

// In the child: waits (Tipo) until SIGTERM comes, having told aAviso once it waits. 0 when all
// went as it should, else what did not: 1 the wait did not end as cancelled; 2 not told as the
// program's end; 3 a wait begun afterwards ran; 4 one begun after the loop ran again ran; 5 the
// program was not asked once, with SIGTERM.
int EsperaOSinal(const TTipoEspera& Tipo, int iAviso)
{
  int iPedidos = 0;
  int iSinal = 0;
  InstalaEncerramentoPorSinal([&](int i) {
    ++iPedidos;
    iSinal = i;
  });
  QTimer::singleShot(0, [iAviso] { [[maybe_unused]] const ssize_t n = write(iAviso, "e", 1); });
  const TFimEspera Fim = Tipo.fEspera(iEsperaTeste);
  const QString sTexto = TextoEsperaInterrompida();
  const TFimEspera FimSeguinte = EsperaAte(QDeadlineTimer(iEsperaTeste, Qt::PreciseTimer));
  QCoreApplication::processEvents();
  const TFimEspera FimDepoisDoLaco = EsperaAte(QDeadlineTimer(iEsperaTeste, Qt::PreciseTimer));
  if (Fim != TFimEspera::Cancelada)
    return 1;
  if (sTexto != QStringLiteral("a espera pela resposta foi interrompida: o programa está sendo encerrado"))
    return 2;
  if (FimSeguinte != TFimEspera::Cancelada)
    return 3;
  if (FimDepoisDoLaco != TFimEspera::Cancelada)
    return 4;
  return iPedidos == 1 && iSinal == SIGTERM && SinalDeEncerramento() == SIGTERM ? 0 : 5;
}

} // namespace

// Each kind of wait, a minute long, in a child process of its own (the signal's handling is the
// process's for good), sent SIGTERM once it waits: the child ends well within that minute, as it
// should (0); killed by the signal instead, -1.
TEST(EncerramentoPorSinal, SigtermEncerraAsEsperas)
{
  ParaCadaTipoDeEspera([](const TTipoEspera& Tipo, TTarefasPresas& Presas) {
    int aAviso[2];
    ASSERT_EQ(pipe(aAviso), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(aAviso[0]);
      const int iSaida = EsperaOSinal(Tipo, aAviso[1]);
      Presas.Solta();
      _exit(iSaida);
    }
    close(aAviso[1]);
    pollfd Aviso{aAviso[0], POLLIN, 0};
    char c = 0;
    const bool bEsperando = poll(&Aviso, 1, iEsperaTeste) == 1 && read(aAviso[0], &c, 1) == 1;
    close(aAviso[0]);
    EXPECT_TRUE(bEsperando) << "the child never waited";
    TTempoMedido Relogio;
    kill(pid, SIGTERM);
    const int iSaida = EsperaProcessoFilho(pid);
    const qint64 iMs = Relogio.Ms();
    const qint64 iMsSemFila = Relogio.SemFila();
    RecordProperty(std::string("ms_ate_o_fim, ") + Tipo.sNome, int(iMs));
    EXPECT_EQ(iSaida, 0);
    EXPECT_LT(iMsSemFila, iEsperaTeste / 2) << "the wait ran on past the signal";
  });
}
