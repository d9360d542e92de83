// Parts stock of the general module: the stock figures of a part read and moved through the parts
// library, on the shared connection or the caller's.
#include "modules/geral/Geral.h"

#include "db/Conexao.h"

double TGeralPecas::MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo,
                                  const QString& Opcao, double Quantidade, bool UsaTransacao)
{
  return MovimentaItem(pPvConexao->SQLConnection(), PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade,
                       UsaTransacao);
}

double TdmGeralServer::MovimentaItem(TSQLConnection* PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                                     const QString& PCampo, const QString& Opcao, double Quantidade, bool UsaTransacao)
{
  TPecas01& pecas = *bibPv.pPecas01;
  try {
    if (!PConexao || PConexao == pPvConexao->SQLConnection()) {
      pecas.DLL_AtualizaTAplicacaoPecas01(aplicacaoGeral01Pv, conexaoGeral01Pv, iPvIDSessao);
      return pecas.DLL_MovimentaItemCon(conexaoGeral01Pv, PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade,
                                        UsaTransacao, iPvIDSessao);
    }
    TConexaoGeral01Adaptador conexaoChamador(*PConexao);
    pecas.DLL_AtualizaTAplicacaoPecas01(aplicacaoGeral01Pv, conexaoChamador, iPvIDSessao);
    const double dSaldo = pecas.DLL_MovimentaItemCon(conexaoChamador, PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao,
                                                     Quantidade, UsaTransacao, iPvIDSessao);
    // The session goes back to the shared connection.
    pecas.DLL_AtualizaTAplicacaoPecas01(aplicacaoGeral01Pv, conexaoGeral01Pv, iPvIDSessao);
    return dSaldo;
  } catch (const EGeral01& e) {
    throw EDatabaseError(e.Mensagem());
  }
}
