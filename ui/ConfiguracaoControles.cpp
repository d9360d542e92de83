#include "ui/ConfiguracaoControles.h"

#include "ui/RadioGroup.h"

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QStackedWidget>
#include <QTabWidget>

namespace ConfiguracaoControles {

bool EhContainer(const QWidget* w)
{
  // A radio group is one control (its item index), not a container of its buttons.
  if (qobject_cast<const TRadioGroup*>(w))
    return false;
  if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w) || qobject_cast<const QStackedWidget*>(w))
    return true;
  const char* sClasse = w->metaObject()->className();
  return qstrcmp(sClasse, "QWidget") == 0 || qstrcmp(sClasse, "QFrame") == 0;
}

QList<QWidget*> Controles(QWidget* pai)
{
  QList<QWidget*> lControles;
  if (auto* tab = qobject_cast<QTabWidget*>(pai)) {
    for (int i = 0; i < tab->count(); ++i)
      lControles.append(tab->widget(i));
    return lControles;
  }
  if (auto* pilha = qobject_cast<QStackedWidget*>(pai)) {
    for (int i = 0; i < pilha->count(); ++i)
      lControles.append(pilha->widget(i));
    return lControles;
  }
  for (QObject* o : pai->children())
    if (o->isWidgetType())
      lControles.append(static_cast<QWidget*>(o));
  return lControles;
}

std::optional<QString> ValorEntrada(const QString& sConfig, const QString& sChave)
{
  qsizetype iPos = 0;
  while ((iPos = sConfig.indexOf(sChave, iPos)) >= 0) {
    if (iPos == 0 || QStringView(sConfig).mid(0, iPos).endsWith(sFimEntrada)) {
      const qsizetype iValor = sConfig.indexOf(sSepValor, iPos) + sSepValor.size();
      const qsizetype iFim = sConfig.indexOf(sFimEntrada, iValor);
      return sConfig.mid(iValor, iFim < 0 ? -1 : iFim - iValor);
    }
    iPos += 1;
  }
  return std::nullopt;
}

QDateTime DataHoraMostrada(const QDateTimeEdit* edt) { return QDateTime(edt->date(), edt->time()); }

void MostraDataHora(QDateTimeEdit* edt, const QDateTime& dt)
{
  edt->setDateTime(QDateTime(dt.date(), dt.time(), edt->timeSpec()));
}

} // namespace ConfiguracaoControles
