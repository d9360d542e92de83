#pragma once
// Stand-in for the closed skin library (Skins.dll). A skin is a Qt style sheet kept as a
// resource of type "DXSKINS" of the library's module: AssignSkins lists the skins as
// "name=resource", Recurso reads a resource's data (ExportHandle and the resource stream of the
// original in one call).

#include <QByteArray>
#include <QStringList>

class TSkins
{
public:
  virtual ~TSkins() = default;
  // Adds one entry per skin: its name, "=", the name of its resource.
  virtual void AssignSkins(QStringList& Lista) const;
  // The data of a resource of the module; raises std::runtime_error when it has none of that
  // name and type.
  virtual QByteArray Recurso(const QString& sNome, const QString& sTipo) const;
};
