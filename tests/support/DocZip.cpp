/*
 * Packs and unpacks deflate data in memory with zlib. CompactaDocZip is Deflate in gzip form plus
 * Base64. GzipDeZeros instead assembles a stream by hand from one repeated compressed block, and
 * TamanhoDescompactado inflates a stream to count and check it.
 */
#include "tests/support/DocZip.h"

#include <zlib.h>

QByteArray Deflate(const QByteArray& baBytes, int iJanela, int iNivel)
{
  z_stream z{};
  deflateInit2(&z, iNivel, Z_DEFLATED, iJanela, 8, Z_DEFAULT_STRATEGY);
  // Sized for the whole output, since deflate is called once with Z_FINISH and not in a loop.
  QByteArray baSaida(qsizetype(deflateBound(&z, uLong(baBytes.size()))) + 64, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(baBytes.constData()));
  z.avail_in = uInt(baBytes.size());
  z.next_out = reinterpret_cast<Bytef*>(baSaida.data());
  z.avail_out = uInt(baSaida.size());
  deflate(&z, Z_FINISH);
  baSaida.resize(qsizetype(z.total_out));
  deflateEnd(&z);
  return baSaida;
}

QString CompactaDocZip(const QByteArray& baDocumento, int iNivel)
{
  return QString::fromLatin1(Deflate(baDocumento, 16 + MAX_WBITS, iNivel).toBase64());
}

QByteArray GzipDeZeros(int iMiB)
{
  constexpr uInt iMebibyte = 1u << 20;
  const QByteArray baZeros(iMebibyte, '\0');
  // A raw deflate of one mebibyte, flushed whole: it refers to nothing before it.
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  QByteArray baBloco(qsizetype(deflateBound(&z, iMebibyte)) + 64, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(baZeros.constData()));
  z.avail_in = iMebibyte;
  z.next_out = reinterpret_cast<Bytef*>(baBloco.data());
  z.avail_out = uInt(baBloco.size());
  // A full flush, unlike Z_FINISH, ends on a byte boundary without marking a last block, so copies
  // can follow one another.
  deflate(&z, Z_FULL_FLUSH);
  baBloco.resize(qsizetype(z.total_out));
  deflateEnd(&z);

  const uLong iCrcBloco = crc32(0, reinterpret_cast<const Bytef*>(baZeros.constData()), iMebibyte);
  uLong iCrc = crc32(0, nullptr, 0);
  QByteArray baGzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  for (int i = 0; i < iMiB; ++i) {
    baGzip += baBloco;
    // Extends the check sum by one more block from the two sums alone, without reading the zeros
    // again.
    iCrc = crc32_combine(iCrc, iCrcBloco, iMebibyte);
  }
  // The last block, empty and final, then the check sum and the length modulo 2^32.
  baGzip += QByteArray("\x03\x00", 2);
  // Multiplied in 64 bits, then cut: 4097 MiB is 2^32 + 1048576 bytes and gives 1048576.
  const quint32 iTamanho = quint32(quint64(iMiB) * iMebibyte);
  for (const quint32 v : {quint32(iCrc), iTamanho})
    for (int i = 0; i < 4; ++i)
      baGzip += char((v >> (8 * i)) & 0xff);
  return baGzip;
}

qint64 TamanhoDescompactado(const QByteArray& baGzip)
{
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
    return -1;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(baGzip.constData()));
  z.avail_in = uInt(baGzip.size());
  QByteArray baSaida(1 << 20, Qt::Uninitialized);
  int iRetorno = Z_OK;
  while (iRetorno == Z_OK) {
    // The same buffer is overwritten each round, as only the count matters. A truncated stream
    // ends the loop with Z_BUF_ERROR.
    z.next_out = reinterpret_cast<Bytef*>(baSaida.data());
    z.avail_out = uInt(baSaida.size());
    iRetorno = inflate(&z, Z_NO_FLUSH);
  }
  const qint64 iTotal = qint64(z.total_out);
  inflateEnd(&z);
  // Bytes left over after the stream's end also give -1.
  return iRetorno == Z_STREAM_END && z.avail_in == 0 ? iTotal : -1;
}
