/*
 * Turns control values into one configuration text of key, "||", value, ";;" entries, and reads
 * them back. EhContainer and Controles tell which widgets hold others and list them, so a window
 * can be walked level by level. The writing functions refuse with EValorNaoGuardavel what
 * ValorEntrada or PoeLinhas could not read back whole, naming the field as the user sees it. List
 * contents have two forms: one entry per item with its tick, or plain lines of text.
 */
#include "ui/ConfiguracaoControles.h"

#include "ui/RadioGroup.h"

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>

namespace ConfiguracaoControles {

namespace {

// An entry ends at the first ";;" after its "||": a value holding one, or ending in ";" (its
// ";" and the first of the ";;" after it), would be cut there.
bool ValorGuardavel(const QString& sValor) { return !sValor.contains(sFimEntrada) && !sValor.endsWith(u';'); }

// A caption as the user reads it: without its mnemonic marks and a final ":".
QString Legenda(QString s)
{
  // Trimmed before the ":" test, so that a trailing space does not hide it, and again after:
  // "&Nome : " becomes "Nome".
  s.remove(u'&');
  s = s.trimmed();
  if (s.endsWith(u':'))
    s.chop(1);
  return s.trimmed();
}

// The name a user knows a control by: the label that stands for it, else the title of the
// group box it lies in, else its object name.
QString NomeDoCampo(const QWidget* w)
{
  for (const QLabel* lbl : w->window()->findChildren<QLabel*>())
    if (lbl->buddy() == w && !Legenda(lbl->text()).isEmpty())
      return Legenda(lbl->text());
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* grp = qobject_cast<const QGroupBox*>(p); grp && !Legenda(grp->title()).isEmpty())
      return Legenda(grp->title());
  return w->objectName();
}

} // namespace

bool EhContainer(const QWidget* w)
{
  // A radio group is one control (its item index), not a container of its buttons.
  if (qobject_cast<const TRadioGroup*>(w))
    return false;
  if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w) || qobject_cast<const QStackedWidget*>(w))
    return true;
  // The exact class name is compared because a cast to QFrame would also accept its subclasses,
  // such as QLabel, which are controls themselves.
  const char* sClasse = w->metaObject()->className();
  return qstrcmp(sClasse, "QWidget") == 0 || qstrcmp(sClasse, "QFrame") == 0;
}

QList<QWidget*> Controles(QWidget* pai)
{
  QList<QWidget*> lControles;
  // The direct children of a tab widget are its internal tab bar and page stack, so the pages are
  // asked for by index.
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
    // A key counts only at the start of the text or right after ";;", so the same characters
    // inside a value are passed over. In "A||1;;B||2;;" the key B is found at 6, its value starts
    // at 9 and ends before 10, giving "2".
    if (iPos == 0 || QStringView(sConfig).mid(0, iPos).endsWith(sFimEntrada)) {
      const qsizetype iValor = sConfig.indexOf(sSepValor, iPos) + sSepValor.size();
      const qsizetype iFim = sConfig.indexOf(sFimEntrada, iValor);
      // Without a closing ";;" the value runs to the end of the text.
      return sConfig.mid(iValor, iFim < 0 ? -1 : iFim - iValor);
    }
    iPos += 1;
  }
  // Distinct from an entry that is there with an empty value.
  return std::nullopt;
}

void AcrescentaEntrada(QString& sConfig, const QString& sChave, const QString& sValor, const QWidget* w)
{
  // Checked before anything is appended, so a refused value leaves sConfig as it was.
  if (!ValorGuardavel(sValor))
    throw EValorNaoGuardavel(QStringLiteral("O valor do campo \"%1\" termina em \";\" ou contém \";;\" e não pode ser "
                                            "gravado inteiro. Nada foi gravado; altere o valor e grave novamente.")
                                 .arg(NomeDoCampo(w)));
  sConfig += sChave + sSepValor + sValor + sFimEntrada;
}

QString ChaveItem(const QListWidget* lista, int i)
{
  // The key already ends in "||"; ValorEntrada accepts that, as it looks for the separator from
  // the start of the key.
  return lista->objectName() + u'[' + lista->item(i)->text() + u']' + sSepValor;
}

void AcrescentaItensMarcados(QString& sConfig, const QListWidget* lista)
{
  // Collected apart and appended at the end, so an exception on a later item leaves no partial
  // list in sConfig.
  QString sEntradas;
  QSet<QString> lTextos;
  for (int i = 0; i < lista->count(); ++i) {
    const QString sItem = lista->item(i)->text();
    if (sItem.contains(sSepValor) || sItem.contains(sFimEntrada))
      throw EValorNaoGuardavel(QStringLiteral("O item \"%1\" do campo \"%2\" contém \"||\" ou \";;\" e não pode ser "
                                              "gravado inteiro. Nada foi gravado; altere o item e grave novamente.")
                                   .arg(sItem, NomeDoCampo(lista)));
    // Equal texts would share one key, and ValorEntrada would give the first one's tick for both.
    if (lTextos.contains(sItem))
      throw EValorNaoGuardavel(QStringLiteral("O campo \"%1\" tem mais de um item \"%2\" e não pode ser gravado "
                                              "inteiro. Nada foi gravado; altere os itens e grave novamente.")
                                   .arg(NomeDoCampo(lista), sItem));
    lTextos.insert(sItem);
    sEntradas += ChaveItem(lista, i) +
                 (lista->item(i)->checkState() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False")) +
                 sFimEntrada;
  }
  sConfig += sEntradas;
}

QString TextoDaLista(const QListWidget* lista)
{
  QString s;
  for (int i = 0; i < lista->count(); ++i) {
    const QString sItem = lista->item(i)->text();
    if (sItem.contains(u'\r') || sItem.contains(u'\n'))
      throw EValorNaoGuardavel(QStringLiteral("Um item do campo \"%1\" contém uma quebra de linha e não pode ser "
                                              "gravado inteiro. Nada foi gravado; altere o item e grave novamente.")
                                   .arg(NomeDoCampo(lista)));
    // The last item gets its break too, which lets PoeLinhas tell a single empty item from an
    // empty list.
    s += sItem + QStringLiteral("\r\n");
  }
  return s;
}

void PoeLinhas(QListWidget* lista, const QString& sTexto)
{
  // "\r\n" is replaced before the lone "\r"; the other way round, one break would become two and
  // add an empty line.
  QStringList lLinhas =
      QString(sTexto).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').split(u'\n');
  // A break at the end starts no line ("" holds none, "\r\n" one empty line).
  if (lLinhas.last().isEmpty())
    lLinhas.removeLast();
  lista->clear();
  lista->addItems(lLinhas);
}

QDateTime DataHoraMostrada(const QDateTimeEdit* edt) { return QDateTime(edt->date(), edt->time()); }

void MostraDataHora(QDateTimeEdit* edt, const QDateTime& dt)
{
  // Rebuilt in the edit's own time spec so that the date and time of dt are shown as they stand,
  // not converted between zones.
  edt->setDateTime(QDateTime(dt.date(), dt.time(), edt->timeSpec()));
}

} // namespace ConfiguracaoControles
