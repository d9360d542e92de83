#include "tests/support/RespostaModal.h"

#include "app/widgets/JanelaEspera.h"
#include "tests/support/Espera.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// What a test leaves running that must end with it: the look for its window, the cap of its
// answered window. One still running when its test ends fails that test there and is ended: left
// to its timer, it would fail whichever later test next runs the event loop.
class TPendenteDoTeste
{
public:
  TPendenteDoTeste() = default;
  TPendenteDoTeste(const TPendenteDoTeste&) = delete;
  TPendenteDoTeste& operator=(const TPendenteDoTeste&) = delete;
  virtual ~TPendenteDoTeste() { Solta(); }

  // From now until Solta, ended with the test running now.
  void Prende();
  void Solta();
  const ::testing::TestInfo* Teste() const { return pPvTeste; }

  // Its test ended with it still running: fails that test and ends it (it may delete itself).
  virtual void FimDoTeste() = 0;

private:
  const ::testing::TestInfo* pPvTeste = nullptr;
  bool bPvPreso = false;
};

std::vector<TPendenteDoTeste*>& Pendentes()
{
  static std::vector<TPendenteDoTeste*> lPendentes;
  return lPendentes;
}

// Hears the end of every test. Listeners hear a test's end in the reverse order of their adding,
// so this one, added after gtest's printers, hears it before the result is printed, while a
// failure still counts for that test.
class TFimDoTeste : public ::testing::EmptyTestEventListener
{
public:
  void OnTestEnd(const ::testing::TestInfo& teste) override
  {
    std::vector<TPendenteDoTeste*>& lPendentes = Pendentes();
    const auto doTeste = [&teste](const TPendenteDoTeste* p) { return p->Teste() == &teste; };
    // Ending one may end others (a window closed takes its cap with it): looked for again each time.
    for (auto it = std::find_if(lPendentes.begin(), lPendentes.end(), doTeste); it != lPendentes.end();
         it = std::find_if(lPendentes.begin(), lPendentes.end(), doTeste)) {
      TPendenteDoTeste* pPendente = *it;
      pPendente->Solta();
      pPendente->FimDoTeste();
    }
  }
};

void TPendenteDoTeste::Prende()
{
  static std::once_flag flag;
  std::call_once(flag, [] { ::testing::UnitTest::GetInstance()->listeners().Append(new TFimDoTeste); });
  pPvTeste = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!bPvPreso)
    Pendentes().push_back(this);
  bPvPreso = true;
}

void TPendenteDoTeste::Solta()
{
  if (bPvPreso)
    std::erase(Pendentes(), this);
  bPvPreso = false;
}

// The cap of an answered window, a child of the window: it runs from the answer until the window
// hides (the end of its exec).
class TPrazoDeFechar : public QObject, public TPendenteDoTeste
{
public:
  explicit TPrazoDeFechar(QWidget* pJanela) : QObject(pJanela), pPvJanela(pJanela)
  {
    pJanela->installEventFilter(this);
  }

  void Arma()
  {
    if (tmrPv.isActive())
      return;
    tmrPv.start(iEsperaTeste, this);
    Prende();
  }
  bool Correndo() const { return tmrPv.isActive(); }

  void FimDoTeste() override
  {
    tmrPv.stop();
    if (pPvJanela->isVisible())
      Cancela("when " + NomeDoTeste(Teste()) + " ended");
  }

protected:
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override
  {
    if (pObjeto == pPvJanela && pEvento->type() == QEvent::Hide) {
      tmrPv.stop();
      Solta();
    }
    return false;
  }

  void timerEvent(QTimerEvent* pEvento) override
  {
    if (pEvento->timerId() != tmrPv.timerId())
      return QObject::timerEvent(pEvento);
    tmrPv.stop();
    Solta();
    if (pPvJanela->isVisible())
      Cancela(std::to_string(iEsperaTeste) + " ms after its answer");
  }

private:
  // Fails the test and ends the window's exec.
  void Cancela(const std::string& sQuando)
  {
    ADD_FAILURE() << "the modal window \"" << pPvJanela->windowTitle().toStdString() << "\" ("
                  << pPvJanela->metaObject()->className() << ") was still open " << sQuando;
    // The dialog's own reject may ask or refuse; the base's done always ends its exec.
    if (auto* pDialogo = qobject_cast<QDialog*>(pPvJanela))
      pDialogo->QDialog::done(QDialog::Rejected);
    else
      pPvJanela->close();
  }

  QWidget* pPvJanela;
  QBasicTimer tmrPv;
};

// The cap of pJanela, if it was given one. A class with no meta-object of its own: findChild would
// take any child for it, so the children are told apart by their type.
TPrazoDeFechar* Prazo(QWidget* pJanela)
{
  for (QObject* pFilho : pJanela->children())
    if (auto* pPrazo = dynamic_cast<TPrazoDeFechar*>(pFilho))
      return pPrazo;
  return nullptr;
}

// The look for the next modal window, every 5 ms; it goes once it gave the window to the answer
// or gave up, or with its owner or its test.
class TEsperaModal : public QObject, public TPendenteDoTeste
{
public:
  TEsperaModal(std::function<void(QWidget*)> fResposta, QObject* pDono)
      : QObject(pDono),
        fPvResposta(std::move(fResposta)),
        pPvAnterior(QApplication::activeModalWidget()),
        PvPrazo(iEsperaTeste)
  {
    Prende();
    tmrPv.start(5, this);
  }
  ~TEsperaModal() override
  {
    if (tmrPv.isActive())
      Falha("before its owner went");
  }

  void FimDoTeste() override
  {
    tmrPv.stop();
    Falha("before the test ended");
    delete this;
  }

protected:
  void timerEvent(QTimerEvent* pEvento) override
  {
    if (pEvento->timerId() != tmrPv.timerId())
      return QObject::timerEvent(pEvento);
    // A window of a later test is not this answer's (a look made outside any test), nor is a
    // wait's.
    QWidget* pModal = QApplication::activeModalWidget();
    if (JanelaDeEspera(pModal))
      pModal = nullptr;
    const bool bMesmoTeste = ::testing::UnitTest::GetInstance()->current_test_info() == Teste();
    const bool bMostrou = bMesmoTeste && pModal && pModal != pPvAnterior && pModal->isVisible();
    if (!bMostrou && bMesmoTeste && !PvPrazo.hasExpired())
      return;
    tmrPv.stop();
    Solta();
    // The answer may wait in an event loop that deletes what is left to delete (qWaitFor): it runs
    // from here, this object gone meanwhile.
    const std::function<void(QWidget*)> fResposta = std::move(fPvResposta);
    deleteLater();
    if (!bMostrou) {
      Falha(bMesmoTeste ? "within the cap" : "before that test ended");
      return;
    }
    // The answer may run a window of its own: the cap runs from before it.
    ExigeFechamento(pModal);
    fResposta(pModal);
  }

private:
  void Falha(const char* sQuando) const
  {
    ADD_FAILURE() << "no modal window showed for the answer of " << NomeDoTeste(Teste()) << " " << sQuando;
  }

  std::function<void(QWidget*)> fPvResposta;
  QPointer<QWidget> pPvAnterior;
  QDeadlineTimer PvPrazo;
  QBasicTimer tmrPv;
};

} // namespace

void RespondeModal(std::function<void(QWidget*)> fResposta, QObject* pDono)
{
  new TEsperaModal(std::move(fResposta), pDono);
}

void ExigeFechamento(QWidget* pJanela)
{
  TPrazoDeFechar* pPrazo = Prazo(pJanela);
  if (!pPrazo)
    pPrazo = new TPrazoDeFechar(pJanela);
  pPrazo->Arma();
}

TVigiaModal::TVigiaModal()
{
  QObject::connect(&tmrPv, &QTimer::timeout, [this] {
    QWidget* pModal = QApplication::activeModalWidget();
    // A wait's window ends with its wait.
    if (!pModal || !pModal->isVisible() || JanelaDeEspera(pModal))
      return;
    // A window closed already and not yet gone is left to its cap.
    if (TPrazoDeFechar* pPrazo = Prazo(pModal); pPrazo && pPrazo->Correndo())
      return;
    lJanelas << pModal->windowTitle();
    ExigeFechamento(pModal);
    pModal->close();
  });
  tmrPv.start(5);
}
