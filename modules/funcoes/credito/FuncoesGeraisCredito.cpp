// Special-customer classification of the general-functions pair: each operation runs in a
// classification module made for the call and released after it.
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/FuncoesGeraisServer.h"

#include "modules/funcoes/credito/IntegracaoTrovDMSFuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"

int TdmFuncoesGeraisServer::ClassificaCliente(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente,
                                              const QString& BancoDados, const QString& DataProcessamento, int Opcao)
{
  // The module starts with no connection and no database kind; the call below supplies both
  // through Prepara before the first query.
  TdmIntegracaoTrovDMSFuncoesGerais classificacao;
  return classificacao.ClassificaCliente(Conexao, Empresa, Revenda, Cliente, BancoDados, DataProcessamento, Opcao);
}

// Tests one parameter set without writing a class to the customer. In a new module sPbBanco is
// still empty, so the BancoDados passed here is the one that counts.
bool TdmFuncoesGeraisServer::TestaParametroClassificacao(TSQLConnection* Conexao, int Empresa, int Cliente,
                                                         int NroVeiculos, int Aquisicao, int Condicao,
                                                         const QString& Marca, const QString& Modelo,
                                                         const QString& Local, const QString& NovoUsado,
                                                         const QString& BancoDados, const QString& DataProcessamento)
{
  TdmIntegracaoTrovDMSFuncoesGerais classificacao;
  return classificacao.TestaParametroClassificacao(Conexao, Empresa, Cliente, NroVeiculos, Aquisicao, Condicao, Marca,
                                                   Modelo, Local, NovoUsado, BancoDados, DataProcessamento);
}

// Takes the database kind from the application object instead of an argument, so pPvAplicacao must
// be set before this call. Note that the module's method expects it between the chassis and the
// company.
int TdmFuncoesGeraisServer::BuscaNroRevisoes(TSQLConnection* Conexao, const QString& Chassi, int Empresa,
                                             const QString& DataProcessamento, int& TotalRevisoes)
{
  TdmIntegracaoTrovDMSFuncoesGerais classificacao;
  return classificacao.BuscaNroRevisoes(Conexao, Chassi, pPvAplicacao->BancoDados(), Empresa, DataProcessamento,
                                        TotalRevisoes);
}

// ---- client half

int TFuncoesGeraisCredito::ClassificaCliente(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente,
                                             const QString& BancoDados, const QDateTime& DataProcessamento, int Opcao)
{
  // The processing date crosses to the server half as text. The classification module turns it
  // back into a date with DataDoTexto, so that function must be able to read what DateTimeToStr
  // writes.
  return pPvServidor->ClassificaCliente(Conexao, Empresa, Revenda, Cliente, BancoDados,
                                        DateTimeToStr(DataProcessamento), Opcao);
}

// Passes the parameter set on unchanged apart from the date. Marca, Modelo and Local are still
// lists in text form here; they are split and checked in the classification module.
bool TFuncoesGeraisCredito::TestaParametroClassificacao(TSQLConnection* Conexao, int Empresa, int Cliente,
                                                        int NroVeiculos, int Aquisicao, int Condicao,
                                                        const QString& Marca, const QString& Modelo,
                                                        const QString& Local, const QString& NovoUsado,
                                                        const QString& BancoDados, const QDateTime& DataProcessamento)
{
  return pPvServidor->TestaParametroClassificacao(Conexao, Empresa, Cliente, NroVeiculos, Aquisicao, Condicao, Marca,
                                                  Modelo, Local, NovoUsado, BancoDados,
                                                  DateTimeToStr(DataProcessamento));
}

// Two results come back: the returned count is of services found done, and TotalRevisoes receives
// the count of services due by the processing date. The reference goes straight through to the
// module, which resets it to 0 at the start, so an earlier value in the caller's variable is lost.
int TFuncoesGeraisCredito::BuscaNroRevisoes(TSQLConnection* Conexao, const QString& Chassi, int Empresa,
                                            const QDateTime& DataProcessamento, int& TotalRevisoes)
{
  return pPvServidor->BuscaNroRevisoes(Conexao, Chassi, Empresa, DateTimeToStr(DataProcessamento), TotalRevisoes);
}
