#include "app/DialetoBanco.h"

#include "platform/Utilitarios.h"

#include <stdexcept>

namespace {

QDate Dia(const QDate& dData)
{
  return dData.isNull() ? Utilitarios::DataZero() : dData;
}

QDateTime Momento(const QDateTime& dtDataHora)
{
  return dtDataHora.isNull() ? QDateTime(Utilitarios::DataZero(), QTime(0, 0)) : dtDataHora;
}

QString Texto(const QDate& dData, const char* sFormato)
{
  return Dia(dData).toString(QLatin1String(sFormato));
}

QString Texto(const QDateTime& dtDataHora, const char* sFormato)
{
  return Momento(dtDataHora).toString(QLatin1String(sFormato));
}

} // namespace

const TDialetoBanco& TDialetoBanco::DoTipo(const QString& sBancoDados)
{
  static const TDialetoOracle oracle;
  static const TDialetoSQLServer sqlServer;
  static const TDialetoInterbase interbase;
  static const TDialetoDB2 db2;
  static const TDialetoBanco* const tipos[] = {&oracle, &sqlServer, &interbase, &db2};
  const QString sNome = sBancoDados.trimmed().toUpper();
  for (const TDialetoBanco* pTipo : tipos)
    if (pTipo->Nome() == sNome)
      return *pTipo;
  throw std::invalid_argument(
      QStringLiteral("Tipo de banco de dados desconhecido: '%1'.").arg(sBancoDados).toStdString());
}

QString TDialetoOracle::Nome() const
{
  return QStringLiteral("ORACLE");
}

QString TDialetoOracle::DataPSql(const QDate& dData) const
{
  return QStringLiteral("TO_DATE('%1', 'DD/MM/YYYY')").arg(Texto(dData, "dd/MM/yyyy"));
}

QString TDialetoOracle::DataHoraPSql(const QDateTime& dtDataHora) const
{
  return QStringLiteral("TO_DATE('%1', 'DD/MM/YYYY HH24:MI:SS')").arg(Texto(dtDataHora, "dd/MM/yyyy HH:mm:ss"));
}

QString TDialetoSQLServer::Nome() const
{
  return QStringLiteral("SQLSERVER");
}

QString TDialetoSQLServer::DataPSql(const QDate& dData) const
{
  return QStringLiteral("CONVERT(DATETIME, '%1', 112)").arg(Texto(dData, "yyyyMMdd"));
}

QString TDialetoSQLServer::DataHoraPSql(const QDateTime& dtDataHora) const
{
  return QStringLiteral("CONVERT(DATETIME, '%1', 126)").arg(Texto(dtDataHora, "yyyy-MM-dd'T'HH:mm:ss"));
}

QString TDialetoInterbase::Nome() const
{
  return QStringLiteral("INTERBASE");
}

QString TDialetoInterbase::DataPSql(const QDate& dData) const
{
  return QStringLiteral("CAST('%1' AS DATE)").arg(Texto(dData, "yyyy-MM-dd"));
}

QString TDialetoInterbase::DataHoraPSql(const QDateTime& dtDataHora) const
{
  return QStringLiteral("CAST('%1' AS TIMESTAMP)").arg(Texto(dtDataHora, "yyyy-MM-dd HH:mm:ss"));
}

QString TDialetoDB2::Nome() const
{
  return QStringLiteral("DB2");
}

QString TDialetoDB2::DataPSql(const QDate& dData) const
{
  return QStringLiteral("DATE('%1')").arg(Texto(dData, "yyyy-MM-dd"));
}

QString TDialetoDB2::DataHoraPSql(const QDateTime& dtDataHora) const
{
  return QStringLiteral("TIMESTAMP('%1')").arg(Texto(dtDataHora, "yyyy-MM-dd-HH.mm.ss"));
}
