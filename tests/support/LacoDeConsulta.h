#pragma once
// A polling loop (a wait up to a limit of its own, looking now and then whether what it waits for
// came: a question's answer, a program's end) and the waits of its thread: it is one wait, until
// its limit. A pause an event of it begins keeps the loop's limit, not a look's; a wait the loop
// is in cuts it at its own end, and the loop tells so. fLaco runs the loop and checks what it
// answers.

#include "network/Esperas.h"
#include "tests/support/TempoMedido.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTimer>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

inline void PrintTo(TFimEspera Fim, std::ostream* pSaida)
{
  *pSaida << (Fim == TFimEspera::Terminou       ? "Terminou"
              : Fim == TFimEspera::Prazo        ? "Prazo"
              : Fim == TFimEspera::Interrompida ? "Interrompida"
                                                : "Cancelada");
}

// An event of the loop (iLimite ms of its own, nothing coming), once the loop waits (its deadline
// published, and fNoLaco tells it is the loop's wait, not one of what comes before it: a web call),
// begins a pause: one of a third of the loop's limit runs its own length; one of three times it is
// cut at the loop's end, which comes near its limit.
inline void ConferePausaDentroDoLaco(
    const std::function<void()>& fLaco, int iLimite, const std::function<bool()>& fNoLaco = [] { return true; })
{
  const struct
  {
    int iPausa;
    TFimEspera Fim;
  } Casos[] = {{iLimite / 3, TFimEspera::Prazo}, {3 * iLimite, TFimEspera::Interrompida}};
  for (const auto& c : Casos) {
    SCOPED_TRACE("a pause of " + std::to_string(c.iPausa) + " ms in a loop of " + std::to_string(iLimite) + " ms");
    std::optional<TFimEspera> Fim;
    qint64 iPausaMs = -1;
    // Looks every 10 ms whether the loop waits: a time of the test's own, the loop's looks apart.
    QTimer tmrEvento;
    tmrEvento.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tmrEvento, &QTimer::timeout, [&] {
      if (PrazoDasEsperas().isForever() || !fNoLaco())
        return;
      tmrEvento.stop();
      TTempoMedido Relogio;
      Fim = EsperaAte(QDeadlineTimer(c.iPausa, Qt::PreciseTimer));
      iPausaMs = Relogio.Ms();
    });
    TTempoMedido Relogio;
    tmrEvento.start(10);
    fLaco();
    const qint64 iLacoMs = Relogio.Ms();
    const qint64 iLacoMsSemFila = Relogio.SemFila();
    if (!Fim) {
      ADD_FAILURE() << "the loop never waited as a wait of its thread (no deadline of its own)";
      continue;
    }
    EXPECT_EQ(*Fim, c.Fim) << "the pause ended after " << iPausaMs << " ms ("
                           << (*Fim == TFimEspera::Prazo ? "its own length" : "cut short") << ")";
    EXPECT_GE(iLacoMs, iLimite);
    // Kept, the pause begun inside the loop would hold it past 3 * iLimite.
    EXPECT_LT(iLacoMsSemFila, 2 * iLimite) << "the loop was held by the pause begun inside it";
  }
}

// The loop (iLimite ms of its own) begun by an event of a pause of iExterna ms ends with that pause,
// well before its own limit; the pause ends near its own time.
inline void ConfereLacoDentroDeUmaPausa(const std::function<void()>& fLaco, int iExterna, int iLimite)
{
  bool bLacoTerminou = false;
  QTimer tmrEvento;
  tmrEvento.setSingleShot(true);
  QObject::connect(&tmrEvento, &QTimer::timeout, [&] {
    fLaco();
    bLacoTerminou = true;
  });
  tmrEvento.start(0);
  TTempoMedido Relogio;
  EXPECT_EQ(EsperaAte(QDeadlineTimer(iExterna, Qt::PreciseTimer)), TFimEspera::Prazo);
  const qint64 iMs = Relogio.Ms();
  const qint64 iMsSemFila = Relogio.SemFila();
  EXPECT_TRUE(bLacoTerminou);
  EXPECT_GE(iMs, iExterna);
  EXPECT_LT(iMsSemFila, (iExterna + iLimite) / 2) << "the pause was held by the loop begun inside it";
}
