/*
 * Checks how pictures are recognised and sized from their first bytes and turned into a JPEG of a
 * requested size. The sources have one colour, so a single pixel of the result tells whether the
 * picture or the fill was drawn there. An unknown kind gives false, while a picture that cannot be
 * decoded or written raises an exception.
 */
#include "tests/ui/FixtureUI.h"

#include "ui/ImageResize.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

namespace {

// A picture of one colour, written in a kind.
QByteArray Imagem(int w, int h, const char* sFormato, QColor cor = QColor(200, 30, 30), bool bProgressivo = false)
{
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(cor);
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  QImageWriter wr(&b, sFormato);
  wr.setProgressiveScanWrite(bProgressivo);
  EXPECT_TRUE(wr.write(img));
  return b.data();
}

// A GIF header and screen descriptor of the given size (enough to be told and sized).
QByteArray Gif(int w, int h)
{
  QByteArray b("GIF89a");
  // Width and height go low byte first: 40 becomes 0x28 0x00.
  b.append(char(w & 0xFF)).append(char(w >> 8)).append(char(h & 0xFF)).append(char(h >> 8));
  // The length is given because the literal holds zero bytes, at which the constructor would
  // otherwise stop.
  b.append(QByteArray("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF\x3B", 10));
  return b;
}

// First value of the first quantization table of a JPEG: 6 for the standard tables at
// quality 80 (16 × 40%).
int PrimeiroQuantizador(const QByteArray& jpeg)
{
  const qsizetype i = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
  // After the two marker bytes come two of length and one of precision and table number, so the
  // first value is at i + 5. The uchar cast keeps values above 127 from turning negative.
  return i < 0 ? -1 : uchar(jpeg[i + 5]);
}

TEST(ImageResize, KindAndSizeFromTheFirstBytes)
{
  struct Caso
  {
    const char* sNome;
    QByteArray bDados;
    TImageKind eKind;
    int w, h;
  };
  const Caso casos[] = {
      {"bmp", Imagem(31, 17, "BMP"), ikBmp, 31, 17},
      {"png", Imagem(200, 100, "PNG"), ikPng, 200, 100},
      {"jpeg", Imagem(120, 80, "JPG"), ikJpeg, 120, 80},
      {"progressive jpeg: kind only", Imagem(120, 80, "JPG", Qt::blue, true), ikJpeg, 0, 0},
      {"gif", Gif(40, 30), ikGif, 40, 30},
      {"unknown", QByteArray("not a picture"), ikUnknown, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sNome);
    // Two bytes before the picture prove that detection starts at the device's position, not at 0.
    QByteArray dados = "xx" + c.bDados;
    QBuffer b(&dados);
    b.open(QIODevice::ReadOnly);
    b.seek(2);
    TImageInfo info;
    DetectImageType(b, info);
    EXPECT_EQ(info.Kind, c.eKind);
    EXPECT_EQ(info.Width, c.w);
    EXPECT_EQ(info.Height, c.h);
    EXPECT_EQ(b.pos(), 2); // position restored
  }
  EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
  EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
}

TEST(ImageResize, JpegOfTheRequestedSizeQualityEightyStretchedOrCentred)
{
  struct Caso
  {
    const char* sNome;
    QByteArray bDados;
    TImageKind eKind;
    QPoint ptDentro; // a point on the picture
    QPoint ptFora;   // a point on the fill colour (-1: none)
  };
  // A picture wider than the canvas is stretched in both directions: 400 × 100 merely centred
  // would leave (150, 5) in the fill colour. A smaller one is centred: (300 - 200) / 2 = 50 and
  // (300 - 100) / 2 = 100.
  const Caso casos[] = {
      {"larger jpeg stretched to the canvas", Imagem(1200, 800, "JPG"), ikJpeg, {5, 5}, {-1, -1}},
      {"wider-only picture stretched too", Imagem(400, 100, "PNG"), ikUnknown, {150, 5}, {-1, -1}},
      {"smaller png drawn unscaled at (50, 100)", Imagem(200, 100, "PNG"), ikUnknown, {55, 105}, {45, 150}},
      {"bmp told by its first bytes", Imagem(100, 60, "BMP"), ikUnknown, {150, 150}, {10, 10}},
      {"gif gives the fill colour only", Gif(40, 30), ikUnknown, {-1, -1}, {150, 150}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sNome);
    QByteArray dados = c.bDados;
    QBuffer origem(&dados);
    origem.open(QIODevice::ReadOnly);
    QBuffer destino;
    destino.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ResizeImageToJpeg(origem, destino, 300, 300, clLime, c.eKind));
    const QByteArray jpeg = destino.data();
    EXPECT_EQ(PrimeiroQuantizador(jpeg), 6);
    QImage r;
    ASSERT_TRUE(r.loadFromData(jpeg, "JPG"));
    EXPECT_EQ(r.size(), QSize(300, 300));
    // JPEG is lossy, so colours match within 40 per channel; picture and fill differ by at least
    // 200 in red and green and cannot be confused.
    auto perto = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
             std::abs(a.blue() - b.blue()) < 40;
    };
    if (c.ptDentro.x() >= 0)
      EXPECT_TRUE(perto(r.pixelColor(c.ptDentro), QColor(200, 30, 30)))
          << r.pixelColor(c.ptDentro).name().toStdString();
    if (c.ptFora.x() >= 0)
      EXPECT_TRUE(perto(r.pixelColor(c.ptFora), QColor(0, 255, 0))) << r.pixelColor(c.ptFora).name().toStdString();
  }
}

TEST(ImageResize, UnknownPicturesWriteNothingAndBrokenOnesRaise)
{
  QByteArray lixo("not a picture");
  QBuffer origem(&lixo);
  origem.open(QIODevice::ReadOnly);
  QBuffer destino;
  destino.open(QIODevice::WriteOnly);
  EXPECT_FALSE(ResizeImageToJpeg(origem, destino, 10, 10, clBlack));
  EXPECT_TRUE(destino.data().isEmpty());
  // Forty bytes keep the PNG signature and header (8 + 25), so the kind is recognised and the
  // failure comes from decoding.
  QByteArray quebrado = Imagem(50, 50, "PNG").left(40);
  QBuffer origem2(&quebrado);
  origem2.open(QIODevice::ReadOnly);
  EXPECT_THROW(ResizeImageToJpeg(origem2, destino, 10, 10, clBlack), std::runtime_error);
}

// A destination that does not take the picture (a full disk: /dev/full) is an error, never a
// picture written.
TEST(ImageResize, ADestinationThatTakesNothingRaises)
{
  QByteArray png = Imagem(50, 50, "PNG");
  QBuffer origem(&png);
  origem.open(QIODevice::ReadOnly);
  // The device opens normally and refuses every write. QFile buffers, so a JPEG this small may
  // meet the error only when flushed.
  QFile cheio("/dev/full");
  ASSERT_TRUE(cheio.open(QIODevice::WriteOnly));
  EXPECT_THROW(ResizeImageToJpeg(origem, cheio, 10, 10, clBlack), std::runtime_error);
}

} // namespace
