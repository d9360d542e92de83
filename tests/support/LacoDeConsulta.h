#pragma once
// A polling loop (a wait up to a limit of its own, looking now and then whether what it waits for
// came: a question's answer, a program's end) and the waits of its thread: it is one wait, until
// its limit. A pause an event of it begins keeps the loop's limit, not a look's; a wait the loop
// is in cuts it at its own end, and the loop tells so. fLaco runs the loop and checks what it
// answers.

#include "network/ApresentacaoEsperas.h"
#include "network/Esperas.h"
#include "tests/support/TempoMedido.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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

// The waits of the calling thread while this lives, as they are presented (Esperas.h: each wait
// that keeps the thread busy, from its start to its end), the presentation before going on as it
// was: each one's depth (1: no other wait of the thread was open) and its length less what the
// thread waited for a processor meanwhile (TTempoMedido).
class TEsperasVistas : public TApresentacaoEsperas
{
public:
  struct TVista
  {
    int iProfundidade = 0;
    qint64 iSemFila = -1; // -1 while it lasts
  };

  TEsperasVistas() : pPvAnterior(InstalaApresentacaoEsperas(this)) {}
  ~TEsperasVistas() override { InstalaApresentacaoEsperas(pPvAnterior); }
  TEsperasVistas(const TEsperasVistas&) = delete;
  TEsperasVistas& operator=(const TEsperasVistas&) = delete;

  std::unique_ptr<TVistaEspera> Mostra(const QString& sDescricao, bool bImediata) override
  {
    lPvVistas.push_back({iPvAbertas + 1, -1});
    return std::make_unique<TRegistro>(*this, lPvVistas.size() - 1,
                                       pPvAnterior ? pPvAnterior->Mostra(sDescricao, bImediata) : nullptr);
  }

  const std::vector<TVista>& Vistas() const { return lPvVistas; }

private:
  class TRegistro : public TVistaEspera
  {
  public:
    TRegistro(TEsperasVistas& Dono, size_t iVista, std::unique_ptr<TVistaEspera> pAnterior)
        : Dono(Dono), iVista(iVista), pAnterior(std::move(pAnterior))
    {
      ++Dono.iPvAbertas;
    }
    ~TRegistro() override
    {
      Dono.lPvVistas[iVista].iSemFila = Tempo.SemFila();
      --Dono.iPvAbertas;
    }
    TRegistro(const TRegistro&) = delete;
    TRegistro& operator=(const TRegistro&) = delete;

  private:
    TEsperasVistas& Dono;
    size_t iVista;
    std::unique_ptr<TVistaEspera> pAnterior;
    TTempoMedido Tempo;
  };

  TApresentacaoEsperas* pPvAnterior;
  std::vector<TVista> lPvVistas;
  int iPvAbertas = 0;
};

// The loop (iLimite ms of its own) begun by an event of a pause of iExterna ms ends with that pause,
// well before its own limit: every wait begun inside the pause lasts, less what the thread waited
// for a processor meanwhile, less than half the loop's limit (kept, the loop's wait lasts it
// whole). What the event does outside its waits (a loaded machine's starts and joins of threads)
// holds the pause as any event's work does, and is no wait: the pause ends near its own time, or
// soon after the event returned past it.
inline void ConfereLacoDentroDeUmaPausa(const std::function<void()>& fLaco, int iExterna, int iLimite)
{
  const TEsperasVistas Esperas;
  TTempoMedido Relogio;
  std::optional<TTempoMedido> DesdeOLaco;
  QTimer tmrEvento;
  tmrEvento.setSingleShot(true);
  QObject::connect(&tmrEvento, &QTimer::timeout, [&] {
    fLaco();
    DesdeOLaco.emplace();
  });
  tmrEvento.start(0);
  Relogio.Reinicia();
  EXPECT_EQ(EsperaAte(QDeadlineTimer(iExterna, Qt::PreciseTimer)), TFimEspera::Prazo);
  ASSERT_TRUE(DesdeOLaco) << "the loop had not ended when the pause did";
  // Read first: reading the other time may wait for its looks' thread, none of the time since the loop.
  const qint64 iMsAposOLaco = DesdeOLaco->SemFila();
  const qint64 iMs = Relogio.Ms();
  const qint64 iMsSemFila = Relogio.SemFila();
  EXPECT_GE(iMs, iExterna);
  for (const TEsperasVistas::TVista& v : Esperas.Vistas())
    if (v.iProfundidade > 1)
      EXPECT_LT(v.iSemFila, iLimite / 2) << "a wait begun inside the pause outlasted it";
  EXPECT_LT(std::min(iMsSemFila - iExterna, iMsAposOLaco), iExterna / 2)
      << "the pause was held past its time and past its event's end (" << iMs << " ms in all)";
}
