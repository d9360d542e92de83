#pragma once
// TdmIntegracaoTrovDMSGeral: the credit integration module. Its caller makes it for one call
// and hands it the connection, the database kind and the dealership, instead of the module
// reading the application object; VerificaCreditoClienteA answers the credit situation of a
// customer (or of the customer's group) for a workshop visit, a service order or another sale as
// one code:
//    0  nothing stands in the way (or the latest approval of the order or contact is "S")
//    1  credit situation "0" and a credit payment
//    2  credit situation "1", a credit payment, block code other than "1"
//    3  the exposure exceeds the limit
//    4  an overdue title is at least the dealership's blocking days old
//    8  a "CD" title of a type of the cheque and receivable list exists
//    9  a workshop customer's last movement is older than the person or company days
//   10-13  block code beginning with "2" to "5"
// Its SQL dataset passes every statement through the before-open rewrite of the module's
// database kind (on SQL Server the parameter values are written into a text only when it holds
// a nested query). Nothing is written; database errors and a processing date or an instalment
// line that does not convert end the call with their error.

#include "db/DataModulo.h"

class TSQLConnection;
class TSQLDataSet;

class TdmIntegracaoTrovDMSGeral : public TDataModule
{
  Q_OBJECT
public:
  explicit TdmIntegracaoTrovDMSGeral(QObject* pOwner = nullptr);
  TdmIntegracaoTrovDMSGeral(TSQLConnection* Conexao, const QString& sBanco, int iRevenda, QObject* pOwner = nullptr);

  QString sPbBanco;
  int iPbRevenda = 1;
  TSQLDataSet* sdsAux;

  void sdsPadraoBeforeOpen(TSQLDataSet* DataSet);

  // Status: 1 to 4, the kind of operation under evaluation (3 honours an approval, 1 and 4 always
  // look at overdue titles, 2 and 3 only with a credit payment). Contato/Contador name a visit,
  // Nro_OS/Tipo_Servico_OS a service order (0 and empty: none). DataProcessamento is a date text
  // (dd/mm/yyyy); pParcelas the planned instalments, "days||amount" one a line.
  int VerificaCreditoClienteA(TSQLConnection* Conexao, int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                              int Cliente, int Status, const QString& Tipo_Servico_OS, const QString& DataProcessamento,
                              const QString& BancoDados, const QString& pParcelas);
};
