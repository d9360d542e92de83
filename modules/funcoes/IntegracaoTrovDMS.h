#pragma once
// The two integration data modules that the credit check and the special-customer
// classification run in: each is made by its caller for one call, on the connection it is
// given, and keeps the database kind (and, for the credit module, the dealership) the caller
// hands it instead of reading the application object. Their SQL datasets share one before-open
// rewrite (see db/ParametrosNoTexto.h); the credit module writes parameter values into the text
// on SQL Server only for a statement with a nested query.

#include "db/DataModulo.h"

class TSQLConnection;
class TSQLDataSet;

class TdmIntegracaoTrovDMSGeral : public TDataModule
{
  Q_OBJECT
public:
  TdmIntegracaoTrovDMSGeral(TSQLConnection* Conexao, const QString& sBanco, int iRevenda, QObject* pOwner = nullptr);

  QString sPbBanco;
  int iPbRevenda = 1;
  TSQLDataSet* sdsAux;

  void sdsPadraoBeforeOpen(TSQLDataSet* DataSet);
};

class TdmIntegracaoTrovDMSFuncoesGerais : public TDataModule
{
  Q_OBJECT
public:
  TdmIntegracaoTrovDMSFuncoesGerais(TSQLConnection* Conexao, const QString& sBanco, QObject* pOwner = nullptr);

  QString sPbBanco;
  TSQLDataSet* sdsAux;
  TSQLDataSet* sdsAuxClassificacao;

  void sdsPadraoBeforeOpen(TSQLDataSet* DataSet);
};
