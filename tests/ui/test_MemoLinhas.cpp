#include "ui/MemoLinhas.h"

#include "tests/support/Espera.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A memo over 1,000 lines its test keeps, on screen with the keyboard.
struct MemoLinhas : ::testing::Test
{
  QStringList lLinhas;
  TMemoLinhas memo;

  void SetUp() override
  {
    memo.DefineLinhas([this] { return lLinhas.size(); }, [this](qsizetype i) { return lLinhas.value(i); });
    for (int i = 0; i < 1000; ++i)
      Adiciona(u"linha %1"_qs.arg(i));
    memo.resize(400, 200);
    memo.show();
    memo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&memo, iEsperaTeste));
    memo.setFocus();
  }
  void Adiciona(const QString& s)
  {
    lLinhas << s;
    memo.LinhaAdicionada(s);
  }
  int Visiveis() const { return memo.verticalScrollBar()->pageStep(); }
};

// The bar counts rows: the last line added is in view, from the first column.
TEST_F(MemoLinhas, UltimaLinhaAdicionadaEmVista)
{
  QScrollBar* vertical = memo.verticalScrollBar();
  EXPECT_GT(Visiveis(), 1);
  EXPECT_EQ(vertical->maximum(), 1000 - Visiveis());
  vertical->setValue(0);
  memo.horizontalScrollBar()->setValue(memo.horizontalScrollBar()->maximum());
  Adiciona(QString(200, u'x'));
  EXPECT_EQ(vertical->value(), vertical->maximum());
  EXPECT_EQ(vertical->maximum(), 1001 - Visiveis());
  EXPECT_GT(memo.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(memo.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(memo.toPlainText(), lLinhas.join(u'\n'));
}

// Rows selected with the mouse and the keyboard, copied as text in order; Ctrl+A takes all.
TEST_F(MemoLinhas, SelecionaECopiaLinhas)
{
  memo.verticalScrollBar()->setValue(10);
  const int iAltura = memo.fontMetrics().lineSpacing();
  QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, QPoint(5, iAltura + iAltura / 2));
  QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(memo.TextoSelecionado(), u"linha 11\nlinha 12\nlinha 13"_qs);
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), u"linha 11\nlinha 12\nlinha 13"_qs);

  // Down without Shift starts a new selection; Ctrl+End goes to the last row.
  QTest::keyClick(&memo, Qt::Key_Down);
  EXPECT_EQ(memo.TextoSelecionado(), u"linha 14"_qs);
  QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(memo.TextoSelecionado(), lLinhas.mid(14).join(u'\n'));
  EXPECT_EQ(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());

  QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), lLinhas.join(u'\n'));

  // Emptied, nothing is selected and the bars have nothing to scroll.
  lLinhas.clear();
  memo.Esvaziada();
  EXPECT_EQ(memo.TextoSelecionado(), QString());
  EXPECT_EQ(memo.verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(memo.horizontalScrollBar()->maximum(), 0);
}

} // namespace
