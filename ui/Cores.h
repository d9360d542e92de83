#pragma once
// The suite's colour values: a 32-bit number laid out as $00BBGGRR for plain colours, with
// the high byte $FF marking a system colour (its low byte the system colour index) and the
// two special values clNone and clDefault. Layouts and form settings keep colours as text:
// the colour's name when it has one ("clWhite", "clDefault"), otherwise "$" and eight
// hexadecimal digits.

#include <QColor>
#include <QString>

#include <cstdint>

using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clWindow = TColor(0xFF000005);
inline constexpr TColor clWindowText = TColor(0xFF000008);
inline constexpr TColor clBtnFace = TColor(0xFF00000F);
inline constexpr TColor clActiveCaption = TColor(0xFF000002);

// "clWhite", "clDefault", "clBtnFace" ... or "$" + eight upper-case hexadecimal digits.
QString ColorToString(TColor cor);
// The inverse: a known name (any case) or a number ("$..." hexadecimal or decimal).
// False, with cor untouched, for any other text.
bool IdentToColor(const QString& sTexto, TColor& cor);
// As IdentToColor; an unreadable text gives clDefault.
TColor StringToColor(const QString& sTexto);

// The colour to paint with; system colours take the current palette's value, clDefault and
// clNone give an invalid QColor (meaning "the widget's own colour").
QColor CorQt(TColor cor);
// A plain colour from red, green and blue.
constexpr TColor RGBCor(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }
