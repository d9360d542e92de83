// Data-lake calls handed to the closed libraries: a vehicle or a labour service through the
// data-lake library, the data-lake customer of a CPF and the vehicle-evaluation update through
// the general-functions library. All run on the caller's thread and connection.

#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/RequisicaoREST.h"
#include "db/Conexao.h"

void TdmFuncoesGeraisServer::EnviaVeiculoDataLake(int pEmpresa, int pRevenda, const QString& pVeiculo)
{
  TConexaoGeral01Adaptador conexao(*pPvConexao->SQLConnection());
  pPvBibliotecaDataLake->EnviaDLVeiculo(conexao, "CLIENTSERVER", pEmpresa, pRevenda, pVeiculo);
}

void TdmFuncoesGeraisServer::EnviaMaoDeObraDataLake(int pEmpresa, int pRevenda, int pServico)
{
  TConexaoGeral01Adaptador conexao(*pPvConexao->SQLConnection());
  pPvBibliotecaDataLake->EnviaDLMaoDeObra(conexao, "CLIENTSERVER", pEmpresa, pRevenda, pServico);
}

QString TdmFuncoesGeraisServer::BuscaClienteDataLake(const QString& pCpf, const QString& pUsuario,
                                                     const QString& pCgcEmpresa, const QString& pEnderecoWeb)
{
  TConexaoGeral01Adaptador conexao(*pPvConexao->SQLConnection());
  pPvBiblioteca->DLL_AtualizaTAplicacaoFuncoesGerais01(aplBibliotecaPv, conexao, iPvIDSessao);
  pPvBiblioteca->iPbTempoLimiteTotalDataLake = TempoLimiteTotalREST();
  QString sRetorno;
  pPvBiblioteca->DLL_BuscaClienteDataLake(sRetorno, pCpf, pUsuario, pCgcEmpresa, pEnderecoWeb, iPvIDSessao);
  return sRetorno;
}

void TdmFuncoesGeraisServer::AtualizaQuellmot(int pAvaliacao, int pIDQuellmot, const QString& pJSon)
{
  TConexaoGeral01Adaptador conexao(*pPvConexao->SQLConnection());
  pPvBiblioteca->DLL_AtualizaTAplicacaoFuncoesGerais01(aplBibliotecaPv, conexao, iPvIDSessao);
  pPvBiblioteca->DLL_AtualizaQuellmot(pAvaliacao, pIDQuellmot, pJSon, iPvIDSessao);
}
