#include "fiscal/services/NFeUtil.h"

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
