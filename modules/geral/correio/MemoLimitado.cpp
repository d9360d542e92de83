#include "modules/geral/correio/MemoLimitado.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <algorithm>
#include <vector>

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

// Where each character of sTexto ends, as the user sees its characters (grapheme clusters).
std::vector<qsizetype> FinsDosCaracteres(QStringView sTexto)
{
  std::vector<qsizetype> lFins;
  QTextBoundaryFinder Letra(QTextBoundaryFinder::Grapheme, sTexto);
  for (qsizetype iFim = Letra.toNextBoundary(); iFim > 0; iFim = Letra.toNextBoundary())
    lFins.push_back(iFim);
  return lFins;
}

} // namespace

TMemoLimitado::TMemoLimitado(int iLimite, QWidget* pPai) : QPlainTextEdit(pPai), iPvLimite(iLimite) {}

int TMemoLimitado::Caracteres(QStringView sTexto) { return int(FinsDosCaracteres(sTexto).size()); }

int TMemoLimitado::Tamanho() const { return Caracteres(toPlainText()); }

int TMemoLimitado::Teto() const { return std::max(iPvLimite, Tamanho()); }

QString TMemoLimitado::QueCabe(const QString& sTexto, qsizetype iInicio, qsizetype iFim, const QString& sNovo,
                               int iTeto)
{
  const QStringView sAntes = QStringView(sTexto).left(iInicio);
  const QStringView sDepois = QStringView(sTexto).mid(iFim);
  const std::vector<qsizetype> lFins = FinsDosCaracteres(sNovo);
  // The count of the whole text, not of the pieces: a character put in may join the one beside it
  // (an accent written apart, an emoji's joiner).
  for (qsizetype n = qsizetype(lFins.size()); n > 0;) {
    const QString sEntra = sNovo.left(lFins[size_t(n - 1)]);
    QString sResultado;
    sResultado.reserve(sAntes.size() + sEntra.size() + sDepois.size());
    sResultado.append(sAntes).append(sEntra).append(sDepois);
    const int iTotal = Caracteres(sResultado);
    if (iTotal <= iTeto)
      return sEntra;
    n -= std::max(1, iTotal - iTeto);
  }
  return QString();
}

void TMemoLimitado::keyPressEvent(QKeyEvent* pEvento)
{
  const QString sTexto = TextoDaTecla(pEvento);
  // What the key replaces: the selection, or typed over (Insert) the next character of its line.
  QTextCursor Cursor = textCursor();
  if (overwriteMode() && !Cursor.hasSelection() && !Cursor.atBlockEnd())
    Cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  const QString sEntra = sTexto.isEmpty()
                             ? sTexto
                             : QueCabe(toPlainText(), Cursor.selectionStart(), Cursor.selectionEnd(), sTexto, Teto());
  if (sEntra.size() == sTexto.size()) {
    QPlainTextEdit::keyPressEvent(pEvento);
    return;
  }
  // What fits goes in where the cursor is; the rest of what was typed is left out, the document
  // untouched by it (Ctrl+Z then undoes what the user last put in).
  if (!sEntra.isEmpty())
    insertPlainText(sEntra);
  pEvento->accept();
  emit TextoRecusado(Caracteres(sTexto) - Caracteres(sEntra));
}

void TMemoLimitado::inputMethodEvent(QInputMethodEvent* pEvento)
{
  const QString sTexto = pEvento->commitString();
  if (sTexto.isEmpty()) {
    QPlainTextEdit::inputMethodEvent(pEvento);
    return;
  }
  // The text committed takes the place of the selection and then of what the event names from the
  // cursor.
  const QTextCursor Cursor = textCursor();
  QString sDocumento = toPlainText();
  sDocumento.remove(Cursor.selectionStart(), Cursor.selectionEnd() - Cursor.selectionStart());
  const qsizetype iInicio =
      std::clamp<qsizetype>(Cursor.selectionStart() + pEvento->replacementStart(), 0, sDocumento.size());
  const qsizetype iFim = std::clamp<qsizetype>(iInicio + pEvento->replacementLength(), iInicio, sDocumento.size());
  const QString sEntra = QueCabe(sDocumento, iInicio, iFim, sTexto, Teto());
  if (sEntra.size() == sTexto.size()) {
    QPlainTextEdit::inputMethodEvent(pEvento);
    return;
  }
  QInputMethodEvent Parte(pEvento->preeditString(), pEvento->attributes());
  Parte.setCommitString(sEntra, pEvento->replacementStart(), pEvento->replacementLength());
  QPlainTextEdit::inputMethodEvent(&Parte);
  pEvento->accept();
  emit TextoRecusado(Caracteres(sTexto) - Caracteres(sEntra));
}

void TMemoLimitado::insertFromMimeData(const QMimeData* pOrigem)
{
  const int iTeto = Teto();
  const int iInicio = textCursor().selectionStart();
  QPlainTextEdit::insertFromMimeData(pOrigem);
  // What went in ends at the cursor: its characters past the limit are taken out again, in the
  // same step of undo.
  QTextCursor Corte = textCursor();
  const int iFim = Corte.position();
  const QString sTexto = toPlainText();
  if (iFim <= iInicio || Caracteres(sTexto) <= iTeto)
    return;
  const QString sInserido = sTexto.mid(iInicio, iFim - iInicio);
  const QString sEntra = QueCabe(sTexto, iInicio, iFim, sInserido, iTeto);
  Corte.joinPreviousEditBlock();
  Corte.setPosition(iInicio + int(sEntra.size()));
  Corte.setPosition(iFim, QTextCursor::KeepAnchor);
  Corte.removeSelectedText();
  Corte.endEditBlock();
  emit TextoRecusado(Caracteres(sInserido) - Caracteres(sEntra));
}
