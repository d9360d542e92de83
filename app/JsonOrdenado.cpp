/*
 * Builds JSON objects as plain text: each member is serialized when added and kept in call order,
 * and the braces come only when the text is asked for.
 */
#include "app/JsonOrdenado.h"

#include <QJsonArray>
#include <QJsonDocument>

QString TextoValorJson(const QJsonValue& vValor)
{
  // Qt writes whole documents only: the value goes inside an array and comes out again.
  const QByteArray baTexto = QJsonDocument(QJsonArray{vValor}).toJson(QJsonDocument::Compact);
  // Cuts the array's brackets: [12] gives 12.
  return QString::fromUtf8(baTexto.mid(1, baTexto.size() - 2));
}

QString TextoArrayJson(const QStringList& lstElementos) { return u'[' + lstElementos.join(u',') + u']'; }

TJsonOrdenado& TJsonOrdenado::Membro(const QString& sNome, const QJsonValue& vValor)
{
  return MembroJson(sNome, TextoValorJson(vValor));
}

TJsonOrdenado& TJsonOrdenado::MembroJson(const QString& sNome, const QString& sJson)
{
  // The name is escaped as a JSON string; sJson goes in unchecked, and a repeated name stays
  // twice.
  lstPvMembros.append(TextoValorJson(sNome) + u':' + sJson);
  return *this;
}

// Without members this gives {}.
QString TJsonOrdenado::Texto() const { return u'{' + lstPvMembros.join(u',') + u'}'; }
