#pragma once
// TdmFuncoesGerais: the client half of the general-functions pair. The main window creates it
// once at start-up (after the general module); it creates its server half in process, binds its
// client datasets to the server providers by name ("cds" -> "dsp", or "sds" -> "dsp" for the
// suite's datasets; exact case, first occurrence only) and opens the companion-library session,
// whose version must fit the database version or the application ends. Operations that have a
// server operation of the same name forward to it unchanged.
//
// Its operations are kept by subject in the parts the class is made of, one header each (its first
// lines say its subject); FuncoesGeraisParte.h is what they share. This header holds the module's
// creation and life cycle, its dataset hooks and a few operations forwarded to the server half.

#include "modules/funcoes/FuncoesGeraisBitributacao.h"
#include "modules/funcoes/FuncoesGeraisConsultas.h"
#include "modules/funcoes/FuncoesGeraisCrm.h"
#include "modules/funcoes/FuncoesGeraisDocumentos.h"
#include "modules/funcoes/FuncoesGeraisEstacao.h"
#include "modules/funcoes/FuncoesGeraisFiscal.h"
#include "modules/funcoes/FuncoesGeraisICMS.h"
#include "modules/funcoes/FuncoesGeraisLog.h"
#include "modules/funcoes/FuncoesGeraisOficina.h"
#include "modules/funcoes/FuncoesGeraisPeriodicos.h"
#include "modules/funcoes/FuncoesGeraisPisCofins.h"
#include "modules/funcoes/FuncoesGeraisPrecos.h"
#include "modules/funcoes/FuncoesGeraisProgramas.h"
#include "modules/funcoes/FuncoesGeraisReforma.h"
#include "modules/funcoes/FuncoesGeraisRetencao.h"
#include "modules/funcoes/FuncoesGeraisSelecao.h"
#include "modules/funcoes/FuncoesGeraisSqlRelatorios.h"
#include "modules/funcoes/FuncoesGeraisTotais.h"
#include "modules/funcoes/FuncoesGeraisValidacoes.h"
#include "modules/funcoes/FuncoesGeraisVeiculos.h"
#include "modules/funcoes/credito/FuncoesGeraisCredito.h"
#include "modules/funcoes/exportacao/FuncoesGeraisExportacao.h"
#include "modules/funcoes/integracoes/FuncoesGeraisConsultasDiversas.h"
#include "modules/funcoes/integracoes/FuncoesGeraisDataLake.h"
#include "modules/funcoes/integracoes/FuncoesGeraisEmails.h"
#include "modules/funcoes/integracoes/FuncoesGeraisLayoutsGrade.h"
#include "modules/funcoes/integracoes/FuncoesGeraisPagamentoHub.h"
#include "modules/funcoes/integracoes/FuncoesGeraisVendedoresNota.h"
#include "modules/funcoes/integracoes/FuncoesGeraisVerificacoes.h"
#include "modules/geral/EmailTrov.h"

#include "app/MensagemWeb.h"

class TSQLDataSetTrov;

class TdmFuncoesGerais : public TDataModule,
                         public TFuncoesGeraisSelecao,
                         public TFuncoesGeraisLog,
                         public TFuncoesGeraisValidacoes,
                         public TFuncoesGeraisEstacao,
                         public TFuncoesGeraisConsultas,
                         public TFuncoesGeraisVeiculos,
                         public TFuncoesGeraisOficina,
                         public TFuncoesGeraisICMS,
                         public TFuncoesGeraisPisCofins,
                         public TFuncoesGeraisRetencao,
                         public TFuncoesGeraisTotais,
                         public TFuncoesGeraisPrecos,
                         public TFuncoesGeraisDocumentos,
                         public TFuncoesGeraisCredito,
                         public TFuncoesGeraisFiscal,
                         public TFuncoesGeraisReforma,
                         public TFuncoesGeraisBitributacao,
                         public TFuncoesGeraisCrm,
                         public TFuncoesGeraisPeriodicos,
                         public TFuncoesGeraisProgramas,
                         public TFuncoesGeraisConsultasDiversas,
                         public TFuncoesGeraisVendedoresNota,
                         public TFuncoesGeraisDataLake,
                         public TFuncoesGeraisLayoutsGrade,
                         public TFuncoesGeraisSqlRelatorios,
                         public TFuncoesGeraisPagamentoHub,
                         public TFuncoesGeraisEmails,
                         public TFuncoesGeraisVerificacoes,
                         public TFuncoesGeraisExportacao
{
  Q_OBJECT
public:
  // fFinalizaAplicacao: how creation tells the application to end after the version message
  // (empty: the event loop quits as soon as it runs). pBibliotecaNfe: the fiscal service
  // library of the fiscal operations.
  TdmFuncoesGerais(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, QObject* pOwner = nullptr,
                   std::shared_ptr<TFuncoesGerais01> pBiblioteca = std::make_shared<TFuncoesGerais01>(),
                   std::function<void()> fFinalizaAplicacao = {},
                   std::shared_ptr<ITrovDmsNfeCon> pBibliotecaNfe = BibliotecaNfeConPadrao());
  ~TdmFuncoesGerais() override;

  // ---- life cycle
  // Whether creation ended in the version message (the application was told to end).
  bool VersaoIncompativel() const { return bPvVersaoIncompativel; }
  // The default before-open handler: binds the dataset again to the provider named by the rule.
  void VinculaProvedorDataset(TClientDataSet* DataSet);
  // Version check of the program: pAplicacao empty stands for the executable's file name,
  // upper-cased. What the library raises reaches the caller.
  void VerificaVersao(const QString& pVersao, const QString& pAplicacao);
  // The module as a modal exchange with the web front end; answers the modal result there.
  int ShowModalTrov() { return ExibeModalWeb(*this, *pPvAplicacao); }
  // Whether the menu is served by the web front end (the desktop must not open it); opens it
  // in the browser when bPfAbreNavegador. The general module decides.
  bool VerificaMenuWeb(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai);

  // ---- dataset hooks (the server half's)
  void cdsPadraoAfterPost(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterPost(DataSet); }
  void cdsPadraoAfterDelete(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterDelete(DataSet); }
  void cdsPadraoAfterCancel(TClientDataSet* DataSet) { pPvServidor->cdsPadraoAfterCancel(DataSet); }
  TReconcileAction cdsPadraoReconcileError(TClientDataSet* DataSet, TUpdateKind UpdateKind, const EReconcileError& E,
                                           std::vector<std::pair<int, QVariant>>* pCorrigidos)
  {
    return pPvServidor->cdsPadraoReconcileError(DataSet, UpdateKind, E, pCorrigidos);
  }
  void FechaSds(const QString& pNomeSds) { pPvServidor->FechaSds(pNomeSds); }

  // ---- forwarded to the server half
  double BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                              const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                              const QString& PItemOriginal)
  {
    return pPvServidor->BuscaPercMargemLucro(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF, PNCM,
                                             PItemOriginal);
  }
  void PovoaUsa4CasasDecimais() { pPvServidor->PovoaUsa4CasasDecimais(); }

  // ---- moving weighted average of the item taxes
  void BuscaMediaImpostos(int pEmpresa, int pRevenda, int pItemestoque, const QDateTime& pDtaInicio,
                          const QDateTime& pDtaFim, const QString& pPastaLog)
  {
    pPvServidor->BuscaMediaImpostos(pEmpresa, pRevenda, pItemestoque, pDtaInicio, pDtaFim, pPastaLog);
  }

  // ---- mail of the general-functions operations: the SMTP client and its message
  TEmailTrovObject SMTP;
  TIdMessage IdMsg;

private:
  TdmFuncoesGerais& Modulo() override { return *this; }
  const TdmFuncoesGerais& Modulo() const override { return *this; }
  void SetaConexao();
  void CriaDataSets();

  std::shared_ptr<TFuncoesGerais01> pPvBiblioteca;
  std::function<void()> fPvFinalizaAplicacao;
  std::shared_ptr<ITrovDmsNfeCon> pPvBibliotecaNfe;
  // The server half the parts reach (TParteFuncoes).
  std::unique_ptr<TdmFuncoesGeraisServer> pPvServidorDoModulo;
  bool bPvVersaoIncompativel = false;
};

// The general-functions module of the application, set by start-up (tests build their own).
extern TdmFuncoesGerais* dmFuncoesGerais;
