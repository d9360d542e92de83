#include "tests/support/CapturaComandos.h"

#include "db/MonitorSQL.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <memory>
#include <mutex>

void InstalaCapturaComandos()
{
  static std::once_flag flag;
  std::call_once(flag, [] {
    const QString sArquivo = qEnvironmentVariable("EIS_CAPTURA_SQL");
    if (sArquivo.isEmpty())
      return;
    auto pArquivo = std::make_shared<QFile>(sArquivo);
    if (!pArquivo->open(QIODevice::WriteOnly | QIODevice::Truncate))
      qFatal("Could not write the statement capture %s", qPrintable(sArquivo));
    auto pVistos = std::make_shared<QSet<QString>>();
    auto pTrava = std::make_shared<std::mutex>();
    TMonitorSQL::DefineObservador([pArquivo, pVistos, pTrava](const QString& sComando) {
      const std::lock_guard<std::mutex> trava(*pTrava);
      if (pVistos->contains(sComando))
        return;
      pVistos->insert(sComando);
      pArquivo->write(QJsonDocument(QJsonArray{sComando}).toJson(QJsonDocument::Compact) + '\n');
      pArquivo->flush();
    });
  });
}
