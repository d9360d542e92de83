#pragma once
// Types shared by the in-memory datasets, the SQL datasets and the providers.

#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// Data types of a field, in the order the data layer numbers them.
enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd,
  ftWideMemo,
  ftShortint,
  ftSingle,
  ftStream
};

// Binary kinds: shown as "(Binário)" and never used to locate a row.
bool TipoBinario(TFieldType eTipo);
// Binary kinds plus memos: kinds a WHERE clause cannot compare.
bool TipoBlob(TFieldType eTipo);

enum TFieldKind { fkData, fkCalculated, fkLookup };

// How a provider uses a field when it writes a change back.
enum TProviderFlag : unsigned {
  pfInUpdate = 1u, // written by updates and inserts
  pfInWhere = 2u,  // compared when rows are located by all fields
  pfInKey = 4u,    // compared when rows are located by key
  pfHidden = 8u
};
using TProviderFlags = unsigned;
constexpr TProviderFlags pfPadrao = pfInUpdate | pfInWhere;

// dsCalcFields: calculated and lookup fields of one record are being filled (OnCalcFields).
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

enum TUpdateKind { ukModify, ukInsert, ukDelete };

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

// Definition of one column of a dataset.
struct TFieldDef
{
  QString Name;
  TFieldType DataType = ftString;
  int Size = 0;
  bool Required = false;
  TProviderFlags ProviderFlags = pfPadrao;
  TFieldKind FieldKind = fkData;
  // How the column is shown; they travel with the packet from the provider's dataset.
  QString DisplayLabel{};  // empty: the name
  QString DisplayFormat{}; // numeric mask ("###,##0.00"); empty: the plain value
  int Precision = 0;       // significant digits of a real number, digits of a BCD; 0: the kind's own
  int DisplayWidth = 0;    // characters; 0: the size of a text field, the viewer's choice otherwise
  QString EditMask{};      // input mask of an edit ("!90:00:\\0\\0;1;_"); empty: none
  // The message of the field's constraint; the report exports also read it as a marker
  // ("NAO MOSTRA": a field never offered for export).
  QString ConstraintErrorMessage{};
};
using TFieldDefs = std::vector<TFieldDef>;

// The data layer's error: every failure of a dataset, a provider or a connection.
class EDatabaseError : public std::runtime_error
{
public:
  explicit EDatabaseError(const QString& sMensagem)
      : std::runtime_error(sMensagem.toStdString()), sPvMensagem(sMensagem)
  {}
  const QString& Mensagem() const { return sPvMensagem; }

private:
  QString sPvMensagem;
};

// One change of a change log, as a provider receives it.
// vAntigos: values as read (modify, delete); vNovos: current values (modify, insert);
// vAtribuido marks the new values that were set (for a modify, the changed fields).
struct TAlteracao
{
  TUpdateKind eTipo = ukModify;
  int iLinha = -1; // record of the source dataset (internal id, for reconciliation)
  std::vector<QVariant> vAntigos;
  std::vector<QVariant> vNovos;
  std::vector<bool> vAtribuido;
};

// A change packet: the definitions of the fields and the changes in the order they were logged.
struct TDelta
{
  TFieldDefs lCampos;
  std::vector<TAlteracao> vAlteracoes;
  bool Vazio() const { return vAlteracoes.empty(); }
};

// One change the provider could not write.
struct TErroAplicacao
{
  int iAlteracao = -1; // index into TDelta::vAlteracoes
  QString sMensagem;
  QString sContexto;
  // Values of the row now in the database, when the provider could read them back.
  std::optional<std::vector<QVariant>> vAtuais;
};

// Answer of a provider to a change packet.
struct TResultadoAplicacao
{
  int iErros = 0;
  bool bDesfeito = false; // the provider rolled every change back (errors above the maximum)
  std::vector<TErroAplicacao> vErros;
  // Whether the database took change iAlteracao of the packet: written without error and not
  // undone with the others (bDesfeito). A refused change is not taken, whatever its
  // reconciliation does with it afterwards.
  bool Tomada(int iAlteracao) const
  {
    return !bDesfeito &&
           std::ranges::none_of(vErros, [iAlteracao](const TErroAplicacao& e) { return e.iAlteracao == iAlteracao; });
  }
};

// A data packet: column definitions and rows, row-major in one flat vector.
struct TPacoteDados
{
  TFieldDefs lCampos;
  std::vector<QVariant> vValores;
  int Linhas() const { return lCampos.empty() ? 0 : int(vValores.size() / lCampos.size()); }
};

class TClientDataSet;

// The reconcile error handed to OnReconcileError: the message and the values of the rejected change.
struct EReconcileError
{
  QString sMensagem;
  QString sContexto;
  const TAlteracao* pAlteracao = nullptr;
  const std::vector<QVariant>* pAtuais = nullptr; // null when the database gave no current values
};

using TDataSetNotifyEvent = std::function<void(TClientDataSet*)>;
// An apply's changes as sent and the provider's answer to them.
using TAplicacaoEvent = std::function<void(TClientDataSet*, const TDelta&, const TResultadoAplicacao&)>;
// Returns the action for the rejected change; pCorrigidos may receive corrected new values
// (field index -> value), used with raCorrect.
using TReconcileErrorEvent = std::function<TReconcileAction(TClientDataSet*, TUpdateKind, const EReconcileError&,
                                                            std::vector<std::pair<int, QVariant>>* pCorrigidos)>;
