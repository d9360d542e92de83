/*
 * Presents a client data set as a table with its own sorting, filters and group headings.
 * Recarrega copies fields and values; from that copy ReordenaEFiltra builds the row list vPvLinhas
 * and its inverse vPvLinhaDoRegistro, and Agrupa inserts the headings. In vPvLinhas an entry from
 * 0 up is a physical row of the copy and a negative one a group, -1 being vPvGrupos[0], while
 * record numbers of the data set start at 1. Edits go to the data set, whose signals refresh the
 * copy. Changes of sorting, filters or groups reset the model and then announce the current row.
 */
#include "ui/ModeloDataSet.h"

#include "db/ClientDataSet.h"
#include "ui/FormatoNumero.h"

#include <QDate>
#include <QDateTime>
#include <QFont>

#include <algorithm>
#include <functional>

namespace {

// Lets ValorFisico and data() return or bind a reference even where there is no value; it must
// outlive those references.
const QVariant vNulo;

QStringList PalavrasFiltro(const QString& sTexto);

} // namespace

// Texts compare case-sensitively, as the platform's index does.
int ComparaValores(const QVariant& a, const QVariant& b)
{
  // A missing value sorts before any present one (0 - 1 = -1), and two missing ones are equal,
  // which also puts them in the same group.
  if (!a.isValid() || !b.isValid())
    return int(a.isValid()) - int(b.isValid());
  const QPartialOrdering ord = QVariant::compare(a, b);
  if (ord == QPartialOrdering::Less)
    return -1;
  if (ord == QPartialOrdering::Greater)
    return 1;
  if (ord == QPartialOrdering::Equivalent)
    return 0;
  // Reached when QVariant finds no order between the two values; their texts decide, so that the
  // sort still gets an answer.
  return QString::compare(a.toString(), b.toString());
}

namespace {

QStringList PalavrasFiltro(const QString& sTexto)
{
  // Blanks part the words except between quotes, and the quotes themselves are dropped: maria "sao
  // paulo" gives maria and sao paulo. A quote left open runs to the end of the text, and empty
  // words are not kept.
  QStringList lPalavras;
  QString sAtual;
  bool bAspas = false;
  for (QChar c : sTexto) {
    if (c == QLatin1Char('"')) {
      bAspas = !bAspas;
    } else if (c.isSpace() && !bAspas) {
      if (!sAtual.isEmpty())
        lPalavras << sAtual;
      sAtual.clear();
    } else {
      sAtual += c;
    }
  }
  if (!sAtual.isEmpty())
    lPalavras << sAtual;
  return lPalavras;
}

} // namespace

QString TextoExibicao(const QVariant& v, const QString& sFormato)
{
  // Cells, group headings, column filters and the word filter use this same text, so a change of
  // format here also changes what the filters find.
  if (!v.isValid())
    return QString();
  switch (v.typeId()) {
  case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
  case QMetaType::QDateTime: {
    const QDateTime dt = v.toDateTime();
    // A time of exactly midnight counts as no time: only the date is shown.
    if (dt.time() == QTime(0, 0))
      return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  }
  case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
  case QMetaType::Double:
  case QMetaType::Float: return FormatFloat(sFormato, v.toDouble());
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  // Without a mask a whole number keeps all its digits; a detour through double would round those
  // beyond 2^53.
  case QMetaType::ULongLong: return sFormato.isEmpty() ? v.toString() : FormatFloat(sFormato, v.toDouble());
  case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  case QMetaType::QByteArray: return QStringLiteral("(Binário)");
  default: return v.toString();
  }
}

TModeloDataSet::TModeloDataSet(QObject* pOwner) : QAbstractTableModel(pOwner) {}

void TModeloDataSet::SetDataSet(TClientDataSet* pDataSet)
{
  if (pPvDataSet == pDataSet)
    return;
  // Otherwise the former data set would go on reloading this model with its signals.
  if (pPvDataSet)
    disconnect(pPvDataSet, nullptr, this, nullptr);
  pPvDataSet = pDataSet;
  if (pDataSet) {
    connect(pDataSet, &TClientDataSet::DadosAlterados, this, &TModeloDataSet::DadosAlterados);
    connect(pDataSet, &TClientDataSet::RegistroAtualAlterado, this, &TModeloDataSet::RegistroAlterado);
    connect(pDataSet, &QObject::destroyed, this, [this] { Recarrega(); });
  }
  Recarrega();
}

void TModeloDataSet::DefineColunas(const std::vector<TColunaModelo>& lColunas)
{
  beginResetModel();
  lPvColunas = lColunas;
  // From now on Recarrega keeps these columns instead of making one for each field.
  bPvColunasDefinidas = true;
  vPvIndiceColuna.clear();
  // Field positions are looked up once per column. With no data loaded they all come out as -1,
  // and Recarrega looks them up again.
  for (const TColunaModelo& c : lPvColunas)
    vPvIndiceColuna.push_back(IndiceCampo(c.sCampo));
  endResetModel();
}

int TModeloDataSet::AdicionaColuna(const TColunaModelo& coluna)
{
  if (!bPvColunasDefinidas) {
    // Going from automatic columns to defined ones starts from an empty list.
    beginResetModel();
    lPvColunas.clear();
    vPvIndiceColuna.clear();
    bPvColunasDefinidas = true;
    endResetModel();
  }
  const int i = int(lPvColunas.size());
  beginInsertColumns(QModelIndex(), i, i);
  // The two lists run in parallel, one entry per column; data() reads both with the same index, so
  // they must grow together.
  lPvColunas.push_back(coluna);
  vPvIndiceColuna.push_back(IndiceCampo(coluna.sCampo));
  endInsertColumns();
  return i;
}

int TModeloDataSet::ColunaDoCampo(const QString& sCampo) const
{
  // Case does not count, and the first column wins when a field is shown twice. A column's
  // position need not be that of its field.
  for (size_t i = 0; i < lPvColunas.size(); ++i)
    if (lPvColunas[i].sCampo.compare(sCampo, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

void TModeloDataSet::SetTituloColuna(int iColuna, const QString& sTitulo)
{
  if (iColuna < 0 || iColuna >= int(lPvColunas.size()))
    return;
  lPvColunas[size_t(iColuna)].sTitulo = sTitulo;
  emit headerDataChanged(Qt::Horizontal, iColuna, iColuna);
}

void TModeloDataSet::SetSomenteLeitura(int iColuna, bool b)
{
  if (iColuna >= 0 && iColuna < int(lPvColunas.size()))
    lPvColunas[size_t(iColuna)].bSomenteLeitura = b;
}

void TModeloDataSet::SetIndexFieldNames(const QString& sCampos)
{
  if (sPvIndice == sCampos)
    return;
  sPvIndice = sCampos;
  beginResetModel();
  ReordenaEFiltra();
  endResetModel();
  // Sent after the reset has ended, when the new row numbers are valid for whoever receives it.
  emit LinhaAtualAlterada(LinhaAtual());
}

void TModeloDataSet::SetTextoFiltro(const QString& sTexto)
{
  if (sPvFiltro == sTexto)
    return;
  sPvFiltro = sTexto;
  // Split once here rather than for each record that PassaFiltro tests.
  lPvPalavrasFiltro = PalavrasFiltro(sTexto);
  beginResetModel();
  ReordenaEFiltra();
  endResetModel();
  emit LinhaAtualAlterada(LinhaAtual());
}

void TModeloDataSet::SetFiltroCampos(const TCondicoesCampos& lCondicoes)
{
  // Not compared with the former conditions, so a call with the same ones filters anew.
  lPvFiltroCampos = lCondicoes;
  beginResetModel();
  ReordenaEFiltra();
  endResetModel();
  emit LinhaAtualAlterada(LinhaAtual());
}

void TModeloDataSet::SetFiltroColuna(int iColuna, const QString& sTexto)
{
  // A column without a filter reads as an empty text, so clearing it again changes nothing.
  if (lPvFiltrosColunas.value(iColuna) == sTexto)
    return;
  if (sTexto.isEmpty())
    lPvFiltrosColunas.remove(iColuna);
  else
    lPvFiltrosColunas.insert(iColuna, sTexto);
  beginResetModel();
  ReordenaEFiltra();
  endResetModel();
  emit LinhaAtualAlterada(LinhaAtual());
}

int TModeloDataSet::Linha(int iRegistro) const
{
  // Record 1 is at index 0. The answer is also -1 for a record that is filtered out or hidden in a
  // collapsed group.
  if (iRegistro < 1 || iRegistro > int(vPvLinhaDoRegistro.size()))
    return -1;
  return vPvLinhaDoRegistro[size_t(iRegistro - 1)];
}

int TModeloDataSet::Registro(int iLinha) const
{
  // A group heading stands for no record and gives 0, as does a row out of range.
  if (iLinha < 0 || iLinha >= int(vPvLinhas.size()) || vPvLinhas[size_t(iLinha)] < 0)
    return 0;
  return vPvLinhas[size_t(iLinha)] + 1;
}

int TModeloDataSet::LinhaAtual() const
{
  if (!pPvDataSet || !pPvDataSet->Active())
    return -1;
  return Linha(pPvDataSet->RecNo());
}

void TModeloDataSet::PosicionaDataSet(int iLinha)
{
  const int iRegistro = Registro(iLinha);
  // A heading moves nothing, and a record that is already current is not set again.
  if (pPvDataSet && pPvDataSet->Active() && iRegistro > 0 && pPvDataSet->RecNo() != iRegistro)
    pPvDataSet->SetRecNo(iRegistro);
}

QVariant TModeloDataSet::Valor(int iLinha, const QString& sCampo) const
{
  const int iCampo = IndiceCampo(sCampo);
  if (iCampo < 0 || iLinha < 0 || iLinha >= int(vPvLinhas.size()) || vPvLinhas[size_t(iLinha)] < 0)
    return QVariant();
  return ValorFisico(vPvLinhas[size_t(iLinha)], iCampo);
}

QString TModeloDataSet::TextoCelula(int iLinha, int iColuna) const
{
  if (iColuna < 0 || iColuna >= int(lPvColunas.size()) || iLinha < 0 || iLinha >= int(vPvLinhas.size()))
    return QString();
  // Turns a negative entry into a group index: -3 gives -(-3) - 1 = 2. The heading fills column 0
  // and the other cells stay empty.
  if (const int iEntrada = vPvLinhas[size_t(iLinha)]; iEntrada < 0)
    return iColuna == 0 ? vPvGrupos[size_t(-iEntrada - 1)].sTexto : QString();
  const int iCampo = vPvIndiceColuna[size_t(iColuna)];
  if (iCampo < 0)
    return QString();
  return TextoExibicao(ValorFisico(vPvLinhas[size_t(iLinha)], iCampo), lPvColunas[size_t(iColuna)].sFormato);
}

void TModeloDataSet::Recarrega()
{
  beginResetModel();
  lPvNomesCampos.clear();
  lPvTiposCampos.clear();
  vPvValores.clear();
  nPvCampos = nPvRegistros = 0;
  // Defined columns survive a reload; automatic ones are rebuilt below from the fields. With the
  // data set closed the model keeps no records.
  if (!bPvColunasDefinidas)
    lPvColunas.clear();
  if (pPvDataSet && pPvDataSet->Active()) {
    TPacoteDados pacote = pPvDataSet->Data();
    nPvCampos = int(pacote.lCampos.size());
    for (const TFieldDef& d : pacote.lCampos) {
      lPvNomesCampos.push_back(d.Name);
      lPvTiposCampos.push_back(d.DataType);
      // Automatic columns show the field's own label and display mask.
      if (!bPvColunasDefinidas)
        lPvColunas.push_back(TColunaModelo{d.Name, d.DisplayLabel, d.DisplayFormat, false, true});
    }
    // Asked for before the values are moved away, since a moved-from container has no promised
    // content.
    nPvRegistros = pacote.Linhas();
    vPvValores = std::move(pacote.vValores);
  }
  // A field may sit at another position after the reload, so each column is matched by name again,
  // and this has to come before the filters that use it.
  vPvIndiceColuna.clear();
  for (const TColunaModelo& c : lPvColunas)
    vPvIndiceColuna.push_back(IndiceCampo(c.sCampo));
  ReordenaEFiltra();
  endResetModel();
  emit LinhaAtualAlterada(LinhaAtual());
}

void TModeloDataSet::DadosAlterados() { Recarrega(); }

void TModeloDataSet::RegistroAlterado()
{
  if (!pPvDataSet || !pPvDataSet->Active())
    return;
  const int iRegistro = pPvDataSet->RecNo();
  // The limits keep pLinha inside the copy: values lie record after record, so with 5 fields
  // record 3 starts at (3 - 1) * 5 = 10. With another field count that sum would hit the wrong
  // values.
  if (pPvDataSet->State() == dsBrowse && iRegistro >= 1 && iRegistro <= nPvRegistros &&
      pPvDataSet->FieldCount() == nPvCampos) {
    // The current record's values may have changed (an edit in progress shows in the grid).
    QVariant* pLinha = vPvValores.data() + size_t(iRegistro - 1) * size_t(nPvCampos);
    for (int i = 0; i < nPvCampos; ++i)
      pLinha[i] = pPvDataSet->Fields(i)->Value();
  }
  // The row keeps its place: neither sorting nor filters run again here. A record without a row
  // repaints nothing, and -1 is announced.
  const int iLinha = Linha(iRegistro);
  if (iLinha >= 0 && !lPvColunas.empty())
    emit dataChanged(index(iLinha, 0), index(iLinha, int(lPvColunas.size()) - 1));
  emit LinhaAtualAlterada(iLinha);
}

void TModeloDataSet::ReordenaEFiltra()
{
  // The steps build on each other: filter, sort, insert headings, and only then the inverse list,
  // because the headings shift the rows below them.
  vPvLinhas.clear();
  vPvLinhas.reserve(size_t(nPvRegistros));
  for (int i = 0; i < nPvRegistros; ++i)
    if (PassaFiltro(i))
      vPvLinhas.push_back(i);
  // The group fields lead the sort key, ascending, so that equal group values stand together as
  // Agrupa needs; the index fields then order the records inside each group.
  std::vector<std::pair<int, bool>> lCampos; // field, descending
  for (const QString& s : lPvCamposGrupo)
    if (const int iCampo = IndiceCampo(s); iCampo >= 0)
      lCampos.emplace_back(iCampo, false);
  for (const QString& s : sPvIndice.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // "NOME; DATA DESC" sorts NOME upwards and DATA downwards; chopped(5) takes off " DESC" with
    // its blank. Names that are no field are skipped.
    const bool bDesc = s.trimmed().endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive);
    const int iCampo = IndiceCampo(bDesc ? s.trimmed().chopped(5).trimmed() : s.trimmed());
    if (iCampo >= 0)
      lCampos.emplace_back(iCampo, bDesc);
  }
  // Stable, so records equal in all the key fields keep the order of the data set.
  if (!lCampos.empty())
    std::stable_sort(vPvLinhas.begin(), vPvLinhas.end(), [&](int a, int b) {
      // The first field that differs decides. Equal records must answer false both ways, or the
      // sort would break its contract.
      for (const auto& [iCampo, bDesc] : lCampos) {
        const int c = ComparaValores(ValorFisico(a, iCampo), ValorFisico(b, iCampo));
        if (c != 0)
          return bDesc ? c > 0 : c < 0;
      }
      return false;
    });
  vPvGrupos.clear();
  if (!lPvCamposGrupo.isEmpty())
    Agrupa();
  // The way back from record to row, -1 where there is none. Entries -1, 4, 2 put physical row 4
  // in row 1 and physical row 2 in row 2.
  vPvLinhaDoRegistro.assign(size_t(nPvRegistros), -1);
  for (size_t i = 0; i < vPvLinhas.size(); ++i)
    if (vPvLinhas[i] >= 0)
      vPvLinhaDoRegistro[size_t(vPvLinhas[i])] = int(i);
}

bool TModeloDataSet::PassaFiltro(int iFisica) const
{
  // A record must pass all three kinds of filter. Here both sides are compared as text, and a
  // condition on a field that does not exist lets no record through.
  for (const auto& [sCampo, vValor] : lPvFiltroCampos) {
    const int iCampo = IndiceCampo(sCampo);
    if (iCampo < 0 || ValorComoTexto(ValorFisico(iFisica, iCampo)) != ValorComoTexto(vValor))
      return false;
  }
  // Tested against the text as shown, ignoring case: "05/2" finds a date shown as 12/05/2024. A
  // filter on a column without a field lets no record through.
  for (auto it = lPvFiltrosColunas.cbegin(); it != lPvFiltrosColunas.cend(); ++it) {
    const int c = it.key();
    const int iCampo = c >= 0 && size_t(c) < vPvIndiceColuna.size() ? vPvIndiceColuna[size_t(c)] : -1;
    if (iCampo < 0 || !TextoExibicao(ValorFisico(iFisica, iCampo), lPvColunas[size_t(c)].sFormato)
                           .contains(it.value(), Qt::CaseInsensitive))
      return false;
  }
  if (lPvPalavrasFiltro.isEmpty())
    return true;
  // All words must occur, though each may be in a different column. The separator U+001F after
  // each cell keeps a word from matching across two: cells "ab" and "cd" are not found by "bc".
  // Check columns take no part.
  QString sLinha;
  for (size_t c = 0; c < lPvColunas.size(); ++c) {
    const int iCampo = vPvIndiceColuna.size() > c ? vPvIndiceColuna[c] : -1;
    if (iCampo < 0 || lPvColunas[c].bCheck)
      continue;
    sLinha += TextoExibicao(ValorFisico(iFisica, iCampo), lPvColunas[c].sFormato);
    sLinha += QChar(0x1F);
  }
  for (const QString& sPalavra : lPvPalavrasFiltro)
    if (!sLinha.contains(sPalavra, Qt::CaseInsensitive))
      return false;
  return true;
}

int TModeloDataSet::IndiceCampo(const QString& sCampo) const
{
  for (size_t i = 0; i < lPvNomesCampos.size(); ++i)
    if (lPvNomesCampos[i].compare(sCampo, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

const QVariant& TModeloDataSet::ValorFisico(int iFisica, int iCampo) const
{
  // The values lie in one flat list: with 5 fields, row 2 and field 3 are at 2 * 5 + 3 = 13. The
  // reference returned holds only until the next Recarrega replaces the list.
  if (iFisica < 0 || iFisica >= nPvRegistros || iCampo < 0 || iCampo >= nPvCampos)
    return vNulo;
  return vPvValores[size_t(iFisica) * size_t(nPvCampos) + size_t(iCampo)];
}

// A table has no child rows, so a valid parent must give 0.
int TModeloDataSet::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(vPvLinhas.size()); }

int TModeloDataSet::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(lPvColunas.size());
}

QVariant TModeloDataSet::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.column() >= int(lPvColunas.size()))
    return QVariant();
  // Headings must be sorted out first, because their negative entry is no row of the copy. They
  // answer with their text in column 0 and a bold font.
  if (const int iEntrada = vPvLinhas[size_t(index.row())]; iEntrada < 0) {
    if (role == Qt::DisplayRole && index.column() == 0)
      return vPvGrupos[size_t(-iEntrada - 1)].sTexto;
    if (role == Qt::FontRole) {
      QFont f;
      f.setBold(true);
      return f;
    }
    return QVariant();
  }
  const TColunaModelo& coluna = lPvColunas[size_t(index.column())];
  const int iCampo = vPvIndiceColuna[size_t(index.column())];
  const QVariant& v = iCampo < 0 ? vNulo : ValorFisico(vPvLinhas[size_t(index.row())], iCampo);
  // A check column gives its state and nothing else, so no True or False is written beside the
  // box. A missing value counts as unchecked.
  if (coluna.bCheck) {
    if (role == Qt::CheckStateRole)
      return v.toBool() ? Qt::Checked : Qt::Unchecked;
    return QVariant();
  }
  switch (role) {
  case Qt::DisplayRole: return TextoExibicao(v, coluna.sFormato);
  // The editor gets the raw value, not the masked text.
  case Qt::EditRole: return v;
  case Qt::TextAlignmentRole:
    if (iCampo >= 0) {
      // The type comes from the field, not from the value, so empty cells of a number column align
      // like the filled ones.
      switch (lPvTiposCampos[size_t(iCampo)]) {
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftFloat:
      case ftCurrency:
      case ftBCD:
      case ftAutoInc:
      case ftLargeint:
      case ftFMTBcd:
      case ftShortint:
      case ftSingle: return int(Qt::AlignRight | Qt::AlignVCenter);
      default: break;
      }
    }
    return int(Qt::AlignLeft | Qt::AlignVCenter);
  default: return QVariant();
  }
}

bool TModeloDataSet::setData(const QModelIndex& index, const QVariant& value, int role)
{
  // Read-only columns and unknown fields are also refused before the data set is moved.
  if (!index.isValid() || !pPvDataSet || !pPvDataSet->Active() || EhLinhaGrupo(index.row()))
    return false;
  const TColunaModelo& coluna = lPvColunas[size_t(index.column())];
  if (coluna.bSomenteLeitura)
    return false;
  TField* pCampo = pPvDataSet->FindField(coluna.sCampo);
  if (!pCampo)
    return false;
  // The field holds the value of the current record, so the data set must stand on this row's
  // record before Edit().
  PosicionaDataSet(index.row());
  QVariant vNovo = value;
  if (coluna.bCheck) {
    if (role != Qt::CheckStateRole)
      return false;
    // The view sends a check state, while the field is given a boolean.
    vNovo = value.toInt() == Qt::Checked;
  } else if (role != Qt::EditRole) {
    return false;
  }
  // From here on the data set may report changes, and Recarrega then rebuilds automatic columns,
  // so coluna must not be read any more.
  pPvDataSet->Edit();
  pCampo->SetValue(vNovo);
  pPvDataSet->Post();
  return true;
}

QVariant TModeloDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (role != Qt::DisplayRole)
    return QVariant();
  if (orientation == Qt::Vertical)
    return QVariant();
  if (section < 0 || section >= int(lPvColunas.size()))
    return QVariant();
  const TColunaModelo& c = lPvColunas[size_t(section)];
  return c.sTitulo.isEmpty() ? c.sCampo : c.sTitulo;
}

Qt::ItemFlags TModeloDataSet::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  // Headings can be selected but not edited. Other cells get either the check box or the editor,
  // never both, and neither when read-only.
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (EhLinhaGrupo(index.row()))
    return f;
  const TColunaModelo& c = lPvColunas[size_t(index.column())];
  if (!c.bSomenteLeitura)
    f |= c.bCheck ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return f;
}

// ---- groups -------------------------------------------------------------------------------

void TModeloDataSet::SetCamposGrupo(const QStringList& lCampos)
{
  if (lPvCamposGrupo == lCampos)
    return;
  beginResetModel();
  lPvCamposGrupo = lCampos;
  ReordenaEFiltra();
  endResetModel();
  emit LinhaAtualAlterada(LinhaAtual());
}

void TModeloDataSet::SetGruposExpandidos(bool b)
{
  if (bPvGruposExpandidos == b)
    return;
  beginResetModel();
  // Collapsed, Agrupa writes only the headings of the first level; the records lose their rows,
  // and Linha gives -1 for them.
  bPvGruposExpandidos = b;
  ReordenaEFiltra();
  endResetModel();
  emit LinhaAtualAlterada(LinhaAtual());
}

int TModeloDataSet::NivelGrupo(int iLinha) const
{
  // The outermost group has level 0; a row that is no heading gives -1.
  return EhLinhaGrupo(iLinha) ? vPvGrupos[size_t(-vPvLinhas[size_t(iLinha)] - 1)].iNivel : -1;
}

void TModeloDataSet::Agrupa()
{
  // The sorted rows, split level by level into runs of equal group values.
  const std::vector<int> vOrdenadas = std::move(vPvLinhas);
  // The list was just moved from, so it is cleared to a known state before being refilled.
  vPvLinhas.clear();
  std::vector<int> lCampos;
  for (const QString& s : lPvCamposGrupo)
    lCampos.push_back(IndiceCampo(s));
  auto Titulo = [&](int iNivel) {
    // The title of the field's column, or the field name as given when no column has one.
    for (const TColunaModelo& c : lPvColunas)
      if (c.sCampo.compare(lPvCamposGrupo[iNivel], Qt::CaseInsensitive) == 0 && !c.sTitulo.isEmpty())
        return c.sTitulo;
    return lPvCamposGrupo[iNivel];
  };
  // Handles the sorted rows from iIni up to, but not including, iFim at one level, and calls
  // itself for the next level within each run. It is a std::function because a lambda held in auto
  // cannot capture itself.
  std::function<void(size_t, size_t, int)> Nivel = [&](size_t iIni, size_t iFim, int iNivel) {
    // Below the last level the records themselves are added, in their sorted order.
    if (iNivel >= int(lCampos.size())) {
      vPvLinhas.insert(vPvLinhas.end(), vOrdenadas.begin() + qsizetype(iIni), vOrdenadas.begin() + qsizetype(iFim));
      return;
    }
    // With values A, A, B in one expanded level, the rows become heading -1, two records, heading
    // -2 and one record. Each pass takes at least the row at i, which equals itself, so the loop
    // moves on.
    for (size_t i = iIni; i < iFim;) {
      const QVariant& v = ValorFisico(vOrdenadas[i], lCampos[size_t(iNivel)]);
      size_t j = i;
      while (j < iFim && ComparaValores(ValorFisico(vOrdenadas[j], lCampos[size_t(iNivel)]), v) == 0)
        ++j;
      // The number in brackets is j - i, the records of the run, not the subgroups: "UF: SP (12)".
      vPvGrupos.push_back(
          {iNivel, QStringLiteral("%1: %2 (%3)").arg(Titulo(iNivel), TextoExibicao(v, QString())).arg(j - i)});
      // Written after the group was added, so the first one gives -1; 0 would mean the first
      // physical row.
      vPvLinhas.push_back(-int(vPvGrupos.size()));
      if (bPvGruposExpandidos)
        Nivel(i, j, iNivel + 1);
      i = j;
    }
  };
  Nivel(0, vOrdenadas.size(), 0);
}
