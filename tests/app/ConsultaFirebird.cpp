/*
 * Runs a query with its values bound in order and reads the whole result into memory, with column
 * names in upper case. Consulta throws on failure; ConsultaTolerante calls it and returns the
 * error text in the result instead.
 */
#include "tests/app/ConsultaFirebird.h"

#include "db/SQLConnection.h"

#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

TResultadoConsulta TConsultaFirebird::Consulta(const QString& sSQL, const QVariantList& lValores)
{
  // Recorded before it is prepared, so a query that fails is listed too.
  lstSQL.append(sSQL);
  QSqlQuery q(dbPv);
  q.setForwardOnly(true);
  bool bOk = q.prepare(sSQL);
  for (const QVariant& v : lValores)
    q.addBindValue(v);
  // After a failed prepare, exec is skipped and lastError still tells why.
  bOk = bOk && q.exec();
  if (!bOk)
    throw std::runtime_error(q.lastError().text().toStdString());
  // Values as the data layer reads them (fixed-width texts without their padding).
  const TLeitorLinhas Leitor(q);
  TResultadoConsulta Resultado;
  for (const TFieldDef& Campo : Leitor.Campos())
    Resultado.Campos.append(Campo.Name.toUpper());
  while (q.next()) {
    QVariantList lLinha;
    for (int i = 0; i < Resultado.Campos.size(); ++i)
      lLinha.append(Leitor.Valor(q, i));
    Resultado.Linhas.append(lLinha);
  }
  return Resultado;
}

TResultadoConsulta TConsultaFirebird::ConsultaTolerante(const QString& sSQL, const QVariantList& lValores)
{
  try {
    return Consulta(sSQL, lValores);
  } catch (const std::runtime_error& erro) {
    TResultadoConsulta Resultado;
    Resultado.sErro = QString::fromStdString(erro.what());
    return Resultado;
  }
}
