#pragma once
// A modal window of the system answered by the test as its user answers it. Its exec holds the
// test until the window closes, so an answer that leaves it open (a click refused, a check that
// failed before the click) would hold the test for ever: the window is then cancelled at the cap
// iEsperaTeste, failing the test, and its exec returns.

#include <QStringList>
#include <QTimer>

#include <functional>

class QObject;
class QWidget;

// fResposta answers the next modal window that shows (QApplication::activeModalWidget(), other
// than the one modal at the call and than a wait's window), and must close it. Called before the command that opens the
// window, or from a hook run just before its exec: the window is looked for every 5 ms while an
// event loop runs, its own exec's among them. A window that did not show within iEsperaTeste,
// before the test ended or before pDono went (what the answer uses), fails the test, as it ends
// at the latest (never a later test); so does one still open iEsperaTeste after its answer, or
// when its test ends.
void RespondeModal(std::function<void(QWidget*)> fResposta, QObject* pDono = nullptr);

// pJanela, just answered, must close: shown still iEsperaTeste later, or when the test ends, it
// fails the test and is cancelled (QDialog::done(Rejected), or closed), so that its exec returns.
// A window shown again after it closed is given the cap anew when answered again.
void ExigeFechamento(QWidget* pJanela);

// While it lives, every modal window that shows (but a wait's) is closed as its user closes it
// (its close button) and its title kept in lJanelas, in order; ExigeFechamento is its cap. For a command
// that must open none, or may: the test never hangs on a window it did not answer.
class TVigiaModal
{
public:
  TVigiaModal();
  TVigiaModal(const TVigiaModal&) = delete;
  TVigiaModal& operator=(const TVigiaModal&) = delete;

  QStringList lJanelas;

private:
  QTimer tmrPv;
};
