#pragma once
// TMesAnoEdit: an edit for a month of a year, shown and typed as "mm/yyyy" (a new one shows
// the current month). Its drop-down button opens the month picker TFCalMes instead of a list;
// leaving it with a text that is no month and year warns "[13/2024] não é um Mês/Ano válido."
// and keeps the text.
// TFCalMes: a small borderless window with twelve month buttons and the year between two
// arrows; a month button closes it with that month of the shown year (VData, day 1).

#include <QComboBox>
#include <QDate>
#include <QDialog>

#include <functional>

class QLabel;
class QToolButton;

class TFCalMes : public QDialog
{
  Q_OBJECT
public:
  explicit TFCalMes(QWidget* pPai = nullptr);

  QToolButton* BtnAnoAnt;
  QLabel* LblAno;
  QToolButton* BtnProxAno;
  QToolButton* BtnMes[12]; // BtnJan ... BtnDez
  QDate VData;             // the chosen month, day 1

  // Shows the year of VData.
  void MostraAno();
  void BtnAnoAntClick();
  void BtnProxAnoClick();
  void BtnMesClick(int iMes);

protected:
  void keyPressEvent(QKeyEvent* pEvento) override;
};

class TMesAnoEdit : public QComboBox
{
  Q_OBJECT
public:
  explicit TMesAnoEdit(QWidget* pPai = nullptr);

  QString Text() const { return currentText(); }
  // 0, or 256 and more, count as 255.
  int MaxLength() const { return iPvMaxLength; }
  void SetMaxLength(int i);
  void SetText(const QString& s) { setEditText(s); }
  // Called with the month picker just before it is shown.
  std::function<void(TFCalMes*)> AntesDeExibir;

  // Warns when the text is no month and year.
  void ValidaMesAno();
  // Opens the month picker below the screen rectangle (P1 top-left, P2 bottom-right); True
  // when a month was chosen. A text whose month or year is no number raises
  // std::invalid_argument and no picker shows.
  bool AbreCalMes(const QPoint& P1, const QPoint& P2);

  void showPopup() override;

protected:
  void focusOutEvent(QFocusEvent* pEvento) override;

private:
  bool CalMesAtivo = false;
  int iPvMaxLength = 0;
};

// "mm/yyyy" of a date ("05/2024"); years below 10 with two digits.
QString FormataMesAno(const QDate& dData);
