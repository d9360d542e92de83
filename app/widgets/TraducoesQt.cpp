/*
 * The translator is returned only if it both loads and installs; a failed load skips the
 * installation.
 */
#include "app/widgets/TraducoesQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* InstalaTraducoesQt(QObject* pDono)
{
  auto* tradutor = new QTranslator(pDono);
  if (!tradutor->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(tradutor)) {
    // Left alone, it would linger until pDono's end.
    delete tradutor;
    return nullptr;
  }
  return tradutor;
}
