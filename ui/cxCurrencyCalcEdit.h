#pragma once
// TcxMoedaEdit: the money edit. Digits enter from the right, cents first, like a cash
// register (0,00 -> 1 -> 0,01 -> 2 -> 0,12 -> 3 -> 1,23); Backspace takes the last digit
// back; "." turns the value negative when AceitaNegativo; Esc and Delete give 0,00; the
// operators + - * / open the calculator with the value. The text always shows the display
// format (",0.00;-,0.00", with "R$ " when MostrarSimboloMoeda); negative values in red.

#include "ui/Calculadora.h"
#include "ui/LigacaoORM.h"

#include <QLineEdit>
#include <QVariant>

// Display settings of the money edit.
class TcxCurrencyCalcProperties
{
public:
  TcxCurrencyCalcProperties();

  QString DisplayFormat;
  QString EditFormat;
  int Precision = 15;
  bool ScientificFormat = false;
  bool UseThousandSeparator = false;
  bool AutoSelect = true;
  bool ImmediatePost = false;
  bool ReadOnly = false;
  bool bPvErro = false;

  // The platform's currency format: "R$ ,0.00;-R$ ,0.00".
  static QString GetDefaultDisplayFormat();
  // Text of a value: empty for null; with a display format, the value through it; otherwise
  // the general float text with Precision digits (15 for 0), grouped when
  // UseThousandSeparator, in exponent form with its trailing zeros cut when ScientificFormat.
  void PrepareDisplayValue(const QVariant& vValor, QString& sExibicao, bool bFocado) const;
  // Clears the error flag and tells whether the text reads as a number.
  bool ValidateDisplayValue(const QString& sTexto, double& dValor);
  // "1,2000000E+003" -> "1,2E+003": trailing zeros (and a trailing separator) of the mantissa.
  static QString LimpaZerosCientifico(const QString& sTexto);
};

class TcxMoedaEdit : public QLineEdit, public TLigacaoORM
{
  Q_OBJECT
public:
  explicit TcxMoedaEdit(QWidget* pPai = nullptr);

  double Value() const { return fValor; }
  void SetValue(double dValor);

  bool AceitaNegativo() const { return fAceitaNegativo; }
  void SetAceitaNegativo(bool b) { fAceitaNegativo = b; }
  bool MostrarSimboloMoeda() const { return fMostrarSimboloMoeda; }
  void SetMostrarSimboloMoeda(bool b);
  bool NegativoVermelho() const { return fNegativoVermelho; }
  void SetNegativoVermelho(bool b);

  TcxCurrencyCalcProperties& Properties() { return propPv; }
  const TcxCurrencyCalcProperties& ActiveProperties() const { return propPv; }
  // Display and edit formats from MostrarSimboloMoeda.
  void FormataParametros();

  // Calculator of the operator keys; unset: TCalculadora.
  TExecutaCalculadora ExecutaCalculadora;

protected:
  void keyPressEvent(QKeyEvent* pEvento) override;

private:
  void AtualizaExibicao();
  void FechaCalculadora(double dResultado);
  void CursorNoFim();

  TcxCurrencyCalcProperties propPv;
  double fValor = 0;
  bool fMostrarSimboloMoeda = false;
  bool fNegativoVermelho = true;
  bool fAceitaNegativo = false;
};
