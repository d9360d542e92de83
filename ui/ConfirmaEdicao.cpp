#include "ui/ConfirmaEdicao.h"

#include "app/Dialogos.h"
#include "ui/DatePicker.h"
#include "ui/EditSelRegistro.h"

#include <QAbstractSpinBox>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace {

// The refusal of a text a box cannot take: a date box says the text is no date; a number box, in
// which only digits can be typed, names its range.
QString MensagemRecusa(QAbstractSpinBox* pCaixa, const QString& sDigitado)
{
  if (qobject_cast<QDateTimeEdit*>(pCaixa))
    return MensagemDataInvalida(sDigitado);
  const QVariant vMinimo = pCaixa->property("minimum");
  const QVariant vMaximo = pCaixa->property("maximum");
  if (!vMinimo.isValid() || !vMaximo.isValid())
    return QStringLiteral("'%1' não é um número válido").arg(sDigitado.trimmed());
  // Written as the box writes its values.
  const auto texto = [pCaixa](const QVariant& v) {
    return v.typeId() == QMetaType::Double
               ? pCaixa->locale().toString(v.toDouble(), 'f', pCaixa->property("decimals").toInt())
               : QString::number(v.toLongLong());
  };
  return QStringLiteral("O valor deve estar entre %1 e %2.").arg(texto(vMinimo), texto(vMaximo));
}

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
      MensagemDlg(MensagemRecusa(pCaixa, sDigitado), mtError, mbOK);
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
