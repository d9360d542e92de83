#pragma once
// The application object's queries run on a test database through Qt SQL, as the connection
// module runs them: bound values, errors thrown or kept. Counts the queries it runs.

#include "app/ConsultaBanco.h"

#include <QSqlDatabase>

class TConsultaFirebird : public TConsultaBanco
{
public:
  explicit TConsultaFirebird(QSqlDatabase db) : dbPv(db) {}

  TResultadoConsulta Consulta(const QString& sSQL, const QVariantList& lValores = {}) override;
  TResultadoConsulta ConsultaTolerante(const QString& sSQL, const QVariantList& lValores = {}) override;

  // Every query asked for, in order.
  QStringList lstSQL;

private:
  QSqlDatabase dbPv;
};
