#pragma once
// The suite's fiscal-document module libraries, as installed on the workstation, each asked
// for its version. A module library is a shared library of that name ("TrovDmsNfeCon" is
// libTrovDmsNfeCon.so) found in the program's folder or on the system's library path; it
// exports, with C linkage,
//
//   void VersaoModulo(const char** versao, const char** texto, const char** dataBuild);
//
// which points the three arguments at UTF-8 texts that live as long as the library is loaded.

#include <QString>
#include <QStringList>

namespace ModulosFiscais {

// The module libraries, in the order the about box lists them.
QStringList Modulos();

// Loads the library sModulo and asks its VersaoModulo; False when it cannot be loaded, does not
// export VersaoModulo or answers no version (the three texts are then cleared).
bool VersaoModulo(const QString& sModulo, QString& sVersao, QString& sTexto, QString& sDataBuild);

} // namespace ModulosFiscais
