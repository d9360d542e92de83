#pragma once
// JSON objects written member by member in the order given (QJsonObject sorts its members by
// name; the suite's marshaller writes an object's fields in declaration order).

#include <QJsonValue>
#include <QString>
#include <QStringList>

class TJsonOrdenado
{
public:
  TJsonOrdenado& Membro(const QString& sNome, const QJsonValue& vValor);
  // A member whose value is JSON text already (a nested ordered object, an array of them).
  TJsonOrdenado& MembroJson(const QString& sNome, const QString& sJson);
  QString Texto() const;

private:
  QStringList lstPvMembros;
};

// A JSON value as compact text (scalars included).
QString TextoValorJson(const QJsonValue& vValor);
// An array of JSON texts.
QString TextoArrayJson(const QStringList& lstElementos);
