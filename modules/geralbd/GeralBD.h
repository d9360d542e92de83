#pragma once
// TdmGeralBD: the client half of the general database module pair. Datasets shared by parts and
// management screens: the stock of a part in each dealership, its detail, alternatives and kit
// components, the part selection with its computed price, stock and cost (SelPeca.cpp), the
// user's received and sent internal messages, and the monthly management tables (objectives per
// department, profitability cost, profitability cost per economic batch), whose changes are
// written at once and go to the change log.
//
// Created at start-up after the general-functions module; PreparaCampos prepares the field lists
// once (at the first open of a dataset, or when the main window asks).

#include "modules/geralbd/GeralBDServer.h"

#include "db/ClientDataSet.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

class TSQLDataSetTrov;
class TField;

class TdmGeralBD : public TDataModule
{
  Q_OBJECT
public:
  TdmGeralBD(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, QObject* pOwner = nullptr);
  ~TdmGeralBD() override;

  TdmGeralBDServer* Servidor() const { return pPvServidor.get(); }
  TClientDataSet* Cds(const QString& sNome) const { return Componente<TClientDataSet>(sNome); }
  TSQLDataSetTrov* SdsTrov(const QString& sNome) const;

  // Creates and binds the server half and resets the state.
  void SetaConexao();
  // Prepares the kept field lists of the alternative, part-selection and message datasets,
  // once.
  void PreparaCampos();
  bool CamposPreparados() const { return dtsspreparados; }
  // Prepares the fields and binds the dataset to its provider again.
  void cdsPadraoBeforeOpen(TClientDataSet* DataSet);
  int ShowModalTrov();

  // ---- display texts of fields (the platform's OnGetText)
  using TTextoCampo = std::function<void(TField* Sender, QString& Text, bool DisplayText)>;
  // Hooks a display-text handler on the field (an empty one unhooks).
  void DefineTextoCampo(TField* pCampo, TTextoCampo fTexto);
  bool TemTextoCampo(TField* pCampo) const { return mapPvTextos.contains(pCampo); }
  // The field's text through its hooked handler; its value as text otherwise.
  QString TextoCampo(TField* pCampo, bool DisplayText = true);

  // ---- handlers of the shared datasets
  void cdsDetPecaAfterOpen(TClientDataSet* DataSet);
  void cdsMensagemRecAfterOpen(TClientDataSet* DataSet);
  void cdsMensagemRecCalcFields(TClientDataSet* DataSet);
  void cdsObjetivoDepartamentoAfterOpen(TClientDataSet* DataSet);
  void cdsCustoRentabilidadeAfterOpen(TClientDataSet* DataSet);
  void cdsRevendaAfterOpen(TClientDataSet* DataSet);
  void cdsAlternativaAfterOpen(TClientDataSet* DataSet);
  void cdsKitConAfterOpen(TClientDataSet* DataSet);

  // ---- part selection (SelPeca.cpp)
  void cdsSelPecaBeforeOpen(TClientDataSet* DataSet);
  void cdsSelPecaAfterOpen(TClientDataSet* DataSet);
  void cdsSelPecaCalcFields(TClientDataSet* DataSet);
  void cdsRevendaDISPONIVELGetText(TField* Sender, QString& Text, bool DisplayText);
  void cdsAlternativaDISPONIVELGetText(TField* Sender, QString& Text, bool DisplayText);
  void cdsKitConDISPONIVELGetText(TField* Sender, QString& Text, bool DisplayText);
  void cdsSelPecaDISPONIVELGetText(TField* Sender, QString& Text, bool DisplayText);
  void cdsSelPecaPRC_CUSTOGetText(TField* Sender, QString& Text, bool DisplayText);

  // The change log of the general-functions module (dataset, table, key, kind, company,
  // dealership; -1: the current ones); unset: nothing is logged.
  std::function<void(TClientDataSet*, const QString&, const QString&, const QString&, int, int)> GravaLogAlteracao;
  // The origin price policy of a part (BuscaPoliticaOrigem); unset: no policy.
  std::function<bool(int Empresa, int Revenda, double& Percentual, const QString& Origem)> BuscaPoliticaOrigem;

  // ---- public fields, set by the screens that use the part selection
  QStringList Promocoes;
  QStringList Validades;
  QString Origem;
  QString sPbDeptoPromo;
  QString sPbValorizacao;
  QString sPbUFCLiente;
  QString sPbTipoTransacao;
  double dPbPctPolitica1Gar = 0, dPbPctPolitica2Gar = 0, dPbPctPolitica3Gar = 0, dPbPctPolitica4Gar = 0;
  bool bPbUtilizaPoliticaItem = false;
  int iPbDepartamento = 0;
  // The copy of a dataset taken before a delete, on the deleted record. The change log of a
  // deletion is written from the apply's own copy of each record the database deleted.
  std::shared_ptr<TClientDataSet> cdsLcDelete;
  int iPbIndicadorPresenca = 0;

private:
  void CriaDataSets();
  // Provider by the binding rule, the name compared ignoring case.
  void LigaProvider(TClientDataSet* DataSet);
  void LigaHandlersAuditoria(const QString& sDataSet, const QString& sTabela, const QString& sChaves,
                             const QString& sObrigatorios);
  // The stock figure of a part as the lists show it.
  QString TextoDisponivel(int iEmpresa, int iRevenda, int iItem, const QString& sOpcao, bool bNegativoZero);
  QString OpcaoEstoque() const;

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  TdmGeral* pPvGeral;
  std::unique_ptr<TdmGeralBDServer> pPvServidor;
  QHash<TField*, TTextoCampo> mapPvTextos;

  bool dtsspreparados = false;
  int iPvItemEstoque = 0;
  double dPvDisponivel = 0;
  double dPvPrecoCusto = 0;
};

extern TdmGeralBD* dmGeralBD;
