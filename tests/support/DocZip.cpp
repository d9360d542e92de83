#include "tests/support/DocZip.h"

#include <zlib.h>

QString CompactaDocZip(const QByteArray& baDocumento, int iNivel)
{
  z_stream z{};
  deflateInit2(&z, iNivel, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  QByteArray baSaida(qsizetype(deflateBound(&z, uLong(baDocumento.size()))) + 64, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(baDocumento.constData()));
  z.avail_in = uInt(baDocumento.size());
  z.next_out = reinterpret_cast<Bytef*>(baSaida.data());
  z.avail_out = uInt(baSaida.size());
  deflate(&z, Z_FINISH);
  baSaida.resize(qsizetype(z.total_out));
  deflateEnd(&z);
  return QString::fromLatin1(baSaida.toBase64());
}
