#pragma once
// Rules shared by the payment hub's requests: the headers the hub expects, one request with the
// hub's error answers taken as answers, JSON text values and the token as the hub log shows it.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace PagamentoHub {

using TCabecalhos = QList<QPair<QByteArray, QByteArray>>;

// A JSON string (quotes included) of the text, escaped.
QString TextoJson(const QString& sTexto);
// The value with all but its last iVisiveis characters hidden (all of a short one).
QString Mascara(const QString& sValor, int iVisiveis);
// The headers of every hub request with this Accept; with a token (not null) also the JSON
// content type and the bearer authorization.
TCabecalhos Cabecalhos(const QByteArray& baAccept, const QString& sToken = QString());
// One request over TLS 1.2 with the hub's certificate verified. An error status of the hub is
// an answer (bErro set): its body, or for an empty body of a status other than 400, 401, 403,
// 404 and 422 the status line. An address that is no https address, and every failure of the
// transport, raise EErroREST.
QString Envia(const QByteArray& baMetodo, const QString& sEndereco, const TCabecalhos& lstCabecalhos,
              const QByteArray& baCorpo, bool& bErro);

} // namespace PagamentoHub
