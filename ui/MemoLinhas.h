#pragma once
// TMemoLinhas: a read-only memo of lines it does not hold. Its owner keeps the lines and gives
// their number and each line by its number; the memo reads only the lines it paints, selects or
// copies, so that a memo of a hundred thousand lines costs it nothing per line (a plain text
// edit keeps a laid-out block of 1 to 3 KB for each).
//
// One line per row, never wrapped, in the memo's font; the vertical scroll bar counts rows, the
// horizontal one the width of the widest line. Rows are selected with the mouse (click, Shift or
// a drag extends) or the keyboard (arrows, Page Up/Down, Ctrl+Home/End; Shift extends), Ctrl+A
// selects them all, and Ctrl+C (or the context menu) copies the selected rows as text. A line
// added at the end brings the view to it, from the first column.

#include <QAbstractScrollArea>

#include <functional>

class TMemoLinhas : public QAbstractScrollArea
{
  Q_OBJECT
public:
  explicit TMemoLinhas(QWidget* pPai = nullptr);

  // The owner's lines: how many, and line i (0-based).
  void DefineLinhas(std::function<qsizetype()> fQuantidade, std::function<QString(qsizetype)> fLinha);
  // A line was added at the end of the owner's lines.
  void LinhaAdicionada(const QString& sLinha);
  // The owner's lines were emptied.
  void Esvaziada();

  // Every line, joined by line feeds (the text a plain text edit would hold).
  QString toPlainText() const;
  // The selected rows, joined by line feeds; empty when none is selected.
  QString TextoSelecionado() const;
  void SelecionaTudo();
  void Copia() const;

protected:
  void paintEvent(QPaintEvent* pEvento) override;
  void resizeEvent(QResizeEvent* pEvento) override;
  void changeEvent(QEvent* pEvento) override;
  void keyPressEvent(QKeyEvent* pEvento) override;
  void mousePressEvent(QMouseEvent* pEvento) override;
  void mouseMoveEvent(QMouseEvent* pEvento) override;
  void mouseReleaseEvent(QMouseEvent* pEvento) override;

private:
  qsizetype Quantidade() const { return fPvQuantidade ? fPvQuantidade() : 0; }
  int AlturaLinha() const;
  // Rows that fit in the viewport whole.
  int LinhasVisiveis() const;
  void AtualizaBarras();
  // The row under a point of the viewport (clamped to the rows there are).
  qsizetype LinhaEm(int y) const;
  // Makes iLinha the current row, extending the selection from its anchor or starting a new one.
  void VaiPara(qsizetype iLinha, bool bEstende);
  void MostraLinha(qsizetype iLinha);

  std::function<qsizetype()> fPvQuantidade;
  std::function<QString(qsizetype)> fPvLinha;
  int iPvLargura = 0; // of the widest line, in pixels
  // The selected rows run from the anchor to the current row; none while the current one is -1.
  qsizetype iPvAncora = -1;
  qsizetype iPvAtual = -1;
};
