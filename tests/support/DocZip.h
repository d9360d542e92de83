#pragma once
// A docZip as the national distribution packs a document: its gzip stream, in Base64.
#include <QByteArray>
#include <QString>

// iNivel is zlib's compression level (0: stored as it is).
QString CompactaDocZip(const QByteArray& baDocumento, int iNivel = 9);
