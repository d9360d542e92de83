// Qt's standard dialogs in Portuguese once the program installs Qt's translation.

#include "app/widgets/TraducoesQt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTranslator>

namespace {

TEST(TraducoesQt, DialogosPadraoEmPortugues)
{
  // The file dialog's texts, which the suite's own pack texts leave to Qt.
  const auto texto = [] { return QCoreApplication::translate("QFileDialog", "Save As"); };
  ASSERT_EQ(texto(), "Save As");
  QTranslator* tradutor = InstalaTraducoesQt(qApp);
  ASSERT_NE(tradutor, nullptr) << "qtbase_pt_BR not found (Debian package qt6-translations-l10n)";
  EXPECT_TRUE(texto().startsWith("Salvar")) << texto().toStdString();
  delete tradutor;
  EXPECT_EQ(texto(), "Save As");
}

} // namespace
