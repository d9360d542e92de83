#pragma once
// TClientDataSet: the in-memory dataset every data module works with.
//
// - Fields: TField objects (one per column, not per row), found by name ignoring case
//   (FieldByName raises, FindField answers nullptr). Cache the pointer outside loops.
//   By default the fields are made anew from each packet. Fields the program creates with
//   CriaCampo are kept instead: they survive Close and Open (and so do pointers to them).
// - Calculated and lookup fields are columns of the rows too, filled when the rows arrive,
//   when a data field of the record being edited changes, and for a new record: lookups from
//   their lookup dataset, calculated fields by OnCalcFields (state dsCalcFields, in which
//   only calculated and lookup fields may be set).
// - Rows: kept in one flat vector of QVariants (row-major); deleted rows stay behind until
//   the change log is merged. The visible order is a vector of row ids.
// - Cursor: First/Next/Prior/Last/MoveBy/RecNo with Eof/Bof as the platform sets them;
//   Locate; bookmarks (row ids) that survive posts and merges.
// - Editing: Edit/Insert/Append fill an edit buffer; Post writes it, Cancel drops it. Moving
//   the cursor or applying updates posts a pending edit first. Edit on an empty dataset inserts.
// - Change log: every post or delete is logged with the values as read (ChangeCount,
//   UpdateStatus, Delta, MergeChangeLog, CancelUpdates).
// - Provider: Open asks the provider for rows (command text and Params travel with the
//   request); ApplyUpdates sends the Delta and reconciles the answer, calling OnReconcileError
//   for each rejected change. Without a provider a dataset is made by CreateDataSet (from
//   FieldDefs) or by SetData (from a packet).
// - Events: std::function members, called like the platform's handlers; the Qt signals
//   below tell views what changed (quiet between DisableControls and EnableControls).

#include "db/Campo.h"
#include "db/Parametros.h"

#include <QObject>

#include <memory>
#include <vector>

class TDataSetProvider;

// Aggregates of a dataset. The suite keeps them inactive, as named markers a dataset carries:
// the first one names the table its changes are written to, and entries like
// "CHAVE:EMPRESA;REVENDA" name its key fields. Nothing is computed over the rows.
struct TAggregate
{
  QString AggregateName;
  QString Expression;
};

class TAggregates
{
public:
  TAggregate& Add(const QString& sNome, const QString& sExpressao = QString())
  {
    return vPvItens.emplace_back(TAggregate{sNome, sExpressao});
  }
  int Count() const { return int(vPvItens.size()); }
  const TAggregate& operator[](int i) const { return vPvItens[size_t(i)]; }
  // Name of entry i; empty when there is no such entry.
  QString Nome(int i) const { return i >= 0 && i < Count() ? vPvItens[size_t(i)].AggregateName : QString(); }
  void Clear() { vPvItens.clear(); }
  auto begin() const { return vPvItens.begin(); }
  auto end() const { return vPvItens.end(); }

private:
  std::vector<TAggregate> vPvItens;
};

enum TLocateOption : unsigned { loCaseInsensitive = 1u, loPartialKey = 2u };
using TLocateOptions = unsigned;

class TClientDataSet : public QObject
{
  Q_OBJECT
public:
  explicit TClientDataSet(QObject* pOwner = nullptr);
  ~TClientDataSet() override;

  QString Name() const { return objectName(); }
  void SetName(const QString& s) { setObjectName(s); }

  // --- Structure
  TFieldDefs& FieldDefs() { return lPvFieldDefs; }
  void CreateDataSet();
  int FieldCount() const { return int(vPvCampos.size()); }
  TField* Fields(int i) const { return vPvCampos[size_t(i)].get(); }
  TField* FindField(const QString& sNome) const;
  TField* FieldByName(const QString& sNome) const;
  // Adds a kept field at the end of the field list; from then on the dataset keeps exactly its
  // kept fields. On each Open a data field takes the type, size and flags of the packet's
  // column of its name (an error when there is none); columns without a field are left out.
  // CreateDataSet makes the rows from the kept fields. Refused while open and for a name
  // already present.
  TField* CriaCampo(const TFieldDef& def);

  TAggregates& Aggregates() { return aggPv; }
  const TAggregates& Aggregates() const { return aggPv; }

  // --- Provider, command and parameters
  const QString& ProviderName() const { return sPvProviderName; }
  void SetProviderName(const QString& s) { sPvProviderName = s; }
  TDataSetProvider* Provider() const { return pPvProvider; }
  void SetProvider(TDataSetProvider* p) { pPvProvider = p; }
  const QString& CommandText() const { return sPvComando; }
  void SetCommandText(const QString& s) { sPvComando = s; }
  TParams& Params() { return parPv; }
  // Parameters named in the command text (values of names already present are kept).
  void FetchParams();

  // --- Opening
  bool Active() const { return eEstado != dsInactive; }
  void Open();
  void Close();
  void SetActive(bool b) { b ? Open() : Close(); }
  // Reads the rows again from the provider, keeping the cursor position. Needs an empty change log.
  virtual void Refresh();
  // Runs the command text through the provider as a statement.
  void Execute();

  // --- Packets
  // Current rows as a packet (no change log).
  TPacoteDados Data() const;
  // Replaces the contents by the packet and opens the dataset; the change log starts empty.
  void SetData(TPacoteDados pacote);
  // Moves the rows out as a packet (cheap) and closes the dataset.
  TPacoteDados ExtraiDados();
  TDelta Delta() const;

  // --- Cursor
  int RecordCount() const { return int(vPvOrdem.size()); }
  bool IsEmpty() const { return vPvOrdem.empty() && eEstado != dsInsert; }
  bool Eof() const { return bPvEof; }
  bool Bof() const { return bPvBof; }
  int RecNo() const; // 1-based; 0 when empty
  void SetRecNo(int i);
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int iDistancia);
  // Fields separated by ";"; one value per field. Moves to the first match.
  bool Locate(const QString& sCampos, const QVariantList& lValores, TLocateOptions opcoes = 0);
  bool Locate(const QString& sCampo, const QVariant& vValor, TLocateOptions opcoes = 0)
  {
    return Locate(sCampo, QVariantList{vValor}, opcoes);
  }
  using TBookmark = int;
  TBookmark GetBookmark() const;
  bool BookmarkValid(TBookmark b) const;
  void GotoBookmark(TBookmark b);

  // --- Editing
  TDataSetState State() const { return eEstado; }
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  // Posts a pending edit or insert.
  void CheckBrowseMode();
  void AppendRecord(const QVariantList& lValores);
  // Removes every row; the change log is emptied too (nothing is logged).
  void EmptyDataSet();

  // --- Change log
  int ChangeCount() const;
  TUpdateStatus UpdateStatus() const;
  void MergeChangeLog();
  void CancelUpdates();
  // Sends the Delta to the provider and reconciles the answer; returns the number of errors.
  int ApplyUpdates(int iMaxErros);
  // Settles the change log with a provider's answer: accepted changes are merged (unless the
  // provider undid everything) and each rejected one goes through OnReconcileError.
  void Reconcile(const TDelta& delta, const TResultadoAplicacao& resultado);

  void DisableControls() { ++iPvControlesDesligados; }
  void EnableControls();
  bool ControlsDisabled() const { return iPvControlesDesligados > 0; }

  // --- Events
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforePost, AfterPost, AfterCancel, BeforeDelete, AfterDelete, OnNewRecord,
      AfterScroll, OnCalcFields;
  // After an apply that reached the provider, once its answer is reconciled: the changes sent,
  // in the order of the change log, and the answer (TResultadoAplicacao::Tomada tells, per
  // change, whether the database took it).
  TAplicacaoEvent AfterApplyUpdates;
  TReconcileErrorEvent OnReconcileError;

  // Value of a field of the visible record at iLinha (0-based), without moving the cursor;
  // the current record reads its edit buffer while it is being edited.
  const QVariant& Valor(int iLinha, int iCampo) const;

  // --- Used by TField
  const QVariant& ValorCampo(int iCampo) const;
  QVariant ValorOriginalCampo(int iCampo) const;
  void GravaCampo(int iCampo, QVariant v);

signals:
  // Rows were added, removed or reloaded, or the dataset opened or closed.
  void DadosAlterados();
  // The cursor moved or the values of the current record changed.
  void RegistroAtualAlterado();
  void EstadoAlterado();

private:
  friend class TField;
  // A kept field changed its kind (TField::SetFieldKind).
  void RedefineCampo(const TField& f);
  enum TSituacao : unsigned char { sNormal, sAlterado, sIncluido, sExcluido, sDescartado };
  struct TInfoLinha
  {
    TSituacao eSituacao = sNormal;
    bool bNoLog = false;
    int iOriginal = -1; // block in vPvOriginais holding the values as read
  };

  int nCampos() const { return int(vPvCampos.size()); }
  QVariant* Linha(int iFisica) { return vPvValores.data() + size_t(iFisica) * size_t(nCampos()); }
  const QVariant* Linha(int iFisica) const { return vPvValores.data() + size_t(iFisica) * size_t(nCampos()); }
  int FisicaAtual() const { return vPvOrdem.empty() ? -1 : vPvOrdem[size_t(iPvCursor)]; }
  const QVariant* Originais(int iFisica) const;

  void CriaCampos(const TFieldDefs& lDefs);
  void LigaCampos(TPacoteDados& pacote);
  struct TLookupPronto;
  // bTabela: for a pass over every record (the results are gathered by key once).
  std::vector<TLookupPronto> PreparaLookups(bool bTabela) const;
  QVariant ResultadoLookup(const TLookupPronto& l, const QVariant* pLinha) const;
  void CalculaLinha(QVariant* pLinha, const std::vector<TLookupPronto>& vLookups);
  void CalculaTodas();
  void CalculaBuffer();
  void AbreComPacote(TPacoteDados pacote);
  void ExigeAtivo() const;
  void ExigeEdicao() const;
  void SetEstado(TDataSetState e);
  void Registra(int iFisica);
  void GuardaOriginais(int iFisica);
  void DesfazLinha(int iFisica);
  void IncorporaLinha(int iFisica);
  void RecolocaNaOrdem(int iFisica);
  void Rolou();
  void AvisaDados();
  void AvisaRegistro();

  TFieldDefs lPvFieldDefs;
  std::vector<std::unique_ptr<TField>> vPvCampos;
  bool bPvPersistentes = false;
  bool bPvDerivados = false;      // some field is calculated or a lookup
  QVariant* pPvCalculo = nullptr; // record being filled in dsCalcFields
  QString sPvProviderName;
  TDataSetProvider* pPvProvider = nullptr;
  QString sPvComando;
  TParams parPv;
  TAggregates aggPv;

  std::vector<QVariant> vPvValores;
  std::vector<TInfoLinha> vPvInfo;
  std::vector<QVariant> vPvOriginais;
  std::vector<int> vPvOrdem;
  std::vector<int> vPvLog;

  TDataSetState eEstado = dsInactive;
  int iPvCursor = 0;
  bool bPvEof = true;
  bool bPvBof = true;
  std::vector<QVariant> vPvBuffer;
  bool bPvAppend = false;
  int iPvControlesDesligados = 0;
};
