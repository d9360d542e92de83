#pragma once
// Master data in the general module's client half (TdmGeral, Geral.h): the change log, the copy
// before a deletion, defaults, dealership and numbering rules of the maintenance screens'
// datasets.

#include "modules/geral/GeralParte.h"

class TGeralCadastros : public virtual TParteGeral
{
public:
  // The change log of the general-functions module (GravaLogAlteracao: dataset, table, key, kind
  // "I"/"A"/"E", company, dealership), wired by start-up; menu changes are audited through it.
  std::function<void(TClientDataSet*, const QString&, const QString&, const QString&, int, int)> GravaLogAlteracao;
  // Copy of the dataset taken before a deletion, on the row being deleted.
  std::shared_ptr<TClientDataSet> cdsLcDelete;
  // The deletion just made on DataSet written to the database with its other pending changes.
  // Each deletion the database took is logged "E" under sTabela, keyed by the values as read of
  // the fields sChaves (";"-separated, joined by "-"), at once or at the commit of the caller's
  // transaction. When any change was refused, the pending changes are cancelled: a refused
  // deletion's record is back, and it is not logged.
  void AplicaExclusaoRegistrada(TClientDataSet* DataSet, const QString& sTabela, const QString& sChaves);

  // Master data: change log, copy before a deletion, defaults, dealership and numbering rules of the
  // maintenance screens' datasets (cadastros/).
  // The logged datasets write one change-log entry per insertion or alteration (wired before the
  // post) and per deletion (after it; AplicaExclusaoRegistrada) that the database took, under
  // their table and the key fields' values joined by "-".
  void LogCadastroBeforePost(TClientDataSet* DataSet, const QString& sTabela, const QString& sChaves);
  void CopiaAntesDeExcluir(TClientDataSet* DataSet);
  void LogCadastroAfterDelete(TClientDataSet* DataSet, const QString& sTabela, const QString& sChaves);
  void cdsEmpresaAfterScroll(TClientDataSet* DataSet);
  void cdsDepartamentoAfterInsert(TClientDataSet* DataSet);
  void cdsCadDepartamentoBeforePost(TClientDataSet* DataSet);
  void cdsDocumentoAfterInsert(TClientDataSet* DataSet);
  void cdsMotivoAfterInsert(TClientDataSet* DataSet);
  void cdsRomaneioUsuarioBeforePost(TClientDataSet* DataSet);
  void cdsServidorNFeAfterInsert(TClientDataSet* DataSet);
  // A check constraint broken by a tax-code update asks for the complementary script; any
  // other error goes to the reconcile dialog, whose action is handed back.
  TReconcileAction cdsCodigoTributacaoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind,
                                                     const EReconcileError& E,
                                                     std::vector<std::pair<int, QVariant>>* pCorrigidos);
  // 'S' when the signed-in dealership sends the PDF with its NF-e mail, else 'N'.
  QString PadraoEnviaPdfNFe();
  QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa, const QString& PCampoRevenda,
                            int Opcao);
  // Whether the database accepts listagg (Oracle only).
  bool UsaListag();
  // Dealership rules of cdsRevenda: CNPJ checks, defaults, FlyChat fields, single head office
  // and the copy of the settings to the destination companies of a master company.
  void cdsRevendaBeforeOpen(TClientDataSet* DataSet);
  void cdsRevendaAfterOpen(TClientDataSet* DataSet);
  void cdsRevendaAfterInsert(TClientDataSet* DataSet);
  void cdsRevendaBeforePost(TClientDataSet* DataSet);
  void cdsRevendaAfterPost(TClientDataSet* DataSet);
  // Refuses a next number that would repeat one already used in the numbered table.
  void cdsMntNumeradorBeforePost(TClientDataSet* DataSet);
  // The destination companies of a master company (the general-functions module's
  // EmpresasDuplicacao, wired by start-up); unset: none.
  std::function<QList<int>(int)> EmpresasDuplicacao;
  // The ZIR link of the dealership maintenance window that is open (set by that window for the
  // posted cdsRevenda row); unset: no such window, nothing to link.
  std::function<void(TClientDataSet*)> AtualizaRevendaZIR;

protected:
  // Gives the master-data datasets their handlers and their server datasets their key fields.
  void LigaHandlersCadastros();

private:
  // Copies the dealership settings of company S, dealership R to dealership R of company D.
  void CopiaParametrosRevenda(int iEmpresaOrigem, int iRevenda, int iEmpresaDestino);
  // Stamps the e-commerce price change of the current dealership's integrated items, active
  // integrated kits and integrated groups with the database clock.
  void MarcaAlteracaoPrecoEcommerce();
};
