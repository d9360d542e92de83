/*
 * Drives widgets with simulated keys and mouse clicks, then drains the posted events, so that the
 * caller sees the command's effects. Shortcuts go to the focused widget and wait, up to a limit,
 * for a click or a condition; mouse clicks are delivered directly and need no wait.
 */
#include "tests/support/ComandoJanela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

void TeclaOndeEstaOTeclado(Qt::Key Tecla, QWidget* pJanela)
{
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : pJanela, Tecla, Qt::AltModifier);
}

} // namespace

void ProcessaPostados()
{
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

bool ComandoPorAtalho(QAbstractButton* pBotao, Qt::Key Tecla, QWidget* pJanela)
{
  // A mnemonic of a disabled button clicks nothing; once the animation started, the click comes
  // even when the button is disabled meanwhile.
  const bool bClica = pBotao->isEnabled();
  // Made before the key is sent, so that no click is missed. The spy's wait looks only for a
  // further signal, so a click already recorded is checked first.
  QSignalSpy clique(pBotao, &QAbstractButton::clicked);
  TeclaOndeEstaOTeclado(Tecla, pJanela);
  const bool bClicou = !bClica || !clique.isEmpty() || clique.wait(iEsperaTeste);
  ProcessaPostados();
  return bClicou;
}

void ComandoPorClique(QAbstractButton* pBotao)
{
  QTest::mouseClick(pBotao, Qt::LeftButton);
  ProcessaPostados();
}

void ComandoPorCliqueNaMarca(QAbstractButton* pOpcao)
{
  QStyleOptionButton opcao;
  opcao.initFrom(pOpcao);
  const QStyle::SubElement Marca =
      qobject_cast<QRadioButton*>(pOpcao) ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
  // Without a position the click would land at the widget's centre, which in a wide option may lie
  // outside its box and text.
  QTest::mouseClick(pOpcao, Qt::LeftButton, {}, pOpcao->style()->subElementRect(Marca, &opcao, pOpcao).center());
  ProcessaPostados();
}

bool AtalhoAte(Qt::Key Tecla, QWidget* pJanela, const std::function<bool()>& fFeito)
{
  TeclaOndeEstaOTeclado(Tecla, pJanela);
  const bool bFeito = QTest::qWaitFor(fFeito, iEsperaTeste);
  ProcessaPostados();
  return bFeito;
}
