/*
 * Encodes UTF-16 text as one byte per character, with "?" for what has no byte.
 */
#include "ui/CodificacaoAnsi.h"

namespace {

// Characters of the bytes 0x80 to 0x9F (0 where the code page has none).
constexpr char16_t lFaixa80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ByteAnsi(char16_t u)
{
  // These ranges have the same number in Unicode and in the code page; the rest needs the table,
  // where index i stands for byte 0x80 + i.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
    return char(u);
  for (int i = 0; i < 32; ++i)
    if (lFaixa80[i] != 0 && lFaixa80[i] == u)
      return char(0x80 + i);
  return '?';
}

} // namespace

QByteArray CodificaWindows1252(const QString& sTexto)
{
  QByteArray b;
  b.reserve(sTexto.size());
  for (qsizetype i = 0; i < sTexto.size(); ++i) {
    const QChar c = sTexto[i];
    if (c.isHighSurrogate() && i + 1 < sTexto.size() && sTexto[i + 1].isLowSurrogate()) {
      ++i; // one character outside the code page
      b += '?';
      continue;
    }
    b += ByteAnsi(c.unicode());
  }
  return b;
}
