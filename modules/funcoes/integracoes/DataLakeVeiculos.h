#pragma once
// The data-lake library (TDataLakeNFePdt) as this system builds it, on the general-functions
// module's data-lake export: a vehicle (VEI_VEICULO) or a labour service (OFI_SERVICO) of the
// company becomes a document of one JSON object, the line kind the sold items send, posted with
// the registration form and log of every export (operations "vehicles" and "labor-services").
// The post runs on the caller's thread: the call returns once the service answered. The row's
// send mark (ENVIADO_DATALAKE 'S', DTA_ENVIADO_DATALAKE) is written once the service accepted
// the post, as for the master data.
//
// The library works on the module's connection, the shared connection its callers hand it.
// Errors raise EDataLakeNFePdt (a technology other than "CLIENTSERVER", a code that is no
// number, a row that does not exist, a post the service refused, with its answer, or one that
// failed on its way) or the database's error; a row whose post did not go through stays
// unmarked, so the caller can send it again.

#include "modules/funcoes/integracoes/DataLake.h"
#include "platform/DataLakeNFePdt.h"

#include <vector>

class TdmFuncoesGeraisServer;

class TDataLakeNFePdtExportacao : public TDataLakeNFePdt
{
public:
  explicit TDataLakeNFePdtExportacao(TdmFuncoesGeraisServer& srv) : srv(srv) {}

  void EnviaDLVeiculo(TConexaoGeral01& Conexao, const QByteArray& sTecnologia, int Empresa, int Revenda,
                      const QString& Veiculo) override;
  void EnviaDLMaoDeObra(TConexaoGeral01& Conexao, const QByteArray& sTecnologia, int Empresa, int Revenda,
                        int Servico) override;

  // The documents ("[{...}]") with the mark of their row; empty when the row does not exist.
  QString MontaJsonVehicles(int iEmpresa, int iRevenda, int iVeiculo, std::vector<TMarcaDataLake>& lMarcas);
  QString MontaJsonLaborServices(int iEmpresa, int iRevenda, int iServico, std::vector<TMarcaDataLake>& lMarcas);

private:
  TdmFuncoesGeraisServer& srv;
};
