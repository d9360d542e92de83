/*
 * Two line edits hold typed numbers to a mask: one keeps its own value, the other shows and writes
 * a dataset field. After a change the text is measured against the mask's count of integer and
 * decimal digits, and what does not fit is taken out again. Gaining the focus prepares the text
 * for typing, and losing it formats the text by the mask, the data-aware edit writing its field
 * first. Two Ctrl presses in a row open a calculator, whose result is compared with the largest
 * number the mask can show. Because the edits also change their own text, flags tell typing apart
 * from those changes.
 */
#include "ui/EditNumero.h"

#include "app/Dialogos.h"
#include "ui/FocoJanela.h"
#include "ui/FormatoNumero.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {

// Removes the character before the caret, as a Backspace would.
void ApagaAntesDoCursor(QLineEdit* e)
{
  // With the caret at the start there is nothing before it to remove. setText moves the caret to
  // the end, so it is put back by hand: "12x3" with the caret after the x becomes "123" with the
  // caret after the 2.
  const int iCursor = e->cursorPosition();
  if (iCursor <= 0)
    return;
  QString s = e->text();
  s.remove(iCursor - 1, 1);
  e->setText(s);
  e->setCursorPosition(iCursor - 1);
}

// Counts consecutive Ctrl key-downs; answers True on the second one.
bool SegundoCtrl(int& iContador, const QKeyEvent* pEvento)
{
  // Any other key starts the count again, so Ctrl+C followed by Ctrl+V does not open the
  // calculator.
  if (pEvento->key() != Qt::Key_Control) {
    iContador = 0;
    return false;
  }
  if (++iContador < 2)
    return false;
  // Back to zero, so that the next opening needs two presses again.
  iContador = 0;
  return true;
}

const TFormatoNumero fmtBrasil{QLatin1Char(','), QLatin1Char('.')};

bool CampoNumerico(const TField* f)
{
  switch (f->DataType()) {
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftFMTBcd:
  case ftInteger:
  case ftSmallint:
  case ftLargeint:
  case ftWord:
  case ftSingle: return true;
  default: return false;
  }
}

// Keys that, typed over the whole text of a browsing record, start a new value: the digits of
// the main row, either minus, the comma and the decimal key of the numeric pad.
bool TeclaIniciaValor(const QKeyEvent* pEvento)
{
  const int k = pEvento->key();
  const bool bTeclado = pEvento->modifiers() & Qt::KeypadModifier;
  return (k >= Qt::Key_0 && k <= Qt::Key_9 && !bTeclado) || k == Qt::Key_Minus || k == Qt::Key_Comma ||
         (k == Qt::Key_Period && bTeclado);
}

} // namespace

QString AjustaMascara(const QString& sMascara)
{
  // Taken literally, "0" would leave room for a single digit. Both masks become a long integer
  // mask without decimals, so the comma is not accepted under them. The new mask passes through
  // unchanged, which lets callers apply this as often as they like.
  if (sMascara == QLatin1String(",0.##") || sMascara == QLatin1String("0"))
    return QStringLiteral("############0");
  return sMascara;
}

bool EhNumero(const QString& sTexto)
{
  // Looks only at which characters occur, not at their order: "1-2" passes, so callers still have
  // to check the conversion. A blank beside the digits makes it False.
  if (sTexto.trimmed().isEmpty())
    return false;
  for (QChar c : sTexto)
    if (c != QLatin1Char(',') && c != QLatin1Char('.') && c != QLatin1Char('-') &&
        !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
      return false;
  return true;
}

TCapacidadeMascara CapacidadeMascara(const QString& sMascara)
{
  // Splits at the first dot or, failing that, at a colon, and counts the # and 0 on each side;
  // thousands commas count for nothing. "###,##0.00" gives 6 and 2, "00:00" gives 2 and 2. A
  // separator in the first position does not split the mask.
  QString sInteiros = sMascara;
  QString sDecimais;
  for (QChar cPonto : {QLatin1Char('.'), QLatin1Char(':')}) {
    const int i = int(sMascara.indexOf(cPonto));
    if (i >= 1) {
      sInteiros = sMascara.left(i);
      sDecimais = sMascara.mid(i + 1, 10);
      break;
    }
  }
  auto digitos = [](const QString& s) { return int(s.count(QLatin1Char('#')) + s.count(QLatin1Char('0'))); };
  return {digitos(sInteiros), digitos(sDecimais)};
}

QString LimiteMascara(const QString& sMascara)
{
  // Gives the largest number the mask can show, written with a decimal comma: "#,##0.00" becomes
  // "9999,99". The thousands commas must go before the dot turns into a comma, or the decimal
  // comma would be removed with them.
  QString s = sMascara;
  s.remove(QLatin1Char(','));
  s.replace(QLatin1Char('.'), QLatin1Char(','));
  s.replace(QLatin1Char('#'), QLatin1Char('9'));
  s.replace(QLatin1Char('0'), QLatin1Char('9'));
  return s;
}

// Calculator result checked against the mask's limit; empty text when refused.
static bool ResultadoDentroDoLimite(const QString& sMascara, double dResultado, bool& bTemLimite)
{
  // An empty mask, or one with a colon such as "00:00", yields no number. bTemLimite is then False
  // and no message appears, which lets the callers tell "no limit" from "over the limit".
  const QString sLimite = LimiteMascara(sMascara);
  bTemLimite = EhNumero(sLimite);
  if (!bTemLimite)
    return false;
  double dLimite = 0;
  if (!TextoParaDouble(sLimite, dLimite))
    throw std::invalid_argument("limit");
  if (dLimite >= dResultado)
    return true;
  // The user is told here; the callers only empty the edit.
  MensagemDlg(QString::fromUtf8("Número inválido!"), mtError, mbOK);
  return false;
}

// ---------------------------------------------------------------- TEditNumero

TEditNumero::TEditNumero(QWidget* pPai) : QLineEdit(pPai)
{
  SetAlignment(taRightJustify);
  // textEdited is emitted for the user's input but not for setText, so the corrections made by
  // VerificaDigitacao do not call it again.
  connect(this, &QLineEdit::textEdited, this, &TEditNumero::VerificaDigitacao);
}

void TEditNumero::SetText(const QString& sValor)
{
  StMascara = AjustaMascara(StMascara);
  const QString s = sValor.trimmed();
  double d = 0;
  // Dots are taken as thousands separators and dropped: "1.234,5" is read as 1234,5, but "1.5"
  // would be read as 15, so decimals must come with a comma. Text that cannot be read leaves the
  // edit empty and the value 0.
  if (!s.isEmpty() && EhNumero(s) && TextoParaDouble(QString(s).remove(QLatin1Char('.')), d)) {
    FValue = d;
    setText(FormatFloat(StMascara, d));
    return;
  }
  FValue = 0;
  clear();
}

void TEditNumero::SetAlignment(TAlignment eAlinhamento)
{
  FAlignment = eAlinhamento;
  const Qt::Alignment horizontal = eAlinhamento == taLeftJustify ? Qt::AlignLeft
                                   : eAlinhamento == taCenter    ? Qt::AlignHCenter
                                                                 : Qt::AlignRight;
  setAlignment(horizontal | Qt::AlignVCenter);
}

void TEditNumero::SetValue(double dValor)
{
  StMascara = AjustaMascara(StMascara);
  FValue = dValor;
  // SetText reads the formatted text back into FValue, so decimals that the mask leaves out are
  // not kept in the value either.
  SetText(FormatFloat(StMascara, dValor));
}

double TEditNumero::ValorFloat() const
{
  // Reads what is on show without touching FValue. The decimal comma becomes a dot and the
  // separators are passed explicitly, so the process's own do not matter: "1.234,56" is read as
  // 1234.56. Empty or unreadable text counts as 0.
  QString s = text().trimmed().remove(QLatin1Char('.'));
  if (s.isEmpty())
    return 0;
  const int iVirgula = int(s.indexOf(QLatin1Char(',')));
  if (iVirgula >= 0)
    s[iVirgula] = QLatin1Char('.');
  double d = 0;
  return TextoParaDouble(s, d, TFormatoNumero{QLatin1Char('.'), QLatin1Char(',')}) ? d : 0;
}

void TEditNumero::VerificaDigitacao()
{
  // Checks only between entry and exit, the time for which focusInEvent keeps editando set.
  if (saindo || !editando)
    return;
  const QString s = text();
  QString sPermitidos = QStringLiteral("-0123456789");
  // The comma is accepted only when the mask has a decimal part.
  if (StMascara.contains(QLatin1Char('.')))
    sPermitidos += QLatin1Char(',');
  // A minus is valid only in front. One typed at the end goes with the last character, so "12-"
  // becomes 12 again, written by the mask.
  if (s.contains(QLatin1Char('-')) && !s.startsWith(QLatin1Char('-'))) {
    SetText(s.left(s.size() - 1));
    return;
  }
  for (QChar c : s)
    if (!sPermitidos.contains(c)) {
      ApagaAntesDoCursor(this);
      return;
    }
  if (StMascara.isEmpty())
    return;
  // Under "###0.00" there is room for 4 integers and 2 decimals: a fifth character without a comma
  // is removed, and so is the 5 of "12,345". A leading minus takes up one of the integer places.
  const TCapacidadeMascara cap = CapacidadeMascara(StMascara);
  const int iVirgula = int(s.indexOf(QLatin1Char(',')));
  if (iVirgula < 0) {
    if (s.size() > cap.iInteiros)
      ApagaAntesDoCursor(this);
    return;
  }
  // Both conditions are measured on the text as typed, before either removal changes it.
  const bool bDecimaisDemais = s.mid(iVirgula + 1, 20).size() > cap.iDecimais;
  const bool bVirgulaAlem = iVirgula + 1 > cap.iInteiros + 1;
  if (bDecimaisDemais)
    ApagaAntesDoCursor(this);
  if (bVirgulaAlem)
    ApagaAntesDoCursor(this);
}

void TEditNumero::focusInEvent(QFocusEvent* pEvento)
{
  QLineEdit::focusInEvent(pEvento);
  if (!FocoDentroDaJanela(pEvento))
    return;
  // The handler runs before the text is rewritten and selected.
  if (OnEnter)
    OnEnter(this);
  editando = true;
  saindo = false;
  StMascara = AjustaMascara(StMascara);
  SetText(text().remove(QLatin1Char('.')));
  // Selected last, because setText drops the selection; the first key typed then replaces the old
  // number.
  selectAll();
}

void TEditNumero::focusOutEvent(QFocusEvent* pEvento)
{
  QLineEdit::focusOutEvent(pEvento);
  if (!FocoDentroDaJanela(pEvento))
    return;
  // The handler still sees the text as typed; the formatting comes after it.
  if (OnExit)
    OnExit(this);
  saindo = true;
  editando = false;
  // Masks with a colon are not formatted as numbers, so their text stays as typed.
  if (StMascara.isEmpty() || text().isEmpty() || StMascara.contains(QLatin1Char(':')))
    return;
  double d = 0;
  if (!TextoParaDouble(text().remove(QLatin1Char('.')), d)) {
    clear();
    return;
  }
  // Written with the Brazilian separators, then read back with the process's own.
  SetText(FormatFloat(StMascara, d, fmtBrasil));
}

void TEditNumero::keyPressEvent(QKeyEvent* pEvento)
{
  if (SegundoCtrl(iPvQtdVezesTeclaCtrl, pEvento)) {
    AbreCalculadora();
    return;
  }
  QLineEdit::keyPressEvent(pEvento);
}

void TEditNumero::AbreCalculadora()
{
  StMascara = AjustaMascara(StMascara);
  // The calculator starts from the text on show, since typing does not update FValue. A function
  // set in ExecutaCalculadora takes the place of the standard calculator.
  double dResultado = 0;
  const bool bConfirmou = ExecutaCalculadora ? ExecutaCalculadora(ValorFloat(), QChar(), dResultado)
                                             : ExecutaCalculadoraPadrao(this, ValorFloat(), QChar(), dResultado);
  if (!bConfirmou)
    return;
  // A result within the limit is written, one above it empties the edit, and a mask that gives no
  // limit leaves the text alone. A limit that cannot be converted raises, and that empties the
  // edit too.
  try {
    bool bTemLimite = false;
    if (ResultadoDentroDoLimite(StMascara, dResultado, bTemLimite))
      SetText(FloatToStr(dResultado));
    else if (bTemLimite)
      clear();
  } catch (const std::exception&) {
    clear();
  }
}

// ---------------------------------------------------------------- TDBEditNumero

TDBEditNumero::TDBEditNumero(QWidget* pPai) : QLineEdit(pPai)
{
  FDataLink = new TFieldDataLink(this);
  FDataLink->OnDataChange = [this] { MostraCampo(); };
  FDataLink->OnUpdateData = [this] { GravaCampo(); };
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Unlike textEdited, textChanged is also emitted for setText, so the edit's own writing has to
  // be fenced off with sem_eventos.
  connect(this, &QLineEdit::textChanged, this, &TDBEditNumero::Alterado);
  connect(this, &QLineEdit::textEdited, this, [this] {
    // Typing edits the record (marked first, so the record's new state keeps the text).
    FDataLink->Modifica();
    FDataLink->Edit();
  });
}

void TDBEditNumero::SetMascaraEdicao(const QString& s)
{
  StMascara = s;
  MostraCampo();
}

void TDBEditNumero::DefineTexto(const QString& s)
{
  // Changes the text without Alterado reacting. The flag ends False whatever it was before, so
  // Alterado, which holds it while it works, must call setText directly.
  sem_eventos = true;
  setText(s);
  sem_eventos = false;
}

void TDBEditNumero::MostraCampo()
{
  if (FDataLink->Modified() && hasFocus())
    return; // the user's typing stays until it is written
  TField* f = FDataLink->Field();
  // A null field shows as empty, not as 0.
  if (!f || f->IsNull()) {
    DefineTexto(QString());
    return;
  }
  // With the focus a numeric field shows its plain value for typing, and without it the text
  // formatted by the mask. Fields of other types show their text as it is.
  if (!CampoNumerico(f))
    DefineTexto(f->AsString());
  else if (hasFocus() || StMascara.isEmpty())
    DefineTexto(FloatToStr(f->AsFloat()));
  else
    DefineTexto(FormatFloat(StMascara, f->AsFloat()));
}

void TDBEditNumero::GravaCampo()
{
  TField* f = FDataLink->Field();
  // Nothing is written without a field or when the dataset does not go into edit state.
  if (!f || !FDataLink->Edit())
    return;
  // Dots are thousands separators here too. An empty text clears the field to null instead of
  // storing 0, and an unreadable one raises an error that focusOutEvent shows.
  const QString s = text().trimmed().remove(QLatin1Char('.'));
  double d = 0;
  if (s.isEmpty())
    f->Clear();
  else if (TextoParaDouble(s, d))
    f->SetAsFloat(d);
  else
    throw EDatabaseError(QStringLiteral("'%1' não é um valor numérico válido.").arg(text()));
}

void TDBEditNumero::ApagaUltimoCaracter() { ApagaAntesDoCursor(this); }

void TDBEditNumero::Alterado()
{
  if (sem_eventos || !FDataLink->DataSet())
    return;
  sem_eventos = true;
  // The destructor runs at every return below: it lets events through again and keeps the
  // corrected text in ult_texto, the text to fall back on at the next change.
  struct TFim
  {
    TDBEditNumero* p;
    ~TFim()
    {
      p->sem_eventos = false;
      p->ult_texto = p->text();
    }
  } fim{this};

  if (FDataLink->Editing() && text().contains(QLatin1Char('.')))
    setText(text().remove(QLatin1Char('.')));
  // Set by DigitaSobreSelecao to have the next change empty the edit; it works once.
  if (limpar) {
    limpar = false;
    if (!text().isEmpty())
      setText(QString());
  }
  if (!hasFocus()) {
    // Shown elsewhere (a grid), a numeric field follows the edit's mask.
    if (TField* f = FDataLink->Field(); f && CampoNumerico(f))
      f->SetDisplayFormat(StMascara);
    return;
  }
  // Read only now, after the dots are gone and a pending erase is done, so the lengths below count
  // what is really in the edit.
  const QString s = text();
  QString sPermitidos = QStringLiteral("0123456789");
  if (StMascara.contains(QLatin1Char('.')))
    sPermitidos += QLatin1Char(',');
  // The search starts at the second character, so a leading minus is fine. "5-" loses the
  // character before the caret, while "--", with no digit in it, becomes a single "-".
  if (s.indexOf(QLatin1Char('-'), 1) >= 1) {
    bool bAlgumPermitido = false;
    for (QChar c : s)
      bAlgumPermitido = bAlgumPermitido || sPermitidos.contains(c);
    if (bAlgumPermitido)
      ApagaUltimoCaracter();
    else
      setText(s.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString());
    return;
  }
  const QString sMascaraSemPonto = QString(StMascara).remove(QLatin1Char('.'));
  if (sMascaraSemPonto.isEmpty())
    return;
  const TCapacidadeMascara cap = CapacidadeMascara(StMascara);
  const QChar cDecimal = FormatoNumeroAtual().DecimalSeparator;
  const int iSeparador = int(s.indexOf(cDecimal));
  // Under "###0.00", "12345" is over the 4 integers and loses one character. A pasted "1234567" is
  // also longer than the mask's 6 places without the dot, so the previous text comes back whole.
  if (iSeparador < 0) {
    if (s.size() > cap.iInteiros)
      ApagaUltimoCaracter();
    if (s.size() > sMascaraSemPonto.size())
      setText(ult_texto);
    return;
  }
  // As in the integer case the tests use s, the text before any removal, so the first correction
  // does not affect the second test.
  const bool bDecimaisDemais = s.mid(iSeparador + 1, 20).size() > cap.iDecimais;
  const bool bVirgulaAlem = int(s.indexOf(QLatin1Char(','))) + 1 > cap.iInteiros + 1;
  if (bDecimaisDemais)
    ApagaUltimoCaracter();
  if (bVirgulaAlem)
    ApagaUltimoCaracter();
}

void TDBEditNumero::focusInEvent(QFocusEvent* pEvento)
{
  QLineEdit::focusInEvent(pEvento);
  if (!FocoDentroDaJanela(pEvento))
    return;
  setMaxLength(StMascara.isEmpty() ? 32767 : int(StMascara.size()));
  // Comes after the base class has handled the event, so that hasFocus() is already True and
  // MostraCampo picks the plain value over the masked one.
  FDataLink->Reset(); // the field's editing text
  val_entrada = text();
  limpar = false;
  StMascara = AjustaMascara(StMascara);
  if (OnEnter)
    OnEnter(this);
  if (!text().isEmpty())
    DefineTexto(text().remove(QLatin1Char('.')));
  // DefineTexto does not update ult_texto. Without this line an overlong first entry would bring
  // back a text from an earlier visit.
  ult_texto = text();
}

void TDBEditNumero::focusOutEvent(QFocusEvent* pEvento)
{
  QLineEdit::focusOutEvent(pEvento);
  if (!FocoDentroDaJanela(pEvento))
    return;
  try {
    // The field is written before OnExit runs. If that fails, the user is told, the focus comes
    // back and OnExit is not called.
    FDataLink->UpdateRecord();
  } catch (const std::exception& e) {
    MensagemDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    setFocus();
    return;
  }
  if (FDataLink->Editing())
    DefineTexto(text().remove(QLatin1Char('.')));
  if (OnExit)
    OnExit(this);
  if (StMascara.isEmpty() || text().isEmpty())
    return;
  double d = 0;
  // Fills in the mask's decimals but leaves out thousands separators: under "#,##0.00", "1234,5"
  // is shown as "1234,50". DefineTexto keeps this from counting as a change by the user.
  if (TextoParaDouble(text().remove(QLatin1Char('.')), d))
    DefineTexto(FormatFloat(StMascara, d).remove(QLatin1Char('.')));
}

void TDBEditNumero::keyPressEvent(QKeyEvent* pEvento)
{
  if (SegundoCtrl(iPvQtdVezesTeclaCtrl, pEvento)) {
    AbreCalculadora();
    return;
  }
  if (!DigitaSobreSelecao(pEvento))
    QLineEdit::keyPressEvent(pEvento);
}

bool TDBEditNumero::DigitaSobreSelecao(QKeyEvent* pEvento)
{
  // Only for a record not yet being edited whose whole text is selected; otherwise the key takes
  // the usual way through QLineEdit.
  if (FDataLink->Editing() || isReadOnly() || text().isEmpty() || selectedText() != text())
    return false;
  const int k = pEvento->key();
  if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
    // Both erase the whole text; the record goes into edit state with it.
    limpar = true;
    FDataLink->Modifica();
    QKeyEvent apaga(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Calls the base class directly, because the override would bring the key back into this
    // method.
    QLineEdit::keyPressEvent(&apaga);
    return true;
  }
  if (!TeclaIniciaValor(pEvento))
    return false;
  // The text starts again from the field's value, which the erase below empties; then the key
  // is typed into the empty text of the record now being edited.
  limpar = true;
  DefineTexto(QString());
  FDataLink->Modifica();
  FDataLink->Reset();
  selectAll();
  QKeyEvent apaga(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  // Goes through this class's own keyPressEvent on purpose: with the text selected, Backspace
  // comes back into this method and takes the erase branch above.
  keyPressEvent(&apaga);
  // If the erase changed nothing, Alterado did not run and the flag is still set; it would then
  // wipe out the key typed next.
  limpar = false;
  QKeyEvent tecla(QEvent::KeyPress, k, pEvento->modifiers(), pEvento->text());
  QLineEdit::keyPressEvent(&tecla);
  return true;
}

void TDBEditNumero::AbreCalculadora()
{
  double dInicial = 0;
  TextoParaDouble(text().remove(QLatin1Char('.')), dInicial);
  double dResultado = 0;
  const bool bConfirmou = ExecutaCalculadora ? ExecutaCalculadora(dInicial, QChar(), dResultado)
                                             : ExecutaCalculadoraPadrao(this, dInicial, QChar(), dResultado);
  if (!bConfirmou)
    return;
  // The record goes into edit state before the result is written, since that change of state can
  // show the field's old value again.
  FDataLink->Edit();
  StMascara = AjustaMascara(StMascara);
  try {
    bool bTemLimite = false;
    if (ResultadoDentroDoLimite(StMascara, dResultado, bTemLimite)) {
      // Neither setText nor DefineTexto marks the link as modified, so Modifica is called by hand
      // in each branch that changes the text, including those that empty it.
      DefineTexto(FloatToStr(dResultado));
      FDataLink->Modifica();
    } else if (bTemLimite) {
      DefineTexto(QString());
      FDataLink->Modifica();
    }
  } catch (const std::exception&) {
    DefineTexto(QString());
    FDataLink->Modifica();
  }
}
