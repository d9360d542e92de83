#pragma once
// Entries shown whole where the screen leaves room for them, and windows kept on their screen.
//
// A control that widens for its entries takes at most what the available area of its window's
// screen leaves it once the rest of the window is laid out (never less than the least width it had
// before); a window already on screen takes its preferred width, its other controls keeping the
// widths they prefer: it widens to hold the control and narrows again when the control holds less,
// never below the width the user gave it, and stays inside that area, moved where it would pass an
// edge; narrowing, it goes back where it stood before it widened (its left edge where the user had
// it, moved left only as far as the screen's edge needs). An entry wider than its control can show
// is elided, and its whole text is its tip.

#include <QComboBox>
#include <QLabel>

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
  // Fits the box to the entry chosen (done at each choice; again when its window's frame changes).
  void AjustaLargura();

  void showPopup() override;

protected:
  void paintEvent(QPaintEvent* pEvento) override;
  void resizeEvent(QResizeEvent* pEvento) override;

private:
  // The part of the box where the chosen entry is written.
  QRect AreaDoTexto() const;
  void AtualizaDicas();
};

// A label of one line (a status bar's panel, what a wait waits for) that shows what of its text its
// width holds, elided (at its end unless told otherwise), and may be made narrower than its text:
// while elided, its tip is its whole text followed by its own tip, as written (never read as
// markup) and wrapped where its lines reach the tip's width. text() is the whole text.
class TRotuloEntrada : public QLabel
{
  Q_OBJECT
public:
  explicit TRotuloEntrada(QWidget* pPai = nullptr);

  // Where the text loses what its width cannot hold (Qt::ElideMiddle keeps both its ends).
  void DefineElisao(Qt::TextElideMode Modo);

  QSize minimumSizeHint() const override;

protected:
  bool event(QEvent* pEvento) override;
  void paintEvent(QPaintEvent* pEvento) override;

private:
  // Where the text is written: inside the frame, the margin and the indent, as QLabel writes it.
  QRect AreaDoTexto() const;
  // The text as the label writes it.
  QString TextoMostrado() const;

  Qt::TextElideMode ePvElisao = Qt::ElideRight;
};

// A place where a line may break that shows nothing (a zero-width space).
inline constexpr QChar cQuebra(0x200B);

// The text as a label shows it whole (a message box's, an input box's prompt, a tip). Qt wraps a
// label's text only where the line-breaking rules allow, and a run without such a place wider than a
// line of the label (a long file name) is cut at its edge, or widens its window past the screen:
// such a run gets a place (cQuebra) between each two of its characters. A run is too wide past a
// quarter of the available area of pNaTela's screen, less than any line of such a label (a message
// box takes half the screen, up to 500 px, once its text wraps; an input box's prompt and a tip wrap
// at some 80 characters). fm: the label's font.
QString TextoQuebravel(const QString& sTexto, const QFontMetrics& fm, const QWidget* pNaTela);

// A list of entries (with their check boxes): its least width becomes its widest entry's, within
// its screen as above. Called once the entries are in.
void MostraEntradasInteiras(QListWidget* pLista);

// A label of its window's text (a message, a prompt) that takes the window's frame on screen past
// the height of its screen's available area scrolls, at the width it has, in an area of the height
// the screen leaves it, the window as much shorter: every line of it within the user's reach; fitted
// again when the window shows with another frame (a window manager's title, put around the window
// once it is shown). True when its area was made shorter (the window's layout holding it).
bool RolaTextoNaTela(QLabel* pRotulo);

// The window inside the available area of its screen: no larger than the area (its controls
// allowing), its frame moved inside it; fitted again, with its controls that widen for their
// entries, when it shows with another frame (a window manager that frames it once it is shown).
void CabeNaTela(QWidget* pJanela);
// The same inside any area of its parent's coordinates (an inner window in its main window's area),
// never smaller than minimo.
void CabeEm(QWidget* pJanela, const QRect& area, const QSize& minimo);
