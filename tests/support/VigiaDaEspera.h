#pragma once
// The window of a wait (app/widgets/JanelaEspera.h) as its user meets it: looked for every 10 ms
// while a loop of the thread runs, from the watcher's start, and answered (its Cancelar clicked,
// Esc pressed) by fResposta, given the window on top, once iJanelas of them show.

#include "app/widgets/JanelaEspera.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

class TVigiaDaEspera
{
public:
  explicit TVigiaDaEspera(std::function<void(TfrmEspera&)> fResposta = {}, int iJanelas = 1)
      : fPvResposta(std::move(fResposta)), iPvJanelas(iJanelas)
  {
    QObject::connect(&tmrPv, &QTimer::timeout, [this] { Olha(); });
    relPv.start();
    tmrPv.start(10);
  }

  bool Mostrou() const { return iPvMsAteMostrar >= 0; }
  // When they were seen, in ms from the watcher's start (-1: never).
  qint64 MsAteMostrar() const { return iPvMsAteMostrar; }
  // Their texts then, the one on top last.
  const QStringList& Textos() const { return lPvTextos; }

  // The waits' windows shown now, the one on top last.
  static QList<TfrmEspera*> Mostradas()
  {
    QList<TfrmEspera*> lJanelas;
    for (QWidget* pJanela : QApplication::topLevelWidgets())
      if (auto* pEspera = qobject_cast<TfrmEspera*>(pJanela); pEspera && pEspera->isVisible())
        lJanelas.append(pEspera);
    // The one on top is the modal window that came last.
    if (auto* pModal = qobject_cast<TfrmEspera*>(QApplication::activeModalWidget());
        pModal && lJanelas.removeOne(pModal))
      lJanelas.append(pModal);
    return lJanelas;
  }

private:
  void Olha()
  {
    const QList<TfrmEspera*> lJanelas = Mostradas();
    if (lJanelas.size() < iPvJanelas)
      return;
    tmrPv.stop();
    iPvMsAteMostrar = relPv.elapsed();
    for (const TfrmEspera* pJanela : lJanelas)
      lPvTextos.append(pJanela->lblTexto->text());
    if (fPvResposta)
      fPvResposta(*lJanelas.last());
  }

  std::function<void(TfrmEspera&)> fPvResposta;
  int iPvJanelas;
  QTimer tmrPv;
  QElapsedTimer relPv;
  qint64 iPvMsAteMostrar = -1;
  QStringList lPvTextos;
};

// The answers of its user.
inline void ClicaCancelar(TfrmEspera& Janela) { QTest::mouseClick(Janela.btnCancelar, Qt::LeftButton); }
inline void TeclaEsc(TfrmEspera& Janela) { QTest::keyClick(&Janela, Qt::Key_Escape); }
