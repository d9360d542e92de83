// Entries shown whole where the screen leaves room for them: a dialog laid out as the pickers are
// (a list beside a box of entries and the buttons), near the right edge of the screen of 1366 by 768,
// driven from the keyboard. What the box writes is read from its painting; the dialog's frame and
// its buttons are compared with the screen's available area.

#include "tests/support/ComandoJanela.h"
#include "tests/support/Espera.h"
#include "tests/support/ImpressaoQt.h"
#include "tests/support/LarguraMostrada.h"
#include "tests/support/Tela.h"
#include "tests/support/TextoPintado.h"

#include "app/widgets/LarguraEntradas.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace {

struct DialogoEntradas
{
  QDialog dlg;
  QListWidget* lista = new QListWidget(&dlg);
  TCaixaEntradas* caixa = new TCaixaEntradas(&dlg);
  QPushButton* ok = new QPushButton(QStringLiteral("OK"), &dlg);
  QPushButton* cancelar = new QPushButton(QStringLiteral("Cancelar"), &dlg);

  DialogoEntradas()
  {
    dlg.setWindowTitle(QStringLiteral("Entradas"));
    auto* l = new QHBoxLayout(&dlg);
    l->addWidget(lista);
    auto* coluna = new QGridLayout;
    coluna->addWidget(caixa, 0, 0, 1, 2);
    coluna->addWidget(ok, 1, 0);
    coluna->addWidget(cancelar, 1, 1);
    coluna->setRowStretch(2, 1);
    l->addLayout(coluna);
  }
  // On screen at that place, the keyboard in it.
  bool Mostra(const QPoint& pos)
  {
    dlg.move(pos);
    dlg.show();
    dlg.activateWindow();
    return QTest::qWaitForWindowActive(&dlg, iEsperaTeste);
  }
};

// The box shows the entry chosen, not the widest of its list: a short one leaves the dialog as it
// opened; a long one that fits widens it, moved inside the screen from the right edge, and is
// written whole; one wider than the screen is elided, whole in the box's tip (and the list's entry's),
// the dialog no wider than the screen and its buttons within reach; the short one again brings the
// dialog back to the width it opened with, but a width the user gave it stays. The list keeps its
// width.
TEST(LarguraEntradas, CaixaMostraAEntradaEscolhidaInteiraOndeCabe)
{
  ASSERT_TRUE(NaTelaDe1366x768());
  const QString sCurta = QStringLiteral("[1.1] Matriz");
  const QString sLonga =
      QStringLiteral("[1.2] Filial Norte Comércio de Peças e Serviços Automotivos da Zona Oeste Ltda");
  const QString sEnorme = QStringLiteral("[1.3] ") + QString(150, u'W');
  DialogoEntradas d;
  d.lista->addItems({QStringLiteral("ANA"), QStringLiteral("BETO")});
  d.caixa->addItems({sCurta, sLonga, sEnorme});
  // Opened against the screen's right edge.
  ASSERT_TRUE(d.Mostra(QPoint(1366 - 460, 300)));
  ASSERT_TRUE(DentroDaTela(&d.dlg));
  const int iLista = d.lista->width();
  const int iAbertura = d.dlg.width();
  const struct
  {
    Qt::Key Tecla;
    QString sEntrada;
    bool bInteira;
    bool bAlarga; // wider than it opened
  } Casos[] = {
      {Qt::Key_Home, sCurta, true, false},
      {Qt::Key_Down, sLonga, true, true},
      {Qt::Key_Down, sEnorme, false, true},
      {Qt::Key_Home, sCurta, true, false},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sEntrada.left(20).toStdString());
    d.caixa->setFocus();
    QTest::keyClick(d.caixa, c.Tecla);
    ASSERT_EQ(d.caixa->currentText(), c.sEntrada);
    // The window takes its new size and lays itself out.
    ProcessaPostados();
    EXPECT_TRUE(QTest::qWaitFor([&] { return DentroDaTela(&d.dlg); }, iEsperaTeste)) << DentroDaTela(&d.dlg).message();
    EXPECT_TRUE(AoAlcance(d.ok));
    EXPECT_TRUE(AoAlcance(d.cancelar));
    // The dialog follows the entry chosen, and the list keeps its width.
    if (c.bAlarga)
      EXPECT_GT(d.dlg.width(), iAbertura);
    else
      EXPECT_EQ(d.dlg.width(), iAbertura);
    EXPECT_GE(d.lista->width(), iLista);
    const QStringList lPintados = TextosPintados(d.caixa);
    ASSERT_EQ(lPintados.size(), 1);
    const int iMostrada = LarguraMostradaDoTexto(d.caixa);
    if (c.bInteira) {
      EXPECT_EQ(lPintados[0], c.sEntrada);
      EXPECT_GE(iMostrada, d.caixa->fontMetrics().horizontalAdvance(c.sEntrada));
      EXPECT_EQ(d.caixa->toolTip(), QString());
    } else {
      EXPECT_TRUE(lPintados[0].endsWith(QChar(0x2026))) << lPintados[0].toStdString();
      EXPECT_TRUE(c.sEntrada.startsWith(lPintados[0].chopped(1)));
      EXPECT_LE(d.caixa->fontMetrics().horizontalAdvance(lPintados[0]), iMostrada);
      EXPECT_EQ(d.caixa->toolTip(), c.sEntrada);
    }
  }
  EXPECT_EQ(d.caixa->itemData(0, Qt::ToolTipRole), QVariant());
  EXPECT_EQ(d.caixa->itemData(2, Qt::ToolTipRole).toString(), sEnorme);

  // The long entry again, the dialog widened by the user past it: the short one leaves that width.
  QTest::keyClick(d.caixa, Qt::Key_Down);
  ASSERT_EQ(d.caixa->currentText(), sLonga);
  ProcessaPostados();
  const int iDoUsuario = d.dlg.width() + 100;
  d.dlg.resize(iDoUsuario, d.dlg.height());
  ProcessaPostados();
  QTest::keyClick(d.caixa, Qt::Key_Home);
  ASSERT_EQ(d.caixa->currentText(), sCurta);
  ProcessaPostados();
  EXPECT_EQ(d.dlg.width(), iDoUsuario);
  EXPECT_TRUE(QTest::qWaitFor([&] { return DentroDaTela(&d.dlg); }, iEsperaTeste)) << DentroDaTela(&d.dlg).message();
}

// Where the user put the dialog, and the width he dragged it to, are where it narrows back to, on
// the screen the suite runs on (1366 by 768, and 800 by 600: tests/ui/CMakeLists.txt): against the
// screen's right edge (where widening pushes it left) or at its left (where it widens in place), as
// it opened or dragged 150 px wider. The long entry widens it, the one wider than the screen widens
// it to the screen's width against its left edge, the long one again narrows it to where widening
// from the user's place to that width puts it (its left edge the user's, moved left only as far as
// the screen's right edge needs), and the short one brings it back to the user's width and place,
// OK and Cancelar where they were before it widened. Each place is worked out from the screen's
// area, the window's frame and the user's place.
TEST(LarguraEntradasNaTela, EstreitaDeVoltaAoLugarDoUsuario)
{
  const QString sCurta = QStringLiteral("[1.1] Matriz");
  const QString sLonga =
      QStringLiteral("[1.2] Filial Norte Comércio de Peças e Serviços Automotivos da Zona Oeste Ltda");
  const QString sEnorme = QStringLiteral("[1.3] ") + QString(150, u'W');
  const struct
  {
    const char* sCaso;
    bool bDireita; // against the screen's right edge, else at its left
    int iArrasto;  // px the user dragged it wider after it opened
  } Casos[] = {
      {"à direita, como abriu", true, 0},
      {"à direita, arrastada", true, 150},
      {"à esquerda, arrastada", false, 150},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    DialogoEntradas d;
    d.lista->addItems({QStringLiteral("ANA"), QStringLiteral("BETO")});
    d.caixa->addItems({sCurta, sLonga, sEnorme});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(d.Mostra(area.topLeft() + QPoint(0, 40)));
    ProcessaPostados();
    const QMargins moldura(d.dlg.geometry().left() - d.dlg.frameGeometry().left(),
                           d.dlg.geometry().top() - d.dlg.frameGeometry().top(),
                           d.dlg.frameGeometry().right() - d.dlg.geometry().right(),
                           d.dlg.frameGeometry().bottom() - d.dlg.geometry().bottom());
    // The room of the window itself: the screen's area less its frame.
    const QRect livre = area.marginsRemoved(moldura);
    // The user's place: its width, then its left edge.
    const int iUsuario = d.dlg.width() + c.iArrasto;
    const int iEsquerda = c.bDireita ? livre.right() + 1 - iUsuario : livre.left();
    d.dlg.setGeometry(iEsquerda, d.dlg.y(), iUsuario, d.dlg.height());
    ProcessaPostados();
    ASSERT_EQ(d.dlg.geometry().left(), iEsquerda);
    ASSERT_EQ(d.dlg.width(), iUsuario);
    const QPoint ok = d.ok->mapToGlobal(QPoint());
    const QPoint cancelar = d.cancelar->mapToGlobal(QPoint());
    const auto Escolhe = [&](Qt::Key Tecla, const QString& sEntrada) {
      d.caixa->setFocus();
      QTest::keyClick(d.caixa, Tecla);
      ASSERT_EQ(d.caixa->currentText(), sEntrada);
      ProcessaPostados();
      EXPECT_TRUE(DentroDaTela(&d.dlg));
    };
    // Where widening from the user's place to the dialog's width puts it.
    const auto EsquerdaEsperada = [&] { return std::min(iEsquerda, livre.right() + 1 - d.dlg.width()); };

    Escolhe(Qt::Key_Down, sLonga);
    const int iLonga = d.dlg.width();
    EXPECT_GT(iLonga, iUsuario);
    EXPECT_EQ(d.dlg.geometry().left(), EsquerdaEsperada());
    Escolhe(Qt::Key_Down, sEnorme);
    EXPECT_EQ(d.dlg.width(), livre.width());
    EXPECT_EQ(d.dlg.geometry().left(), livre.left());
    Escolhe(Qt::Key_Up, sLonga);
    EXPECT_EQ(d.dlg.width(), iLonga);
    EXPECT_EQ(d.dlg.geometry().left(), EsquerdaEsperada());
    Escolhe(Qt::Key_Home, sCurta);
    EXPECT_EQ(d.dlg.width(), iUsuario);
    EXPECT_EQ(d.dlg.geometry().left(), iEsquerda);
    EXPECT_EQ(d.ok->mapToGlobal(QPoint()), ok);
    EXPECT_EQ(d.cancelar->mapToGlobal(QPoint()), cancelar);
  }
}

// A list of logins shows its widest entry whole beside its check box; an entry wider than the screen
// leaves is elided, whole in its tip, and the dialog stays on the screen.
TEST(LarguraEntradas, ListaMostraSuasEntradasInteirasOndeCabem)
{
  ASSERT_TRUE(NaTelaDe1366x768());
  const QString sLogin = QStringLiteral("MAXIMILIANO.WANDERLEY.MONTEIRO");
  const QString sEnorme = QString(200, u'W');
  DialogoEntradas d;
  d.caixa->addItem(QStringLiteral("[1.1] Matriz"));
  ASSERT_TRUE(d.Mostra(QPoint(1366 - 460, 300)));
  for (const QString& s : {QStringLiteral("ANA"), sLogin, sEnorme}) {
    auto* item = new QListWidgetItem(s, d.lista);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  MostraEntradasInteiras(d.lista);
  ProcessaPostados();
  EXPECT_TRUE(QTest::qWaitFor([&] { return DentroDaTela(&d.dlg); }, iEsperaTeste)) << DentroDaTela(&d.dlg).message();
  EXPECT_TRUE(AoAlcance(d.ok));
  EXPECT_TRUE(AoAlcance(d.cancelar));
  const int iLogin =
      d.lista->fontMetrics().horizontalAdvance(sLogin) + d.lista->style()->pixelMetric(QStyle::PM_IndicatorWidth);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return LarguraMostrada(d.lista->viewport(), d.lista->viewport()->rect()) >= iLogin; }, iEsperaTeste));
  EXPECT_EQ(d.lista->item(0)->toolTip(), QString());
  EXPECT_EQ(d.lista->item(1)->toolTip(), QString());
  EXPECT_EQ(d.lista->item(2)->toolTip(), sEnorme);
}

} // namespace
