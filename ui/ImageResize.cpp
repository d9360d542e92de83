/*
 * Recognises a picture by its first bytes, reads its size from the header, and redraws it as a
 * JPEG on a canvas of fixed size. DetectImageType picks the kind and hands the stream to one of
 * the Tamanho functions, which expect it at the picture's first byte. ResizeImageToJpeg uses that
 * detection only when the caller gives no kind, then decodes, resamples through Reamostra if the
 * size must change, and encodes in memory before writing to the destination.
 */
#include "ui/ImageResize.h"

#include <QBuffer>
#include <QFileDevice>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// Reads exactly n bytes; False when the stream ends first.
bool Le(QIODevice& s, char* p, qint64 n) { return s.read(p, n) == n; }

quint16 LeU16BE(const uchar* p) { return quint16(p[0] << 8 | p[1]); }
// Each byte is widened before shifting, so a top byte of 0x80 or more does not run into the sign
// bit of an int.
quint32 LeU32BE(const uchar* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

// Width and height are little-endian at offsets 18 and 22, after the 14-byte file header. The
// height is signed and is passed on as stored, so a top-down bitmap gives a negative one. A stream
// shorter than 54 bytes leaves the size at 0 by 0.
void TamanhoBmp(QIODevice& s, TImageInfo& info)
{
  uchar cab[54];
  if (!Le(s, reinterpret_cast<char*>(cab), sizeof cab))
    return;
  info.Width = qint32(quint32(cab[18]) | quint32(cab[19]) << 8 | quint32(cab[20]) << 16 | quint32(cab[21]) << 24);
  info.Height = qint32(quint32(cab[22]) | quint32(cab[23]) << 8 | quint32(cab[24]) << 16 | quint32(cab[25]) << 24);
}

void TamanhoGif(QIODevice& s, TImageInfo& info)
{
  uchar cab[10];
  if (!Le(s, reinterpret_cast<char*>(cab), sizeof cab))
    return;
  info.Width = cab[6] | cab[7] << 8;
  info.Height = cab[8] | cab[9] << 8;
}

void TamanhoJpeg(QIODevice& s, TImageInfo& info)
{
  s.skip(2); // start of image
  uchar seg[4];
  // Segments: marker and big-endian length (counting itself), until the baseline frame.
  while (s.read(reinterpret_cast<char*>(seg), 4) == 4) {
    if (seg[0] == 0xFF && seg[1] == 0xC0) {
      uchar sof[5];
      if (Le(s, reinterpret_cast<char*>(sof), 5)) {
        // The frame starts with one byte of sample precision, then the height, then the width.
        info.Height = LeU16BE(sof + 1);
        info.Width = LeU16BE(sof + 3);
      }
      return;
    }
    // The length includes its own two bytes, already read: a segment of length 16 has 14 left to
    // skip. A length under 2 would make the skip negative.
    const int iTamanho = LeU16BE(seg + 2);
    if (iTamanho < 2 || !s.skip(iTamanho - 2))
      return;
  }
}

void TamanhoPng(QIODevice& s, TImageInfo& info)
{
  uchar cab[24];
  if (!Le(s, reinterpret_cast<char*>(cab), sizeof cab))
    return;
  // The size fields can be trusted to be at 16 and 20 only if the first chunk is the 13-byte
  // header chunk, so its length and name are checked first.
  if (LeU32BE(cab + 8) != 13 || QByteArray(reinterpret_cast<char*>(cab + 12), 4).toUpper() != "IHDR")
    return;
  info.Width = int(LeU32BE(cab + 16));
  info.Height = int(LeU32BE(cab + 20));
}

// ---- Lanczos (a = 3) resampling of 32-bit pixels, one direction at a time.

double Lanczos(double x)
{
  constexpr double a = 3.0;
  x = std::fabs(x);
  // At zero the formula below would divide zero by zero; its limit is 1.
  if (x < 1e-9)
    return 1.0;
  if (x >= a)
    return 0.0;
  const double px = M_PI * x;
  return a * std::sin(px) * std::sin(px / a) / (px * px);
}

// Normalised weights of a run of neighbouring source pixels, the first at index iPrimeiro, that
// make up one destination pixel.
struct TPeso
{
  int iPrimeiro = 0;
  std::vector<double> lPesos;
};

// Contributions of the source pixels to each of iDestino pixels along one direction.
std::vector<TPeso> Pesos(int iOrigem, int iDestino)
{
  // When shrinking, the filter widens to cover all the source pixels merged: from 400 to 100 the
  // scale is 0.25, the reach 12 source pixels, and dFator brings a distance of 12 back to the
  // filter's limit of 3.
  const double dEscala = double(iDestino) / iOrigem;
  const double dSuporte = dEscala < 1 ? 3.0 / dEscala : 3.0;
  const double dFator = dEscala < 1 ? dEscala : 1.0;
  std::vector<TPeso> l(static_cast<size_t>(iDestino));
  for (int i = 0; i < iDestino; ++i) {
    // Works with pixel centres: at scale 0.25 destination pixel 0 falls at 1.5, the middle of
    // source pixels 0 to 3.
    const double dCentro = (i + 0.5) / dEscala - 0.5;
    const int iIni = std::max(0, int(std::floor(dCentro - dSuporte)));
    const int iFim = std::min(iOrigem - 1, int(std::ceil(dCentro + dSuporte)));
    TPeso& p = l[size_t(i)];
    p.iPrimeiro = iIni;
    double dSoma = 0;
    for (int j = iIni; j <= iFim; ++j) {
      const double w = Lanczos((j - dCentro) * dFator);
      p.lPesos.push_back(w);
      dSoma += w;
    }
    // Near the borders part of the filter falls outside the picture and is cut off; dividing by
    // the sum makes the weights add up to 1, so edges keep their brightness.
    if (dSoma != 0)
      for (double& w : p.lPesos)
        w /= dSoma;
  }
  return l;
}

QImage Reamostra(const QImage& origem, int iLargura, int iAltura)
{
  // The loops read scan lines as QRgb, which needs this 32-bit layout.
  const QImage src = origem.convertToFormat(QImage::Format_ARGB32);
  const std::vector<TPeso> lx = Pesos(src.width(), iLargura), ly = Pesos(src.height(), iAltura);
  // Horizontal pass into doubles, then vertical pass into the result.
  std::vector<double> tmp(size_t(iLargura) * size_t(src.height()) * 4);
  for (int y = 0; y < src.height(); ++y) {
    const QRgb* linha = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < iLargura; ++x) {
      double c[4] = {0, 0, 0, 0};
      const TPeso& p = lx[size_t(x)];
      for (size_t k = 0; k < p.lPesos.size(); ++k) {
        const QRgb v = linha[p.iPrimeiro + int(k)];
        c[0] += p.lPesos[k] * qRed(v);
        c[1] += p.lPesos[k] * qGreen(v);
        c[2] += p.lPesos[k] * qBlue(v);
        c[3] += p.lPesos[k] * qAlpha(v);
      }
      std::copy(c, c + 4, tmp.begin() + (ptrdiff_t(y) * iLargura + x) * 4);
    }
  }
  QImage dst(iLargura, iAltura, QImage::Format_ARGB32);
  // The filter has negative lobes, so sums can pass 0 or 255 near sharp edges. Clamping waits
  // until here, since the intermediate doubles keep the overshoot for the second pass.
  auto limita = [](double d) { return std::clamp(int(std::lround(d)), 0, 255); };
  for (int y = 0; y < iAltura; ++y) {
    QRgb* linha = reinterpret_cast<QRgb*>(dst.scanLine(y));
    const TPeso& p = ly[size_t(y)];
    for (int x = 0; x < iLargura; ++x) {
      double c[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < p.lPesos.size(); ++k) {
        // The intermediate picture has the new width but the old height, four doubles per pixel.
        const double* t = &tmp[(size_t(p.iPrimeiro) + k) * size_t(iLargura) * 4 + size_t(x) * 4];
        for (int i = 0; i < 4; ++i)
          c[i] += p.lPesos[k] * t[i];
      }
      linha[x] = qRgba(limita(c[0]), limita(c[1]), limita(c[2]), limita(c[3]));
    }
  }
  return dst;
}

} // namespace

quint16 SwapBytes16(quint16 v) { return quint16((v >> 8) | (v << 8)); }

quint32 SwapBytes32(quint32 v) { return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24); }

void DetectImageType(QIODevice& Stream, TImageInfo& Info)
{
  // Clears what the caller's structure held, so an unrecognised picture comes back as ikUnknown, 0
  // by 0.
  Info = TImageInfo{};
  const qint64 iPosicao = Stream.pos();
  uchar cab[8] = {};
  if (Stream.read(reinterpret_cast<char*>(cab), 3) == 3) {
    if (cab[0] == 'G' && cab[1] == 'I' && cab[2] == 'F')
      Info.Kind = ikGif;
    else if (cab[0] == 0xFF && cab[1] == 0xD8 && cab[2] == 0xFF)
      Info.Kind = ikJpeg;
    else if (cab[0] == 0x89 && cab[1] == 0x50 && cab[2] == 0x4E) {
      static const uchar lResto[5] = {0x47, 0x0D, 0x0A, 0x1A, 0x0A};
      if (Stream.read(reinterpret_cast<char*>(cab + 3), 5) == 5 && std::equal(lResto, lResto + 5, cab + 3))
        Info.Kind = ikPng;
    } else if (cab[0] == 'B' && cab[1] == 'M')
      Info.Kind = ikBmp;
  }
  // The header readers count offsets from the picture's first byte, so the stream goes back before
  // them and again after them.
  Stream.seek(iPosicao);
  if (Info.Kind == ikUnknown)
    return;
  switch (Info.Kind) {
  case ikBmp: TamanhoBmp(Stream, Info); break;
  case ikGif: TamanhoGif(Stream, Info); break;
  case ikJpeg: TamanhoJpeg(Stream, Info); break;
  case ikPng: TamanhoPng(Stream, Info); break;
  default: break;
  }
  Stream.seek(iPosicao);
}

bool ResizeImageToJpeg(QIODevice& Origem, QIODevice& Destino, int Width, int Height, TColor CorFundo, TImageKind Kind)
{
  if (Kind == ikUnknown) {
    TImageInfo info;
    DetectImageType(Origem, info);
    Kind = info.Kind;
    if (Kind == ikUnknown)
      return false;
  }
  // Decoded by the platform's readers; GIF has no decoder here and stays empty.
  QImage fonte;
  if (Kind != ikGif) {
    const char* sFormato = Kind == ikBmp ? "BMP" : Kind == ikJpeg ? "JPG" : "PNG";
    if (!fonte.loadFromData(Origem.readAll(), sFormato))
      throw std::runtime_error("Imagem inválida ou corrompida.");
  }
  QColor cor = CorQt(CorFundo);
  if (!cor.isValid())
    cor = Qt::white;
  QImage destino(Width, Height, QImage::Format_RGB32);
  destino.fill(cor);
  int iLargura = fonte.width(), iAltura = fonte.height();
  // One side too large is enough to stretch both: 800 by 600 on a 400 by 700 canvas becomes 400 by
  // 700. A 100 by 80 picture on 300 by 200 stays as it is and is drawn at (100, 60).
  if (Width < iLargura || Height < iAltura) {
    iLargura = Width;
    iAltura = Height;
  }
  // A GIF leaves fonte null, so only the filled canvas is encoded.
  if (iLargura > 0 && iAltura > 0 && !fonte.isNull()) {
    const QImage desenho =
        iLargura == fonte.width() && iAltura == fonte.height() ? fonte : Reamostra(fonte, iLargura, iAltura);
    QPainter p(&destino);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint((Width - iLargura) / 2, (Height - iAltura) / 2), desenho.convertToFormat(QImage::Format_RGB32));
  }
  // Encoding to memory first means a failed encoding leaves the destination untouched.
  QBuffer saida;
  saida.open(QIODevice::WriteOnly);
  if (!destino.save(&saida, "JPG", 80))
    throw std::runtime_error("Não foi possível gravar a imagem JPEG.");
  // A destination that does not take the whole picture (a full disk) is a failure, not a
  // picture written.
  bool bGravou = Destino.write(saida.data()) == saida.data().size();
  // A file device may accept the bytes into its buffer only; flushing brings out a disk error
  // while it can still be reported.
  if (auto* pArquivo = qobject_cast<QFileDevice*>(&Destino))
    bGravou = bGravou && pArquivo->flush();
  if (!bGravou)
    throw std::runtime_error("Não foi possível gravar a imagem JPEG.");
  return true;
}
