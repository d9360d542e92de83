/*
 * Holds records in memory and logs their changes until a provider applies them. Rows lie in one
 * flat array and keep a physical number while the dataset is open; vPvOrdem lists the visible
 * ones, so a deleted row leaves the order but keeps its values. Edits are made in vPvBuffer, and
 * Post moves them into the row and the log. Delta turns the log into changes, ApplyUpdates sends
 * them, and Reconcile settles the outcome row by row. Openings all end in AbreComPacote, which
 * also computes lookup and calculated fields.
 */
#include "db/ClientDataSet.h"

#include "db/DataSetProvider.h"

#include <QHash>

namespace {

// ValorCampo returns a reference, so its null result needs an object that outlives the call.
const QVariant vNulo;

// Two nulls are equal, but null differs from an empty text or a zero. Post and Delta rely on this
// to notice a field being cleared.
bool ValoresIguais(const QVariant& a, const QVariant& b)
{
  if (a.isValid() != b.isValid())
    return false;
  return !a.isValid() || a == b;
}

// Values of a lookup key in the types of the lookup key fields; false when one is null or
// cannot be such a value (no record matches then).
template <typename TValor>
bool ValoresChave(const std::vector<TFieldType>& vTipos, TValor valor, std::vector<QVariant>* pChave)
{
  // Both sides of a lookup pass through here, with valor reading either this dataset's row or the
  // lookup row. They end up in the same types, so a text "10" can match an integer 10.
  pChave->resize(vTipos.size());
  for (size_t k = 0; k < vTipos.size(); ++k) {
    try {
      (*pChave)[k] = ConverteValor(valor(k), vTipos[k]);
    } catch (const EDatabaseError&) {
      return false;
    }
    if (!(*pChave)[k].isValid())
      return false;
  }
  return true;
}

QString TextoChave(const std::vector<QVariant>& vChave)
{
  QString sChave;
  for (size_t k = 0; k < vChave.size(); ++k) {
    // The separator keeps composite keys apart: without it, ("1", "23") and ("12", "3") would both
    // become "123".
    if (k > 0)
      sChave += QChar(0x1F);
    sChave += ValorComoTexto(vChave[k]);
  }
  return sChave;
}

// "A; B" gives "A" and "B": spaces around names are removed and empty parts between semicolons are
// skipped.
QStringList NomesCampos(const QString& sCampos)
{
  QStringList l = sCampos.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (QString& s : l)
    s = s.trimmed();
  return l;
}

} // namespace

// A lookup field ready to fill records: its key fields here and there and, for a pass over
// every record, its results by key.
struct TClientDataSet::TLookupPronto
{
  int iCampo = -1;
  TFieldType eTipo = ftString;
  std::vector<int> vChaves;
  const TClientDataSet* pLookup = nullptr; // null while the lookup dataset is closed
  std::vector<int> vChavesLookup;
  std::vector<TFieldType> vTipos;
  int iResultado = -1;
  // When true, hResultados holds the results by key and a missing key means no match; when false,
  // the lookup records are scanned.
  bool bTabela = false;
  QHash<QString, QVariant> hResultados;
};

TClientDataSet::TClientDataSet(QObject* pOwner) : QObject(pOwner) {}

TClientDataSet::~TClientDataSet() = default;

// ---------------------------------------------------------------- structure

TField* TClientDataSet::FindField(const QString& sNome) const
{
  for (const auto& f : vPvCampos)
    if (f->FieldName().compare(sNome, Qt::CaseInsensitive) == 0)
      return f.get();
  return nullptr;
}

TField* TClientDataSet::FieldByName(const QString& sNome) const
{
  if (TField* f = FindField(sNome))
    return f;
  throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado.").arg(Name(), sNome));
}

// Destroys the previous TField objects, so pointers kept from an earlier opening are no longer
// valid. Kept fields do not go through here.
void TClientDataSet::CriaCampos(const TFieldDefs& lDefs)
{
  vPvCampos.clear();
  vPvCampos.reserve(lDefs.size());
  bPvDerivados = false;
  for (size_t i = 0; i < lDefs.size(); ++i) {
    vPvCampos.push_back(std::make_unique<TField>(this, int(i), lDefs[i]));
    bPvDerivados = bPvDerivados || lDefs[i].FieldKind != fkData;
  }
  lPvFieldDefs = lDefs;
}

TField* TClientDataSet::CriaCampo(const TFieldDef& def)
{
  if (Active())
    throw EDatabaseError(QStringLiteral("%1: Não é possível executar esta operação em um dataset aberto.").arg(Name()));
  // The first kept field switches the dataset to kept fields and drops definitions from an earlier
  // packet, so the two sorts do not mix.
  if (!bPvPersistentes) {
    vPvCampos.clear();
    lPvFieldDefs.clear();
    bPvDerivados = false;
    bPvPersistentes = true;
  }
  if (FindField(def.Name))
    throw EDatabaseError(QStringLiteral("%1: Campo '%2' duplicado.").arg(Name(), def.Name));
  // nCampos is read before the insertion, so the index equals the field's position in vPvCampos
  // and in each row.
  vPvCampos.push_back(std::make_unique<TField>(this, nCampos(), def));
  lPvFieldDefs.push_back(def);
  bPvDerivados = bPvDerivados || def.FieldKind != fkData;
  return vPvCampos.back().get();
}

void TClientDataSet::RedefineCampo(const TField& f)
{
  if (Active())
    throw EDatabaseError(QStringLiteral("%1: Não é possível executar esta operação em um dataset aberto.").arg(Name()));
  if (size_t(f.Index()) < lPvFieldDefs.size())
    lPvFieldDefs[size_t(f.Index())] = f.Def();
  // This method can raise bPvDerivados but not lower it; CriaCampos and the first kept field reset
  // it.
  bPvDerivados = bPvDerivados || f.FieldKind() != fkData;
}

// Matches kept data fields to packet columns by name and rearranges the values into field order.
// With fields A, T (calculated), B and columns B, A, vOrigem is {1, -1, 0}, so a row (b, a)
// becomes (a, null, b). Columns without a field are dropped; a data field without a column throws.
void TClientDataSet::LigaCampos(TPacoteDados& pacote)
{
  const int nColunas = int(pacote.lCampos.size());
  const int n = nCampos();
  std::vector<int> vOrigem(size_t(n), -1);
  // Stays true when the columns match the fields one for one in the same order; the values are
  // then used without being rearranged.
  bool bMesmaForma = n == nColunas;
  for (int i = 0; i < n; ++i) {
    TField& f = *vPvCampos[size_t(i)];
    if (f.FieldKind() != fkData) {
      bMesmaForma = false;
      continue;
    }
    int j = 0;
    while (j < nColunas && pacote.lCampos[size_t(j)].Name.compare(f.FieldName(), Qt::CaseInsensitive) != 0)
      ++j;
    if (j == nColunas)
      throw EDatabaseError(QStringLiteral("%1: Campo '%2' não encontrado.").arg(Name(), f.FieldName()));
    f.Liga(pacote.lCampos[size_t(j)]);
    vOrigem[size_t(i)] = j;
    bMesmaForma = bMesmaForma && j == i;
  }
  lPvFieldDefs.clear();
  for (const auto& f : vPvCampos)
    lPvFieldDefs.push_back(f->Def());
  if (bMesmaForma)
    return;
  const size_t nLinhas = nColunas ? pacote.vValores.size() / size_t(nColunas) : 0;
  std::vector<QVariant> vValores(nLinhas * size_t(n));
  // Moving is enough because field names are unique, so a column feeds at most one field. Slots
  // with origin -1 stay null until they are calculated.
  for (size_t r = 0; r < nLinhas; ++r)
    for (int i = 0; i < n; ++i)
      if (vOrigem[size_t(i)] >= 0)
        vValores[r * size_t(n) + size_t(i)] =
            std::move(pacote.vValores[r * size_t(nColunas) + size_t(vOrigem[size_t(i)])]);
  pacote.vValores = std::move(vValores);
}

// ---------------------------------------------------------------- calculated and lookup fields

std::vector<TClientDataSet::TLookupPronto> TClientDataSet::PreparaLookups(bool bTabela) const
{
  // Resolves field names to indices once, so filling a row needs no name search. A field with no
  // lookup dataset is left out and keeps its value; one whose lookup dataset is closed stays in,
  // without pLookup, and yields null.
  std::vector<TLookupPronto> vLookups;
  for (const auto& f : vPvCampos) {
    if (f->FieldKind() != fkLookup || !f->LookupDataSet())
      continue;
    TLookupPronto l;
    l.iCampo = f->Index();
    l.eTipo = f->DataType();
    const QStringList lChaves = NomesCampos(f->KeyFields());
    const QStringList lChavesLookup = NomesCampos(f->LookupKeyFields());
    // Key fields are paired by position, so the lists must be non-empty and of equal length.
    if (lChaves.isEmpty() || lChaves.size() != lChavesLookup.size())
      throw EDatabaseError(
          QStringLiteral("%1: Campos de chave do campo de pesquisa '%2' inválidos.").arg(Name(), f->FieldName()));
    for (const QString& sCampo : lChaves)
      l.vChaves.push_back(FieldByName(sCampo)->Index());
    const TClientDataSet* lk = f->LookupDataSet();
    if (lk->Active()) {
      l.pLookup = lk;
      for (const QString& sCampo : lChavesLookup) {
        const TField* fChave = lk->FieldByName(sCampo);
        l.vChavesLookup.push_back(fChave->Index());
        l.vTipos.push_back(fChave->DataType());
      }
      l.iResultado = lk->FieldByName(f->LookupResultField())->Index();
      l.bTabela = bTabela;
      std::vector<QVariant> vChave;
      // The loop runs only for a pass over the whole dataset, where one table serves many rows.
      for (int iPos = 0; bTabela && iPos < lk->RecordCount(); ++iPos) {
        if (!ValoresChave(
                l.vTipos, [&](size_t k) -> const QVariant& { return lk->Valor(iPos, l.vChavesLookup[k]); }, &vChave))
          continue;
        const QString sChave = TextoChave(vChave);
        // With duplicate keys the first record wins, as it does in the scan in ResultadoLookup.
        if (!l.hResultados.contains(sChave))
          l.hResultados.insert(sChave, ConverteValor(lk->Valor(iPos, l.iResultado), l.eTipo));
      }
    }
    vLookups.push_back(std::move(l));
  }
  return vLookups;
}

QVariant TClientDataSet::ResultadoLookup(const TLookupPronto& l, const QVariant* pLinha) const
{
  std::vector<QVariant> vChave;
  if (!l.pLookup || !ValoresChave(
                        l.vTipos, [&](size_t k) -> const QVariant& { return pLinha[l.vChaves[k]]; }, &vChave))
    return QVariant();
  // A key that is not in the table gives an invalid QVariant, which is null.
  if (l.bTabela)
    return l.hResultados.value(TextoChave(vChave));
  // For a single row a scan up to the first match avoids building a table of the whole lookup
  // dataset.
  for (int iPos = 0; iPos < l.pLookup->RecordCount(); ++iPos) {
    bool bAchou = true;
    for (size_t k = 0; bAchou && k < vChave.size(); ++k)
      bAchou = ValoresIguais(l.pLookup->Valor(iPos, l.vChavesLookup[k]), vChave[k]);
    if (bAchou)
      return ConverteValor(l.pLookup->Valor(iPos, l.iResultado), l.eTipo);
  }
  return QVariant();
}

// Fills the derived fields of one row, which may be a stored row or the edit buffer. Lookups come
// first so that OnCalcFields can read their results. They run in field order, so a lookup keyed on
// another lookup field sees the new result only when that field has the lower index.
void TClientDataSet::CalculaLinha(QVariant* pLinha, const std::vector<TLookupPronto>& vLookups)
{
  for (const TLookupPronto& l : vLookups)
    pLinha[l.iCampo] = ResultadoLookup(l, pLinha);
  if (!OnCalcFields)
    return;
  // Cleared first, so a field the handler does not set for this record ends up null instead of
  // keeping an old result.
  for (const auto& f : vPvCampos)
    if (f->FieldKind() == fkCalculated)
      pLinha[f->Index()] = QVariant();
  // While the state is dsCalcFields, field reads and writes go to pLinha. The state is set
  // directly, not through SetEstado, so no signal is emitted for this brief change, and the
  // earlier state returns even when the handler throws.
  const TDataSetState eAntes = eEstado;
  QVariant* pAntes = pPvCalculo;
  eEstado = dsCalcFields;
  pPvCalculo = pLinha;
  try {
    OnCalcFields(this);
  } catch (...) {
    eEstado = eAntes;
    pPvCalculo = pAntes;
    throw;
  }
  eEstado = eAntes;
  pPvCalculo = pAntes;
}

void TClientDataSet::CalculaTodas()
{
  if (!bPvDerivados)
    return;
  // The table is built once for the pass: 1000 rows against 500 lookup records take 500 insertions
  // and 1000 hash searches, not up to 500000 comparisons.
  const std::vector<TLookupPronto> vLookups = PreparaLookups(true);
  if (vLookups.empty() && !OnCalcFields)
    return;
  for (int iFisica : vPvOrdem)
    CalculaLinha(Linha(iFisica), vLookups);
}

void TClientDataSet::CalculaBuffer()
{
  // Lookups are prepared again on each call, so the buffer follows the current records of the
  // lookup dataset.
  if (bPvDerivados && !vPvBuffer.empty())
    CalculaLinha(vPvBuffer.data(), PreparaLookups(false));
}

void TClientDataSet::CreateDataSet()
{
  // Kept fields: lPvFieldDefs holds their definitions.
  if (lPvFieldDefs.empty())
    throw EDatabaseError(QStringLiteral("%1: Nenhum campo definido.").arg(Name()));
  TPacoteDados pacote;
  // The packet carries a copy of the definitions and no values, because opening rebuilds
  // lPvFieldDefs. A dataset that was already open comes back empty.
  pacote.lCampos = lPvFieldDefs;
  Close();
  AbreComPacote(std::move(pacote));
}

void TClientDataSet::FetchParams() { parPv.DefineNomes(NomesDosParametros(sPvComando)); }

// ---------------------------------------------------------------- opening

void TClientDataSet::Open()
{
  if (Active())
    return;
  // Runs before the provider is checked and used, so the handler can still set the provider, the
  // command or the parameters.
  if (BeforeOpen)
    BeforeOpen(this);
  if (!pPvProvider)
    throw EDatabaseError(QStringLiteral("%1: Provedor de dados ou pacote de dados ausente.").arg(Name()));
  AbreComPacote(pPvProvider->GetRecords(sPvComando, parPv));
}

// Fields are bound first because their count splits the flat values into rows: 12 values over 4
// fields make 3 rows. Row information, order and cursor follow, so the dataset is complete before
// signals and events reach outside code.
void TClientDataSet::AbreComPacote(TPacoteDados pacote)
{
  if (bPvPersistentes)
    LigaCampos(pacote);
  else
    CriaCampos(pacote.lCampos);
  vPvValores = std::move(pacote.vValores);
  const int nLinhas = nCampos() ? int(vPvValores.size() / size_t(nCampos())) : 0;
  vPvInfo.assign(size_t(nLinhas), TInfoLinha{});
  vPvOrdem.resize(size_t(nLinhas));
  for (int i = 0; i < nLinhas; ++i)
    vPvOrdem[size_t(i)] = i;
  vPvOriginais.clear();
  vPvLog.clear();
  vPvBuffer.clear();
  iPvCursor = 0;
  bPvBof = true;
  bPvEof = vPvOrdem.empty();
  SetEstado(dsBrowse);
  // Needs vPvOrdem and the browse state in place: it walks the visible rows, and CalculaLinha
  // returns to the state it found.
  CalculaTodas();
  AvisaDados();
  if (AfterOpen)
    AfterOpen(this);
  Rolou();
}

void TClientDataSet::Close()
{
  if (!Active())
    return;
  // Fields made from a packet are destroyed here, while kept fields and pointers to them survive.
  // An unposted edit and the change log are discarded without a Post.
  if (!bPvPersistentes)
    vPvCampos.clear();
  vPvValores.clear();
  vPvInfo.clear();
  vPvOriginais.clear();
  vPvOrdem.clear();
  vPvLog.clear();
  vPvBuffer.clear();
  iPvCursor = 0;
  bPvEof = bPvBof = true;
  SetEstado(dsInactive);
  AvisaDados();
}

void TClientDataSet::Refresh()
{
  ExigeAtivo();
  // A pending edit is posted first, so it counts as a change in the test that follows.
  CheckBrowseMode();
  if (ChangeCount() > 0)
    throw EDatabaseError(QStringLiteral("%1: Grave as alterações antes de reler os dados.").arg(Name()));
  if (!pPvProvider)
    throw EDatabaseError(QStringLiteral("%1: Provedor de dados ausente.").arg(Name()));
  const int iPosicao = iPvCursor;
  // Fetched before closing, so when the provider throws, the present records are still there.
  TPacoteDados pacote = pPvProvider->GetRecords(sPvComando, parPv);
  // With controls disabled, closing and reopening reach the screen as one update at
  // EnableControls. AfterOpen and AfterScroll still run.
  DisableControls();
  Close();
  AbreComPacote(std::move(pacote));
  // The position is kept by number, not by key: index 7 becomes 4 when only 5 records come back.
  if (!vPvOrdem.empty())
    iPvCursor = qMin(iPosicao, RecordCount() - 1);
  EnableControls();
}

void TClientDataSet::Execute()
{
  if (!pPvProvider)
    throw EDatabaseError(QStringLiteral("%1: Provedor de dados ausente.").arg(Name()));
  pPvProvider->Execute(sPvComando, parPv);
}

// ---------------------------------------------------------------- packets

TPacoteDados TClientDataSet::Data() const
{
  // Copies the visible rows in visible order with their posted values. Deleted rows and an edit
  // still in the buffer are not included.
  TPacoteDados pacote;
  for (const auto& f : vPvCampos)
    pacote.lCampos.push_back(f->Def());
  pacote.vValores.reserve(vPvOrdem.size() * size_t(nCampos()));
  for (int iFisica : vPvOrdem) {
    const QVariant* p = Linha(iFisica);
    pacote.vValores.insert(pacote.vValores.end(), p, p + nCampos());
  }
  return pacote;
}

void TClientDataSet::SetData(TPacoteDados pacote)
{
  DisableControls();
  Close();
  AbreComPacote(std::move(pacote));
  EnableControls();
}

// Hands the records over and closes the dataset, moving the values instead of copying them when
// the stored rows are exactly the visible ones.
TPacoteDados TClientDataSet::ExtraiDados()
{
  CheckBrowseMode();
  TPacoteDados pacote;
  // An empty log is not enough: a row inserted between others and then merged leaves an order such
  // as {0, 2, 1}, which has to be copied through Data.
  bool bIntacto = vPvLog.empty() && vPvOrdem.size() == vPvInfo.size();
  for (size_t i = 0; bIntacto && i < vPvOrdem.size(); ++i)
    bIntacto = vPvOrdem[i] == int(i);
  if (bIntacto) {
    // Definitions are copied before Close, which destroys fields that are not kept.
    for (const auto& f : vPvCampos)
      pacote.lCampos.push_back(f->Def());
    pacote.vValores = std::move(vPvValores);
  } else {
    pacote = Data();
  }
  Close();
  return pacote;
}

// Builds the changes in the order in which rows first entered the log. Their position in
// vAlteracoes is what the provider's errors refer to in iAlteracao.
TDelta TClientDataSet::Delta() const
{
  TDelta delta;
  for (const auto& f : vPvCampos)
    delta.lCampos.push_back(f->Def());
  const int n = nCampos();
  for (int iFisica : vPvLog) {
    const TInfoLinha& info = vPvInfo[size_t(iFisica)];
    TAlteracao alt;
    alt.iLinha = iFisica;
    const QVariant* pAtual = Linha(iFisica);
    switch (info.eSituacao) {
    case sAlterado: {
      alt.eTipo = ukModify;
      const QVariant* pOriginal = Originais(iFisica);
      alt.vAntigos.assign(pOriginal, pOriginal + n);
      alt.vNovos.assign(pAtual, pAtual + n);
      alt.vAtribuido.resize(size_t(n));
      // Marks the fields that differ from the values as read. A row edited back to those values is
      // still sent as ukModify, with no field marked.
      for (int i = 0; i < n; ++i)
        alt.vAtribuido[size_t(i)] = !ValoresIguais(pOriginal[i], pAtual[i]);
      break;
    }
    case sIncluido:
      alt.eTipo = ukInsert;
      alt.vNovos.assign(pAtual, pAtual + n);
      alt.vAtribuido.assign(size_t(n), true);
      break;
    case sExcluido: {
      alt.eTipo = ukDelete;
      // A row edited and then deleted carries the values from before the first edit, which are the
      // ones that were read.
      const QVariant* pOriginal = Originais(iFisica);
      alt.vAntigos.assign(pOriginal, pOriginal + n);
      break;
    }
    // A row inserted and then deleted before being applied is sDescartado; the log still lists it,
    // but no change is sent.
    default: continue;
    }
    delta.vAlteracoes.push_back(std::move(alt));
  }
  return delta;
}

// ---------------------------------------------------------------- cursor

int TClientDataSet::RecNo() const { return vPvOrdem.empty() ? 0 : iPvCursor + 1; }

void TClientDataSet::SetRecNo(int i)
{
  CheckBrowseMode();
  if (vPvOrdem.empty())
    return;
  // Record numbers start at 1 and are clamped: with 10 records, 0 goes to the first and 15 to the
  // last.
  iPvCursor = qBound(0, i - 1, RecordCount() - 1);
  bPvEof = bPvBof = false;
  Rolou();
}

void TClientDataSet::First()
{
  ExigeAtivo();
  CheckBrowseMode();
  iPvCursor = 0;
  bPvBof = true;
  bPvEof = vPvOrdem.empty();
  Rolou();
}

void TClientDataSet::Last()
{
  ExigeAtivo();
  CheckBrowseMode();
  iPvCursor = vPvOrdem.empty() ? 0 : RecordCount() - 1;
  bPvEof = true;
  bPvBof = vPvOrdem.empty();
  Rolou();
}

void TClientDataSet::Next()
{
  ExigeAtivo();
  CheckBrowseMode();
  if (iPvCursor + 1 < RecordCount()) {
    ++iPvCursor;
    bPvBof = bPvEof = false;
    Rolou();
  } else {
    // On the last record the cursor stays and only Eof changes, without AfterScroll. A loop that
    // runs until Eof therefore visits the last record once.
    bPvEof = true;
  }
}

void TClientDataSet::Prior()
{
  ExigeAtivo();
  CheckBrowseMode();
  if (iPvCursor > 0 && !vPvOrdem.empty()) {
    --iPvCursor;
    bPvBof = bPvEof = false;
    Rolou();
  } else {
    bPvBof = true;
  }
}

int TClientDataSet::MoveBy(int iDistancia)
{
  ExigeAtivo();
  CheckBrowseMode();
  if (vPvOrdem.empty())
    return 0;
  // At index 7 of 10 records, MoveBy(5) stops at index 9, returns 2 and sets Eof, because fewer
  // records were passed than asked for.
  const int iDestino = qBound(0, iPvCursor + iDistancia, RecordCount() - 1);
  const int iMovido = iDestino - iPvCursor;
  iPvCursor = iDestino;
  bPvEof = iDistancia > 0 && iMovido < iDistancia;
  bPvBof = iDistancia < 0 && iMovido > iDistancia;
  if (iMovido != 0)
    Rolou();
  return iMovido;
}

// Moves to the first record that matches the whole list of fields, searching from the top whatever
// the cursor position. When none matches, the cursor stays, but a pending edit has already been
// posted.
bool TClientDataSet::Locate(const QString& sCampos, const QVariantList& lValores, TLocateOptions opcoes)
{
  ExigeAtivo();
  CheckBrowseMode();
  const QStringList lNomes = sCampos.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (lNomes.size() != lValores.size())
    throw EDatabaseError(QStringLiteral("%1: Número de valores diferente do número de campos.").arg(Name()));
  std::vector<int> vIndices;
  std::vector<QVariant> vProcurados;
  std::vector<QString> vTextos;
  // Either option switches the search to text, so numbers and dates are then compared in the form
  // ValorComoTexto gives them.
  const bool bTexto = opcoes & (loCaseInsensitive | loPartialKey);
  for (int i = 0; i < lNomes.size(); ++i) {
    const TField* f = FieldByName(lNomes[i].trimmed());
    vIndices.push_back(f->Index());
    // An exact search converts the value to the field's type, so "10" finds an integer 10. A value
    // that cannot be converted throws here, unlike in a lookup.
    vProcurados.push_back(bTexto ? lValores[i] : ConverteValor(lValores[i], f->DataType()));
    vTextos.push_back(ValorComoTexto(lValores[i]));
  }
  const Qt::CaseSensitivity cs = (opcoes & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int iPos = 0; iPos < RecordCount(); ++iPos) {
    const QVariant* pLinha = Linha(vPvOrdem[size_t(iPos)]);
    bool bAchou = true;
    for (size_t k = 0; bAchou && k < vIndices.size(); ++k) {
      const QVariant& v = pLinha[vIndices[k]];
      if (!bTexto) {
        bAchou = ValoresIguais(v, vProcurados[k]);
      } else if (!vProcurados[k].isValid()) {
        // A null search value matches null fields only; without this case its empty text would be
        // a prefix of any value.
        bAchou = !v.isValid();
      } else {
        const QString s = ValorComoTexto(v);
        bAchou = (opcoes & loPartialKey) ? s.startsWith(vTextos[k], cs) : s.compare(vTextos[k], cs) == 0;
      }
    }
    if (bAchou) {
      iPvCursor = iPos;
      bPvEof = bPvBof = false;
      Rolou();
      return true;
    }
  }
  return false;
}

// The bookmark is the physical row number, so it survives inserting or deleting other records.
// Reopening numbers the rows again, and an old bookmark may then point to another record.
TClientDataSet::TBookmark TClientDataSet::GetBookmark() const { return FisicaAtual(); }

bool TClientDataSet::BookmarkValid(TBookmark b) const
{
  return std::find(vPvOrdem.begin(), vPvOrdem.end(), b) != vPvOrdem.end();
}

void TClientDataSet::GotoBookmark(TBookmark b)
{
  ExigeAtivo();
  CheckBrowseMode();
  const auto it = std::find(vPvOrdem.begin(), vPvOrdem.end(), b);
  if (it == vPvOrdem.end())
    throw EDatabaseError(QStringLiteral("%1: Registro não encontrado.").arg(Name()));
  iPvCursor = int(it - vPvOrdem.begin());
  bPvEof = bPvBof = false;
  Rolou();
}

// ---------------------------------------------------------------- editing

void TClientDataSet::Edit()
{
  ExigeAtivo();
  if (eEstado == dsEdit || eEstado == dsInsert)
    return;
  // Editing an empty dataset starts an insertion instead.
  if (vPvOrdem.empty()) {
    Insert();
    return;
  }
  // Changes are made on a copy of the row, so Cancel just drops the buffer.
  const QVariant* p = Linha(FisicaAtual());
  vPvBuffer.assign(p, p + nCampos());
  SetEstado(dsEdit);
}

// Starts a record in the buffer alone. The cursor does not move and no row exists until Post, so
// Cancel returns to the same record. Derived fields are computed before OnNewRecord, whose handler
// can then set initial values.
void TClientDataSet::Insert()
{
  ExigeAtivo();
  CheckBrowseMode();
  vPvBuffer.assign(size_t(nCampos()), QVariant());
  SetEstado(dsInsert);
  CalculaBuffer();
  if (OnNewRecord)
    OnNewRecord(this);
  AvisaRegistro();
}

void TClientDataSet::Append()
{
  ExigeAtivo();
  CheckBrowseMode();
  // The cursor moves to the last record now, so cancelling an Append leaves it there and not where
  // it was.
  if (!vPvOrdem.empty())
    iPvCursor = RecordCount() - 1;
  bPvEof = true;
  vPvBuffer.assign(size_t(nCampos()), QVariant());
  SetEstado(dsInsert);
  // Tells Post to place the row at the end instead of before the current record.
  bPvAppend = true;
  CalculaBuffer();
  if (OnNewRecord)
    OnNewRecord(this);
  AvisaRegistro();
}

void TClientDataSet::Post()
{
  ExigeEdicao();
  // Runs before the check of required fields, so the handler can still fill them. When it or the
  // check throws, the buffer and the edit state remain.
  if (BeforePost)
    BeforePost(this);
  for (const auto& f : vPvCampos)
    if (f->Required() && !vPvBuffer[size_t(f->Index())].isValid())
      throw EDatabaseError(QStringLiteral("O campo '%1' precisa de um valor.").arg(f->DisplayLabel()));
  const int n = nCampos();
  if (eEstado == dsInsert) {
    // New rows go to the end of the storage, so their physical number is the count of rows so far.
    // Growing the array can move it, which invalidates row pointers taken earlier.
    const int iFisica = int(vPvInfo.size());
    vPvValores.insert(vPvValores.end(), std::make_move_iterator(vPvBuffer.begin()),
                      std::make_move_iterator(vPvBuffer.end()));
    vPvInfo.push_back(TInfoLinha{sIncluido, false, -1});
    Registra(iFisica);
    // An inserted row goes before the current one: with order {0, 1, 2} and the cursor at 1, new
    // row 3 gives {0, 3, 1, 2}.
    const int iPos = (bPvAppend || vPvOrdem.empty()) ? RecordCount() : iPvCursor;
    vPvOrdem.insert(vPvOrdem.begin() + iPos, iFisica);
    iPvCursor = iPos;
  } else {
    const int iFisica = FisicaAtual();
    QVariant* pLinha = Linha(iFisica);
    bool bMudou = false;
    // A Post that changes nothing leaves the row out of the log, so nothing is sent for it.
    for (int i = 0; i < n && !bMudou; ++i)
      bMudou = !ValoresIguais(pLinha[i], vPvBuffer[size_t(i)]);
    if (bMudou) {
      // Original values are saved at the first change only; later edits keep comparing with what
      // was read. An inserted row stays sIncluido however often it is edited.
      if (vPvInfo[size_t(iFisica)].eSituacao == sNormal) {
        GuardaOriginais(iFisica);
        vPvInfo[size_t(iFisica)].eSituacao = sAlterado;
        Registra(iFisica);
      }
      std::move(vPvBuffer.begin(), vPvBuffer.end(), pLinha);
    }
  }
  vPvBuffer.clear();
  bPvAppend = false;
  bPvEof = bPvBof = false;
  SetEstado(dsBrowse);
  AvisaDados();
  if (AfterPost)
    AfterPost(this);
}

void TClientDataSet::Cancel()
{
  if (eEstado != dsEdit && eEstado != dsInsert)
    return;
  vPvBuffer.clear();
  bPvAppend = false;
  SetEstado(dsBrowse);
  AvisaRegistro();
  if (AfterCancel)
    AfterCancel(this);
}

void TClientDataSet::Delete()
{
  ExigeAtivo();
  // The record being inserted has no row yet, so deleting it just cancels the insertion.
  if (eEstado == dsInsert) {
    Cancel();
    return;
  }
  if (eEstado == dsEdit)
    Cancel();
  if (vPvOrdem.empty())
    throw EDatabaseError(QStringLiteral("%1: Não é possível executar esta operação em um dataset vazio.").arg(Name()));
  if (BeforeDelete)
    BeforeDelete(this);
  // Taken after BeforeDelete, so it follows the cursor if the handler moved it.
  const int iFisica = FisicaAtual();
  TInfoLinha& info = vPvInfo[size_t(iFisica)];
  // A row inserted here and not yet applied is unknown to the database, so it is discarded and
  // produces no delete.
  if (info.eSituacao == sIncluido) {
    info.eSituacao = sDescartado;
  } else {
    // A row already changed has its originals saved; saving again would be refused by
    // GuardaOriginais anyway.
    if (info.eSituacao == sNormal)
      GuardaOriginais(iFisica);
    info.eSituacao = sExcluido;
    Registra(iFisica);
  }
  // Only the visible order loses the row. Its values stay in storage, where undoing the deletion
  // can restore them.
  vPvOrdem.erase(vPvOrdem.begin() + iPvCursor);
  // The cursor stays on the next record; deleting the last one leaves it on the new last at Eof.
  bPvBof = false;
  bPvEof = false;
  if (iPvCursor >= RecordCount()) {
    iPvCursor = qMax(0, RecordCount() - 1);
    bPvEof = true;
  }
  if (vPvOrdem.empty())
    bPvBof = true;
  AvisaDados();
  if (AfterDelete)
    AfterDelete(this);
  Rolou();
}

// Cursor moves call this first, so leaving a record posts it. When Post throws, the move does not
// happen.
void TClientDataSet::CheckBrowseMode()
{
  if (eEstado == dsEdit || eEstado == dsInsert)
    Post();
}

void TClientDataSet::AppendRecord(const QVariantList& lValores)
{
  Append();
  // Values are assigned by field position. Surplus values are ignored, and fields beyond the list
  // keep what the insertion gave them.
  for (int i = 0; i < lValores.size() && i < nCampos(); ++i)
    vPvCampos[size_t(i)]->SetValue(lValores[i]);
  Post();
}

// Drops the rows together with the log, so no deletes are sent to the provider. The dataset stays
// open with its fields.
void TClientDataSet::EmptyDataSet()
{
  ExigeAtivo();
  Cancel();
  vPvValores.clear();
  vPvInfo.clear();
  vPvOriginais.clear();
  vPvOrdem.clear();
  vPvLog.clear();
  iPvCursor = 0;
  bPvEof = bPvBof = true;
  AvisaDados();
}

// ---------------------------------------------------------------- change log

void TClientDataSet::Registra(int iFisica)
{
  // bNoLog keeps a row from being logged twice, so an edit followed by a delete is one entry at
  // the place of the first change.
  TInfoLinha& info = vPvInfo[size_t(iFisica)];
  if (!info.bNoLog) {
    info.bNoLog = true;
    vPvLog.push_back(iFisica);
  }
}

// Must run before the row is overwritten. A later call for the same row does nothing, which
// preserves the values as read.
void TClientDataSet::GuardaOriginais(int iFisica)
{
  TInfoLinha& info = vPvInfo[size_t(iFisica)];
  if (info.iOriginal >= 0)
    return;
  // iOriginal is a block number, not an offset: with 5 fields and 10 values saved, the next block
  // is 2 and starts at 10.
  info.iOriginal = nCampos() ? int(vPvOriginais.size() / size_t(nCampos())) : 0;
  const QVariant* p = Linha(iFisica);
  vPvOriginais.insert(vPvOriginais.end(), p, p + nCampos());
}

const QVariant* TClientDataSet::Originais(int iFisica) const
{
  const int iBloco = vPvInfo[size_t(iFisica)].iOriginal;
  // A row with no saved block has not changed, so its stored values are the original ones.
  return iBloco < 0 ? Linha(iFisica) : vPvOriginais.data() + size_t(iBloco) * size_t(nCampos());
}

// Counts by situation because discarded rows remain in the log without being changes to send.
int TClientDataSet::ChangeCount() const
{
  int n = 0;
  for (int iFisica : vPvLog) {
    const TSituacao e = vPvInfo[size_t(iFisica)].eSituacao;
    if (e == sAlterado || e == sIncluido || e == sExcluido)
      ++n;
  }
  return n;
}

TUpdateStatus TClientDataSet::UpdateStatus() const
{
  if (eEstado == dsInsert)
    return usInserted;
  const int iFisica = FisicaAtual();
  if (iFisica < 0)
    return usUnmodified;
  switch (vPvInfo[size_t(iFisica)].eSituacao) {
  case sAlterado: return usModified;
  case sIncluido: return usInserted;
  case sExcluido: return usDeleted;
  default: return usUnmodified;
  }
}

// Accepts the row as it stands as its new baseline. It does not touch vPvLog: callers must clear
// the log, or drop the entries whose bNoLog is false.
void TClientDataSet::IncorporaLinha(int iFisica)
{
  TInfoLinha& info = vPvInfo[size_t(iFisica)];
  if (info.eSituacao == sExcluido)
    info.eSituacao = sDescartado;
  else if (info.eSituacao != sDescartado)
    info.eSituacao = sNormal;
  info.iOriginal = -1;
  info.bNoLog = false;
}

void TClientDataSet::RecolocaNaOrdem(int iFisica)
{
  // Rows read from the provider keep their physical order, so a restored row goes back
  // before the first visible row that came after it.
  auto it = std::find_if(vPvOrdem.begin(), vPvOrdem.end(), [iFisica](int i) { return i > iFisica; });
  // With order {0, 1, 4}, row 3 goes before 4; when no higher number is visible, it goes to the
  // end.
  vPvOrdem.insert(it, iFisica);
}

// Takes one row back to the values read from the provider. A deleted row returns as it was before
// its first change, not as last edited, and an inserted row leaves the order. As in
// IncorporaLinha, removing the log entry is left to the caller.
void TClientDataSet::DesfazLinha(int iFisica)
{
  TInfoLinha& info = vPvInfo[size_t(iFisica)];
  switch (info.eSituacao) {
  case sAlterado: {
    const QVariant* pOriginal = Originais(iFisica);
    std::copy(pOriginal, pOriginal + nCampos(), Linha(iFisica));
    info.eSituacao = sNormal;
    break;
  }
  case sIncluido:
    info.eSituacao = sDescartado;
    vPvOrdem.erase(std::remove(vPvOrdem.begin(), vPvOrdem.end(), iFisica), vPvOrdem.end());
    break;
  case sExcluido: {
    const QVariant* pOriginal = Originais(iFisica);
    std::copy(pOriginal, pOriginal + nCampos(), Linha(iFisica));
    info.eSituacao = sNormal;
    RecolocaNaOrdem(iFisica);
    break;
  }
  default: break;
  }
  // Reset after the copy, because with a negative iOriginal Originais would return the row itself
  // and nothing would be restored.
  info.iOriginal = -1;
  info.bNoLog = false;
}

// Accepts the pending changes in memory without sending them to the provider. The saved originals
// can go because no row refers to them afterwards.
void TClientDataSet::MergeChangeLog()
{
  for (int iFisica : vPvLog)
    IncorporaLinha(iFisica);
  vPvLog.clear();
  vPvOriginais.clear();
}

void TClientDataSet::CancelUpdates()
{
  Cancel();
  if (vPvLog.empty())
    return;
  const int iAtual = FisicaAtual();
  // Undone from the newest entry to the oldest.
  for (auto it = vPvLog.rbegin(); it != vPvLog.rend(); ++it)
    DesfazLinha(*it);
  vPvLog.clear();
  vPvOriginais.clear();
  const auto itAtual = std::find(vPvOrdem.begin(), vPvOrdem.end(), iAtual);
  // A current record that was itself an insertion no longer exists, so the cursor goes to the
  // first one.
  iPvCursor = itAtual != vPvOrdem.end() ? int(itAtual - vPvOrdem.begin()) : 0;
  bPvEof = vPvOrdem.empty();
  bPvBof = vPvOrdem.empty();
  AvisaDados();
}

int TClientDataSet::ApplyUpdates(int iMaxErros)
{
  ExigeAtivo();
  CheckBrowseMode();
  if (ChangeCount() == 0)
    return 0;
  if (!pPvProvider)
    throw EDatabaseError(QStringLiteral("%1: Provedor de dados ausente.").arg(Name()));
  // The delta holds copies of the values, so handlers can still read a change while Reconcile
  // alters its row.
  const TDelta delta = Delta();
  const TResultadoAplicacao resultado = pPvProvider->ApplyUpdates(delta, iMaxErros);
  Reconcile(delta, resultado);
  if (AfterApplyUpdates)
    AfterApplyUpdates(this, delta, resultado);
  return resultado.iErros;
}

// Settles the log after the provider has answered. Changes without an error are merged unless the
// batch was undone, and failed ones are then settled one by one by the action that
// OnReconcileError returns. Rows not resolved stay in the log and are sent again by the next
// ApplyUpdates.
void TClientDataSet::Reconcile(const TDelta& delta, const TResultadoAplicacao& resultado)
{
  const int iAtual = FisicaAtual();
  std::vector<const TErroAplicacao*> vErroDe(delta.vAlteracoes.size(), nullptr);
  for (const TErroAplicacao& e : resultado.vErros)
    if (e.iAlteracao >= 0 && size_t(e.iAlteracao) < vErroDe.size())
      vErroDe[size_t(e.iAlteracao)] = &e;

  // When the provider undid the batch, even changes without an error are not in the database, so
  // they remain pending.
  if (!resultado.bDesfeito)
    for (size_t i = 0; i < delta.vAlteracoes.size(); ++i)
      if (!vErroDe[i])
        IncorporaLinha(delta.vAlteracoes[i].iLinha);

  for (size_t i = 0; i < delta.vAlteracoes.size(); ++i) {
    const TErroAplicacao* pErro = vErroDe[i];
    if (!pErro)
      continue;
    const TAlteracao& alt = delta.vAlteracoes[i];
    EReconcileError erro{pErro->sMensagem, pErro->sContexto, &alt, pErro->vAtuais ? &*pErro->vAtuais : nullptr};
    std::vector<std::pair<int, QVariant>> vCorrigidos;
    // Without a handler a failed change is skipped, which leaves it pending.
    const TReconcileAction eAcao = OnReconcileError ? OnReconcileError(this, alt.eTipo, erro, &vCorrigidos) : raSkip;
    // Stops asking about the remaining errors. Their rows stay pending, while rows already merged
    // stay merged.
    if (eAcao == raAbort)
      break;
    switch (eAcao) {
    case raCancel: DesfazLinha(alt.iLinha); break;
    // Corrected values go straight into the row, which keeps its situation and its log entry, so
    // the next ApplyUpdates sends them.
    case raCorrect:
      for (const auto& [iCampo, v] : vCorrigidos)
        if (iCampo >= 0 && iCampo < nCampos())
          Linha(alt.iLinha)[iCampo] = ConverteValor(v, vPvCampos[size_t(iCampo)]->DataType());
      if (bPvDerivados)
        CalculaLinha(Linha(alt.iLinha), PreparaLookups(false));
      break;
    case raMerge: IncorporaLinha(alt.iLinha); break;
    case raRefresh:
      // The current database values replace the row when their count fits the fields; otherwise
      // the local change is undone.
      if (pErro->vAtuais && int(pErro->vAtuais->size()) == nCampos()) {
        // A deleted row has left the visible order, so it is put back before it receives the
        // database values.
        if (vPvInfo[size_t(alt.iLinha)].eSituacao == sExcluido)
          RecolocaNaOrdem(alt.iLinha);
        std::copy(pErro->vAtuais->begin(), pErro->vAtuais->end(), Linha(alt.iLinha));
        if (bPvDerivados)
          CalculaLinha(Linha(alt.iLinha), PreparaLookups(false));
        // Set before IncorporaLinha, which would turn a row still marked sExcluido into
        // sDescartado.
        vPvInfo[size_t(alt.iLinha)].eSituacao = sNormal;
        IncorporaLinha(alt.iLinha);
      } else {
        DesfazLinha(alt.iLinha);
      }
      break;
    default: break;
    }
  }
  // Drop the rows that left the log.
  vPvLog.erase(std::remove_if(vPvLog.begin(), vPvLog.end(), [this](int i) { return !vPvInfo[size_t(i)].bNoLog; }),
               vPvLog.end());
  // While entries remain, their iOriginal numbers point into this array, so it is cleared only
  // with an empty log.
  if (vPvLog.empty())
    vPvOriginais.clear();
  const auto itAtual = std::find(vPvOrdem.begin(), vPvOrdem.end(), iAtual);
  // Row positions may have shifted, so the current record is found by its physical number. If it
  // is gone, the old position is kept within the new count.
  if (itAtual != vPvOrdem.end())
    iPvCursor = int(itAtual - vPvOrdem.begin());
  else
    iPvCursor = qBound(0, iPvCursor, qMax(0, RecordCount() - 1));
  bPvEof = vPvOrdem.empty();
  bPvBof = vPvOrdem.empty();
  AvisaDados();
}

// ---------------------------------------------------------------- field access

const QVariant& TClientDataSet::ValorCampo(int iCampo) const
{
  // The state decides where a field reads from: the buffer while editing or inserting, the row
  // being calculated in dsCalcFields, otherwise the stored row at the cursor.
  if (eEstado == dsEdit || eEstado == dsInsert)
    return vPvBuffer[size_t(iCampo)];
  if (eEstado == dsCalcFields)
    return pPvCalculo[iCampo];
  const int iFisica = FisicaAtual();
  if (iFisica < 0 || eEstado == dsInactive)
    return vNulo;
  return Linha(iFisica)[iCampo];
}

const QVariant& TClientDataSet::Valor(int iLinha, int iCampo) const
{
  // iLinha is a visible position, and the record under edit shows its buffer. A record being
  // inserted has no position yet, so in dsInsert stored rows are returned.
  if (eEstado == dsEdit && iLinha == iPvCursor)
    return vPvBuffer[size_t(iCampo)];
  return Linha(vPvOrdem[size_t(iLinha)])[iCampo];
}

QVariant TClientDataSet::ValorOriginalCampo(int iCampo) const
{
  // An insertion has no values as read, neither while in the buffer nor once posted, so both cases
  // give null.
  if (eEstado == dsInsert)
    return QVariant();
  const int iFisica = FisicaAtual();
  if (iFisica < 0 || eEstado == dsInactive)
    return QVariant();
  if (vPvInfo[size_t(iFisica)].eSituacao == sIncluido)
    return QVariant();
  return Originais(iFisica)[iCampo];
}

void TClientDataSet::GravaCampo(int iCampo, QVariant v)
{
  // During calculation the value goes directly into the row, past the buffer and the log. Data
  // fields are refused, since such a change would be neither logged nor sent.
  if (eEstado == dsCalcFields) {
    const TField& f = *vPvCampos[size_t(iCampo)];
    if (f.FieldKind() == fkData)
      throw EDatabaseError(QStringLiteral("O campo '%1' não pode ser alterado.").arg(f.FieldName()));
    pPvCalculo[iCampo] = std::move(v);
    return;
  }
  ExigeEdicao();
  vPvBuffer[size_t(iCampo)] = std::move(v);
  // Changing a data field refreshes the derived ones. Writing a derived field does not, as the
  // calculation would overwrite or clear that value at once.
  if (bPvDerivados && vPvCampos[size_t(iCampo)]->FieldKind() == fkData)
    CalculaBuffer();
  AvisaRegistro();
}

// ---------------------------------------------------------------- helpers

void TClientDataSet::ExigeAtivo() const
{
  if (!Active())
    throw EDatabaseError(
        QStringLiteral("%1: Não é possível executar esta operação em um dataset fechado.").arg(Name()));
}

void TClientDataSet::ExigeEdicao() const
{
  if (eEstado != dsEdit && eEstado != dsInsert)
    throw EDatabaseError(QStringLiteral("%1: O dataset não está em modo de edição ou inclusão.").arg(Name()));
}

void TClientDataSet::SetEstado(TDataSetState e)
{
  if (eEstado == e)
    return;
  eEstado = e;
  // A change made while controls are disabled is not recorded; EnableControls makes up for it by
  // emitting EstadoAlterado.
  if (!ControlsDisabled())
    emit EstadoAlterado();
}

void TClientDataSet::Rolou()
{
  AvisaRegistro();
  // AfterScroll runs even while controls are disabled; only the signals are held back.
  if (AfterScroll)
    AfterScroll(this);
}

void TClientDataSet::AvisaDados()
{
  if (!ControlsDisabled())
    emit DadosAlterados();
}

void TClientDataSet::AvisaRegistro()
{
  if (!ControlsDisabled())
    emit RegistroAtualAlterado();
}

void TClientDataSet::EnableControls()
{
  // Calls nest: after two DisableControls, only the second EnableControls emits. A surplus call
  // does nothing, so the counter does not go below zero.
  if (iPvControlesDesligados > 0 && --iPvControlesDesligados == 0) {
    emit DadosAlterados();
    emit EstadoAlterado();
  }
}
