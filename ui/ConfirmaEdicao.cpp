#include "ui/ConfirmaEdicao.h"

#include "app/Dialogos.h"
#include "ui/DatePicker.h"
#include "ui/EditSelRegistro.h"

#include <QAbstractSpinBox>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace {

// A spin or date edit reads its text as leaving it does. A text it cannot complete to a value,
// for which it would put its previous value back, is refused instead.
bool ConfirmaCaixa(QAbstractSpinBox* pCaixa)
{
  QString sTexto = pCaixa->text();
  int iPosicao = 0;
  if (pCaixa->validate(sTexto, iPosicao) != QValidator::Acceptable) {
    pCaixa->fixup(sTexto);
    if (pCaixa->validate(sTexto, iPosicao) != QValidator::Acceptable &&
        pCaixa->correctionMode() == QAbstractSpinBox::CorrectToPreviousValue) {
      const QString sDigitado = pCaixa->text();
      MensagemDlg(qobject_cast<QDateTimeEdit*>(pCaixa)
                      ? MensagemDataInvalida(sDigitado)
                      : QStringLiteral("'%1' não é um número válido").arg(sDigitado.trimmed()),
                  mtError, mbOK);
      // The message took the keyboard, and the box, left, put a value of its own in place of the
      // text: the text comes back for the user to correct.
      if (auto* pEdit = pCaixa->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
          pEdit && pEdit->text() != sDigitado)
        pEdit->setText(sDigitado);
      pCaixa->setFocus();
      return false;
    }
  }
  pCaixa->interpretText();
  return true;
}

} // namespace

bool ConfirmaEdicao(QWidget* pJanela)
{
  for (QWidget* w : pJanela->findChildren<QWidget*>()) {
    bool bLido = true;
    if (auto* pData = qobject_cast<TDatePicker*>(w))
      bLido = pData->ConfirmaEdicao();
    else if (auto* pCodigo = qobject_cast<TEditSelRegistro*>(w))
      bLido = pCodigo->ConfirmaEdicao();
    else if (auto* pCaixa = qobject_cast<QAbstractSpinBox*>(w))
      bLido = ConfirmaCaixa(pCaixa);
    if (!bLido)
      return false;
  }
  return true;
}
