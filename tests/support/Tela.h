#pragma once
// The screen the suites of windows lay their windows out on: 1366 by 768 pixels, a common laptop's.
// The offscreen platform takes it from tests/support/tela1366x768.json, which the ctest environment
// of those suites names (QT_QPA_PLATFORM=offscreen:configfile=...); its own screen is 800 by 800.
// Windows there have a frame of 2 pixels a side, so that a window's frame and its contents differ.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

inline ::testing::AssertionResult NaTelaDe1366x768()
{
  const QScreen* pTela = QGuiApplication::primaryScreen();
  if (pTela && pTela->geometry() == QRect(0, 0, 1366, 768))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the screen is not the one of 1366x768 (QT_QPA_PLATFORM=offscreen:configfile=tests/support/"
            "tela1366x768.json, as ctest runs the suite)";
}

// The window's frame inside the available area of its screen.
inline ::testing::AssertionResult DentroDaTela(const QWidget* pJanela)
{
  const QRect area = pJanela->screen()->availableGeometry();
  const QRect moldura = pJanela->frameGeometry();
  if (area.contains(moldura))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << pJanela->windowTitle().toStdString() << ": frame at " << moldura.x() << ','
                                       << moldura.y() << ' ' << moldura.width() << 'x' << moldura.height()
                                       << " outside the screen's area " << area.width() << 'x' << area.height();
}

// A control of a window on screen wholly inside the available area of the screen (a button the
// user can reach).
inline ::testing::AssertionResult AoAlcance(const QWidget* pControle)
{
  const QRect r(pControle->mapToGlobal(QPoint(0, 0)), pControle->size());
  if (pControle->isVisible() && pControle->screen()->availableGeometry().contains(r))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << pControle->objectName().toStdString() << " '"
                                       << pControle->property("text").toString().toStdString() << "' at " << r.x()
                                       << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
