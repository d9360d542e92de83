#pragma once
// TMemoLimitado: a plain-text memo that takes what the user types, pastes or drops only up to
// its limit of characters, as a single-line edit does with its maximum length: what the user
// puts in stays where it was put and the cursor after it; past the limit nothing more goes in
// (a paste goes in as far as it fits) and TextoRecusado tells how much was left out. What the
// program sets (setPlainText) is kept whole, past the limit too: the memo then takes nothing
// more until it is below it again, and its owner tells the user and refuses to use the text.

#include <QPlainTextEdit>

class TMemoLimitado : public QPlainTextEdit
{
  Q_OBJECT
public:
  TMemoLimitado(int iLimite, QWidget* pPai = nullptr);

  int Limite() const { return iPvLimite; }
  // The characters the memo holds, each line break one: the length of toPlainText().
  int Tamanho() const;

signals:
  // The user put in iDeFora characters more than the memo takes; they were left out.
  void TextoRecusado(int iDeFora);

protected:
  void keyPressEvent(QKeyEvent* pEvento) override;
  void inputMethodEvent(QInputMethodEvent* pEvento) override;
  void insertFromMimeData(const QMimeData* pOrigem) override;

private:
  // How many characters what the user puts in at the cursor may have: the room below the limit
  // (none past it), the selection it replaces and, typed over, the character it replaces.
  int Espaco() const;
  // What the user just put in ends at the cursor (a paste, a drop): the characters of it past the
  // limit (or past iAntes, when the memo held more than the limit before) are taken out again, in
  // the same step of undo.
  void CortaInserido(int iAntes);
  const int iPvLimite;
};
