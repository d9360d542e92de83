#pragma once
// The reconcile-error question: a change the database rejected, shown field by field with
// its new, original and conflicting values, and the action the user takes for it.
// TDadosReconciliacao holds everything the window shows and answers, so it works without a
// window; the window (db/widgets) and the tests reach it through the reconcile service.

#include "db/TiposDataSet.h"

#include <QStringList>

class TClientDataSet;

// One data field of the rejected record, its values as text.
struct TFieldData
{
  QString sNome;
  QString sNovo;
  QString sAntigo;
  QString sAtual;
  QString sEditado;
  bool bEditado = false;
  int iCampo = -1; // index of the field in the dataset
};

class TDadosReconciliacao
{
public:
  TDadosReconciliacao(const TClientDataSet& DataSet, TUpdateKind UpdateKind, const EReconcileError& Error);

  QString Caption() const { return sPvCaption; }
  QString UpdateType() const { return sPvTipo; }
  QString ErrorMsg() const { return sPvMensagem; }
  // The kind of the change refused (modify, insert or delete).
  const TUpdateKind FUpdateKind;

  // Grid columns: 0 is the field name; the others are 0 when absent.
  QStringList Cabecalhos() const { return lPvCabecalhos; }
  int FNewColIdx = 0;
  int FCurColIdx = 0;
  int FOldColIdx = 0;

  bool ConflictsOnlyHabilitado = false;
  bool ConflictsOnly = false;
  bool ChangedOnlyHabilitado = false;
  bool ChangedOnly = false;

  // The actions offered, in order, and the one selected (the first at creation).
  struct TAcao
  {
    QString sTexto;
    TReconcileAction eAcao;
  };
  const std::vector<TAcao>& Acoes() const { return vPvAcoes; }
  int iAcaoSelecionada = 0;

  // The grid rows (row 0 is the header): "<Nenhum Registro>" when no field is shown.
  std::vector<QStringList> DisplayFieldValues() const;
  // The field record a grid row shows (nullptr for the header or an empty grid).
  const TFieldData* RegistroDaLinha(int iLinha) const;
  // Text typed into a cell of the new-value column.
  void UpdateDataSetEditText(int iColuna, int iLinha, const QString& sValor);

  // The answer: abort unless confirmed; when the action is correct, the edited fields
  // (field index, typed text) go to pCorrigidos.
  TReconcileAction Resultado(bool bConfirmado, std::vector<std::pair<int, QVariant>>* pCorrigidos) const;

  const std::vector<TFieldData>& FDataFields() const { return vPvCampos; }

private:
  std::vector<int> LinhasVisiveis() const;
  int IndiceDaLinha(int iLinha) const;

  QString sPvCaption;
  QString sPvTipo;
  QString sPvMensagem;
  QStringList lPvCabecalhos;
  std::vector<TAcao> vPvAcoes;
  std::vector<TFieldData> vPvCampos;
};

// Text of the kinds of change and of the actions.
QString TextoTipoAlteracao(TUpdateKind e);
QString TextoAcaoReconciliacao(TReconcileAction e);
// A field value as the dialog shows it: "<Não Modificado>" when unassigned, "(Binário)" for binary kinds.
QString TextoValorReconciliacao(const std::optional<QVariant>& v, TFieldType eTipo);

// Shows the question modally; true when the user confirmed (OK).
class TServicoReconciliacao
{
public:
  virtual ~TServicoReconciliacao() = default;
  virtual bool Mostra(TDadosReconciliacao& Dados) = 0;
};

// Installs the service (not owned); answers the one it replaces. nullptr uninstalls.
TServicoReconciliacao* DefineServicoReconciliacao(TServicoReconciliacao* pServico);

// The reconcile-error handler every dataset of the system uses: asks the user and answers the
// action (abort when no service is installed, as a closed window would).
TReconcileAction TrataErroReconciliacao(TClientDataSet* DataSet, TUpdateKind UpdateKind, const EReconcileError& Error,
                                        std::vector<std::pair<int, QVariant>>* pCorrigidos);
