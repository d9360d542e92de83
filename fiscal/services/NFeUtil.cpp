/*
 * Unpacks compressed documents and reads the integrator's JSON answer, refusing malformed input
 * with EServicoFiscal instead of returning a partial value. A packed text goes through three
 * stages, each trusting only what the one before accepted: strict Base64, a single gzip member
 * with a size ceiling, then UTF-8. The JSON reader maps members by name through two helpers that
 * decide which kinds of value count as a text or an integer.
 */
#include "fiscal/services/NFeUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QStringDecoder>

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <climits>
#include <cmath>

// Only the markers go; the text between them stays as it was, without any unescaping.
QString RemoveCDATA(const QString& sTexto)
{
  QString s = sTexto;
  s.remove(QStringLiteral("<![CDATA["), Qt::CaseInsensitive);
  s.remove(QStringLiteral("]]>"), Qt::CaseInsensitive);
  return s;
}

namespace {

// The Base64 alphabet: each character's value, and the marks of the padding, of the blanks that
// xs:base64Binary allows between characters, and of everything else.
constexpr unsigned char B64_IGUAL = 64, B64_BRANCO = 65, B64_INVALIDO = 66;
// Computed at compile time, so classifying a character costs one lookup. Entries 0 to 63 are
// values; the marks start at 64, which lets a single "k < 64" test recognise the alphabet.
constexpr auto TabelaBase64 = [] {
  std::array<unsigned char, 256> t{};
  t.fill(B64_INVALIDO);
  const char* sAlfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (unsigned char i = 0; i < 64; ++i)
    t[static_cast<unsigned char>(sAlfabeto[i])] = i;
  t['='] = B64_IGUAL;
  for (char c : {' ', '\t', '\r', '\n'})
    t[static_cast<unsigned char>(c)] = B64_BRANCO;
  return t;
}();

[[noreturn]] void NaoEhBase64()
{
  throw EServicoFiscal(QStringLiteral("Documento compactado inválido: o texto não é Base64."));
}

// Base64 with blanks anywhere (lines included), checked and decoded in linear time: one pass
// keeps the characters of the alphabet and refuses any other, padding only at the end; OpenSSL
// decodes the result.
QByteArray Base64Estrito(const QString& sTexto)
{
  const char16_t* s = reinterpret_cast<const char16_t*>(sTexto.utf16());
  const qsizetype n = sTexto.size();
  // Each input character adds at most one byte, so n bytes are enough and the writes through p
  // need no bounds check.
  QByteArray baLimpo(n, Qt::Uninitialized);
  char* p = baLimpo.data();
  int nIguais = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i];
    // The range test comes first because the table has 256 entries; a wider UTF-16 unit must not
    // be used as an index.
    const unsigned char k = c < 256 ? TabelaBase64[c] : B64_INVALIDO;
    if (k < 64) {
      // A data character after "=" means the padding was not at the end.
      if (nIguais > 0)
        NaoEhBase64();
      *p++ = char(c);
    } else if (k == B64_IGUAL) {
      if (++nIguais > 2)
        NaoEhBase64();
      *p++ = '=';
    } else if (k != B64_BRANCO) {
      NaoEhBase64();
    }
  }
  const qsizetype nSignificativos = p - baLimpo.constData();
  // Empty or blank-only text is refused here too. The INT_MAX test protects the int conversion of
  // the length passed to OpenSSL.
  if (nSignificativos == 0 || nSignificativos % 4 != 0 || nSignificativos > INT_MAX)
    NaoEhBase64();
  QByteArray baSaida(nSignificativos / 4 * 3, Qt::Uninitialized);
  // The padding decodes as zero bytes, dropped below.
  const int iDecodificados = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(baSaida.data()),
                                             reinterpret_cast<const unsigned char*>(baLimpo.constData()),
                                             int(nSignificativos));
  // EVP_DecodeBlock returns -1 on failure, which is below nIguais even when there is no padding.
  if (iDecodificados < nIguais)
    NaoEhBase64();
  // OpenSSL counts the padding as data: "QQ==" decodes to 3 bytes, and removing 2 leaves the
  // single byte "A".
  baSaida.truncate(iDecodificados - nIguais);
  return baSaida;
}

} // namespace

QByteArray DescompactaBytes(const QString& sTexto)
{
  QByteArray baEntrada = Base64Estrito(sTexto);
  z_stream z{};
  // 16 + MAX_WBITS: a gzip member only (no raw or zlib stream).
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
    throw EServicoFiscal(QStringLiteral("Documento compactado inválido: descompactação indisponível."));
  // z_stream has no destructor, so the inflate state must be released before the exception leaves
  // the function.
  auto Falha = [&z](const QString& sMotivo) {
    inflateEnd(&z);
    throw EServicoFiscal(sMotivo);
  };
  z.next_in = reinterpret_cast<Bytef*>(baEntrada.data());
  z.avail_in = uInt(baEntrada.size());
  // Inflated in place, into a buffer of the size the gzip trailer announces (ISIZE, the last
  // four bytes, little-endian): a hint only, checked by the inflate itself. The buffer grows by
  // doubling up to one byte past the limit, which a stream that reaches it is refused for.
  constexpr qsizetype iTeto = iTamanhoMaximoDescompactado + 1;
  qsizetype iAnunciado = 0;
  if (baEntrada.size() >= 4) {
    const auto* p = reinterpret_cast<const unsigned char*>(baEntrada.constData() + baEntrada.size() - 4);
    iAnunciado = qsizetype(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
  }
  // The spare byte lets a stream of the announced size finish without filling the buffer. An
  // announced 100000 gives 100001 bytes, 100 gives the minimum of 4096, and an exaggerated size is
  // held at iTeto, so the trailer cannot force a huge allocation.
  QByteArray baSaida(qBound<qsizetype>(4 * 1024, iAnunciado + 1, iTeto), Qt::Uninitialized);
  for (;;) {
    // Recomputed on each round because resize may move the buffer; total_out carries the position
    // already written.
    z.next_out = reinterpret_cast<Bytef*>(baSaida.data()) + z.total_out;
    z.avail_out = uInt(baSaida.size() - qsizetype(z.total_out));
    const int iResultado = inflate(&z, Z_NO_FLUSH);
    if (iResultado == Z_STREAM_END)
      break;
    // Z_BUF_ERROR only says that no progress was possible; the tests below decide whether input or
    // room ran out.
    if (iResultado != Z_OK && iResultado != Z_BUF_ERROR)
      Falha(QStringLiteral("Documento compactado inválido: o conteúdo não é gzip."));
    // Room is left but the end was not reached, so the input is exhausted: the stream was cut
    // short.
    if (z.avail_out != 0)
      Falha(QStringLiteral("Documento compactado inválido: conteúdo gzip incompleto."));
    if (baSaida.size() == iTeto)
      Falha(QStringLiteral("Documento compactado recusado: descompactado passa de %1 bytes.")
                .arg(iTamanhoMaximoDescompactado));
    // Growth keeps the bytes already written, for example 4096, 8192, 16384, with the last step
    // cut to iTeto.
    baSaida.resize(qMin(baSaida.size() * 2, iTeto));
  }
  // Input left after the end mark includes a second gzip member, which is refused as well.
  const bool bSobra = z.avail_in != 0;
  const qsizetype iTamanho = qsizetype(z.total_out);
  inflateEnd(&z);
  if (bSobra)
    throw EServicoFiscal(QStringLiteral("Documento compactado inválido: dados após o conteúdo gzip."));
  // Needed besides the check in the loop: a stream of exactly limit + 1 bytes can end normally
  // inside the buffer.
  if (iTamanho > iTamanhoMaximoDescompactado)
    throw EServicoFiscal(QStringLiteral("Documento compactado recusado: descompactado passa de %1 bytes.")
                             .arg(iTamanhoMaximoDescompactado));
  baSaida.truncate(iTamanho);
  return baSaida;
}

QString TextoUtf8Estrito(const QByteArray& baTexto)
{
  QStringDecoder decodificador(QStringDecoder::Utf8);
  // The decoder converts when its result is assigned to a QString, so the explicit type matters:
  // with auto, hasError would be asked before any decoding.
  QString s = decodificador(baTexto);
  if (decodificador.hasError())
    throw EServicoFiscal(QStringLiteral("Documento inválido: o texto não está em UTF-8."));
  return s;
}

QString DescompactaXML(const QString& sTexto) { return TextoUtf8Estrito(DescompactaBytes(sTexto)); }

namespace {

// An absent or null member gives an empty text. Numbers are written with up to 17 significant
// digits, so 100 gives "100" and 0.1 gives "0.10000000000000001"; an object or array throws.
QString TextoJson(const QJsonObject& o, const char* sNome)
{
  const QJsonValue v = o.value(QLatin1String(sNome));
  if (v.isUndefined() || v.isNull())
    return QString();
  if (v.isString())
    return v.toString();
  if (v.isDouble())
    return QString::number(v.toDouble(), 'g', 17);
  if (v.isBool())
    return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  throw EServicoFiscal(QStringLiteral("Membro %1 da resposta não é um texto.").arg(QLatin1String(sNome)));
}

// Absent or null gives 0. Both 42 and " 42 " give 42, while 4.5, true and an empty text throw.
int InteiroJson(const QJsonObject& o, const char* sNome)
{
  const QJsonValue v = o.value(QLatin1String(sNome));
  if (v.isUndefined() || v.isNull())
    return 0;
  bool bOk = false;
  int i = 0;
  if (v.isDouble()) {
    // Checked before the conversion: a number outside int's range has no int value.
    const double d = v.toDouble();
    bOk = d >= INT_MIN && d <= INT_MAX && d == std::trunc(d);
    if (bOk)
      i = int(d);
  } else if (v.isString()) {
    i = v.toString().trimmed().toInt(&bOk);
  }
  if (!bOk)
    throw EServicoFiscal(QStringLiteral("Membro %1 da resposta não é um número inteiro.").arg(QLatin1String(sNome)));
  return i;
}

} // namespace

// Members are stored as they are read, so after an exception v may hold a mix of new and earlier
// values.
void LeValorRetorno(const QString& sJson, TValorRetorno& v)
{
  QJsonParseError erro{};
  const QJsonDocument doc = QJsonDocument::fromJson(sJson.toUtf8(), &erro);
  if (erro.error != QJsonParseError::NoError || !doc.isObject())
    throw EServicoFiscal(QStringLiteral("Resposta do integrador não é um objeto JSON: [%1].").arg(sJson.left(200)));
  const QJsonObject o = doc.object();
  v.SetcStat(TextoJson(o, "cStat"));
  v.SetchNFe(TextoJson(o, "chNFe"));
  v.SetID(TextoJson(o, "ID"));
  v.SetXmlCompactado(TextoJson(o, "XmlCompactado"));
  v.SetdhRetorno(TextoJson(o, "dhRetorno"));
  v.SetDanfe(TextoJson(o, "Danfe"));
  v.SetnProt(TextoJson(o, "nProt"));
  v.SetxMotivo(TextoJson(o, "xMotivo"));
  v.SetxUrlDanfe(TextoJson(o, "xUrlDanfe"));
  v.SetnCFe(TextoJson(o, "nCFe"));
  v.SetnSerieSAT(TextoJson(o, "nSerieSAT"));
  // Cleared before the list is looked up, so a reused v keeps no old items when the answer has no
  // list.
  v.RetornoIntegradorList.clear();
  const QJsonValue lista = o.value(QStringLiteral("RetornoIntegradorList"));
  if (lista.isUndefined() || lista.isNull())
    return;
  if (!lista.isArray())
    throw EServicoFiscal(QStringLiteral("Membro RetornoIntegradorList da resposta não é uma lista."));
  for (const QJsonValue& item : lista.toArray()) {
    if (!item.isObject())
      throw EServicoFiscal(QStringLiteral("Item de RetornoIntegradorList não é um objeto."));
    const QJsonObject i = item.toObject();
    TRetornoIntegradorList r;
    r.CodigoResposta = TextoJson(i, "CodigoResposta");
    r.ValorReposta = TextoJson(i, "ValorReposta");
    r.IdReferenciaClient = InteiroJson(i, "IdReferenciaClient");
    r.IdPagamento = InteiroJson(i, "IdPagamento");
    r.IdFila = InteiroJson(i, "IdFila");
    r.Retorno = TextoJson(i, "Retorno");
    r.ValorParametro = TextoJson(i, "ValorParametro");
    v.RetornoIntegradorList.append(r);
  }
}
