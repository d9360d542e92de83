#pragma once
// Text in the Windows ANSI code page (Windows-1252), the encoding of the suite's text exports.
// A character the code page lacks becomes "?".

#include <QByteArray>
#include <QString>

QByteArray CodificaWindows1252(const QString& sTexto);
