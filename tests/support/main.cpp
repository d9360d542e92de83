// Test entry: a QApplication (offscreen in ctest) so widget, timer and event-loop tests can run.
// The user's settings (window sizes and the like) go to a folder of the run's own, never to the
// real user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QTemporaryDir pastaConfiguracao;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, pastaConfiguracao.path());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pastaConfiguracao.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
