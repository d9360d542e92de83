#include "tests/support/RespostaModal.h"

#include "tests/support/Espera.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimerEvent>
#include <QWidget>

namespace {

// The cap of an answered window, a child of the window: it runs from the answer until the window
// hides (the end of its exec).
class TPrazoDeFechar : public QObject
{
public:
  explicit TPrazoDeFechar(QWidget* pJanela) : QObject(pJanela), pPvJanela(pJanela)
  {
    pJanela->installEventFilter(this);
  }

  void Arma()
  {
    if (!tmrPv.isActive())
      tmrPv.start(iEsperaTeste, this);
  }
  bool Correndo() const { return tmrPv.isActive(); }

protected:
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override
  {
    if (pObjeto == pPvJanela && pEvento->type() == QEvent::Hide)
      tmrPv.stop();
    return false;
  }

  void timerEvent(QTimerEvent* pEvento) override
  {
    if (pEvento->timerId() != tmrPv.timerId())
      return QObject::timerEvent(pEvento);
    tmrPv.stop();
    if (!pPvJanela->isVisible())
      return;
    ADD_FAILURE() << "the modal window \"" << pPvJanela->windowTitle().toStdString() << "\" ("
                  << pPvJanela->metaObject()->className() << ") was still open " << iEsperaTeste
                  << " ms after its answer";
    // The dialog's own reject may ask or refuse; the base's done always ends its exec.
    if (auto* pDialogo = qobject_cast<QDialog*>(pPvJanela))
      pDialogo->QDialog::done(QDialog::Rejected);
    else
      pPvJanela->close();
  }

private:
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
// or gave up, or with its owner.
class TEsperaModal : public QObject
{
public:
  TEsperaModal(std::function<void(QWidget*)> fResposta, QObject* pDono)
      : QObject(pDono),
        fPvResposta(std::move(fResposta)),
        pPvAnterior(QApplication::activeModalWidget()),
        pPvTeste(::testing::UnitTest::GetInstance()->current_test_info()),
        PvPrazo(iEsperaTeste)
  {
    tmrPv.start(5, this);
  }
  ~TEsperaModal() override
  {
    if (tmrPv.isActive())
      Falha("before its owner went");
  }

protected:
  void timerEvent(QTimerEvent* pEvento) override
  {
    if (pEvento->timerId() != tmrPv.timerId())
      return QObject::timerEvent(pEvento);
    // A window of a later test is not this answer's.
    QWidget* pModal = QApplication::activeModalWidget();
    const bool bMesmoTeste = ::testing::UnitTest::GetInstance()->current_test_info() == pPvTeste;
    const bool bMostrou = bMesmoTeste && pModal && pModal != pPvAnterior && pModal->isVisible();
    if (!bMostrou && bMesmoTeste && !PvPrazo.hasExpired())
      return;
    tmrPv.stop();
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
    ADD_FAILURE() << "no modal window showed for the answer of " << NomeDoTeste(pPvTeste) << " " << sQuando;
  }

  std::function<void(QWidget*)> fPvResposta;
  QPointer<QWidget> pPvAnterior;
  const ::testing::TestInfo* pPvTeste;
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
    if (!pModal || !pModal->isVisible())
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
