/*
 * Saves and restores window geometry through the user's INI settings, either on request or by an
 * event filter that saves whenever the watched window is hidden.
 */
#include "ui/GeometriaJanela.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QWidget>

#include <memory>

namespace {

// Each call opens its own object, and destroying it at the end of the caller's statement writes
// pending changes out.
std::unique_ptr<QSettings> Configuracao()
{
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrovDMS"),
                                     QCoreApplication::applicationName());
}

QString Chave(const QString& sChave) { return QStringLiteral("Janelas/") + sChave; }

// Child of the window it watches, so it is destroyed with it and needs no other owner.
class TGuardaGeometria : public QObject
{
public:
  TGuardaGeometria(QWidget* pJanela, const QString& sChave) : QObject(pJanela), sPvChave(sChave) {}

protected:
  bool eventFilter(QObject* pObjeto, QEvent* pEvento) override
  {
    if (pEvento->type() == QEvent::Hide && pObjeto == parent())
      GuardaGeometria(static_cast<QWidget*>(pObjeto), sPvChave);
    // The event is only observed; returning true would keep it from the window.
    return false;
  }

private:
  QString sPvChave;
};

} // namespace

bool RestauraGeometria(QWidget* pJanela, const QString& sChave)
{
  const QByteArray baGeometria = Configuracao()->value(Chave(sChave)).toByteArray();
  return !baGeometria.isEmpty() && pJanela->restoreGeometry(baGeometria);
}

void GuardaGeometria(const QWidget* pJanela, const QString& sChave)
{
  Configuracao()->setValue(Chave(sChave), pJanela->saveGeometry());
}

void GuardaGeometriaAoFechar(QWidget* pJanela, const QString& sChave)
{
  pJanela->installEventFilter(new TGuardaGeometria(pJanela, sChave));
}
