/*
 * Formats money values as text and lets the user edit them key by key. The number in fValor is the
 * state that counts: digit and Backspace keys take the shown text, rebuild a number from its
 * digits and pass it to SetValue, which formats it again through propPv. The formats depend on the
 * symbol option, so FormataParametros has to run after that option changes. Operator keys lend the
 * value to a calculator, whose confirmed result comes back through FechaCalculadora.
 */
#include "ui/cxCurrencyCalcEdit.h"

#include "ui/FormatoNumero.h"

#include <QKeyEvent>

#include <algorithm>
#include <cstdio>

// ---------------------------------------------------------------- properties

TcxCurrencyCalcProperties::TcxCurrencyCalcProperties() : DisplayFormat(GetDefaultDisplayFormat()) {}

QString TcxCurrencyCalcProperties::GetDefaultDisplayFormat() { return QStringLiteral("R$ ,0.00;-R$ ,0.00"); }

QString TcxCurrencyCalcProperties::LimpaZerosCientifico(const QString& sTexto)
{
  const QChar cDecimal = FormatoNumeroAtual().DecimalSeparator;
  // Without a decimal separator the zeros belong to the integer part, so 100 comes back untouched.
  if (!sTexto.contains(cDecimal))
    return sTexto;
  // The exponent is set aside first, otherwise the last zero of E+010 would be cut as well.
  const int iE = int(sTexto.indexOf(QLatin1Char('E')));
  QString sMantissa = iE >= 0 ? sTexto.left(iE) : sTexto;
  const QString sExpoente = iE >= 0 ? sTexto.mid(iE) : QString();
  while (sMantissa.endsWith(QLatin1Char('0')))
    sMantissa.chop(1);
  if (sMantissa.endsWith(cDecimal))
    sMantissa.chop(1);
  return sMantissa + sExpoente;
}

void TcxCurrencyCalcProperties::PrepareDisplayValue(const QVariant& vValor, QString& sExibicao, bool) const
{
  if (!vValor.isValid()) {
    sExibicao.clear();
    return;
  }
  const double d = vValor.toDouble();
  if (!DisplayFormat.isEmpty()) {
    sExibicao = FormatFloat(DisplayFormat, d);
    return;
  }
  const int iPrecisao = Precision == 0 ? 15 : Precision;
  const TFormatoNumero& fmt = FormatoNumeroAtual();
  char buf[64];
  if (ScientificFormat) {
    // With %E the precision counts the digits after the point, so one is taken off for the digit
    // before it: 15 gives 14 decimals.
    std::snprintf(buf, sizeof buf, "%.*E", std::max(0, iPrecisao - 1), d);
    QString s = QString::fromLatin1(buf);
    // The platform writes the exponent with its sign and at least three digits.
    const int iE = int(s.indexOf(QLatin1Char('E')));
    const QString sSinal = s.mid(iE + 1, 1);
    // E+03 becomes E+003; exponents that already have three digits stay as they are.
    const QString sDigitos = s.mid(iE + 2).rightJustified(3, QLatin1Char('0'));
    s = s.left(iE).replace(QLatin1Char('.'), fmt.DecimalSeparator) + QLatin1Char('E') + sSinal + sDigitos;
    sExibicao = LimpaZerosCientifico(s);
    return;
  }
  std::snprintf(buf, sizeof buf, "%.*G", iPrecisao, d);
  QString s = QString::fromLatin1(buf);
  // %G picks the exponent form by itself for very large or very small values; such text gets the
  // decimal separator but no grouping.
  if (s.contains(QLatin1Char('E'))) {
    sExibicao = s.replace(QLatin1Char('.'), fmt.DecimalSeparator);
    return;
  }
  // The sign comes off before grouping, or -123 would count as four characters and become -.123.
  const bool bNegativo = s.startsWith(QLatin1Char('-'));
  if (bNegativo)
    s.remove(0, 1);
  QString sInteiros = s.section(QLatin1Char('.'), 0, 0);
  const QString sDecimais = s.section(QLatin1Char('.'), 1, 1);
  if (UseThousandSeparator) {
    QString sAgrupado;
    for (int i = 0; i < sInteiros.size(); ++i) {
      // A separator goes in where the digits still to come are a multiple of three: 1234567 gets
      // one at i = 1 and i = 4, giving 1.234.567.
      if (i > 0 && (sInteiros.size() - i) % 3 == 0)
        sAgrupado += fmt.ThousandSeparator;
      sAgrupado += sInteiros[i];
    }
    sInteiros = sAgrupado;
  }
  sExibicao = (bNegativo ? QStringLiteral("-") : QString()) + sInteiros +
              (sDecimais.isEmpty() ? QString() : fmt.DecimalSeparator + sDecimais);
}

bool TcxCurrencyCalcProperties::ValidateDisplayValue(const QString& sTexto, double& dValor)
{
  bPvErro = false;
  QString s = sTexto;
  s.remove(QStringLiteral("R$ ")).remove(FormatoNumeroAtual().ThousandSeparator);
  return TextoParaDouble(s, dValor);
}

// ---------------------------------------------------------------- edit

TcxMoedaEdit::TcxMoedaEdit(QWidget* pPai) : QLineEdit(pPai)
{
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setContextMenuPolicy(Qt::NoContextMenu);
  propPv.ImmediatePost = true;
  FormataParametros();
}

void TcxMoedaEdit::FormataParametros()
{
  propPv.DisplayFormat = fMostrarSimboloMoeda ? QStringLiteral("R$ ,0.00;R$ -,0.00") : QStringLiteral(",0.00;-,0.00");
  propPv.EditFormat = propPv.DisplayFormat;
  AtualizaExibicao();
}

void TcxMoedaEdit::SetMostrarSimboloMoeda(bool b)
{
  fMostrarSimboloMoeda = b;
  FormataParametros();
}

void TcxMoedaEdit::SetNegativoVermelho(bool b)
{
  fNegativoVermelho = b;
  AtualizaExibicao();
}

void TcxMoedaEdit::SetValue(double dValor)
{
  fValor = dValor;
  AtualizaExibicao();
}

void TcxMoedaEdit::AtualizaExibicao()
{
  QString s;
  propPv.PrepareDisplayValue(fValor, s, hasFocus());
  setText(s);
  QPalette pal = palette();
  pal.setColor(QPalette::Text, fNegativoVermelho && fValor < 0 ? QColor(Qt::red) : QColor(Qt::black));
  setPalette(pal);
}

void TcxMoedaEdit::CursorNoFim() { setCursorPosition(int(text().size())); }

void TcxMoedaEdit::FechaCalculadora(double dResultado)
{
  // Without AceitaNegativo a negative result loses its sign: -5 is stored as 5.
  fValor = (!fAceitaNegativo && dResultado < 0) ? -dResultado : dResultado;
  AtualizaExibicao();
  if (propPv.AutoSelect)
    selectAll();
  else
    CursorNoFim();
}

void TcxMoedaEdit::keyPressEvent(QKeyEvent* pEvento)
{
  if (pEvento->key() == Qt::Key_Delete) {
    SetValue(0);
    CursorNoFim();
    return;
  }
  // Focus, cursor and shortcut keys keep the behaviour of QLineEdit; the code below treats what is
  // left as money input.
  if (pEvento->key() == Qt::Key_Tab || pEvento->key() == Qt::Key_Backtab ||
      (pEvento->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || pEvento->key() == Qt::Key_Left ||
      pEvento->key() == Qt::Key_Right || pEvento->key() == Qt::Key_Home || pEvento->key() == Qt::Key_End) {
    QLineEdit::keyPressEvent(pEvento);
    return;
  }
  const QString sTecla = pEvento->text();
  // A key whose text is not exactly one character gives a null QChar, which matches none of the
  // character branches below.
  const QChar c = pEvento->key() == Qt::Key_Backspace ? QLatin1Char('\b') : (sTecla.size() == 1 ? sTecla[0] : QChar());
  const bool bDigito = c >= QLatin1Char('0') && c <= QLatin1Char('9');
  if ((c == QLatin1Char('\b') || c == QLatin1Char('.') || bDigito) && !propPv.ReadOnly) {
    // A digit typed over a fully selected text starts again from zero: 5 gives 0,05 instead of
    // being appended to the old amount.
    if (bDigito && !text().isEmpty() && selectedText() == text()) {
      SetValue(0);
      CursorNoFim();
    }
    // The three extra characters hold the symbol and its space. The length is tested before the
    // digit is added.
    const int iLimite = fMostrarSimboloMoeda ? 22 : 19;
    if (text().trimmed().size() <= iLimite || c == QLatin1Char('\b')) {
      QString s = text().trimmed();
      if (bDigito)
        s += c;
      s.remove(QLatin1Char('.')).remove(QStringLiteral("R$ ")).remove(QLatin1Char(',')).remove(QLatin1Char(')'));
      s.replace(QLatin1Char('('), QLatin1Char('-'));
      if (c == QLatin1Char('\b'))
        s.chop(1);
      // Reversing allows the comma to be placed two digits from the right: 0,12 plus 3 is 0123
      // here, then 3210, 32,10 and finally 01,23. A minus sign travels at the end and returns to
      // the front.
      std::reverse(s.begin(), s.end());
      // A lone digit needs a zero to fill the cents: 5 becomes 50 in reversed order and ends as
      // ,05.
      if (s.size() == 1)
        s += QLatin1Char('0');
      s.insert(qMin<int>(2, int(s.size())), QLatin1Char(','));
      std::reverse(s.begin(), s.end());
      double d = 0;
      // The text was just built with a comma, so it is parsed with an explicit format and not with
      // the current one.
      TextoParaDouble(s, d, TFormatoNumero{QLatin1Char(','), QLatin1Char('.')});
      // The point adds no digit, so d is still the shown amount; a second press flips the sign
      // back.
      if (c == QLatin1Char('.') && fAceitaNegativo)
        d = -d;
      SetValue(d);
      CursorNoFim();
    }
  } else if (c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('/')) {
    double dResultado = 0;
    const bool bConfirmou = ExecutaCalculadora ? ExecutaCalculadora(fValor, c, dResultado)
                                               : ExecutaCalculadoraPadrao(this, fValor, c, dResultado);
    if (bConfirmou)
      FechaCalculadora(dResultado);
  } else if (pEvento->key() == Qt::Key_Escape) {
    // The event is not ignored, so Esc clears the amount and does not travel on to a parent
    // dialog.
    SetValue(0);
    CursorNoFim();
  }
  // Every other key is consumed.
}
