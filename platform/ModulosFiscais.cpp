/*
 * Loads a module library by name at run time, calls the version function it exports and copies the
 * answer into the caller's strings. Each failure is reported as False, with no exception raised
 * here.
 */
#include "platform/ModulosFiscais.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace ModulosFiscais {

namespace {

using TVersaoModulo = void (*)(const char**, const char**, const char**);

QString Texto(const char* p) { return p ? QString::fromUtf8(p) : QString(); }

} // namespace

QStringList Modulos()
{
  return {QStringLiteral("TrovDmsNfeCon"),  QStringLiteral("TrovDmsNfeDb"),  QStringLiteral("TrovDmsNfeDanfe"),
          QStringLiteral("TrovDmsNfseCon"), QStringLiteral("TrovDmsNfseDb"), QStringLiteral("TrovDmsNfseImp")};
}

bool VersaoModulo(const QString& sModulo, QString& sVersao, QString& sTexto, QString& sDataBuild)
{
  // Cleared before anything can fail, so the early returns below leave no text from a previous
  // call.
  sVersao.clear();
  sTexto.clear();
  sDataBuild.clear();
  // The program's folder first, then the system's library path.
  QLibrary biblioteca;
  // The program's folder is known only once the application object exists; without it just the
  // bare name is tried.
  const QString sPrograma = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  bool bCarregada = false;
  for (const QString& sNome : {sPrograma.isEmpty() ? QString() : QDir(sPrograma).filePath(sModulo), sModulo}) {
    if (sNome.isEmpty())
      continue;
    biblioteca.setFileName(sNome);
    if ((bCarregada = biblioteca.load()))
      break;
  }
  if (!bCarregada)
    return false;
  // The first library that loads is final: if it lacks this export, the next location is not
  // tried.
  const auto fVersao = reinterpret_cast<TVersaoModulo>(biblioteca.resolve("VersaoModulo"));
  if (!fVersao)
    return false;
  const char* pVersao = nullptr;
  const char* pTexto = nullptr;
  const char* pDataBuild = nullptr;
  fVersao(&pVersao, &pTexto, &pDataBuild);
  // Copied before the library may go away.
  sVersao = Texto(pVersao);
  sTexto = Texto(pTexto);
  sDataBuild = Texto(pDataBuild);
  if (sVersao.isEmpty()) {
    sTexto.clear();
    sDataBuild.clear();
    return false;
  }
  return true;
}

} // namespace ModulosFiscais
