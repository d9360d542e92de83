#pragma once
// A dealership as the lists that choose one write it: "[company.dealership] name". Two companies'
// dealerships may share a code and a trade name; the pair tells them apart.

#include <QString>

inline QString NomeRevenda(int iEmpresa, int iRevenda, const QString& sNome)
{
  return QStringLiteral("[%1.%2] %3").arg(iEmpresa).arg(iRevenda).arg(sNome);
}
