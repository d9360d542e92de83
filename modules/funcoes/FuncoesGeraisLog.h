#pragma once
// The change log and the error log of the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisLog : public virtual TParteFuncoes
{
public:
  // Logs the change of the dataset's current record ("I", "A" or "E") in GER_LOG_CADASTROS and
  // one GER_LOG_CADASTROS_ITENS row per logged field; pEmpresa/pRevenda -1 for the current ones.
  // The rows are written together on a connection of their own, so a rollback of the caller's
  // transaction keeps them. Reports nothing: a failure is recorded by the connection layer.
  void GravaLogAlteracao(TClientDataSet* DataSet, const QString& sPfTabela, const QString& sPfChave,
                         const QString& sPfTipo, int pEmpresa = -1, int pRevenda = -1);
  // Before-post and after-delete handlers that take table and key from the dataset's aggregates:
  // the first one names the table, those named "CHAVE:F1;F2" the key fields (TAggregates). Each
  // change is logged once the dataset's apply wrote it (LogAposAplicar, LogExclusaoAposAplicar).
  void GravaLogAlteracaoBeforePost(TClientDataSet* DataSet);
  void GravaLogAlteracaoAfterDelete(TClientDataSet* DataSet);
  // One GER_LOG_ERRO row for an error the caller reports; true when it was written.
  bool GravaLogErro(int PUsuario, const QString& PFormulario, const QString& PEMessage, const QString& PSQL,
                    const QString& PMensagem, int PEmpresa, int PRevenda, const QString& pTrovDMS);

private:
  QString ChaveDosAgregados(TClientDataSet* DataSet) const;
};
