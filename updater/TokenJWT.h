#pragma once
// Checks of a JSON web token of the identity platform: the RS256 signature against the platform's
// published keys (a JWK set), the issuer, the audience and the validity period. Any failed check
// raises ETokenInvalido with the reason in Portuguese; nothing of the token is used before.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <stdexcept>

class ETokenInvalido : public std::runtime_error
{
public:
  explicit ETokenInvalido(const QString& sMotivo) : std::runtime_error(sMotivo.toStdString()), Motivo(sMotivo) {}
  QString Motivo;
};

// Base64url text to bytes: "-" becomes "+", "_" becomes "/", padded with "=" to a multiple of four
// (a length that leaves 1 after division by four is invalid). bOk tells whether it decoded.
QByteArray DecodificaBase64Url(QByteArray baTexto, bool* bOk = nullptr);

// The three segments of a token: header and payload as JSON objects, the signed text
// (header + "." + payload) and the signature bytes. A malformed token raises.
struct TPartesJWT
{
  QJsonObject Cabecalho;
  QJsonObject Carga;
  QByteArray baAssinado;
  QByteArray baAssinatura;
};
TPartesJWT SeparaJWT(const QString& sToken);

// The RS256 signature of the token by the key of its "kid" in the JWK set (the JSON text of the
// platform's keys endpoint). Other algorithms ("none", HMAC ...) are refused.
void VerificaAssinaturaJWT(const TPartesJWT& Token, const QByteArray& baChaves);

// Issuer equal to sEmissor, audience one of lstAudiencias (text or list of texts), "exp" after
// dtAgora and "nbf" (when present) not after it, both with iTolerancia seconds of clock skew.
void VerificaDeclaracoesJWT(const QJsonObject& Carga, const QString& sEmissor, const QStringList& lstAudiencias,
                            const QDateTime& dtAgora, int iTolerancia = 60);
