#pragma once
// What the snapshots of a form's input controls share (the stored defaults of a form, the
// scheduled runs): the walk over the controls under a panel, and the reading of one entry of
// a snapshot text made of entries "name||value;;".

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QDateTimeEdit;
class QWidget;

namespace ConfiguracaoControles {

// Separators of a snapshot: between a control's name and its value, and after each entry.
inline const QString sSepValor = QStringLiteral("||");
inline const QString sFimEntrada = QStringLiteral(";;");

// Containers walked into (a radio group is one control, not a container): group boxes, tab widgets, stacked widgets and plain panels (a widget
// of class QWidget or QFrame itself, as a tab page is; not of a class derived from them).
bool EhContainer(const QWidget* w);
// The controls whose parent is pai, in child order (for a tab widget or a stack: its pages).
QList<QWidget*> Controles(QWidget* pai);
// The value of the entry whose key (a name followed by "||") starts the text or follows a
// ";;": the text after "||" up to the next ";;" (or the end). None when there is no such entry.
std::optional<QString> ValorEntrada(const QString& sConfig, const QString& sChave);

// The date and time a date edit shows, and showing a date and time as written: Qt keeps a
// date edit's value in UTC, and a conversion between that and local time would move the value
// by the machine's offset.
QDateTime DataHoraMostrada(const QDateTimeEdit* edt);
void MostraDataHora(QDateTimeEdit* edt, const QDateTime& dt);

} // namespace ConfiguracaoControles
