#pragma once
// Numeric edits typed in the Brazilian convention (comma for decimals, point for thousands).
//
// TEditNumero: free numeric entry checked keystroke by keystroke against an edit mask
// (MascaraEdicao, a float mask such as "#,##0.00"; ",0.##" and "0" mean whole numbers of up
// to 13 digits), reformatted with the mask when the user leaves it. Two presses of Ctrl open
// a calculator; a result above the mask's limit (9999,99 for "#,##0.00") is refused with
// "Número inválido!".
// TDBEditNumero: the same entry rules on a dataset field, shown with the mask. While the
// dataset is browsing, a digit, minus or comma typed over the whole text replaces it (and puts
// the dataset in edit state); Backspace or Delete over the whole text empties it.

#include "ui/Calculadora.h"
#include "ui/DataLink.h"
#include "ui/LigacaoORM.h"

#include <QLineEdit>

// Helpers the numeric edits share.
// ",0.##" and "0" become "############0"; any other mask stays.
QString AjustaMascara(const QString& sMascara);
// Not empty after trimming, and nothing but "-" and digits once "," and "." are left out.
bool EhNumero(const QString& sTexto);
// Digits a mask holds before and after its decimal point ("." or, failing that, ":").
struct TCapacidadeMascara
{
  int iInteiros = 0;
  int iDecimais = 0;
};
TCapacidadeMascara CapacidadeMascara(const QString& sMascara);
// The largest value a mask takes, as text: "#,##0.00" gives "9999,99".
QString LimiteMascara(const QString& sMascara);

// Alignment of an edit's text.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Properties the forms set on the numeric edits; the edits keep them without using them.
struct TPropriedadesGuardadasNumero
{
  unsigned DecimalPlaces = 2;
  bool DecimalPlacesAlwaysShown = false;
  QString DisplayFormat;
  double MaxValue = 0;
  bool ShowButton = true;
};

class TEditNumero : public QLineEdit, public TPropriedadesGuardadasNumero, public TLigacaoORM
{
  Q_OBJECT
public:
  explicit TEditNumero(QWidget* pPai = nullptr);

  QString MascaraEdicao() const { return StMascara; }
  void SetMascaraEdicao(const QString& s) { StMascara = s; }
  // Read: the text trimmed. Write: a number text is shown formatted with the mask (its
  // points are thousands separators and are left out); anything else empties the edit.
  QString Text() const { return text().trimmed(); }
  void SetText(const QString& sValor);
  double Value() const { return FValue; }
  void SetValue(double dValor);
  // Right-justified unless a form says otherwise.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment eAlinhamento);
  // The text as a number: points left out, the first comma as the decimal point; 0 for an
  // empty or unreadable text.
  double ValorFloat() const;

  std::function<void(TEditNumero*)> OnEnter;
  std::function<void(TEditNumero*)> OnExit;
  // Calculator of the double Ctrl press; unset: TCalculadora.
  TExecutaCalculadora ExecutaCalculadora;

protected:
  void focusInEvent(QFocusEvent* pEvento) override;
  void focusOutEvent(QFocusEvent* pEvento) override;
  void keyPressEvent(QKeyEvent* pEvento) override;

private:
  void VerificaDigitacao();
  void AbreCalculadora();

  TAlignment FAlignment = taRightJustify;
  QString StMascara;
  bool saindo = false;
  bool editando = false;
  double FValue = 0;
  int iPvQtdVezesTeclaCtrl = 0;
};

class TDBEditNumero : public QLineEdit, public TPropriedadesGuardadasNumero
{
  Q_OBJECT
public:
  explicit TDBEditNumero(QWidget* pPai = nullptr);

  TClientDataSet* DataSet() const { return FDataLink->DataSet(); }
  void SetDataSet(TClientDataSet* p) { FDataLink->SetDataSet(p); }
  QString DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const QString& s) { FDataLink->SetFieldName(s); }
  TField* Field() const { return FDataLink->Field(); }
  QString MascaraEdicao() const { return StMascara; }
  void SetMascaraEdicao(const QString& s);

  double Value = 0; // kept, not used
  // The text the edit held when it was entered.
  QString ValEntrada() const { return val_entrada; }

  std::function<void(TDBEditNumero*)> OnEnter;
  std::function<void(TDBEditNumero*)> OnExit;
  TExecutaCalculadora ExecutaCalculadora;

protected:
  void focusInEvent(QFocusEvent* pEvento) override;
  void focusOutEvent(QFocusEvent* pEvento) override;
  void keyPressEvent(QKeyEvent* pEvento) override;

private:
  void MostraCampo();
  void GravaCampo();
  void Alterado();
  void ApagaUltimoCaracter();
  void DefineTexto(const QString& s);
  void AbreCalculadora();
  // A key typed over the whole text while the dataset browses; True when it was handled.
  bool DigitaSobreSelecao(QKeyEvent* pEvento);

  TFieldDataLink* FDataLink;
  QString StMascara;
  QString val_entrada;
  QString ult_texto;
  bool sem_eventos = false;
  bool limpar = false;
  int iPvQtdVezesTeclaCtrl = 0;
};
