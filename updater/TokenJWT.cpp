/*
 * Checks a signed token in three steps that the caller makes in order: SeparaJWT splits and
 * decodes it, VerificaAssinaturaJWT proves who signed it, and VerificaDeclaracoesJWT tests issuer,
 * audience and period. Splitting proves nothing, so the payload counts only after the other two
 * have returned. The functions share no state; what they need travels in TPartesJWT and the
 * arguments. A refusal is an ETokenInvalido, and a normal return means the step passed.
 */
#include "updater/TokenJWT.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

namespace {

// Deleter for the OpenSSL handles below. The release function is part of the type, so each handle
// is freed on every early return without explicit calls.
template <typename T, void (*Libera)(T*)>
struct TLibera
{
  void operator()(T* p) const { Libera(p); }
};
using TBigNum = std::unique_ptr<BIGNUM, TLibera<BIGNUM, BN_free>>;
using TChave = std::unique_ptr<EVP_PKEY, TLibera<EVP_PKEY, EVP_PKEY_free>>;
using TContextoChave = std::unique_ptr<EVP_PKEY_CTX, TLibera<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using TContextoResumo = std::unique_ptr<EVP_MD_CTX, TLibera<EVP_MD_CTX, EVP_MD_CTX_free>>;
using TConstrutor = std::unique_ptr<OSSL_PARAM_BLD, TLibera<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using TParametros = std::unique_ptr<OSSL_PARAM, TLibera<OSSL_PARAM, OSSL_PARAM_free>>;

QJsonObject ObjetoJson(const QByteArray& baSegmento, const char* sParte)
{
  bool bOk = false;
  const QByteArray baTexto = DecodificaBase64Url(baSegmento, &bOk);
  QJsonParseError Erro;
  const QJsonDocument Doc = QJsonDocument::fromJson(baTexto, &Erro);
  // The decoding result is tested together with the parse result, and a valid JSON array is
  // refused too, because the callers look up members by name.
  if (!bOk || Erro.error != QJsonParseError::NoError || !Doc.isObject())
    throw ETokenInvalido(QStringLiteral("%1 do token ilegível").arg(QLatin1String(sParte)));
  return Doc.object();
}

// The caller owns the number returned. A member that is absent, not text, empty or not decodable
// gives null. The bytes are read with the most significant first: 01 00 01 is 65537.
BIGNUM* NumeroJWK(const QJsonObject& Jwk, const char* sNome)
{
  bool bOk = false;
  const QByteArray ba = DecodificaBase64Url(Jwk.value(QLatin1String(sNome)).toString().toLatin1(), &bOk);
  if (!bOk || ba.isEmpty())
    return nullptr;
  return BN_bin2bn(reinterpret_cast<const unsigned char*>(ba.constData()), int(ba.size()), nullptr);
}

// The RSA public key of a JWK (members "n" and "e").
TChave ChaveRSA(const QJsonObject& Jwk)
{
  // Both numbers must live until OSSL_PARAM_BLD_to_param has run, since the builder keeps only
  // references to them.
  TBigNum n(NumeroJWK(Jwk, "n")), e(NumeroJWK(Jwk, "e"));
  if (!n || !e)
    return nullptr;
  TConstrutor Construtor(OSSL_PARAM_BLD_new());
  if (!Construtor || !OSSL_PARAM_BLD_push_BN(Construtor.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
      !OSSL_PARAM_BLD_push_BN(Construtor.get(), OSSL_PKEY_PARAM_RSA_E, e.get()))
    return nullptr;
  TParametros Parametros(OSSL_PARAM_BLD_to_param(Construtor.get()));
  TContextoChave Contexto(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  // A plain pointer only because OpenSSL fills it in; on success it passes at once to the TChave
  // that owns it.
  EVP_PKEY* pChave = nullptr;
  if (!Parametros || !Contexto || EVP_PKEY_fromdata_init(Contexto.get()) != 1 ||
      EVP_PKEY_fromdata(Contexto.get(), &pChave, EVP_PKEY_PUBLIC_KEY, Parametros.get()) != 1)
    return nullptr;
  return TChave(pChave);
}

} // namespace

QByteArray DecodificaBase64Url(QByteArray baTexto, bool* bOk)
{
  // False from the start, so each early return reports failure without setting it again.
  if (bOk)
    *bOk = false;
  baTexto.replace('-', '+').replace('_', '/');
  // Four characters carry three bytes: a remainder of 2 holds one byte and takes two signs of
  // padding, a remainder of 3 holds two bytes and takes one. A remainder of 1 has only six bits,
  // less than a byte.
  switch (baTexto.size() % 4) {
  case 1: return {};
  case 2: baTexto += "=="; break;
  case 3: baTexto += '='; break;
  default: break;
  }
  // By default Qt skips characters outside the alphabet; this option makes them an error. Empty
  // text decodes successfully to no bytes, so callers that need content test for that themselves.
  const auto Resultado = QByteArray::fromBase64Encoding(baTexto, QByteArray::AbortOnBase64DecodingErrors);
  if (!Resultado)
    return {};
  if (bOk)
    *bOk = true;
  return *Resultado;
}

TPartesJWT SeparaJWT(const QString& sToken)
{
  const QByteArray baToken = sToken.toLatin1();
  const QList<QByteArray> lstSegmentos = baToken.split('.');
  // Empty segments are counted, so "a..b" passes here and is refused when its empty payload is
  // parsed; "a.b" fails at once.
  if (lstSegmentos.size() != 3)
    throw ETokenInvalido(QStringLiteral("formato de token inválido"));
  TPartesJWT Partes;
  Partes.Cabecalho = ObjetoJson(lstSegmentos[0], "cabeçalho");
  Partes.Carga = ObjetoJson(lstSegmentos[1], "conteúdo");
  bool bOk = false;
  Partes.baAssinatura = DecodificaBase64Url(lstSegmentos[2], &bOk);
  if (!bOk || Partes.baAssinatura.isEmpty())
    throw ETokenInvalido(QStringLiteral("token sem assinatura"));
  // The signature covers the segments exactly as received. Writing the JSON objects out again
  // could change spacing or member order, and the check would fail.
  Partes.baAssinado = lstSegmentos[0] + '.' + lstSegmentos[1];
  return Partes;
}

void VerificaAssinaturaJWT(const TPartesJWT& Token, const QByteArray& baChaves)
{
  // The algorithm is fixed in the code and the header may only agree with it; the verification
  // below uses SHA-256 with an RSA key whatever the token says.
  if (Token.Cabecalho.value(QLatin1String("alg")).toString() != QLatin1String("RS256"))
    throw ETokenInvalido(QStringLiteral("algoritmo de assinatura não aceito"));
  const QString sKid = Token.Cabecalho.value(QLatin1String("kid")).toString();
  // Unreadable JSON or a missing list gives an empty array, which ends below as an unknown key.
  const QJsonArray Chaves = QJsonDocument::fromJson(baChaves).object().value(QLatin1String("keys")).toArray();
  TChave Chave;
  for (const QJsonValue& v : Chaves) {
    const QJsonObject Jwk = v.toObject();
    // Without the test for an empty kid, a token that names no key would match a published key
    // that has no kid either.
    if (!sKid.isEmpty() && Jwk.value(QLatin1String("kid")).toString() == sKid &&
        Jwk.value(QLatin1String("kty")).toString() == QLatin1String("RSA")) {
      // The search ends at the first match even when its numbers give no usable key; the token is
      // then refused as signed by an unknown key.
      Chave = ChaveRSA(Jwk);
      break;
    }
  }
  if (!Chave)
    throw ETokenInvalido(QStringLiteral("chave de assinatura desconhecida"));

  TContextoResumo Contexto(EVP_MD_CTX_new());
  // OpenSSL answers 1 for success, 0 for a mismatch and may answer with a negative number for
  // other errors, so each result is compared with 1 and not just tested as true.
  const bool bValida =
      Contexto && EVP_DigestVerifyInit(Contexto.get(), nullptr, EVP_sha256(), nullptr, Chave.get()) == 1 &&
      EVP_DigestVerify(Contexto.get(), reinterpret_cast<const unsigned char*>(Token.baAssinatura.constData()),
                       size_t(Token.baAssinatura.size()),
                       reinterpret_cast<const unsigned char*>(Token.baAssinado.constData()),
                       size_t(Token.baAssinado.size())) == 1;
  if (!bValida)
    throw ETokenInvalido(QStringLiteral("assinatura não confere"));
}

void VerificaDeclaracoesJWT(const QJsonObject& Carga, const QString& sEmissor, const QStringList& lstAudiencias,
                            const QDateTime& dtAgora, int iTolerancia)
{
  // An absent issuer reads as empty text, so an empty expected issuer is refused instead of
  // matching it.
  if (sEmissor.isEmpty() || Carga.value(QLatin1String("iss")).toString() != sEmissor)
    throw ETokenInvalido(QStringLiteral("emissor não confere"));

  const QJsonValue vAudiencia = Carga.value(QLatin1String("aud"));
  QStringList lstTokenAudiencias;
  if (vAudiencia.isArray())
    for (const QJsonValue& v : vAudiencia.toArray())
      lstTokenAudiencias << v.toString();
  else
    lstTokenAudiencias << vAudiencia.toString();
  bool bAudiencia = false;
  // One accepted audience is enough. Empty entries are skipped, as an absent or non-text value
  // becomes empty text here.
  for (const QString& s : std::as_const(lstTokenAudiencias))
    bAudiencia = bAudiencia || (!s.isEmpty() && lstAudiencias.contains(s));
  if (!bAudiencia)
    throw ETokenInvalido(QStringLiteral("audiência não confere"));

  const qint64 iAgora = dtAgora.toSecsSinceEpoch();
  const QJsonValue vExpira = Carga.value(QLatin1String("exp"));
  // The expiry is mandatory and must be a number. With exp 1000 and a tolerance of 60, the token
  // is accepted at 1059 and refused from 1060.
  if (!vExpira.isDouble() || qint64(vExpira.toDouble()) + iTolerancia <= iAgora)
    throw ETokenInvalido(QStringLiteral("token expirado"));
  const QJsonValue vInicio = Carga.value(QLatin1String("nbf"));
  // The start may be absent, but if present it must be a number. With nbf 1000 and a tolerance of
  // 60, the token is refused at 939 and accepted from 940.
  if (!vInicio.isUndefined() && (!vInicio.isDouble() || qint64(vInicio.toDouble()) - iTolerancia > iAgora))
    throw ETokenInvalido(QStringLiteral("token ainda não válido"));
}
