/*
 * Builds two date pickers from a masked edit, a button and a pop-up calendar: one holds a plain
 * date, the other is bound to a dataset field through a TFieldDataLink. Both pass their edit's
 * events through EventosDoEdit, which runs the callbacks and has ValidaTexto read the text when
 * the edit is left or Enter is pressed. The calendar answers with the selected day or with a
 * cancel, and either answer clears FDroppedDown. In the bound picker, FTextLocked and
 * FDatasetLocked keep a change of text and a change of field from setting each other off.
 */
#include "ui/DatePicker.h"

#include "app/Datas.h"
#include "app/Dialogos.h"
#include "ui/FocoJanela.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <utility>

namespace {

const QString sFormatoData = QStringLiteral("dd/MM/yyyy");
// A picker left without a date where one is required.
const QString sMensagemSemData = QStringLiteral("Informe a data.");

// The calendar glyph of the pickers' button.
QIcon IconeCalendario()
{
  QPixmap pix(16, 16);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setPen(QColor(60, 60, 60));
  p.setBrush(Qt::white);
  p.drawRect(1, 2, 13, 12);
  p.fillRect(2, 3, 12, 3, QColor(190, 40, 40));
  p.setPen(QColor(90, 90, 90));
  // The days are a grid of dots: y takes 8, 10 and 12 and x takes 3, 6, 9 and 12, which gives
  // three rows of four.
  for (int y = 8; y <= 12; y += 2)
    for (int x = 3; x <= 12; x += 3)
      p.drawPoint(x, y);
  return QIcon(pix);
}

// Edit and button of a picker, the button 18 pixels wide on the right.
void MontaPicker(QWidget* pPicker, QLineEdit*& pEdit, QToolButton*& pBotao)
{
  pPicker->resize(120, 21);
  pPicker->setAutoFillBackground(true);
  QPalette pal = pPicker->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pPicker->setPalette(pal);
  auto* lay = new QHBoxLayout(pPicker);
  // Edit and button sit inside the frame the picker draws (PintaMoldura).
  const int iMoldura = pPicker->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pPicker);
  lay->setContentsMargins(iMoldura, iMoldura, iMoldura, iMoldura);
  lay->setSpacing(0);
  pEdit = new QLineEdit(pPicker);
  pEdit->setObjectName(QStringLiteral("FEdit"));
  pEdit->setFrame(false);
  pBotao = new QToolButton(pPicker);
  pBotao->setObjectName(QStringLiteral("FButton"));
  pBotao->setFixedWidth(18);
  // A click on the button leaves the keyboard where it was, so opening the calendar does not by
  // itself make the edit lose focus to the button.
  pBotao->setFocusPolicy(Qt::NoFocus);
  pBotao->setIcon(IconeCalendario());
  pBotao->setAutoRaise(true);
  lay->addWidget(pEdit, 1);
  lay->addWidget(pBotao);
  pPicker->setFocusProxy(pEdit);
  pPicker->setFocusPolicy(Qt::StrongFocus);
}

// The frame of a line edit around the whole picker, in the style's focused look while its edit has
// the keyboard.
void PintaMoldura(QWidget* pPicker)
{
  QStyleOptionFrame opt;
  opt.initFrom(pPicker); // the focus of the edit counts: it is the picker's focus proxy
  opt.lineWidth = pPicker->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, pPicker);
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  QPainter p(pPicker);
  pPicker->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, pPicker);
}

// The edit's text with the mask's blanks as spaces.
QString TextoEditado(const QLineEdit* e)
{
  return QString(e->displayText()).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Screen point just below the picker's left edge.
QPoint PontoAbaixo(const QWidget* w) { return w->mapToGlobal(QPoint(0, w->height())); }

// Hands mouse and key-release events to the picker's callbacks and returns false, so the widget
// still gets them. The mouse callbacks serve both children, but OnClick is called here for the
// edit only: the button's click is reported by AbreCalendarioDe and would otherwise count twice.
template <class T>
bool RelayEventos(T* pPicker, QLineEdit* pEdit, QToolButton* pBotao, QObject* pObjeto, QEvent* pEvento)
{
  if (pObjeto != pEdit && pObjeto != pBotao)
    return false;
  switch (pEvento->type()) {
  case QEvent::MouseButtonPress:
    if (pPicker->OnMouseDown)
      pPicker->OnMouseDown(pPicker, static_cast<QMouseEvent*>(pEvento));
    if (pObjeto == pEdit && pPicker->OnClick)
      pPicker->OnClick(pPicker);
    break;
  case QEvent::MouseButtonRelease:
    if (pPicker->OnMouseUp)
      pPicker->OnMouseUp(pPicker, static_cast<QMouseEvent*>(pEvento));
    break;
  case QEvent::KeyRelease:
    if (pObjeto == pEdit && pPicker->OnKeyUp)
      pPicker->OnKeyUp(pPicker, static_cast<QKeyEvent*>(pEvento));
    break;
  default: break;
  }
  return false;
}

// Enter reads the text as a command does: a text that is no date raises.
void LeTextoNoEnter(TDatePicker* pPicker) { pPicker->ValidaTexto(true, true); }
// The bound picker has a single argument, which decides whether a bad text throws; the plain
// picker keeps the OnChange notice and the refusal apart.
void LeTextoNoEnter(TDBDatePicker* pPicker) { pPicker->ValidaTexto(true); }

// The edit's events common to both pickers: entering, leaving (the text is read), Enter,
// double click (pDuploClique), key relays; reading errors are shown, not thrown. True when the
// event goes no further: Enter on a text that is no date, told to the user, reaches no default
// button.
template <class T>
bool EventosDoEdit(T* pPicker, QLineEdit* pEdit, QToolButton* pBotao, QObject* pObjeto, QEvent* pEvento,
                   const std::function<void()>& pDuploClique)
{
  // Qt does not support exceptions passing through its event delivery, so whatever a callback or
  // ValidaTexto throws as a std::exception has to end here.
  try {
    if (pObjeto == pEdit) {
      if (pEvento->type() == QEvent::FocusIn || pEvento->type() == QEvent::FocusOut)
        pPicker->update(); // the frame shows where the keyboard is
      if (pEvento->type() == QEvent::FocusIn && pPicker->OnEnter)
        pPicker->OnEnter(pPicker);
      if (pEvento->type() == QEvent::FocusOut && FocoDentroDaJanela(static_cast<QFocusEvent*>(pEvento))) {
        // OnExit runs before the text is read, so its handler still finds the date from the last
        // reading.
        if (pPicker->OnExit)
          pPicker->OnExit(pPicker);
        // The same argument means different things: in the plain picker it asks for OnChange and a
        // bad text falls back to the last date, in the bound one a bad text throws and the outer
        // catch shows the message. OnDateConvertError can change either outcome.
        pPicker->ValidaTexto(true);
      }
      if (pEvento->type() == QEvent::MouseButtonDblClick)
        pDuploClique();
      if (pEvento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(pEvento);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
          try {
            LeTextoNoEnter(pPicker);
          } catch (const EConvertError& e) {
            MensagemDlg(e.Mensagem(), mtError, mbOK);
            return true;
          }
        }
        // The open state is tested first because AbreCalendario flips the flag: called while the
        // calendar is open, it would mark it closed.
        if ((k->key() == Qt::Key_Down && k->modifiers() == Qt::AltModifier) ||
            (k->key() == Qt::Key_F4 && k->modifiers() == Qt::NoModifier)) {
          if (!pPicker->IsDroppedDown())
            pPicker->AbreCalendario();
        }
        if (pPicker->OnKeyDown)
          pPicker->OnKeyDown(pPicker, k);
        // Keys that give no text, such as the arrows, reach OnKeyDown but not OnKeyPress.
        if (pPicker->OnKeyPress && !k->text().isEmpty())
          pPicker->OnKeyPress(pPicker, k);
      }
    }
  } catch (const std::exception& e) {
    MensagemDlg(QString::fromUtf8(e.what()), mtError, mbOK);
  }
  RelayEventos(pPicker, pEdit, pBotao, pObjeto, pEvento);
  return false;
}

// The button's click: opens the calendar below the picker, or notes that it was open.
template <class T>
void AbreCalendarioDe(T* pPicker, bool& bAberto, TDropDown* pCalendario, const QDate& dData)
{
  if (pPicker->OnClick)
    pPicker->OnClick(pPicker);
  // The state is saved before the flip, which would lose it. A call that finds the flag set only
  // clears it and shows nothing; in the normal course the pop-up's own callbacks clear it on
  // closing.
  const bool bEstava = bAberto;
  bAberto = !bAberto;
  if (bEstava)
    return;
  const QPoint p = PontoAbaixo(pPicker);
  pCalendario->Mostra(p.x(), p.y(), dData);
}

// The pop-up closed by Esc: the picker's date stays as it was, the keyboard back in its edit.
std::function<void(QObject*)> AoCancelarCalendario(bool& bAberto, QLineEdit* pEdit)
{
  // bAberto is captured by reference, so it must be a member of the picker that owns the pop-up,
  // not a local of the caller.
  return [&bAberto, pEdit](QObject*) {
    bAberto = false;
    pEdit->setFocus();
  };
}

} // namespace

QString MensagemDataInvalida(const QString& sTexto)
{
  return QStringLiteral("'%1' não é uma data válida").arg(sTexto.trimmed());
}

// ---------------------------------------------------------------- drop-down

TDropDown::TDropDown(QWidget* pPai) : QWidget(pPai, Qt::Popup)
{
  setObjectName(QStringLiteral("DropDown"));
  setWindowTitle(QStringLiteral("Selecione uma data"));
  setStyleSheet(QStringLiteral("TDropDown { border: 1px solid black; background: white; }"));
  // A QWidget subclass paints the border and background of its style sheet only with this
  // attribute set.
  setAttribute(Qt::WA_StyledBackground);
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(1, 1, 1, 1);
  Calendario = new QCalendarWidget(this);
  Calendario->setObjectName(QStringLiteral("Calendario"));
  Calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  Calendario->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
  lay->addWidget(Calendario);
  // A double click (or Enter) on a day closes the pop-up; the month header's does not.
  connect(Calendario, &QCalendarWidget::activated, this, &QWidget::close);
}

void TDropDown::Mostra(int X, int Y, const QDate& dData)
{
  // Without a valid date the calendar starts on today, which is then also the day reported if the
  // pop-up closes with no other day selected.
  Calendario->setSelectedDate(dData.isValid() ? dData : QDate::currentDate());
  move(X, Y);
  show();
  // The 2 extra pixels make room for the layout's margin of 1 on either side.
  resize(Calendario->sizeHint() + QSize(2, 2));
  // The keyboard goes to the calendar: the arrows move the day, Enter takes it.
  Calendario->setFocus(Qt::PopupFocusReason);
}

// Whatever hides the pop-up ends here and leads to one answer: the cancel when keyPressEvent
// marked it, otherwise the selected day, which includes a click outside the pop-up. std::exchange
// reads and resets the mark in one step, so the next opening does not start as cancelled.
void TDropDown::hideEvent(QHideEvent* pEvento)
{
  QWidget::hideEvent(pEvento);
  if (std::exchange(bPvCancelado, false)) {
    if (OnCancelaPopup)
      OnCancelaPopup(this);
  } else if (OnFechaPopup) {
    OnFechaPopup(this, Calendario->selectedDate());
  }
}

void TDropDown::keyPressEvent(QKeyEvent* pEvento)
{
  // Esc leaves the date as it was, whatever day the arrows moved to.
  if (pEvento->matches(QKeySequence::Cancel)) {
    // Must be set before close(), which hides the pop-up and so runs hideEvent, where the mark is
    // read.
    bPvCancelado = true;
    pEvento->accept();
    close();
    return;
  }
  QWidget::keyPressEvent(pEvento);
}

// ---------------------------------------------------------------- TDatePicker

TDatePicker::TDatePicker(QWidget* pPai) : QWidget(pPai)
{
  MontaPicker(this, FEdit, FButton);
  // The mask's blank is a space, so an edit with nothing typed displays "  /  /    ", the text
  // ValidaTexto takes as no date.
  FEdit->setInputMask(QStringLiteral("99/99/9999; "));
  DayNameFont = NormalDateFont = GrayDateFont = SelectedDateFont = font();
  DayNameFont.setBold(true);
  SelectedDateFont.setBold(true);
  FCalendario = new TDropDown(this);
  FCalendario->OnFechaPopup = [this](QObject* s, const QDate& d) { FechaPopup(s, d); };
  FCalendario->OnCancelaPopup = AoCancelarCalendario(FDroppedDown, FEdit);
  FEdit->installEventFilter(this);
  FButton->installEventFilter(this);
  connect(FEdit, &QLineEdit::textChanged, this, &TDatePicker::TextoAlterado);
  connect(FButton, &QToolButton::clicked, this, &TDatePicker::AbreCalendario);
  SetDate(QDate::currentDate());
}

void TDatePicker::SetDate(const QDate& dData)
{
  // Stored before the text is set, because setText can raise OnChange and its handler may ask for
  // the date.
  FDate = dData;
  FEdit->setText(dData.isValid() ? dData.toString(sFormatoData) : QString());
}

QString TDatePicker::Text() const { return FDate.isValid() ? FDate.toString(sFormatoData) : QString(); }

// An empty text clears the date. A text that does not parse keeps the previous FDate, although the
// edit shows the new text.
void TDatePicker::SetText(const QString& sTexto)
{
  if (sTexto.isEmpty()) {
    FDate = QDate();
  } else {
    const QDate d = QDate::fromString(sTexto, FormatoDataCurta());
    if (d.isValid())
      FDate = d;
  }
  FEdit->setText(sTexto);
}

QString TDatePicker::EditText() const { return FEdit->displayText(); }

void TDatePicker::SetEditText(const QString& s) { FEdit->setText(s); }

void TDatePicker::SetEnabled(bool b)
{
  FEnabled = b;
  FEdit->setEnabled(b);
  FButton->setEnabled(b);
}

void TDatePicker::TextoAlterado()
{
  if (OnChange)
    OnChange(this);
}

// Reads the edit into FDate. For a bad text, bRecusaInvalido sets whether it throws by default,
// and OnDateConvertError gets the last word on that and on the replacement date. Example without a
// handler: 10/05/2024 is held and 31/02/2024 is typed; leaving the edit brings 10/05/2024 back,
// while Enter shows the error and keeps the typed text.
void TDatePicker::ValidaTexto(bool bAvisa, bool bRecusaInvalido)
{
  const QString sTexto = FEdit->displayText();
  if (sTexto.trimmed().isEmpty() || sTexto == QLatin1String("  /  /    ")) {
    if (bRecusaInvalido && !AllowNoDate)
      throw EConvertError(sMensagemSemData);
    FDate = QDate();
  } else {
    const QDate d = QDate::fromString(sTexto, FormatoDataCurta());
    if (d.isValid()) {
      FDate = d;
    } else {
      // The replacement offered is the last date at midnight. With no last date it is invalid, and
      // SetDate then empties the edit.
      QDateTime dtData = FDate.startOfDay();
      bool bRaise = bRecusaInvalido;
      if (OnDateConvertError)
        OnDateConvertError(this, sTexto, dtData, bRaise);
      if (bRaise) {
        // A refusal asked for by the caller keeps the last date; when only the handler asked for
        // the error, the date is dropped.
        if (!bRecusaInvalido)
          FDate = QDate();
        throw EConvertError(MensagemDataInvalida(sTexto));
      }
      SetDate(dtData.date());
    }
  }
  // Marks the text as read, which ConfirmaEdicao tests. A throw above skips this, so a refused
  // text is read again next time.
  FEdit->setModified(false);
  if (bAvisa)
    TextoAlterado();
}

// True means the caller may go on. On false the error has been shown and the keyboard is back in
// the edit. A disabled edit with nothing typed passes even without a date, since the user has no
// way to fill it in.
bool TDatePicker::ConfirmaEdicao()
{
  // A date already read is read again only when there is none and one is required.
  if (!FEdit->isModified() && (AllowNoDate || FDate.isValid() || !FEdit->isEnabled()))
    return true;
  try {
    ValidaTexto(true, true);
    return true;
  } catch (const EConvertError& e) {
    MensagemDlg(e.Mensagem(), mtError, mbOK);
    FEdit->setFocus();
    return false;
  }
}

void TDatePicker::FechaPopup(QObject*, const QDate& dData)
{
  // Cleared before SetDate, so an OnChange handler run by the new text already finds the calendar
  // marked as closed.
  FDroppedDown = false;
  SetDate(dData);
  FEdit->setFocus();
}

void TDatePicker::AbreCalendario() { AbreCalendarioDe(this, FDroppedDown, FCalendario, FDate); }

void TDatePicker::focusInEvent(QFocusEvent* pEvento)
{
  QWidget::focusInEvent(pEvento);
  if (FEdit->isEnabled() && !FEdit->hasFocus())
    FEdit->setFocus();
}

void TDatePicker::paintEvent(QPaintEvent*) { PintaMoldura(this); }

bool TDatePicker::eventFilter(QObject* pObjeto, QEvent* pEvento)
{
  // The lambda is the double-click action: it puts today's date in the picker.
  if (EventosDoEdit(this, FEdit, FButton, pObjeto, pEvento, [this] { SetDate(QDate::currentDate()); }))
    return true;
  return QWidget::eventFilter(pObjeto, pEvento);
}

// ---------------------------------------------------------------- TDBDatePicker

namespace {

// Texts of an edit that count as no date.
const char* const lTextosVazios[] = {
    "  /  /  ",   "  /  /     :  :  ",   "  /  /     :  ",   "  /  /   00:00:00",   "  /  /   00:00",
    "  /  /    ", "  /  /       :  :  ", "  /  /       :  ", "  /  /     00:00:00", "  /  /     00:00",
    "__/__/____"};

// Fills the blank parts of a time with zeros: "  :  " becomes "00:00" and "14:  " becomes "14:00".
// The order matters, since the second replacement run first would turn "  :  " into "  :00" and
// leave the hour blank.
QString CompletaHora(QString s)
{
  s.replace(QStringLiteral("  :  "), QStringLiteral("00:00"));
  s.replace(QStringLiteral(":  "), QStringLiteral(":00"));
  return s;
}

} // namespace

TDBDatePicker::TDBDatePicker(QWidget* pPai) : QWidget(pPai)
{
  MontaPicker(this, FEdit, FButton);
  DayNameFont = NormalDateFont = GrayDateFont = SelectedDateFont = font();
  DayNameFont.setBold(true);
  SelectedDateFont.setBold(true);
  FDataLink = new TFieldDataLink(this);
  // Changes the picker itself makes to the dataset are ignored here, as the edit already shows
  // them.
  FDataLink->OnDataChange = [this] {
    if (!FDatasetLocked)
      MostraCampo();
  };
  FDataLink->OnUpdateData = [this] { GravaCampo(); };
  FCalendario = new TDropDown(this);
  FCalendario->OnFechaPopup = [this](QObject* s, const QDate& d) { FechaPopup(s, d); };
  FCalendario->OnCancelaPopup = AoCancelarCalendario(FDroppedDown, FEdit);
  FEdit->installEventFilter(this);
  FButton->installEventFilter(this);
  connect(FEdit, &QLineEdit::textChanged, this, &TDBDatePicker::TextoAlterado);
  connect(FButton, &QToolButton::clicked, this, &TDBDatePicker::AbreCalendario);
  AplicaMascara();
  FDate = QDateTime::currentDateTime();
  // Without the lock, TextoAlterado would mark the link as modified before anything was typed.
  FTextLocked = true;
  AtualizaTexto();
  FTextLocked = false;
}

void TDBDatePicker::AplicaMascara()
{
  QString sMascara;
  switch (FKind) {
  case dtkDate: sMascara = QStringLiteral("99/99/9999;_"); break;
  case dtkDateTime:
    sMascara = FTimeFormat == hhmmss ? QStringLiteral("99/99/9999 99:99:99;_") : QStringLiteral("99/99/9999 99:99;_");
    break;
  case dtkTime: sMascara = FTimeFormat == hhmmss ? QStringLiteral("99:99:99;_") : QStringLiteral("99:99;_"); break;
  }
  // The blank is "_" here, which TextoEditado turns into a space before the text is read. SetKind
  // and SetTimeFormat then call AtualizaTexto to show FDate in the format of the new mask.
  FEdit->setInputMask(sMascara);
  // A time alone has no day to choose, so the calendar button is hidden.
  FButton->setVisible(FKind != dtkTime);
}

void TDBDatePicker::SetKind(TDisplayKind e)
{
  FKind = e;
  AplicaMascara();
  AtualizaTexto();
}

void TDBDatePicker::SetTimeFormat(TTimeFormat e)
{
  FTimeFormat = e;
  AplicaMascara();
  AtualizaTexto();
}

void TDBDatePicker::SetEnabled(bool b)
{
  if (FEnabled == b)
    return;
  FEnabled = b;
  FEdit->setEnabled(b);
  FButton->setEnabled(b);
}

void TDBDatePicker::SetDate(const QDateTime& dtData)
{
  // An equal date stops here; going on would put the dataset into edit state for no change.
  if (dtData == FDate)
    return;
  FDate = dtData;
  // Must come before GravaCampo, which writes the text of the edit and not FDate.
  AtualizaTexto();
  GravaCampo();
}

void TDBDatePicker::Clear()
{
  TField* f = FDataLink->Field();
  if (!f)
    throw EDatabaseError(QStringLiteral("Campo não informado para o seletor de data."));
  FDataLink->Edit();
  f->Clear();
}

void TDBDatePicker::AtualizaTexto()
{
  QString sTexto;
  if (FDate.isValid()) {
    switch (FKind) {
    case dtkDate: sTexto = FDate.toString(sFormatoData); break;
    case dtkDateTime:
      sTexto = FDate.toString(FTimeFormat == hhmm ? QStringLiteral("dd/MM/yyyy HH:mm")
                                                  : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
      break;
    case dtkTime: sTexto = FDate.time().toString(FormatoHora()).left(FTimeFormat == hhmm ? 5 : 8); break;
    }
  }
  // An equal text is not set again, because setText moves the cursor and clears the edit's
  // modified mark.
  if (FEdit->text() != sTexto)
    FEdit->setText(sTexto);
  const QString sCompleto = CompletaHora(TextoEditado(FEdit));
  if (!TextoVazio() && sCompleto != TextoEditado(FEdit))
    FEdit->setText(sCompleto);
}

// Compares the text both as displayed and with its blanks as spaces, so "__/__/____" is found
// either way. A half-typed "10/__/____" matches nothing in the list and goes on to be parsed.
bool TDBDatePicker::TextoVazio() const
{
  const QString s = FEdit->displayText();
  if (FEdit->text().trimmed().isEmpty() && s.isEmpty())
    return true;
  const QString sNormal = TextoEditado(FEdit);
  for (const char* p : lTextosVazios)
    if (s == QLatin1String(p) || sNormal == QLatin1String(p))
      return true;
  return false;
}

void TDBDatePicker::MostraCampo()
{
  // Keeps TextoAlterado from taking the field's own value for something typed.
  FTextLocked = true;
  TField* f = FDataLink->Field();
  if (f && !f->ReadOnly() && f->AsString() != FEdit->text()) {
    FDate = f->IsNull() ? QDateTime() : f->AsDateTime();
    QString sTexto;
    if (FDate.isValid()) {
      switch (FKind) {
      case dtkDate: sTexto = FDate.toString(sFormatoData); break;
      case dtkDateTime:
        // The full text has 19 characters and the first 16 end with the minutes: 10/05/2024
        // 14:30:15 is cut to 10/05/2024 14:30.
        sTexto = FDate.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).left(FTimeFormat == hhmm ? 16 : 19);
        break;
      case dtkTime: sTexto = FDate.time().toString(FormatoHora()).left(FTimeFormat == hhmm ? 5 : 8); break;
      }
    }
    FEdit->setText(sTexto);
  }
  FEdit->setModified(false);
  FTextLocked = false;
}

// Writes what the edit shows to the field, clearing the field when the text counts as empty.
// Without a bound field it does nothing.
void TDBDatePicker::GravaCampo()
{
  TField* f = FDataLink->Field();
  if (!f)
    return;
  FDatasetLocked = true;
  // The destructor releases the lock on every way out. If a field setter threw and the lock
  // stayed, the picker would stop following its dataset.
  struct TFim
  {
    bool& b;
    ~TFim() { b = false; }
  } fim{FDatasetLocked};
  FDataLink->Edit();
  if (TextoVazio()) {
    f->Clear();
  } else {
    const QString sTexto = CompletaHora(TextoEditado(FEdit));
    // A time alone is stored on 30/12/1899, the same day ValidaTexto gives it in FDate.
    if (FKind == dtkTime)
      f->SetValue(QDateTime(QDate(1899, 12, 30),
                            QTime::fromString(sTexto, sTexto.size() > 5 ? FormatoHora() : QStringLiteral("HH:mm"))));
    else
      f->SetAsString(sTexto);
  }
  FEdit->setModified(true);
}

void TDBDatePicker::TextoAlterado()
{
  // Runs for text shown from the field too; FTextLocked holds back only the steps below, which
  // treat the change as typed.
  if (OnChange)
    OnChange(this);
  if (FTextLocked)
    return;
  // Entering edit state can signal the link, and MostraCampo would then put the field's old value
  // over the text just typed.
  FDatasetLocked = true;
  FDataLink->Edit();
  FDataLink->Modifica();
  FDatasetLocked = false;
}

// Parses the text according to FKind and, when it is valid, writes it to the field. An empty text
// is no error: it clears both the date and the field.
void TDBDatePicker::ValidaTexto(bool bRaise)
{
  if (TextoVazio()) {
    FDate = QDateTime();
    GravaCampo();
    return;
  }
  // Positions 10 to 15 hold the space after the date, the hour, the colon and the minutes. When
  // hour and minutes are blank the time becomes midnight, so a typed 10/05/2024 is read as
  // 10/05/2024 00:00.
  if (FKind == dtkDateTime && TextoEditado(FEdit).mid(10, 6) == QLatin1String("   :  "))
    FEdit->setText(CompletaHora(TextoEditado(FEdit)));
  const QString sTexto = TextoEditado(FEdit);
  QDateTime dt;
  switch (FKind) {
  case dtkDate: dt = LeDataHoraFormato(sTexto, sFormatoData); break;
  case dtkDateTime:
    dt = LeDataHoraFormato(sTexto, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The second format serves the mask without seconds.
    if (!dt.isValid())
      dt = LeDataHoraFormato(sTexto, QStringLiteral("dd/MM/yyyy HH:mm"));
    break;
  case dtkTime: {
    QTime t = QTime::fromString(sTexto, FormatoHora());
    if (!t.isValid())
      t = QTime::fromString(sTexto, QStringLiteral("HH:mm"));
    if (t.isValid())
      dt = QDateTime(QDate(1899, 12, 30), t);
    break;
  }
  }
  if (dt.isValid()) {
    FDate = dt;
    GravaCampo();
    return;
  }
  QDateTime dtData = FDate;
  bool bRaiseLocal = bRaise;
  if (OnDateConvertError)
    OnDateConvertError(this, sTexto, dtData, bRaiseLocal);
  if (bRaiseLocal) {
    // Here the date is dropped before the throw, unlike the plain picker's refusal on Enter, and
    // this call leaves the field as it was.
    FDate = QDateTime();
    throw EConvertError(MensagemDataInvalida(sTexto));
  }
  FDate = dtData;
  FTextLocked = true;
  FEdit->setText(FDate.isValid() ? FDate.toString(sFormatoData) : QString());
  FTextLocked = false;
}

void TDBDatePicker::FechaPopup(QObject*, const QDate& dData)
{
  // The calendar gives only a day, so with dtkDateTime the time is taken from the edit: with
  // 10/05/2024 14:30 shown, mid(11) gives 14:30, and choosing the 12th results in 12/05/2024
  // 14:30. A time that cannot be read becomes midnight, as it is for the other kinds.
  QTime tHora = QTime(0, 0);
  if (FKind == dtkDateTime) {
    const QString sHora = TextoEditado(FEdit).mid(11).trimmed();
    const QTime t = QTime::fromString(sHora, sHora.size() > 5 ? FormatoHora() : QStringLiteral("HH:mm"));
    if (t.isValid())
      tHora = t;
  }
  SetDate(DataHoraLocal(dData, tHora));
  FDroppedDown = false;
  FEdit->setFocus();
}

void TDBDatePicker::AbreCalendario() { AbreCalendarioDe(this, FDroppedDown, FCalendario, FDate.date()); }

void TDBDatePicker::focusInEvent(QFocusEvent* pEvento)
{
  QWidget::focusInEvent(pEvento);
  if (FEnabled && !FEdit->hasFocus())
    FEdit->setFocus();
}

void TDBDatePicker::paintEvent(QPaintEvent*) { PintaMoldura(this); }

bool TDBDatePicker::eventFilter(QObject* pObjeto, QEvent* pEvento)
{
  // Any key released in the edit starts editing the record.
  if (pObjeto == FEdit && pEvento->type() == QEvent::KeyRelease && FDataLink->Active() && !FDataLink->Editing())
    FDataLink->Edit();
  // A double click sets the current date and time, which SetDate also writes to the field.
  if (EventosDoEdit(this, FEdit, FButton, pObjeto, pEvento, [this] { SetDate(QDateTime::currentDateTime()); }))
    return true;
  return QWidget::eventFilter(pObjeto, pEvento);
}
