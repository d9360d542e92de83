#pragma once
// TdmRelatoriosOrvane: the client half of the report module pair. Created by the main window
// at start-up, it creates its server half, binds each client dataset to the server provider
// named by the pair's rule ("cds"/"sds" -> "dsp", case ignored; none when the server has no
// such provider) and forwards the report operations. It also formats the numeric fields of its
// report datasets when they open and exports report datasets to ";"-separated text files, with
// the fields the user chose and the file name remembered between exports.

#include "modules/relatorios/RelatoriosOrvaneServer.h"

#include <functional>
#include <memory>

class TfrmBuscaUmRegistro;
class TfrmBuscaDiretorioExportacao;

// Loads the detail rows of the current master row.
using GetFuncaoCarregaTabelaDetalhe = std::function<void()>;
// Extra text appended to an exported line.
using TFunWriteLn = std::function<QString(TClientDataSet* pDataSet)>;

class TdmRelatoriosOrvane : public TDataModule
{
  Q_OBJECT
public:
  TdmRelatoriosOrvane(TAplicacao& apl, TdmConexao& con, QObject* pOwner = nullptr);
  ~TdmRelatoriosOrvane() override;

  TdmRelatoriosOrvaneServer* Servidor() const { return pPvServidor.get(); }
  TClientDataSet* Cds(const QString& sNome) const { return Componente<TClientDataSet>(sNome); }

  // ---- life cycle and dataset handlers
  void VinculaProvedorDataset(TClientDataSet* DataSet);
  void cdsPadraoAfterPost(TClientDataSet* DataSet);
  void cdsPadraoAfterDelete(TClientDataSet* DataSet);
  void cdsPadraoAfterCancel(TClientDataSet* DataSet);
  TReconcileAction cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind, const EReconcileError& E,
                                           std::vector<std::pair<int, QVariant>>* pCorrigidos);
  void cdsAgendaAfterOpen(TClientDataSet* DataSet);
  // The numeric display formats of the report datasets (cdsRelGer1 to 8 and 10, cdsConVeiculo).
  void FormataCampos(TClientDataSet* DataSet);
  void limpasPvNomeDiretorio() { sPvNomeDiretorio.clear(); }
  const QString& NomeArquivoExportacao() const { return sPvNomeDiretorio; }
  TPacoteDados RetornaDataOleVariant(const QString& pSelect) { return pPvServidor->RetornaDataOleVariant(pSelect); }

  // ---- report operations (forwarded)
  TPacoteDados PosicaoTitulos(const TParamPosicaoTitulos& p, QString& pErro)
  {
    return pPvServidor->PosicaoTitulos(p, pErro);
  }
  TPacoteDados EstoqueGerencialVei(const QString& pComando, const QString& pFinanceira, QString& pErro)
  {
    return pPvServidor->EstoqueGerencialVei(pComando, pFinanceira, pErro);
  }
  TPacoteDados ValImpostoIBPT(const QString& pSituacoes, const QString& pUF, int pConsiderar, QString& pErro)
  {
    pErro.clear();
    return pPvServidor->ValImpostoIBPT(pSituacoes, pUF, pConsiderar, pErro);
  }
  void BuscaValoresAdicionais(TClientDataSet* pcdsFin);
  void BuscaHistoricoTitulos(TClientDataSet* pcdsFin, TClientDataSet* pcdsHisTit);
  // These three hand the caller a new dataset (no owner) with the completed rows, open.
  void BuscaLancamentosEfetuados(std::unique_ptr<TClientDataSet>& pcdsFin, bool pBonus, bool pFloorPlan, bool pHoldBack,
                                 bool pContribuicao, const QString& pDataIni, const QString& pDataFim);
  void BuscaDevolucoesCheques(std::unique_ptr<TClientDataSet>& pcdsFin, const QString& pDataIni,
                              const QString& pDataFim);
  void BuscaDevolucoesEfetuados(std::unique_ptr<TClientDataSet>& pcdsFin, const QString& pDataIni,
                                const QString& pDataFim);
  // The users of the salespeople of pCodigo (a comma list of codes), "12, 15, 20". A code that is
  // no number raises, and so does a failed query.
  QString BuscarVendedor(const QString& pCodigo, int pEmpresa, int pRevenda);

  // ---- field choice and text export
  QString CamposTabelaMaster;
  QString CamposTabelaDetalhe;
  GetFuncaoCarregaTabelaDetalhe vGetFuncaoCarregaTabelaDetalhe;
  void CriaDatasetCamposArquivo();
  void SelecionaCamposArquivo(TClientDataSet* dtsTabela, bool TabelaMaster, const QString& NomeTabela);
  static bool EncontrouCampo(const QString& lista, const QString& Campo);
  static QString RemoveCRLF(const QString& pLinha);
  void GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe, TClientDataSet* dtsTabelaDetalhe,
                           const GetFuncaoCarregaTabelaDetalhe& FuncaoCarregaTabelaDetalhe, bool EscreveDetalheVazio,
                           const TFunWriteLn& FuncaoWriteLn);
  void GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe, const TFunWriteLn& FuncaoWriteLn,
                           bool FazAppend, bool ExibeMensagem);
  void GeraTextoRelatoriosUmaLinha(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe,
                                   TClientDataSet* dtsTabelaDetalhe,
                                   const GetFuncaoCarregaTabelaDetalhe& FuncaoCarregaTabelaDetalhe,
                                   int iLcNumeroOpcional, bool pRepeteCapa);
  // How the field-choice dialog and the export-file dialog are shown (modally); tests answer them.
  std::function<int(TfrmBuscaUmRegistro&)> ExibeSelecaoCampos;
  std::function<int(TfrmBuscaDiretorioExportacao&)> ExibeArquivoExportacao;

private:
  void CriaDataSets();
  // The export file by the rules of the export folder and of the dialog; empty: no export.
  QString ArquivoExportacao(bool bPastaPrimeiro);
  QString NomePelaPasta(bool& bPastaInvalida);
  QString NomePeloDialogo();

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  std::unique_ptr<TdmRelatoriosOrvaneServer> pPvServidor;
  QString sPvNomeDiretorio;
};

extern TdmRelatoriosOrvane* dmRelatoriosOrvane;
