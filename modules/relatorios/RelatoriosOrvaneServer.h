#pragma once
// TdmRelatoriosOrvaneServer: the server half of the report module pair. It holds the SQL
// datasets of the management reports (with a provider each, "sds" -> "dsp"), runs the generic
// query service on a connection of its own, and the report operations: the title position
// (ageing of receivable and payable titles), the managerial vehicle stock, the approximate tax
// burden by fiscal classification and the sums completed title by title.
//
// Datasets travel between the halves as data packets (TPacoteDados).

#include "db/ClientDataSet.h"
#include "db/DataModulo.h"
#include "db/DataSetProvider.h"

#include <QDateTime>

class TAplicacao;
class TdmConexao;
class TdmRelatoriosOrvane;

// Arguments of the title position report.
struct TParamPosicaoTitulos
{
  bool pSomenteRes = false; // summary rows only, built straight from the query
  QString pComando;         // the caller's SELECT
  int pQuebraCont = 0;      // report breaks to fill (0, 1, 2)
  QString pQuebras;         // two digits per break
  int pTipoData = 0;        // 2: DTA_EMISSAO from DTA_CONTABIL
  int pIdentificacao = 0;   // non-zero: NOSSONUMERO from IDENTIFICACAO
  bool pTipo2 = false;      // returned-cheque filters
  bool pTipo5 = false;
  int pVencerVencido = 0; // non-zero: reference date pDataFim, else the processing date
  QDateTime pDataFim;
  int pNroDias1 = 30, pNroDias2 = 60, pNroDias3 = 90, pNroDias4 = 120;
  bool ConsiderarTitulosFinalSemana = false;
  bool ImprimeHistorico = false;
};

class TdmRelatoriosOrvaneServer : public TDataModule
{
  Q_OBJECT
public:
  TdmRelatoriosOrvaneServer(TdmRelatoriosOrvane* pOwner, TAplicacao& apl, TdmConexao& con);
  ~TdmRelatoriosOrvaneServer() override;

  TSQLDataSet* Sds(const QString& sNome) const { return Componente<TSQLDataSet>(sNome); }
  TDataSetProvider* Dsp(const QString& sNome) const { return Componente<TDataSetProvider>(sNome); }

  // ---- life cycle and dataset hooks
  void DataModuleCreate();
  void DSServerModuleDestroy();
  void CriadmServer() {}
  void FechaSds(const QString& pNomeSds);
  void sdsPadraoBeforeOpen(TSQLDataSet* DataSet);
  void sdsPadraoAfterOpen(TSQLDataSet* DataSet);
  void sdsAgendaAfterOpen(TSQLDataSet* DataSet);
  int ShowModalTrov();
  // Runs pSelect on a connection of its own (the shared one is left as it is) and returns the
  // rows. Database errors raise.
  TPacoteDados RetornaDataOleVariant(const QString& pSelect);

  // ---- title position report (never raises: the message goes to pErro)
  TPacoteDados PosicaoTitulos(const TParamPosicaoTitulos& p, QString& pErro);

  // ---- vehicle stock, tax burden and per-title sums
  TPacoteDados EstoqueGerencialVei(const QString& pComando, const QString& pFinanceira, QString& pErro);
  // pSituacoes: vehicle states as the report windows write them ("'E', 'R'" or "E,R"); each is
  // bound as a value. pConsiderar: 0 parts, 1 vehicles, 2 services, 3 all.
  TPacoteDados ValImpostoIBPT(const QString& pSituacoes, const QString& pUF, int pConsiderar, QString& pErro);
  void BuscaDevolucoesCheques(TPacoteDados& pcdsFin, const QString& pDataIni, const QString& pDataFim);
  void BuscaDevolucoesEfetuados(TPacoteDados& pcdsFin, const QString& pDataIni, const QString& pDataFim);
  void BuscaLancamentosEfetuados(TPacoteDados& pcdsFin, bool pBonus, bool pFloorPlan, bool pHoldBack,
                                 bool pContribuicao, const QString& pDataIni, const QString& pDataFim);
  void BuscaValoresAdicionais(TPacoteDados& pcdsFin);
  void BuscaHistoricoTitulos(TPacoteDados& pcdsFin, TPacoteDados& pcdsHisTit);

private:
  void CriaDataSets();
  // Runs sComando on sdsConsultaLoc with the values bound by name; the dataset is left open.
  TSQLDataSet* ConsultaLoc(const QString& sComando, const QVariantMap& lValores);
  // The finance sum of one title of pcdsFin's current row (see the per-title operations).
  double SomaTitulo(TClientDataSet& cds, const QString& sTabela, const QString& sCampoData, const QString& pDataIni,
                    const QString& pDataFim);

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
};

extern TdmRelatoriosOrvaneServer* dmRelatoriosOrvaneServer;
