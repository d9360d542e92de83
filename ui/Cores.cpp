/*
 * Turns colour numbers into text and back, and into the QColor to paint with. ColorToString and
 * IdentToColor search the same table lCores, one by number and the other by name, so a name
 * written by the first is read back by the second. clDefault is not in the table, and both handle
 * it apart. CorQt does not use the table: it takes system colours from the application palette in
 * force at the call, and unpacks plain colours byte by byte.
 */
#include "ui/Cores.h"

#include <QApplication>
#include <QPalette>

#include <array>

namespace {

struct TNomeCor
{
  TColor cor;
  const char* sNome;
};

// The platform's named colours, plain ones first, then the system colours by index.
constexpr std::array<TNomeCor, 51> lCores{{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {TColor(0xFF000000), "clScrollBar"},
    {TColor(0xFF000001), "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {TColor(0xFF000003), "clInactiveCaption"},
    {TColor(0xFF000004), "clMenu"},
    {clWindow, "clWindow"},
    {TColor(0xFF000006), "clWindowFrame"},
    {TColor(0xFF000007), "clMenuText"},
    {clWindowText, "clWindowText"},
    {TColor(0xFF000009), "clCaptionText"},
    {TColor(0xFF00000A), "clActiveBorder"},
    {TColor(0xFF00000B), "clInactiveBorder"},
    {TColor(0xFF00000C), "clAppWorkSpace"},
    {TColor(0xFF00000D), "clHighlight"},
    {TColor(0xFF00000E), "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {TColor(0xFF000010), "clBtnShadow"},
    {TColor(0xFF000011), "clGrayText"},
    {TColor(0xFF000012), "clBtnText"},
    {TColor(0xFF000013), "clInactiveCaptionText"},
    {TColor(0xFF000014), "clBtnHighlight"},
    {TColor(0xFF000015), "cl3DDkShadow"},
    {TColor(0xFF000016), "cl3DLight"},
    {TColor(0xFF000017), "clInfoText"},
    {TColor(0xFF000018), "clInfoBk"},
    {TColor(0xFF00001A), "clHotLight"},
    {TColor(0xFF00001B), "clGradientActiveCaption"},
    {TColor(0xFF00001C), "clGradientInactiveCaption"},
    {TColor(0xFF00001D), "clMenuHighlight"},
    {TColor(0xFF00001E), "clMenuBar"},
    {clNone, "clNone"},
}};

} // namespace

QString ColorToString(TColor cor)
{
  if (cor == clDefault)
    return QStringLiteral("clDefault");
  for (const TNomeCor& n : lCores)
    if (n.cor == cor)
      return QString::fromLatin1(n.sNome);
  // The cast to 32 unsigned bits holds the text to eight digits for a negative TColor too;
  // 0x123456 gives "$00123456".
  return QStringLiteral("$%1").arg(quint32(cor), 8, 16, QLatin1Char('0')).toUpper();
}

bool IdentToColor(const QString& sTexto, TColor& cor)
{
  const QString s = sTexto.trimmed();
  if (s.compare(QLatin1String("clDefault"), Qt::CaseInsensitive) == 0) {
    cor = clDefault;
    return true;
  }
  for (const TNomeCor& n : lCores)
    if (s.compare(QLatin1String(n.sNome), Qt::CaseInsensitive) == 0) {
      cor = n.cor;
      return true;
    }
  bool bOk = false;
  // Read in 64 bits, then accepted over both the signed and the unsigned 32-bit range: "$FF000005"
  // and "-16777211" both become clWindow.
  const qint64 iValor = s.startsWith(QLatin1Char('$')) ? s.mid(1).toLongLong(&bOk, 16) : s.toLongLong(&bOk, 10);
  if (!bOk || iValor < INT32_MIN || iValor > UINT32_MAX)
    return false;
  cor = TColor(quint32(iValor));
  return true;
}

TColor StringToColor(const QString& sTexto)
{
  TColor cor = clDefault;
  IdentToColor(sTexto, cor);
  return cor;
}

QColor CorQt(TColor cor)
{
  // Unpacked as plain colours below, clNone would come out white and clDefault black.
  if (cor == clDefault || cor == clNone)
    return QColor();
  if ((quint32(cor) & 0xFF000000u) == 0xFF000000u) {
    const QPalette pal = QApplication::palette();
    // The low byte picks the palette role; an index with no case here, such as clScrollBar's 0x00,
    // takes the Button colour.
    switch (cor & 0xFF) {
    case 0x05: return pal.color(QPalette::Base);
    case 0x08: return pal.color(QPalette::Text);
    case 0x0D: return pal.color(QPalette::Highlight);
    case 0x0E: return pal.color(QPalette::HighlightedText);
    case 0x11: return pal.color(QPalette::PlaceholderText);
    case 0x12: return pal.color(QPalette::ButtonText);
    case 0x17: return pal.color(QPalette::ToolTipText);
    case 0x18: return pal.color(QPalette::ToolTipBase);
    case 0x02:
    case 0x1B: return pal.color(QPalette::Highlight);
    default: return pal.color(QPalette::Button);
    }
  }
  // Red sits in the lowest byte, the reverse of the usual RRGGBB: clSkyBlue, 0xF0CAA6, gives red
  // 166, green 202 and blue 240.
  return QColor(cor & 0xFF, (cor >> 8) & 0xFF, (cor >> 16) & 0xFF);
}
