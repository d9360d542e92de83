#pragma once
// Scheduled runs: the values of a form's input controls under one panel, stored as a text
// snapshot in GER_AGENDAMENTO (one row per MENU + CONTADOR) and written back into the same
// form, and the period dates of a restored snapshot moved from the last run to today.
//
// Snapshot (CONFIGURACAO): entries "name||value;;" one after another, and for each item of a
// check list "name[item text]||True;;" or "...||False;;". No escaping (the suite's other
// programs read these rows): a value holding ";;" or ending in ";" is not stored (see
// GravaAgenda). Dates are "dd/mm/yyyy", with " HH:mm:ss" only when not midnight.
//
// Controls are the widgets under the panel, in child order; group boxes, tab widgets (their
// pages), stacked widgets and plain panels (QWidget, QFrame) are walked into, other containers
// (scroll areas, frames of other classes) are not. Kinds stored, first match wins:
//   date edit (QDateTimeEdit)                      its date, while its text is not empty and
//                                                  it is not hidden
//   line edit (QLineEdit)                          its text
//   radio button, check box                        "True"/"False"
//   record-picker edit (TEditSelRegistro)          its code
//   month/year edit (TMesAnoEdit)                  its text, while not empty and not hidden
//   editable combo box                             its text
//   memo (QPlainTextEdit, QTextEdit)               its text, line breaks kept
//   combo box                                      item index
//   radio group (TRadioGroup)                      item index; a snapshot of an older form
//                                                  with one "True"/"False" entry per button
//                                                  of the group is read too
//   spin box                                       value
//   date picker (TDatePicker)                      its date (empty text for no date)
//   list whose items carry a check state           one entry per item
//   list                                           its items, each followed by CR LF
// A control's name is its object name, unique on the form.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QWidget;
class TAplicacao;
class TdmConexao;
class TEscritaApartada;

class TAgenda
{
public:
  TAgenda(TAplicacao& apl, TdmConexao& con) : pPvAplicacao(&apl), pPvConexao(&con) {}

  // PGravar true: stores the snapshot of the controls under PPai as the row (Menu, Contador),
  // creating it when missing (a row without FREQUENCIA gets the schedule defaults: "M", "1",
  // the time of day, "C:\", "AU"). PGravar false: deletes that row when it exists.
  // Database errors raise EDatabaseError; a value the snapshot cannot keep (holding ";;" or
  // ending in ";", a list item holding a line break, a check list with two items of the same
  // text or an item holding "||" or ";;") raises ConfiguracaoControles::EValorNaoGuardavel,
  // naming the control, and nothing is stored.
  void GravaAgenda(QWidget* PForm, QWidget* PPai, bool PGravar, int Contador, int Menu, const QString& Botao);
  // The same store on the existing row (Menu, Contador) through a write of its own (the row
  // held by it, as a scheduled run holds its schedule), kept when that write is committed;
  // bSemFrequencia: the row has no FREQUENCIA yet. Raises EDatabaseError, also when the row is
  // not there, and EValorNaoGuardavel as the other store.
  void GravaAgenda(TEscritaApartada& Escrita, QWidget* PForm, QWidget* PPai, int Contador, int Menu,
                   const QString& Botao, bool bSemFrequencia);
  // Reads the row (Menu, Contador); when it exists, hands PROCESSO to the application object
  // (-1 when empty) and writes the snapshot into the controls under PPai. A value that does not
  // convert (item index, spin value, date) raises std::invalid_argument; controls restored
  // before it keep their new values.
  void RestauraAgenda(QWidget* PForm, QWidget* PPai, int Contador, int Menu);
  // Moves the dates of the date controls under PPai from DataAnt (the day of the last run) to
  // hoje by the period code Tipo ("AU", "ME", "AM", "AD", "MD", "AC"; any other moves nothing).
  // A null DataAnt (never run) changes nothing. A start-date control ("INI" in its name) whose
  // end partner (the name with its first "Ini" made "Fim", same kind) is missing keeps its date.
  void AtualizaDatas(QWidget* PForm, QWidget* PPai, const QString& Tipo, const QDate& DataAnt);
  void AtualizaDatas(QWidget* PForm, QWidget* PPai, const QString& Tipo, const QDate& DataAnt, const QDate& hoje);

  // The snapshot last written or read.
  const QString& Config() const { return sPvConfig; }

private:
  // What GravaAgenda stores in the row besides its key (MENU, CONTADOR), column by column: the
  // snapshot of the controls under PPai (CONFIGURACAO) among them, and the schedule defaults too
  // when bSemFrequencia.
  QList<QPair<QString, QVariant>> ColunasAgenda(QWidget* PForm, QWidget* PPai, const QString& Botao,
                                                bool bSemFrequencia);
  // Appends the entries of the controls under pai to sConfig.
  void SalvaConfiguracaoForm(QWidget* form, QWidget* pai, QString& sConfig);
  void RestauraConfiguracaoForm(QWidget* form, QWidget* pai);
  void MoveInicios(QWidget* form, QWidget* pai, const QString& Tipo, const QDate& DataAnt, const QDate& hoje);
  void MoveFins(QWidget* form, QWidget* pai, const QString& Tipo, const QDate& DataAnt, const QDate& hoje);

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  QString sPvConfig;
};
