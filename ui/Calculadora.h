#pragma once
// TCalculadora: the pocket calculator the numeric edits open (two Ctrl presses in the edit, or
// an operator key in the money edit). Operations run left to right as on a desk calculator;
// "=" or OK gives the result. A division by zero shows "Erro" and gives no value.

#include <QDialog>

#include <functional>

class QLineEdit;

class TCalculadora : public QDialog
{
  Q_OBJECT
public:
  explicit TCalculadora(QWidget* pPai = nullptr);

  // Starting value and, optionally, the operator key that opened the calculator.
  void Inicia(double dValor, QChar cOperador = QChar());
  double Valor() const { return dPvAcumulado; }
  bool Erro() const { return bPvErro; }
  QString Display() const;
  // The text shown after a division by zero.
  static QString TextoErro() { return QStringLiteral("Erro"); }

  // Feeds one key: digits, the decimal comma, + - * /, "=" and Backspace; "C" clears.
  void Tecla(QChar c);

protected:
  void keyPressEvent(QKeyEvent* pEvento) override;

private:
  void Calcula();
  QLineEdit* edtPvVisor;
  QString sPvEntrada;
  double dPvAcumulado = 0;
  QChar cPvOperador;
  bool bPvErro = false;
};

// How an edit asks for a calculation: answers True with the result when the user confirmed
// (zero when the calculation ended in error).
// Edits open TCalculadora unless the host (or a test) supplies its own.
using TExecutaCalculadora = std::function<bool(double dInicial, QChar cOperador, double& dResultado)>;
// The default: TCalculadora shown modally over the edit.
bool ExecutaCalculadoraPadrao(QWidget* pEdit, double dInicial, QChar cOperador, double& dResultado);
