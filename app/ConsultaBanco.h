#pragma once
// How the application object reads the dealer database without linking the data layer: the
// connection module implements TConsultaBanco on the shared connection and start-up installs
// it with TAplicacao::DefineConsultaBanco. Outside values travel as bound parameters, named in
// the text as the suite names them (":EMAIL") and given by name (any case) in lParametros.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The rows of one query. Column names are upper case; a NULL is an invalid QVariant.
class TResultadoConsulta
{
public:
  QStringList Campos;
  QList<QVariantList> Linhas;
  // Set when the query failed on the tolerant route (the rows are then empty).
  QString sErro;

  bool Vazio() const { return Linhas.isEmpty(); }
  qsizetype Quantidade() const { return Linhas.size(); }
  // Position of a column (any case); -1 when the query has none of that name.
  qsizetype IndiceCampo(const QString& sCampo) const;
  // A value of the row; invalid for a NULL, a missing row or a missing column.
  QVariant Valor(qsizetype iLinha, const QString& sCampo) const;
  QVariant Valor(qsizetype iLinha, qsizetype iCampo) const;
  // The value as text ("" for NULL); a number as its plain decimal text.
  QString Texto(qsizetype iLinha, const QString& sCampo) const;
  int Inteiro(qsizetype iLinha, const QString& sCampo) const;
  double Real(qsizetype iLinha, const QString& sCampo) const;
  // A DATE or TIMESTAMP column; null for NULL.
  QDateTime DataHora(qsizetype iLinha, const QString& sCampo) const;
  // The first row whose column holds the value (compared as text); -1 when none.
  qsizetype Localiza(const QString& sCampo, const QString& sValor) const;
};

class TConsultaBanco
{
public:
  virtual ~TConsultaBanco() = default;
  // The auxiliary dataset's route: a database error is thrown (std::runtime_error with the
  // database's text).
  virtual TResultadoConsulta Consulta(const QString& sSQL, const QVariantMap& lParametros = {}) = 0;
  // The route of RetornaDataset: a database error gives no rows and its text in sErro, also kept
  // for GetMensagemErro.
  virtual TResultadoConsulta ConsultaTolerante(const QString& sSQL, const QVariantMap& lParametros = {}) = 0;
};
