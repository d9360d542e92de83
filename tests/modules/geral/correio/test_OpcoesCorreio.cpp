// The mail options on a test database: the interval of the new-message check stored for the user,
// shown again, refused out of its range, and stored only when changed.
#include "tests/modules/geral/correio/CorreioTeste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cstdio>

namespace {

// The window's tests, a suite of their own on the mail's fixture.
using OpcoesCorreio = Correio;

TEST_F(OpcoesCorreio, OpcoesGravamOIntervalo)
{
  TfrmOpcoesCorreio frm(Apl(), *dm);
  frm.FormShow();
  EXPECT_EQ(frm.edtIntervaloMsg->value(), 5);
  EXPECT_FALSE(frm.btnOk->isEnabled());
  frm.edtIntervaloMsg->setValue(12);
  EXPECT_TRUE(frm.btnOk->isEnabled());
  frm.btnOkClick();
  EXPECT_EQ(con.Valor("select INTERVALO_MSG from GER_USUARIO where USUARIO = 1").toInt(), 12);
  EXPECT_EQ(Mensagens().last(),
            u"A aplicação precisa ser reinicializada para que as novas configurações sejam aplicadas.");
}

// A value typed and saved is what the dialog shows when opened again, as the database holds it.
TEST_F(OpcoesCorreio, OpcoesReabertasMostramOIntervaloGravado)
{
  const auto guardado = [this] { return con.Valor("select INTERVALO_MSG from GER_USUARIO where USUARIO = 1").toInt(); };
  {
    TfrmOpcoesCorreio frm(Apl(), *dm);
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm, iEsperaTeste));
    EXPECT_EQ(frm.edtIntervaloMsg->value(), guardado());
    frm.edtIntervaloMsg->setFocus();
    QTest::keyClick(frm.edtIntervaloMsg, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(frm.edtIntervaloMsg, "25");
    QTest::mouseClick(frm.btnOk, Qt::LeftButton);
    EXPECT_EQ(frm.result(), QDialog::Accepted);
  }
  EXPECT_EQ(guardado(), 25);
  // The module's user list, which the main window's message timer reads, holds it too.
  TClientDataSet* cdsUsuarios = dm->Cds("cdsUsuarioCon");
  ASSERT_TRUE(cdsUsuarios->Locate("USUARIO", 1));
  EXPECT_EQ(cdsUsuarios->FieldByName("INTERVALO_MSG")->AsInteger(), 25);
  TfrmOpcoesCorreio frm(Apl(), *dm);
  frm.show();
  EXPECT_EQ(frm.edtIntervaloMsg->value(), 25);
  EXPECT_FALSE(frm.btnOk->isEnabled());
}

// The interval typed from the keyboard: a value out of the range 1-99 (or none), confirmed by
// Enter or by OK, is refused with the range named, the text and the keyboard left in the box, and
// nothing is stored or told as stored; OK stays disabled while the box shows no new value of the
// range. A value of the range is stored and only then the restart is asked for.
TEST_F(OpcoesCorreio, OpcoesForaDaFaixaRecusadas)
{
  const auto guardado = [this] { return con.Valor("select INTERVALO_MSG from GER_USUARIO where USUARIO = 1").toInt(); };
  ASSERT_EQ(guardado(), 5);
  const QString sReinicio =
      u"A aplicação precisa ser reinicializada para que as novas configurações sejam aplicadas."_qs;
  enum TComo { Enter, CliqueOk };
  const struct
  {
    const char* sDigitado;
    TComo eComo;
    bool bOk;           // OK enabled with the text typed
    const char* sAviso; // refusal told; null: none
    int iGravado;       // INTERVALO_MSG afterwards
  } Casos[] = {
      {"0", Enter, false, "O valor deve estar entre 1 e 99.", 5},
      {"", Enter, false, "O valor deve estar entre 1 e 99.", 5},
      {"0", CliqueOk, false, nullptr, 5},
      {"5", Enter, false, nullptr, 5},
      {"12", Enter, true, nullptr, 12},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(std::string(c.sDigitado) + (c.eComo == Enter ? " Enter" : " OK"));
    dialogos.Mensagens.clear();
    TfrmOpcoesCorreio frm(Apl(), *dm);
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm, iEsperaTeste));
    frm.edtIntervaloMsg->setFocus();
    QTest::keyClick(frm.edtIntervaloMsg, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(frm.edtIntervaloMsg, Qt::Key_Delete);
    QTest::keyClicks(frm.edtIntervaloMsg, QString::fromLatin1(c.sDigitado));
    EXPECT_EQ(frm.btnOk->isEnabled(), c.bOk);
    if (c.eComo == Enter)
      QTest::keyClick(frm.edtIntervaloMsg, Qt::Key_Return);
    else
      QTest::mouseClick(frm.btnOk, Qt::LeftButton);
    EXPECT_EQ(guardado(), c.iGravado);
    if (c.iGravado != 5) {
      EXPECT_EQ(Mensagens().join(u'|'), sReinicio);
      EXPECT_EQ(frm.result(), QDialog::Accepted);
      continue;
    }
    EXPECT_EQ(Mensagens().join(u'|').toStdString(), c.sAviso ? c.sAviso : "");
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(frm.edtIntervaloMsg->text(), QString::fromLatin1(c.sDigitado));
    EXPECT_EQ(QApplication::focusWidget(), frm.edtIntervaloMsg);
  }
}

// A value the database refuses, or a user without a row, is not stored: no restart is asked for,
// the user is told and the dialog stays open.
TEST_F(OpcoesCorreio, OpcoesNaoGravadasNaoPedemReinicio)
{
  Banco().Executa({"create exception E_INTERVALO 'intervalo recusado'",
                   "create trigger T_INTERVALO for GER_USUARIO before update as "
                   "begin if (new.INTERVALO_MSG is distinct from old.INTERVALO_MSG) then exception E_INTERVALO; end"});
  const QString sNaoGravado = u"Não foi possível gravar o intervalo de verificação de mensagens."_qs;
  TfrmOpcoesCorreio frm(Apl(), *dm);
  frm.show();
  frm.edtIntervaloMsg->setValue(12);
  frm.btnOkClick();
  EXPECT_EQ(con.Valor("select INTERVALO_MSG from GER_USUARIO where USUARIO = 1").toInt(), 5);
  ASSERT_FALSE(Mensagens().isEmpty());
  EXPECT_TRUE(Mensagens().last().startsWith(sNaoGravado)) << Mensagens().last().toStdString();
  EXPECT_TRUE(Mensagens().last().contains(u"intervalo recusado"_qs)) << Mensagens().last().toStdString();
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
  EXPECT_TRUE(frm.isVisible());
  EXPECT_NE(frm.result(), QDialog::Accepted);

  Entra(9); // no row of its own
  frm.btnOkClick();
  EXPECT_TRUE(Mensagens().last().startsWith(sNaoGravado)) << Mensagens().last().toStdString();
  EXPECT_FALSE(Mensagens().contains(
      u"A aplicação precisa ser reinicializada para que as novas configurações sejam aplicadas."_qs));
  EXPECT_TRUE(frm.isVisible());
}

} // namespace
