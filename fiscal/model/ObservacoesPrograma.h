#pragma once
// The obsCont entries in which the program's own NF-e carry its print options and DPEC
// registration, as its writers name them and its readers find them.

#include <QString>

#include <algorithm>

// The print options text "KEY=value;KEY=value" is the xTexto of the entry "OBSZEP". A text longer
// than one obsCont holds goes on in further entries, the nth piece (from 2) under the field
// "OBSZEP<n>"; the pieces put together as they are give the whole text.
inline QString CampoPedacoOBSZEP(int nPedaco) { return QStringLiteral("OBSZEP") + QString::number(nPedaco); }

// The field of the entry holding the DPEC registration (layouts 3.10 and 4.00).
inline constexpr char16_t sCampoRegistroDPEC[] = u"REGDPEC";

// The field of a payment observation as the program's writers name it: "PAG" and its number
// (PAG1, PAG2 ... in layout 4.00, as many as its ten obsCont hold; in 3.10 PAG and the
// observation's place in the model's list).
inline bool CampoPagamentoPrograma(QStringView sCampo)
{
  return sCampo.size() > 3 && sCampo.startsWith(u"PAG") &&
         std::all_of(sCampo.begin() + 3, sCampo.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
