#pragma once
// A message box of the dialogs' service as its user meets it on screen: its text's label, the box
// and its buttons checked within the screen, and the label's text as the user copies it.

#include "tests/support/ComandoJanela.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

// The label of the message box w once laid out, the box and each of its buttons within the screen;
// null (a failure) when w is no message box.
inline QLabel* RotuloDaCaixaNaTela(QWidget* w)
{
  auto* pBox = qobject_cast<QMessageBox*>(w);
  if (!pBox) {
    ADD_FAILURE() << "the window is no message box";
    return nullptr;
  }
  ProcessaPostados();
  auto* pRotulo = pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  EXPECT_NE(pRotulo, nullptr);
  EXPECT_TRUE(DentroDaTela(pBox));
  for (QAbstractButton* pBotao : pBox->buttons())
    EXPECT_TRUE(AoAlcance(pBotao));
  return pRotulo;
}

// What the clipboard holds once the user selected the label's whole text and copied it.
inline QString CopiaDoRotulo(QLabel* pRotulo)
{
  QGuiApplication::clipboard()->clear();
  pRotulo->setFocus();
  QTest::keyClick(pRotulo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(pRotulo, Qt::Key_C, Qt::ControlModifier);
  return QGuiApplication::clipboard()->text();
}
