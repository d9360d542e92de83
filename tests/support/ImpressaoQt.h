/*
 * PrintTo overloads that GoogleTest finds by argument type when it prints a failed assertion's
 * values.
 */
#pragma once
// Readable Qt values in test failure messages.
#include <QDateTime>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& sValor, std::ostream* Saida) { *Saida << '"' << sValor.toStdString() << '"'; }
// A null date gets a marker, as toString would give empty text.
inline void PrintTo(const QDateTime& dhValor, std::ostream* Saida)
{
  *Saida << (dhValor.isNull() ? std::string("(vazia)") : dhValor.toString(Qt::ISODate).toStdString());
}
