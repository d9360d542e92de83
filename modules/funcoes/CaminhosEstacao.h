#pragma once
// Files and folders of the workstation helpers: a path that climbs out of its folder ("..") is
// never opened, created nor written, and files open with the desktop's own program (no shell).

#include <QDesktopServices>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

inline bool SobePasta(const QString& sCaminho)
{
  static const QRegularExpression reSeparador(QStringLiteral("[/\\\\]"));
  return sCaminho.split(reSeparador).contains(QStringLiteral(".."));
}

// A plain file name: not empty, no folder separator, not "." nor "..".
inline bool NomeDeArquivoSimples(const QString& sNome)
{
  static const QRegularExpression reSeparador(QStringLiteral("[/\\\\]"));
  return !sNome.isEmpty() && !sNome.contains(reSeparador) && sNome != u"." && sNome != u"..";
}

inline bool AbrePadrao(const QString& sCaminho) { return QDesktopServices::openUrl(QUrl::fromLocalFile(sCaminho)); }
