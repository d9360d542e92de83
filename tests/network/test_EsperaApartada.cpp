// The waits of a thread one inside another: a wait an event of another begins (a task set apart,
// a pause, a polling loop, a modal window's loop) ends by that one's deadline and says so, and the
// outer one ends by its own; a wait begun once that deadline passed starts nothing. A polling loop
// is one wait, however often it looks. An exception an event raises reaches the wait's caller.

#include "network/EsperaApartada.h"
#include "tests/network/EsperaDeOutraChamada.h"
#include "tests/network/TarefasPresas.h"
#include "tests/network/TiposDeEspera.h"
#include "tests/support/Espera.h"
#include "tests/support/LacoDeConsulta.h"
#include "tests/support/ProcessoFilho.h"
#include "tests/support/TarefasSoltas.h"
#include "tests/support/TempoMedido.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int iExterna = 300;  // ms of the outer wait
constexpr int iInterna = 3000; // ms of the wait an event of it begins

// A polling loop until Prazo whose condition never holds, looking every 50 ms.
TFimEspera LacoSemFim(int iPrazo)
{
  return EsperaCondicao([] { return false; }, 50, QDeadlineTimer(iPrazo, Qt::PreciseTimer));
}

// A loop of the thread's own that ends when told to (as a modal window's), as a wait until Prazo.
TFimEspera LacoModal(int iPrazo)
{
  QEventLoop Laco;
  return EsperaNoLaco([&] { Laco.exec(); }, [&] { Laco.quit(); }, QDeadlineTimer(iPrazo, Qt::PreciseTimer));
}

} // namespace

// Each outer wait of 300 ms (a task set apart, a pause, a polling loop, a modal window's loop, a
// network transfer) with each wait of 3 s
// an event of it begins: the inner one ends by the outer's deadline, as Interrompida with that
// cause, and the outer one ends near its own (the inner's length, were it kept, is ten times it).
TEST(EsperaApartada, EsperaComecadaDentroDeOutraGuardaOPrazoDela)
{
  TTarefasPresas Presas;
  using TEspera = std::function<void(const std::function<void()>& fEvento)>;
  const struct
  {
    const char* sExterna;
    TEspera fExterna;
  } Externas[] = {
      {"task set apart",
       [&](const std::function<void()>& fEvento) {
         QTimer::singleShot(0, fEvento);
         EXPECT_EQ(EsperaApartada(Presas.Tarefa(), QDeadlineTimer(iExterna, Qt::PreciseTimer)),
                   TFimEspera::Prazo);
       }},
      {"pause",
       [](const std::function<void()>& fEvento) {
         QTimer::singleShot(0, fEvento);
         EXPECT_EQ(EsperaAte(QDeadlineTimer(iExterna, Qt::PreciseTimer)), TFimEspera::Prazo);
       }},
      {"polling loop",
       [](const std::function<void()>& fEvento) {
         QTimer::singleShot(0, fEvento);
         EXPECT_EQ(LacoSemFim(iExterna), TFimEspera::Prazo);
       }},
      {"modal window's loop",
       [](const std::function<void()>& fEvento) {
         QTimer::singleShot(0, fEvento);
         EXPECT_EQ(LacoModal(iExterna), TFimEspera::Prazo);
       }},
      {"network transfer",
       [](const std::function<void()>& fEvento) { DentroDaEsperaDeOutraChamada(iExterna, fEvento); }},
  };
  const struct
  {
    const char* sInterna;
    std::function<TFimEspera()> fInterna;
  } Internas[] = {
      {"task set apart",
       [&] {
         return EsperaApartada(Presas.Tarefa(), QDeadlineTimer(iInterna, Qt::PreciseTimer));
       }},
      {"pause", [] { return EsperaAte(QDeadlineTimer(iInterna, Qt::PreciseTimer)); }},
      {"polling loop", [] { return LacoSemFim(iInterna); }},
      {"modal window's loop", [] { return LacoModal(iInterna); }},
  };
  for (const auto& e : Externas)
    for (const auto& i : Internas) {
      SCOPED_TRACE(std::string(i.sInterna) + " inside a " + e.sExterna);
      bool bInternaTerminou = false;
      bool bTardiaExecutada = false;
      TTempoMedido Relogio;
      e.fExterna([&] {
        EXPECT_EQ(i.fInterna(), TFimEspera::Interrompida);
        EXPECT_EQ(TextoEsperaInterrompida(), QStringLiteral("a espera pela resposta foi interrompida: a espera em "
                                                            "que esta começou chegou ao seu limite de tempo"));
        bInternaTerminou = true;
        // The outer wait's deadline passed: a task begun now is not started.
        EXPECT_EQ(
            EsperaApartada({[&] { bTardiaExecutada = true; }, {}, {}}, QDeadlineTimer(iInterna)),
            TFimEspera::Interrompida);
      });
      const qint64 iMs = Relogio.Ms();
      const qint64 iMsSemFila = Relogio.SemFila();
      RecordProperty(std::string("ms_ate_o_fim, ") + i.sInterna + " inside a " + e.sExterna, int(iMs));
      EXPECT_TRUE(bInternaTerminou);
      EXPECT_FALSE(bTardiaExecutada);
      EXPECT_GE(iMs, iExterna);
      EXPECT_LT(iMsSemFila, (iExterna + iInterna) / 2) << "the outer wait was held by the one begun inside it";
    }
  EXPECT_TRUE(Presas.Solta()) << "a task left running did not end";
}

// A polling loop looks at once and then every interval, until what it looks for holds (Terminou),
// or its deadline passes, when it looks a last time (Prazo, unless it held then). Begun by an
// event of a pause of 300 ms, it ends with that pause (Interrompida) and looks no more; begun once
// that pause's deadline passed, it looks at nothing.
TEST(EsperaApartada, LacoDeConsultaOlhaAteOPrazo)
{
  constexpr int iIntervalo = 100;
  const struct
  {
    const char* sCaso;
    int iPrazo;
    int iVale;    // the look from which it holds (0: once the deadline passed; -1: never)
    int iOlhadas; // looks made (0: not told)
    TFimEspera Fim;
  } Casos[] = {
      {"holds at the first look", iEsperaTeste, 1, 1, TFimEspera::Terminou},
      {"holds at the third look", iEsperaTeste, 3, 3, TFimEspera::Terminou},
      {"holds once the deadline passed", 3 * iIntervalo, 0, 0, TFimEspera::Terminou},
      {"never holds", 3 * iIntervalo, -1, 0, TFimEspera::Prazo},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    // Measured from before the deadline was set: a look at it is never told as sooner.
    TTempoMedido Relogio;
    const QDeadlineTimer Prazo(c.iPrazo, Qt::PreciseTimer);
    int iOlhadas = 0;
    qint64 iUltimaMs = -1;
    const TFimEspera Fim = EsperaCondicao(
        [&] {
          ++iOlhadas;
          iUltimaMs = Relogio.Ms();
          return c.iVale > 0 ? iOlhadas >= c.iVale : c.iVale == 0 && Prazo.hasExpired();
        },
        iIntervalo, Prazo);
    EXPECT_EQ(Fim, c.Fim);
    if (c.iOlhadas > 0)
      EXPECT_EQ(iOlhadas, c.iOlhadas);
    // The first at once, the others an interval apart, never sooner; the last of a loop that held
    // only once its deadline passed, or never, at that deadline.
    EXPECT_GE(iUltimaMs, c.iVale > 0 ? (c.iVale - 1) * iIntervalo : c.iPrazo);
  }

  int iOlhadasDepois = 0;
  const auto fContaDepois = [&] {
    iOlhadasDepois += PrazoDasEsperas().hasExpired() ? 1 : 0;
    return false;
  };
  ConfereLacoDentroDeUmaPausa(
      [&] {
        EXPECT_EQ(EsperaCondicao(fContaDepois, 10, QDeadlineTimer(iInterna, Qt::PreciseTimer)),
                  TFimEspera::Interrompida);
        EXPECT_EQ(EsperaCondicao(fContaDepois, 10, QDeadlineTimer(iInterna, Qt::PreciseTimer)),
                  TFimEspera::Interrompida);
      },
      iExterna, iInterna);
  EXPECT_EQ(iOlhadasDepois, 0) << "looked past the deadline of the wait it began in";
}

// A polling loop is one wait up to its deadline: a pause an event of it begins keeps that deadline,
// not the next look's.
TEST(EsperaApartada, EsperaDentroDeUmLacoDeConsultaGuardaOPrazoDele)
{
  ConferePausaDentroDoLaco([] { EXPECT_EQ(LacoSemFim(1500), TFimEspera::Prazo); }, 1500);
}

// An exception an event raises during each kind of wait reaches the wait's caller: the thread's
// waits none (PrazoDasEsperas), the busy pointer gone, a task set apart left to go on alone, which
// ends by itself once let go. Each in a child process: a wait that aborts the process fails this
// test, not the suite (-1).
TEST(EsperaApartada, ExcecaoDeUmEventoChegaAQuemEspera)
{
  ParaCadaTipoDeEspera([](const TTipoEspera& Tipo, TTarefasPresas& Presas) {
    const int iSaida = EmProcessoFilho([&] {
      QTimer::singleShot(0, [] { throw std::runtime_error("evento"); });
      try {
        Tipo.fEspera(iEsperaTeste);
        return 1;
      } catch (const std::runtime_error& e) {
        if (std::string(e.what()) != "evento")
          return 2;
      }
      if (!PrazoDasEsperas().isForever())
        return 3;
      if (QGuiApplication::overrideCursor())
        return 4;
      const bool bApartada = std::string(Tipo.sNome) == "task set apart";
      if (TarefasSoltas() != (bApartada ? 1 : 0))
        return 5;
      return Presas.Solta() ? 0 : 6;
    });
    // 1: the wait answered; 2: another exception; 3: a deadline left; 4: the pointer left busy;
    // 5: the task not left running; 6: it did not end once let go.
    EXPECT_EQ(iSaida, 0);
  });
}
