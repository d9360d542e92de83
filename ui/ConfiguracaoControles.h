#pragma once
// What the snapshots of a form's input controls share (the stored defaults of a form, the
// scheduled runs): the walk over the controls under a panel, and the reading of one entry of
// a snapshot text made of entries "name||value;;".

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

class QDateTimeEdit;
class QListWidget;
class QWidget;

namespace ConfiguracaoControles {

// Separators of a snapshot: between a control's name and its value, and after each entry.
inline const QString sSepValor = QStringLiteral("||");
inline const QString sFimEntrada = QStringLiteral(";;");

// Containers walked into (a radio group is one control, not a container): group boxes, tab
// widgets, stacked widgets and plain panels (a widget of class QWidget or QFrame itself, as a tab
// page is; not of a class derived from them).
bool EhContainer(const QWidget* w);
// The controls whose parent is pai, in child order (for a tab widget or a stack: its pages).
QList<QWidget*> Controles(QWidget* pai);
// The value of the entry whose key (a name followed by "||") starts the text or follows a
// ";;": the text after "||" up to the next ";;" (or the end). None when there is no such entry.
std::optional<QString> ValorEntrada(const QString& sConfig, const QString& sChave);

// A value a snapshot cannot keep: holding ";;" or ending in ";", it would be read back cut (and
// what follows a ";;" would be read as other entries). The message names the control.
class EValorNaoGuardavel : public std::runtime_error
{
public:
  explicit EValorNaoGuardavel(const QString& sMensagem)
      : std::runtime_error(sMensagem.toStdString()), sPvMensagem(sMensagem)
  {}
  const QString& Mensagem() const { return sPvMensagem; }

private:
  QString sPvMensagem;
};

// Appends the entry sChave + "||" + sValor + ";;" of the control w. The format has no escaping
// (the suite's other programs read these texts): a value it cannot keep raises
// EValorNaoGuardavel, naming the control as the user knows it (the label that stands for it,
// else the title of its group box, else its name), and appends nothing.
void AcrescentaEntrada(QString& sConfig, const QString& sChave, const QString& sValor, const QWidget* w);

// The key of item i of a list whose items are checked, in the schedules' form: the list's name,
// "[", the item's text, "]", then "||".
QString ChaveItem(const QListWidget* lista, int i);
// Appends one entry per item of such a list, keyed by ChaveItem, "True" or "False" as the item
// is checked. A list whose entries would not come back as they were raises EValorNaoGuardavel,
// naming the control, and appends nothing: two items of the same text (both would read the
// first one's entry) or an item holding "||" or ";;" (its entry would read cut, or as another).
void AcrescentaItensMarcados(QString& sConfig, const QListWidget* lista);

// The items of a list as one value, as the suite's string lists give their text: each line
// followed by CR LF, so one empty line is "\r\n" and no line is empty. An item holding a line
// break, which would come back as two, raises EValorNaoGuardavel naming the control.
QString TextoDaLista(const QListWidget* lista);
// Puts such a text back as the items of a list: CR LF, LF or CR ends a line, and a break at
// the end starts no new line.
void PoeLinhas(QListWidget* lista, const QString& sTexto);

// The date and time a date edit shows, and showing a date and time as written: Qt keeps a
// date edit's value in UTC, and a conversion between that and local time would move the value
// by the machine's offset.
QDateTime DataHoraMostrada(const QDateTimeEdit* edt);
void MostraDataHora(QDateTimeEdit* edt, const QDateTime& dt);

} // namespace ConfiguracaoControles
