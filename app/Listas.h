#pragma once
// The suite's string list (loaders from datasets, comma texts and date ranges, numeric sort)
// and its list of 64-bit integers.

#include <QString>
#include <QStringList>

#include <vector>

class QSqlQuery;

// A dataset walked row by row: a query, an in-memory dataset ... The list loaders read
// fields through it as text.
class TLeitorDataSet
{
public:
  virtual ~TLeitorDataSet() = default;
  virtual int QuantidadeCampos() const = 0;
  // Moves to the first row; false when there is none.
  virtual bool Primeiro() = 0;
  // Moves to the next row; false after the last one.
  virtual bool Proximo() = 0;
  virtual QString TextoCampo(int iCampo) const = 0;
};

class TStringLista : public QStringList
{
public:
  using QStringList::QStringList;

  // Position of the item exactly equal to sTexto (case-sensitive), or -1 and false.
  bool Encontra(const QString& sTexto, int& iPosicao) const;
  // Items "a - b": the first whose part before or after its first "-" (blanks left out)
  // equals sTexto; an item without "-" is all first part.
  bool EncontraGrupo(const QString& sTexto, int& iPosicao) const;

  // Distinct texts of field iCampo (from 0) in row order; nothing for an invalid field.
  // The query ends after its last row; it must be able to go back to its first row.
  void CarregaQuery(QSqlQuery& qQuery, int iCampo);
  void CarregaDataSet(TLeitorDataSet& dsDados, int iCampo);
  // One line per row position: the iCampo1 texts of every group of iCampo2 at that
  // position, joined by sSeparador.
  void CarregaQueryGrupo(QSqlQuery& qQuery, int iCampo1, int iCampo2, const QString& sSeparador);

  // Pairs "first- second" moved together day by day ("Diario", dates dd/mm/aaaa) or month
  // by month (texts AAAAMM) while the first is not after sFim. Throws std::invalid_argument
  // for a text that is no date (or year-month).
  void CarregaDatasGrupo(const QString& sInicio, const QString& sFim, const QString& sSegundo, const QString& sPeriodo);
  // Every item (each side of an item with "-") as a month-year text.
  void ConvAmPMa();
  // Items of a comma text, trimmed, double quotes left out; the last piece is always added.
  void CarregaDeStringVirgula(const QString& sTexto);
  // Ascending by the integer value of each trimmed item; items that are no integer go after
  // them in their order.
  void SortInt();
};

class TIntList
{
public:
  void Add(qint64 iValor);
  // Position of the first item equal to iValor, or false with position 0.
  bool Find(int iValor, int& iPosicao) const;
  // Removes the item and returns its low 32 bits. Throws std::out_of_range.
  int Delete(int iPosicao);
  int Count() const { return int(Lista.size()); }
  void Sort();
  void Clear() { Lista.clear(); }
  // Throws std::out_of_range for a position outside the list.
  qint64 GetInts(int iPosicao) const;
  // Ignores a position outside the list.
  void SetInts(int iPosicao, qint64 iValor);

private:
  void ConfirmaPosicao(int iPosicao) const;
  std::vector<qint64> Lista;
};
