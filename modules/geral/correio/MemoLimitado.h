#pragma once
// TMemoLimitado: a plain-text memo that takes what the user types, pastes or drops only up to
// its limit of characters, as a single-line edit does with its maximum length: what the user
// puts in stays where it was put and the cursor after it; past the limit nothing more goes in
// (a paste goes in as far as it fits) and TextoRecusado tells how much was left out. A character
// is what the user sees as one (an accented letter written with its accent apart, an emoji of
// several code points: one grapheme cluster), each line break one. What the program sets
// (setPlainText) is kept whole, past the limit too: the memo then takes nothing more until it is
// below it again, and its owner tells the user and refuses to use the text.

#include <QPlainTextEdit>

class TMemoLimitado : public QPlainTextEdit
{
  Q_OBJECT
public:
  TMemoLimitado(int iLimite, QWidget* pPai = nullptr);

  // The characters of sTexto as the user sees them, each line break one.
  static int Caracteres(QStringView sTexto);

  int Limite() const { return iPvLimite; }
  // The characters the memo holds (Caracteres of toPlainText()).
  int Tamanho() const;

signals:
  // The user put in iDeFora characters more than the memo takes; they were left out.
  void TextoRecusado(int iDeFora);

protected:
  void keyPressEvent(QKeyEvent* pEvento) override;
  void inputMethodEvent(QInputMethodEvent* pEvento) override;
  void insertFromMimeData(const QMimeData* pOrigem) override;

private:
  // The most characters the memo may hold once the user puts something in: its limit, or what it
  // holds when that is more (the user may replace, not add).
  int Teto() const;
  // The first characters of sNovo that the memo takes in place of [iInicio, iFim) of sTexto: as
  // many as keep it within iTeto characters.
  static QString QueCabe(const QString& sTexto, qsizetype iInicio, qsizetype iFim, const QString& sNovo, int iTeto);
  const int iPvLimite;
};
