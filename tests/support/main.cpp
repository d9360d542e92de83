// Test entry: a QApplication (offscreen in ctest) so widget, timer and event-loop tests can run,
// its waits presented as the program presents them (the user's input dropped, the wait's window).
// The user's settings (window sizes and the like) go to a folder of the run's own, never to the
// real user's.
#include "app/widgets/JanelaEspera.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  const TEsperasNaJanela esperas;
  QTemporaryDir pastaConfiguracao;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, pastaConfiguracao.path());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pastaConfiguracao.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
