#pragma once
// Services mode: the ICMS, PIS and COFINS of the free-description items of incoming invoices
// (FAT_MOVIMENTO_DESC_LIVRE) are recomputed from each item's total and rates and written back
// row by row, and their sums go into the invoice header. Each invoice is one transaction; an
// invoice whose statements fail is rolled back and logged, the others get their OK line. The
// statements stay prepared for the run, as the update's do (updater/ComandoPreparado.h).

#include "updater/BuscaNotas.h"
#include "updater/ChaveNota.h"
#include "updater/ComandoPreparado.h"

#include <functional>

class TdmConexao;
class TLogExecucao;

// Values of an item, or the sums of an invoice (the rates are not summed).
struct TTotaisServico
{
  double Total = 0;
  double AliqICMS = 0;
  double BaseICMS = 0;
  double ValICMS = 0;
  double AliqPIS = 0;
  double BasePIS = 0;
  double ValPIS = 0;
  double AliqCOFINS = 0;
  double BaseCOFINS = 0;
  double ValCOFINS = 0;
};
void LimpaTotaisServico(TTotaisServico& Totais);

// Two decimals, halves to the even cent (0.125 gives 0.12, 0.135 gives 0.14).
double ArredondaServico(double dValor);

// An item's values from its total and rates: ICMS on the total, PIS and COFINS on the total
// less the ICMS.
TTotaisServico CalculaItemServico(double dTotal, double dPctICMS, double dPctPIS, double dPctCOFINS);

// An invoice of a services run.
using TNotaServico = TChaveNota;

class TClientDataSet;
// The invoices of the dataset's rows given (0-based, in that order), read from its key columns
// EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO and CONTADOR.
QList<TNotaServico> NotasServico(const TClientDataSet& cds, const QList<int>& lLinhas);

class TServicosNota
{
public:
  TServicosNota(TdmConexao& con, TLogExecucao& log);

  // The invoices of the run; false with the database's text in psErro when the query fails.
  bool SelecionaNotasServico(const TFiltroServicos& Filtro, QList<TNotaServico>& lNotas, QString* psErro = nullptr);
  // Recomputes, writes and sums the items of one invoice, then writes the header, in one
  // transaction; logs "%s.%s/%s/%s - OK" or the failure. True when committed.
  bool AtualizaNotaServico(const TNotaServico& Nota);
  // Inside the invoice's transaction: the items (sums into Totais) and the header.
  void AtualizaItensServico(const TNotaServico& Nota, TTotaisServico& Totais);
  void AtualizaCapaServico(const TNotaServico& Nota, const TTotaisServico& Totais);
  // The run is over: its statements are dropped, so that they hold no table between runs.
  void ConcluiExecucao();

  // The invoices' transactions and statements (TTransacaoAtualizacao::bClienteFirebird).
  TTransacaoAtualizacao& Transacao() { return trPv; }

private:
  TdmConexao& conPv;
  TLogExecucao& logPv;
  TTransacaoAtualizacao trPv;
  TComandoAtualizacao cmdItens;
  TComandoAtualizacao cmdAtualizaItem;
  TComandoAtualizacao cmdAtualizaItemSemIsento;
  TComandoAtualizacao cmdAtualizaCapa;
  TComandoAtualizacao cmdAtualizaCapaSemIsento;
};
