#include "ui/ConfirmaEdicao.h"

#include "app/Dialogos.h"
#include "ui/DatePicker.h"
#include "ui/EditSelRegistro.h"

#include <QAbstractSpinBox>
#include <QDateTimeEdit>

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
      MensagemDlg(qobject_cast<QDateTimeEdit*>(pCaixa)
                      ? MensagemDataInvalida(pCaixa->text())
                      : QStringLiteral("'%1' não é um número válido").arg(pCaixa->text().trimmed()),
                  mtError, mbOK);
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
