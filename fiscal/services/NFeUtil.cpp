#include "fiscal/services/NFeUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QRegularExpression>
#include <QStringDecoder>

#include <zlib.h>

QString RemoveCDATA(const QString& sTexto)
{
  QString s = sTexto;
  s.remove(QStringLiteral("<![CDATA["), Qt::CaseInsensitive);
  s.remove(QStringLiteral("]]>"), Qt::CaseInsensitive);
  return s;
}

namespace {

QByteArray Base64Estrito(const QString& sTexto)
{
  const QString s = sTexto.trimmed();
  static const QRegularExpression reBase64(
      QStringLiteral("^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$"));
  if (s.isEmpty() || !reBase64.match(s).hasMatch())
    throw EServicoFiscal(QStringLiteral("Documento compactado inválido: o texto não é Base64."));
  return QByteArray::fromBase64(s.toLatin1());
}

} // namespace

QByteArray DescompactaBytes(const QString& sTexto)
{
  QByteArray baEntrada = Base64Estrito(sTexto);
  z_stream z{};
  // 16 + MAX_WBITS: a gzip member only (no raw or zlib stream).
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
    throw EServicoFiscal(QStringLiteral("Documento compactado inválido: descompactação indisponível."));
  z.next_in = reinterpret_cast<Bytef*>(baEntrada.data());
  z.avail_in = uInt(baEntrada.size());
  QByteArray baSaida;
  char bloco[64 * 1024];
  int iResultado = Z_OK;
  while (iResultado != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(bloco);
    z.avail_out = sizeof(bloco);
    iResultado = inflate(&z, Z_NO_FLUSH);
    if (iResultado != Z_OK && iResultado != Z_STREAM_END) {
      inflateEnd(&z);
      throw EServicoFiscal(QStringLiteral("Documento compactado inválido: o conteúdo não é gzip."));
    }
    const qsizetype iProduzidos = qsizetype(sizeof(bloco) - z.avail_out);
    if (baSaida.size() + iProduzidos > iTamanhoMaximoDescompactado) {
      inflateEnd(&z);
      throw EServicoFiscal(QStringLiteral("Documento compactado recusado: descompactado passa de %1 bytes.")
                               .arg(iTamanhoMaximoDescompactado));
    }
    baSaida.append(bloco, iProduzidos);
    if (iResultado == Z_OK && iProduzidos == 0 && z.avail_in == 0) {
      inflateEnd(&z);
      throw EServicoFiscal(QStringLiteral("Documento compactado inválido: conteúdo gzip incompleto."));
    }
  }
  const bool bSobra = z.avail_in != 0;
  inflateEnd(&z);
  if (bSobra)
    throw EServicoFiscal(QStringLiteral("Documento compactado inválido: dados após o conteúdo gzip."));
  return baSaida;
}

QString TextoUtf8Estrito(const QByteArray& baTexto)
{
  QStringDecoder decodificador(QStringDecoder::Utf8);
  QString s = decodificador(baTexto);
  if (decodificador.hasError())
    throw EServicoFiscal(QStringLiteral("Documento inválido: o texto não está em UTF-8."));
  return s;
}

QString DescompactaXML(const QString& sTexto) { return TextoUtf8Estrito(DescompactaBytes(sTexto)); }

namespace {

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

int InteiroJson(const QJsonObject& o, const char* sNome)
{
  const QJsonValue v = o.value(QLatin1String(sNome));
  if (v.isUndefined() || v.isNull())
    return 0;
  bool bOk = false;
  int i = 0;
  if (v.isDouble()) {
    const double d = v.toDouble();
    bOk = d == double(qint64(d)) && d >= INT_MIN && d <= INT_MAX;
    i = int(d);
  } else if (v.isString()) {
    i = v.toString().trimmed().toInt(&bOk);
  }
  if (!bOk)
    throw EServicoFiscal(QStringLiteral("Membro %1 da resposta não é um número inteiro.").arg(QLatin1String(sNome)));
  return i;
}

} // namespace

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
