#pragma once
// Date edits with a calendar drop-down.
//
// TDatePicker: a masked "dd/mm/yyyy" edit with a calendar button; it holds a date (no time;
// a null QDate means no date). Leaving it reads the text: an empty text clears the date; an
// invalid one keeps the previous date unless OnDateConvertError decides otherwise. Enter, and a
// command through ConfirmaEdicao (ui/ConfirmaEdicao.h), read it too, but tell the user of an
// invalid text instead and leave it in the edit: Enter then goes no further (to no default button).
// The same for no date at all where none is allowed (AllowNoDate False, the default): an emptied
// edit, on Enter or at a command, is told ("Informe a data.") and keeps the keyboard.
// TDBDatePicker: the data-aware twin on a dataset field, showing a date, a date and time or a
// time (Kind), with or without seconds (TimeFormat); an invalid text raises unless the
// handler clears RaiseException (on Enter the error is told and Enter goes no further).
// TDropDown: the pop-up month calendar both use; whenever it closes it hands its date back,
// except when Esc closes it: the date then stays as it was.
// From the keyboard, Alt+Down or F4 in the edit opens it with the keyboard on the calendar: the
// arrows move the day, Enter takes it, Esc closes it leaving the date as it was.
//
// Errors of the text reading are EConvertError; when the user's leaving the edit caused them
// they are shown as an error message.

#include "ui/Cores.h"
#include "ui/DataLink.h"
#include "ui/LigacaoORM.h"

#include <QDateTime>
#include <QFont>
#include <QWidget>

#include <functional>
#include <stdexcept>

class QCalendarWidget;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QToolButton;

// The message of a typed text that is no valid date.
QString MensagemDataInvalida(const QString& sTexto);

// A text that is no valid date, date-time or time.
class EConvertError : public std::runtime_error
{
public:
  explicit EConvertError(const QString& sMensagem) : std::runtime_error(sMensagem.toStdString()), sPvMensagem(sMensagem)
  {}
  const QString& Mensagem() const { return sPvMensagem; }

private:
  QString sPvMensagem;
};

class TDropDown : public QWidget
{
  Q_OBJECT
public:
  explicit TDropDown(QWidget* pPai = nullptr);

  QCalendarWidget* Calendario;
  QDate Date; // kept for the host; the pop-up does not use it
  // Called with the calendar's date whenever the pop-up closes, but by Esc.
  std::function<void(QObject* pSender, const QDate& dData)> OnFechaPopup;
  // Called instead when Esc closed it: no date was chosen.
  std::function<void(QObject* pSender)> OnCancelaPopup;

  // Shows the calendar at screen point (X, Y) on dData (today when null).
  void Mostra(int X, int Y, const QDate& dData);

protected:
  void hideEvent(QHideEvent* pEvento) override;
  void keyPressEvent(QKeyEvent* pEvento) override;

private:
  bool bPvCancelado = false;
};

// Properties kept for the forms that set them; the month calendar does not use them.
struct TAparenciaCalendario
{
  TColor HeaderColor = 0x800000;
  TColor CalendarColor = 0xFFFFFF;
  TColor FooterColor = 0xC0C0C0;
  TColor TodayColor = 0x0000FF;
  QFont DayNameFont, GrayDateFont, NormalDateFont, SelectedDateFont;
  QString TodayCaption = QStringLiteral("\"Hoje: \"d \" de \" mmmm, yyy");
};

// Events the pickers relay from their edit and button, with the picker as sender.
template <class T>
struct TEventosPicker
{
  std::function<void(T*)> OnChange, OnClick, OnEnter, OnExit;
  std::function<void(T*, QKeyEvent*)> OnKeyDown, OnKeyPress, OnKeyUp;
  std::function<void(T*, QMouseEvent*)> OnMouseDown, OnMouseUp;
  // The typed text is no date: the handler may supply a date and decide whether to raise.
  std::function<void(T*, const QString& DateString, QDateTime& Date, bool& RaiseException)> OnDateConvertError;
};

class TDatePicker : public QWidget, public TAparenciaCalendario, public TEventosPicker<TDatePicker>, public TLigacaoORM
{
  Q_OBJECT
public:
  explicit TDatePicker(QWidget* pPai = nullptr);

  QDate Date() const { return FDate; }
  // Keeps the date part only; a null date empties the edit.
  void SetDate(const QDate& dData);
  void SetDate(const QDateTime& dtData) { SetDate(dtData.date()); }
  void Clear() { SetDate(QDate()); }
  // "dd/mm/yyyy", empty without a date. Writing a date text stores it; any text is shown as
  // written.
  QString Text() const;
  void SetText(const QString& sTexto);
  QString EditText() const;
  void SetEditText(const QString& s);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool b);
  bool IsDroppedDown() const { return FDroppedDown; }
  bool Checked = true;
  // Whether the picker may be left without a date for a command (see above).
  bool AllowNoDate = false;

  QLineEdit* Edit() const { return FEdit; }
  QToolButton* Botao() const { return FButton; }
  TDropDown* Calendario() const { return FCalendario; }

  // Reads the edit's text into the date; bAvisa raises OnChange. Read for a command
  // (bRecusaInvalido: Enter, ConfirmaEdicao), a text that is no date raises EConvertError unless
  // OnDateConvertError decides otherwise, and so does an empty one unless AllowNoDate; the date
  // and the text then stay as they were for the user to correct.
  void ValidaTexto(bool bAvisa, bool bRecusaInvalido = false);
  // A text typed since the date was last read is read now, for a command: one started without
  // leaving the edit (a mnemonic, a menu, the default button) works on the date the edit shows.
  // False when the text is no date, or when the enabled picker holds none and AllowNoDate is
  // False: the user was told and the keyboard is back in the edit.
  bool ConfirmaEdicao();
  void FechaPopup(QObject* pSender, const QDate& dData);
  void AbreCalendario();
  virtual void TextoAlterado();

protected:
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
  void focusInEvent(QFocusEvent* pEvento) override;
  void paintEvent(QPaintEvent* pEvento) override;

private:
  QLineEdit* FEdit;
  QToolButton* FButton;
  TDropDown* FCalendario;
  bool FEnabled = true;
  bool FDroppedDown = false;
  QDate FDate;
};

enum TDisplayKind { dtkDate, dtkDateTime, dtkTime };
enum TTimeFormat { hhmmss, hhmm };

class TDBDatePicker : public QWidget, public TAparenciaCalendario, public TEventosPicker<TDBDatePicker>
{
  Q_OBJECT
public:
  explicit TDBDatePicker(QWidget* pPai = nullptr);

  TClientDataSet* DataSet() const { return FDataLink->DataSet(); }
  void SetDataSet(TClientDataSet* p) { FDataLink->SetDataSet(p); }
  QString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const QString& s) { FDataLink->SetFieldName(s); }
  TField* Field() const { return FDataLink->Field(); }

  QDateTime Date() const { return FDate; }
  // Stores the value as given (date and time) and writes the field when it changed.
  void SetDate(const QDateTime& dtData);
  void Clear();
  TDisplayKind Kind() const { return FKind; }
  void SetKind(TDisplayKind e);
  TTimeFormat TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(TTimeFormat e);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool b);
  bool IsDroppedDown() const { return FDroppedDown; }

  QLineEdit* Edit() const { return FEdit; }
  QToolButton* Botao() const { return FButton; }
  TDropDown* Calendario() const { return FCalendario; }

  void ValidaTexto(bool bRaise);
  void FechaPopup(QObject* pSender, const QDate& dData);
  void AbreCalendario();
  virtual void TextoAlterado();

protected:
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
  void focusInEvent(QFocusEvent* pEvento) override;
  void paintEvent(QPaintEvent* pEvento) override;

private:
  void AplicaMascara();
  void AtualizaTexto();
  void MostraCampo();
  void GravaCampo();
  bool TextoVazio() const;

  QLineEdit* FEdit;
  QToolButton* FButton;
  TDropDown* FCalendario;
  TFieldDataLink* FDataLink;
  TDisplayKind FKind = dtkDate;
  TTimeFormat FTimeFormat = hhmmss;
  bool FTextLocked = false;
  bool FDatasetLocked = false;
  bool FEnabled = true;
  bool FDroppedDown = false;
  QDateTime FDate;
};
