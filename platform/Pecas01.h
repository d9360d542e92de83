#pragma once
// Our own parts companion library, the suite's VQPecas01: the session and version check that
// start with the general module, and the movements of a part's stock figures.
//
// Stock figures live in PEC_ITEM_REVENDA, one row per company, dealership and part, one column
// per figure and sales area: "DISPONIVEL" (available) and "ORCADA" (quoted) of the areas
// "BALCAO" (counter) and "OFICINA" (workshop) are QTD_DISPONIVEL_BALCAO,
// QTD_DISPONIVEL_OFICINA, QTD_ORCADA_BALCAO and QTD_ORCADA_OFICINA.

#include "platform/Geral01Contexto.h"

inline constexpr const char* VersaoPecas01Padrao = "2025.01.1";

class TPecas01
{
public:
  explicit TPecas01(QString sVersao = QString::fromLatin1(VersaoPecas01Padrao));

  bool DLL_InicializaPecas01(const QString& sVersaoBD, int iIDSessao);
  QString DLL_VersaoPecas01() const { return sessoesPv.Versao(); }
  void DLL_FinalizaPecas01(int iIDSessao);
  void DLL_AtualizaTAplicacaoPecas01(const TAplicacaoGeral01& aplicacao, TConexaoGeral01& conexao, int iIDSessao);

  // Quantity 0: the current figure (0 for a part without a row). Another quantity moves the
  // figure by it and answers the new figure; -1 when the movement failed. bUsaTransacao lets
  // the library commit the movement in a transaction of its own when the caller holds none;
  // without it the movement joins the caller's transaction.
  double DLL_MovimentaItemCon(TConexaoGeral01& conexao, int iEmpresa, int iRevenda, int iItem, const QString& sCampo,
                              const QString& sOpcao, double dQuantidade, bool bUsaTransacao, int iIDSessao);
  // Records the part's first movement date (PEC_ITEM_REVENDA.DTA_PRIMEIRA_MOVIMENTACAO) and,
  // with bEncerramento, marks the part as closed for the period (ENCERRADO = 'S'). False when
  // the part has no row at the dealership or the database refuses the change.
  bool DLL_LancaEncerramentoItem(int iEmpresa, int iRevenda, int iItem, const QDateTime& dtInicial, int iIDSessao,
                                 bool bEncerramento);

  // The column of a stock figure and sales area; empty for an unknown pair.
  static QString ColunaDoSaldo(const QString& sCampo, const QString& sOpcao);

private:
  TSessaoGeral01& Sessao(int iIDSessao) { return sessoesPv.Sessao(iIDSessao); }

  TSessoesGeral01 sessoesPv;
};
