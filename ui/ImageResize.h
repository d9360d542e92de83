#pragma once
// Pictures to JPEG of a fixed pixel size. The kind of a picture is told by its first bytes
// (BMP, GIF, JPEG, PNG) and its size read from its header. The resize draws the picture on a
// canvas of the requested size filled with a colour, with a Lanczos filter: a picture larger
// than the canvas in either direction is stretched to the whole canvas (its aspect is not
// kept), a smaller one is centred unscaled. The result is a JPEG of quality 80.
// GIF pictures are recognised but not decoded: they give a canvas of the fill colour.

#include "ui/Cores.h"

#include <QtGlobal>

class QIODevice;

enum TImageKind : unsigned char { ikUnknown, ikBmp, ikGif, ikJpeg, ikPng };

struct TImageInfo
{
  TImageKind Kind = ikUnknown;
  int Width = 0;
  int Height = 0;
};

// Byte order reversal (big-endian header fields to the host's order).
quint16 SwapBytes16(quint16 v);
quint32 SwapBytes32(quint32 v);

// Kind and pixel size of the picture at the stream's position; the position is restored. The
// size of a JPEG is read from its baseline frame only (0 by 0 for a progressive one).
void DetectImageType(QIODevice& Stream, TImageInfo& Info);

// Writes the JPEG at the destination's position and answers True; False, writing nothing, when
// the kind is ikUnknown and the picture is not recognised. Decoding errors raise
// std::runtime_error.
bool ResizeImageToJpeg(QIODevice& Origem, QIODevice& Destino, int Width, int Height, TColor CorFundo,
                       TImageKind Kind = ikUnknown);
