#include "modules/geral/correio/MemoLimitado.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

// What a key puts in a plain-text editor, as Qt's text editors take it: a line break for Return
// and Enter; its text when that begins with a printable character, a tab, a formatting character
// (ZWJ, RLM ...), a private-use character or a character of two UTF-16 units, typed without Ctrl
// (Ctrl with Alt, AltGr, types); nothing otherwise.
QString TextoDaTecla(const QKeyEvent* pEvento)
{
  if (pEvento->matches(QKeySequence::InsertParagraphSeparator) || pEvento->matches(QKeySequence::InsertLineSeparator))
    return QStringLiteral("\n");
  const QString sTexto = pEvento->text();
  if (sTexto.isEmpty())
    return QString();
  const QChar c = sTexto.front();
  if (c.category() == QChar::Other_Format)
    return sTexto;
  const Qt::KeyboardModifiers Modificadores = pEvento->modifiers();
  if (Modificadores == Qt::ControlModifier || Modificadores == (Qt::ShiftModifier | Qt::ControlModifier))
    return QString();
  const bool bPar = c.isHighSurrogate() && sTexto.size() > 1 && sTexto.at(1).isLowSurrogate();
  return c.isPrint() || c.category() == QChar::Other_PrivateUse || bPar || c == u'\t' ? sTexto : QString();
}

// The first characters of sTexto that take iCabe UTF-16 units at most, a character of two kept
// whole or left out whole.
QString Cabe(const QString& sTexto, int iCabe)
{
  QString s = sTexto.left(std::max(iCabe, 0));
  if (!s.isEmpty() && s.back().isHighSurrogate())
    s.chop(1);
  return s;
}

} // namespace

TMemoLimitado::TMemoLimitado(int iLimite, QWidget* pPai) : QPlainTextEdit(pPai), iPvLimite(iLimite) {}

int TMemoLimitado::Tamanho() const { return document()->characterCount() - 1; }

int TMemoLimitado::Espaco() const
{
  const QTextCursor Cursor = textCursor();
  // Typed over (Insert), a character takes the place of the next one in its line.
  const bool bSobrepoe = overwriteMode() && !Cursor.hasSelection() && !Cursor.atBlockEnd();
  return std::max(iPvLimite, Tamanho()) - Tamanho() + Cursor.selectionEnd() - Cursor.selectionStart() +
         (bSobrepoe ? 1 : 0);
}

void TMemoLimitado::keyPressEvent(QKeyEvent* pEvento)
{
  const QString sTexto = TextoDaTecla(pEvento);
  const int iEspaco = Espaco();
  if (sTexto.size() <= iEspaco) {
    const int iAntes = Tamanho();
    QPlainTextEdit::keyPressEvent(pEvento);
    CortaInserido(iAntes);
    return;
  }
  // What fits goes in where the cursor is; the rest of what was typed is left out, the document
  // untouched by it (Ctrl+Z then undoes what the user last put in).
  if (const QString sEntra = Cabe(sTexto, iEspaco); !sEntra.isEmpty())
    insertPlainText(sEntra);
  pEvento->accept();
  emit TextoRecusado(int(sTexto.size()) - int(Cabe(sTexto, iEspaco).size()));
}

void TMemoLimitado::inputMethodEvent(QInputMethodEvent* pEvento)
{
  const QString sTexto = pEvento->commitString();
  const int iEspaco = Espaco() + pEvento->replacementLength();
  if (sTexto.size() <= iEspaco) {
    QPlainTextEdit::inputMethodEvent(pEvento);
    return;
  }
  const QString sEntra = Cabe(sTexto, iEspaco);
  QInputMethodEvent Parte(pEvento->preeditString(), pEvento->attributes());
  Parte.setCommitString(sEntra, pEvento->replacementStart(), pEvento->replacementLength());
  QPlainTextEdit::inputMethodEvent(&Parte);
  pEvento->accept();
  emit TextoRecusado(int(sTexto.size() - sEntra.size()));
}

void TMemoLimitado::insertFromMimeData(const QMimeData* pOrigem)
{
  const int iAntes = Tamanho();
  QPlainTextEdit::insertFromMimeData(pOrigem);
  CortaInserido(iAntes);
}

void TMemoLimitado::CortaInserido(int iAntes)
{
  const int iDeFora = Tamanho() - std::max(iPvLimite, iAntes);
  if (iDeFora <= 0)
    return;
  QTextCursor Corte = textCursor();
  const int iFim = Corte.position();
  int iInicio = iFim - iDeFora;
  // A character of two UTF-16 units goes whole.
  const QTextBlock Bloco = document()->findBlock(iInicio);
  const int iNoBloco = iInicio - Bloco.position();
  if (iNoBloco > 0 && iNoBloco < Bloco.text().size() && Bloco.text().at(iNoBloco).isLowSurrogate())
    --iInicio;
  Corte.joinPreviousEditBlock();
  Corte.setPosition(iInicio);
  Corte.setPosition(iFim, QTextCursor::KeepAnchor);
  Corte.removeSelectedText();
  Corte.endEditBlock();
  emit TextoRecusado(iFim - iInicio);
}
