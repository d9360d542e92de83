// Test entry: a QApplication (offscreen in ctest) so widget, timer and event-loop tests can run.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
