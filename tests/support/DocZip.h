#pragma once
// A docZip as the national distribution packs a document: its gzip stream, in Base64; and gzip
// streams that unpack to far more than they weigh.
#include <QByteArray>
#include <QString>

// iNivel is zlib's compression level (0: stored as it is).
QString CompactaDocZip(const QByteArray& baDocumento, int iNivel = 9);
// The bytes deflated by zlib in the form its window bits name (16 + 15: gzip; 15: a zlib stream;
// -15: bare deflate data).
QByteArray Deflate(const QByteArray& baBytes, int iJanela, int iNivel = 9);

// A gzip stream of iMiB mebibytes of zeros, about a thousandth of that: one compressed mebibyte
// that stands alone (its history flushed) repeated, under the gzip header and trailer.
QByteArray GzipDeZeros(int iMiB);
// What a gzip stream unpacks to, in bytes, counted by zlib as it inflates (its check sum and
// length checked); -1 when it is no whole gzip stream.
qint64 TamanhoDescompactado(const QByteArray& baGzip);
