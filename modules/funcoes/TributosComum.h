#pragma once
// Small helpers shared by the tax rules of the general-functions pair: cents, safe division,
// the "S" flag, bound values by name and codes that travel as text.

#include "app/Arredonda.h"
#include "db/TiposDataSet.h"

#include <QString>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

namespace Tributos {

// Money of the tax rules: Arredonda to cents (halves up).
inline double R2(double d) { return Arredonda(d, -2); }

// a / b, 0 for a zero divisor.
inline double Divide(double a, double b) { return b == 0 ? 0.0 : a / b; }

// A flag stored in the database is set only when it holds exactly "S".
inline bool EhS(const QString& s) { return s == u"S"; }

// Bound values by parameter name.
inline QVariantMap Valores(std::initializer_list<std::pair<const char*, QVariant>> lValores)
{
  QVariantMap m;
  for (const auto& [pNome, v] : lValores)
    m.insert(QString::fromLatin1(pNome), v);
  return m;
}

// A code (customer, CFOP, company ...) typed as text, as a number; a text that is no whole
// number is refused with EDatabaseError, as the database refuses it in a statement.
inline qint64 Codigo(const QString& sCodigo)
{
  bool bNumero = false;
  const qint64 i = sCodigo.trimmed().toLongLong(&bNumero);
  if (!bNumero)
    throw EDatabaseError(QStringLiteral("Código inválido: [%1].").arg(sCodigo));
  return i;
}

} // namespace Tributos
