// The waits of a thread one inside another: a wait an event of another begins (a task set apart,
// a pause) ends by that one's deadline and says so, and the outer one ends by its own; a wait
// begun once that deadline passed starts nothing.

#include "network/EsperaApartada.h"
#include "tests/network/EsperaDeOutraChamada.h"
#include "tests/support/Espera.h"
#include "tests/support/TarefasSoltas.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace {

constexpr int iExterna = 300;  // ms of the outer wait
constexpr int iInterna = 3000; // ms of the wait an event of it begins

// Tasks that run until the test lets them go (the cap at the latest).
class TTarefasPresas
{
public:
  TTarefaApartada Tarefa() const
  {
    return {[f = fSolta] { f.wait_for(std::chrono::milliseconds(iEsperaTeste)); }, {}, {}};
  }
  // Lets them go, and waits (within the cap) for those left running to end: false when one did not.
  bool Solta()
  {
    pSolta.set_value();
    return AguardaTarefasSoltas();
  }

private:
  std::promise<void> pSolta;
  std::shared_future<void> fSolta = pSolta.get_future().share();
};

} // namespace

// Each outer wait of 300 ms (a task set apart, a pause, a network transfer) with each wait of 3 s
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
         EXPECT_EQ(EsperaApartada(Presas.Tarefa(), QDeadlineTimer(iExterna, Qt::PreciseTimer), QEventLoop::AllEvents),
                   TFimEspera::Prazo);
       }},
      {"pause",
       [](const std::function<void()>& fEvento) {
         QTimer::singleShot(0, fEvento);
         EXPECT_EQ(EsperaAte(QDeadlineTimer(iExterna, Qt::PreciseTimer), QEventLoop::AllEvents), TFimEspera::Prazo);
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
         return EsperaApartada(Presas.Tarefa(), QDeadlineTimer(iInterna, Qt::PreciseTimer), QEventLoop::AllEvents);
       }},
      {"pause", [] { return EsperaAte(QDeadlineTimer(iInterna, Qt::PreciseTimer), QEventLoop::AllEvents); }},
  };
  for (const auto& e : Externas)
    for (const auto& i : Internas) {
      SCOPED_TRACE(std::string(i.sInterna) + " inside a " + e.sExterna);
      bool bInternaTerminou = false;
      bool bTardiaExecutada = false;
      QElapsedTimer Relogio;
      Relogio.start();
      e.fExterna([&] {
        EXPECT_EQ(i.fInterna(), TFimEspera::Interrompida);
        EXPECT_EQ(TextoEsperaInterrompida(), QStringLiteral("a espera pela resposta foi interrompida: a espera em "
                                                            "que esta começou chegou ao seu limite de tempo"));
        bInternaTerminou = true;
        // The outer wait's deadline passed: a task begun now is not started.
        EXPECT_EQ(
            EsperaApartada({[&] { bTardiaExecutada = true; }, {}, {}}, QDeadlineTimer(iInterna), QEventLoop::AllEvents),
            TFimEspera::Interrompida);
      });
      const qint64 iMs = Relogio.elapsed();
      RecordProperty(std::string("ms_ate_o_fim, ") + i.sInterna + " inside a " + e.sExterna, int(iMs));
      EXPECT_TRUE(bInternaTerminou);
      EXPECT_FALSE(bTardiaExecutada);
      EXPECT_GE(iMs, iExterna);
      EXPECT_LT(iMs, (iExterna + iInterna) / 2) << "the outer wait was held by the one begun inside it";
    }
  EXPECT_TRUE(Presas.Solta()) << "a task left running did not end";
}
