#pragma once
// The rows of an in-memory dataset as a Qt table model, for the suite's grids.
//
// The model keeps a copy of the dataset's rows, refreshed when the dataset reports new data
// and row by row when the current record changes, so painting never moves the dataset's
// cursor. On top of the dataset's own order it keeps the grid's order (IndexFieldNames,
// ";"-separated field names, ascending unless a name is followed by " DESC") and the find text's filter; Linha() and Registro()
// translate between a model row and the dataset's record number.
//
// Rows may be grouped by fields, each group led by a group row of its own (no record behind it).
//
// Columns are bound to fields by name; a field the dataset lacks shows empty cells. A
// Boolean column may be a check column: its cells are check boxes, and a click edits and
// posts the record at once.

#include "db/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QPointer>

#include <vector>

class TClientDataSet;
class TField;

struct TColunaModelo
{
  QString sCampo;      // field name
  QString sTitulo;     // caption; empty shows the field name
  QString sFormato;    // numeric display mask ("#,##0.00"); empty: the plain value
  bool bCheck = false; // Boolean check box
  bool bSomenteLeitura = true;
};

class TModeloDataSet : public QAbstractTableModel
{
  Q_OBJECT
public:
  explicit TModeloDataSet(QObject* pOwner = nullptr);

  TClientDataSet* DataSet() const { return pPvDataSet; }
  void SetDataSet(TClientDataSet* pDataSet);

  // Columns; without a call every field of the dataset is one read-only column.
  void DefineColunas(const std::vector<TColunaModelo>& lColunas);
  const std::vector<TColunaModelo>& Colunas() const { return lPvColunas; }
  int AdicionaColuna(const TColunaModelo& coluna);
  int ColunaDoCampo(const QString& sCampo) const;
  void SetTituloColuna(int iColuna, const QString& sTitulo);
  void SetSomenteLeitura(int iColuna, bool b);

  // Grid order and filter.
  QString IndexFieldNames() const { return sPvIndice; }
  void SetIndexFieldNames(const QString& sCampos);
  // Groups: the rows grouped by these fields (in this order, each ascending, before the index),
  // a group row ("Title: value (rows)" in the first column) before the rows of each group.
  // Collapsed, only the outer group rows are shown.
  void SetCamposGrupo(const QStringList& lCampos);
  const QStringList& CamposGrupo() const { return lPvCamposGrupo; }
  void SetGruposExpandidos(bool b);
  bool GruposExpandidos() const { return bPvGruposExpandidos; }
  // Whether a model row is a group row, and its level (0: outer); -1 for a record's row.
  bool EhLinhaGrupo(int iLinha) const { return iLinha >= 0 && iLinha < int(vPvLinhas.size()) && vPvLinhas[size_t(iLinha)] < 0; }
  int NivelGrupo(int iLinha) const;
  QString TextoFiltro() const { return sPvFiltro; }
  // Words (or "quoted phrases") that must all occur, case-insensitively, in the row's cells.
  void SetTextoFiltro(const QString& sTexto);
  // Rows whose fields hold these values (compared as text); empty: no such filter.
  using TCondicoesCampos = std::vector<std::pair<QString, QVariant>>;
  void SetFiltroCampos(const TCondicoesCampos& lCondicoes);
  const TCondicoesCampos& FiltroCampos() const { return lPvFiltroCampos; }
  // The filter row: rows whose cell of the column shows the text (any case); empty: none.
  void SetFiltroColuna(int iColuna, const QString& sTexto);
  QString FiltroColuna(int iColuna) const { return lPvFiltrosColunas.value(iColuna); }

  // Model row of a record number (1-based, dataset order) and back; -1 / 0 when absent.
  int Linha(int iRegistro) const;
  int Registro(int iLinha) const;
  // Model row of the dataset's current record.
  int LinhaAtual() const;
  // Moves the dataset to the record of a model row.
  void PosicionaDataSet(int iLinha);

  // Value of a cell as held (null for a missing field) and as shown.
  QVariant Valor(int iLinha, const QString& sCampo) const;
  QString TextoCelula(int iLinha, int iColuna) const;

  // Reads the rows from the dataset again.
  void Recarrega();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
  // The dataset's current record moved to this model row (-1: none visible).
  void LinhaAtualAlterada(int iLinha);

private:
  void DadosAlterados();
  void RegistroAlterado();
  void ReordenaEFiltra();
  void Agrupa();
  bool PassaFiltro(int iFisica) const;
  int IndiceCampo(const QString& sCampo) const;
  const QVariant& ValorFisico(int iFisica, int iCampo) const;

  QPointer<TClientDataSet> pPvDataSet;
  std::vector<TColunaModelo> lPvColunas;
  bool bPvColunasDefinidas = false;
  QString sPvIndice;
  QString sPvFiltro;
  QStringList lPvPalavrasFiltro;
  TCondicoesCampos lPvFiltroCampos;
  QMap<int, QString> lPvFiltrosColunas;

  // Copy of the rows, in dataset order; vPvLinhas holds the visible ones in grid order.
  std::vector<QString> lPvNomesCampos;
  std::vector<TFieldType> lPvTiposCampos;
  std::vector<QVariant> vPvValores;
  int nPvCampos = 0;
  int nPvRegistros = 0;
  std::vector<int> vPvLinhas;
  std::vector<int> vPvLinhaDoRegistro;
  std::vector<int> vPvIndiceColuna; // field index of each column, -1 when missing
  // Group rows: in vPvLinhas as -(position in vPvGrupos + 1).
  struct TGrupo
  {
    int iNivel;
    QString sTexto;
  };
  QStringList lPvCamposGrupo;
  bool bPvGruposExpandidos = true;
  std::vector<TGrupo> vPvGrupos;
};

// Order of two values in a grid's index: null first, then by value.
int ComparaValores(const QVariant& a, const QVariant& b);

// A value as a grid shows it: dates "dd/mm/yyyy", date-times with the time, numbers with the
// decimal comma (or the mask), Booleans "True"/"False", null as empty.
QString TextoExibicao(const QVariant& v, const QString& sFormato = QString());
