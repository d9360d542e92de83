#pragma once
// Entries shown whole where the screen leaves room for them, and windows kept on their screen.
//
// A control that widens for its entries takes at most what the available area of its window's
// screen leaves it once the rest of the window is laid out (never less than the least width it had
// before); a window already on screen takes its preferred width, its other controls keeping the
// widths they prefer: it widens to hold the control and narrows again when the control holds less
// (unless the user gave it a width of his own), and stays inside that area, moved where it would
// pass an edge. An entry wider than its control can show is elided, and its whole text is its tip.

#include <QComboBox>

class QListWidget;

// A closed box (not editable) that shows its chosen entry whole: its least width follows the
// entry chosen (from its list or by the program) within its screen, as above; the box's tip is the
// whole entry while it shows it elided, and each entry of the list the box could not show whole
// carries its text as its tip.
class TCaixaEntradas : public QComboBox
{
  Q_OBJECT
public:
  explicit TCaixaEntradas(QWidget* pPai = nullptr);

  // The chosen entry as the closed box writes it.
  QString TextoMostrado() const;

  void showPopup() override;

protected:
  void paintEvent(QPaintEvent* pEvento) override;
  void resizeEvent(QResizeEvent* pEvento) override;

private:
  // The part of the box where the chosen entry is written.
  QRect AreaDoTexto() const;
  void AjustaLargura();
  void AtualizaDicas();
};

// A list of entries (with their check boxes): its least width becomes its widest entry's, within
// its screen as above. Called once the entries are in.
void MostraEntradasInteiras(QListWidget* pLista);

// The window inside the available area of its screen: no larger than the area (its controls
// allowing), its frame moved inside it.
void CabeNaTela(QWidget* pJanela);
// The same inside any area of its parent's coordinates (an inner window in its main window's area),
// never smaller than minimo.
void CabeEm(QWidget* pJanela, const QRect& area, const QSize& minimo);
