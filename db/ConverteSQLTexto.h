#pragma once
// Text routines shared by the SQL dialect converter and the price-column substitution.
// Every search here is a plain substring search; "SemCaixa" compares after upper-casing
// the ASCII letters a to z only (other characters compare as they are), as the suite's
// converter always did. Replacements never rescan the text they insert.

#include <QString>
#include <QStringView>

namespace SqlTexto {

inline char16_t MaiusculaAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

inline char16_t MinusculaAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// The text with the ASCII letters a to z upper-cased.
QString MaiusculaAscii(QStringView sTexto);

// First position of sBusca in sTexto from iDe on, ignoring case; -1 when absent.
qsizetype PosSemCaixa(QStringView sTexto, QStringView sBusca, qsizetype iDe = 0);
// Last position of sBusca in sTexto, ignoring case; -1 when absent.
qsizetype UltimaPosSemCaixa(QStringView sTexto, QStringView sBusca);

inline bool ContemSemCaixa(QStringView sTexto, QStringView sBusca) { return PosSemCaixa(sTexto, sBusca) >= 0; }
bool ComecaSemCaixa(QStringView sTexto, QStringView sInicio);

// Every occurrence of sDe, ignoring case, replaced by sPara.
QString TrocaTodosSemCaixa(const QString& sTexto, QStringView sDe, QStringView sPara);
// The first occurrence of sDe from iDe on, ignoring case, replaced by sPara.
QString TrocaPrimeiroSemCaixa(const QString& sTexto, QStringView sDe, QStringView sPara, qsizetype iDe = 0);
// Every occurrence of sDe (case as written) replaced by sPara.
QString TrocaTodos(const QString& sTexto, QStringView sDe, QStringView sPara);

// Trims every leading and trailing character whose code is 32 or below.
QStringView Apara(QStringView sTexto);
inline QString AparaTexto(QStringView sTexto) { return Apara(sTexto).toString(); }

// The text up to its first blank (all of it when it holds none).
QStringView PrimeiraPalavra(QStringView sTexto);

// Number of occurrences of one character, exact.
qsizetype Conta(QStringView sTexto, QChar cCaractere);

// Length of the balanced group at the start of the text: the text from its start through
// the ")" at which the count of ")" first equals the count of "(" (above zero); 0 when none.
qsizetype TamanhoGrupoBalanceado(QStringView sTexto);
inline QStringView GrupoBalanceado(QStringView sTexto) { return sTexto.left(TamanhoGrupoBalanceado(sTexto)); }

// The parts (texts, views, characters) joined into one text.
template <typename... T>
QString Junta(const T&... aPartes)
{
  QString sResultado;
  (sResultado.append(aPartes), ...);
  return sResultado;
}

// Letters, digits and the characters that may stand in an unquoted SQL name.
bool CaractereDeNome(QChar c);

} // namespace SqlTexto
