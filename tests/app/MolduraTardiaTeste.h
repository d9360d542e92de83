#pragma once
// A window manager that frames a window only once it is on screen, as an X window manager does (it
// puts its title and borders around a window when the window is mapped, after the program laid it
// out): while it lives, each window of the program that shows is laid out without a frame and gets
// one at its first exposure. The offscreen platform's frame (2 pixels a side) stands for the
// manager's.

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

class TMolduraTardia : public QObject
{
public:
  TMolduraTardia() { QCoreApplication::instance()->installEventFilter(this); }
  ~TMolduraTardia() override { QCoreApplication::instance()->removeEventFilter(this); }
  TMolduraTardia(const TMolduraTardia&) = delete;
  TMolduraTardia& operator=(const TMolduraTardia&) = delete;

  // Whether pJanela got its frame.
  bool Emoldurada(const QWidget* pJanela) const { return lPvEmolduradas.contains(pJanela->windowHandle()); }

protected:
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override
  {
    if (pEvento->type() == QEvent::Show && pObjeto->isWidgetType()) {
      // Shown, before the window lays itself out for its screen.
      QWindow* pNativa = static_cast<QWidget*>(pObjeto)->windowHandle();
      if (static_cast<QWidget*>(pObjeto)->isWindow() && pNativa && !lPvSemMoldura.contains(pNativa)) {
        lPvSemMoldura.append(pNativa);
        DefineMoldura(pNativa, false);
      }
    } else if (pEvento->type() == QEvent::Expose && lPvSemMoldura.contains(pObjeto) && !lPvExpostas.contains(pObjeto)) {
      // The manager frames it once it is on screen, a moment later.
      QPointer<QWindow> pNativa = static_cast<QWindow*>(pObjeto);
      lPvExpostas.append(pNativa.data());
      QTimer::singleShot(0, this, [this, pNativa] {
        if (!pNativa)
          return;
        DefineMoldura(pNativa, true);
        lPvEmolduradas.append(pNativa.data());
      });
    }
    return false;
  }

private:
  // The offscreen platform gives a window its frame, or takes it away, as the window is placed: the
  // window is moved a pixel and back.
  static void DefineMoldura(QWindow* pNativa, bool bComMoldura)
  {
    pNativa->setFlag(Qt::FramelessWindowHint, !bComMoldura);
    const QPoint lugar = pNativa->position();
    pNativa->setPosition(lugar + QPoint(1, 0));
    pNativa->setPosition(lugar);
  }

  QList<QPointer<QObject>> lPvSemMoldura;
  QList<QPointer<QObject>> lPvExpostas;
  QList<QPointer<QObject>> lPvEmolduradas;
};
