#pragma once
// The public code of a part as the invoice update looks it up in stock: the document's cProd
// cleaned by the options of the working form, then tried with each configured prefix.

#include <QString>
#include <QStringList>

// Leading "0" characters dropped, the last character always kept ("000" gives "0").
QString RemoveZerosEsquerda(const QString& sTexto);
QString RemoveBarras(const QString& sTexto);
QString RemoveHifen(const QString& sTexto);
QString RemoveEspacos(const QString& sTexto);
QString RemovePontos(const QString& sTexto);

// Option "Retirar": cut a text from the start of the code, or the code before the text.
enum TRetirar { rtPrefixo = 0, rtSufixo = 1, rtNenhum = 2 };

struct TLimpezaCodigo
{
  bool bRemoverZeros = false;
  bool bRemoverBarras = false;
  bool bRemoverTraco = false;
  bool bRemoverEspacos = false;
  bool bRemovePonto = false;
  TRetirar Retirar = rtPrefixo;
  QString sRetirar; // upper case, at most 3 characters

  // The cleaning in its order (zeros, bars, hyphens, blanks, points), then the cut: with
  // "Prefixo" a code that begins with the trimmed text loses that beginning; with "Sufixo" a
  // code that holds it is cut just before its first occurrence; an empty text cuts nothing.
  QString Aplica(const QString& sCodigo) const;
};

// Prefixes of a run: first the empty one, then the ";"-separated pieces, trimmed, empty ones
// dropped ("VO; LGE; VP; DV" gives "", "VO", "LGE", "VP", "DV").
QStringList ListaPrefixos(const QString& sPrefixos);

// The default text of the prefixes edit.
inline const QString sPrefixosPadrao = QStringLiteral("VO; LGE; VP; DV");
