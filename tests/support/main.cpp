// Test entry: a QApplication (offscreen in ctest) so widget, timer and event-loop tests can run,
// its waits presented as the program presents them (the user's input dropped, the wait's window).
// The user's settings (window sizes and the like) go to a folder of the run's own, never to the
// real user's. The program's suite runs on the program's own application (EIS_APLICACAO_PROGRAMA:
// its net for the exceptions of events among it).
#include "app/widgets/JanelaEspera.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#ifdef EIS_APLICACAO_PROGRAMA
#include "updater/AplicacaoQt.h"
using TAplicacaoTeste = TAplicacaoQt;
#else
using TAplicacaoTeste = QApplication;
#endif

int main(int argc, char** argv)
{
  TAplicacaoTeste app(argc, argv);
  const TEsperasNaJanela esperas;
  QTemporaryDir pastaConfiguracao;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, pastaConfiguracao.path());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pastaConfiguracao.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
