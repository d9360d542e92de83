#pragma once
// Column definitions of the record pickers: title (normalised, also the name of the dialog's
// field), display width in characters (0 = default), numeric mask (a column with a mask
// becomes a floating-point field) and, for the lookup edit, whether the column holds the code.

#include <QString>

#include <vector>

struct TCamposColumn
{
  QString Titulo;
  int Tamanho = 0;
  QString Mascara;
  bool CampoChave = false;
};

class TCamposColumns
{
public:
  void Add(const QString& Title, int Width, const QString& Mask)
  {
    lPvItens.push_back(TCamposColumn{Title, Width, Mask, false});
  }
  void Add(const QString& Title, int Width, bool CampoChave, const QString& Mask)
  {
    lPvItens.push_back(TCamposColumn{Title, Width, Mask, CampoChave});
  }
  int Count() const { return int(lPvItens.size()); }
  const TCamposColumn& Items(int i) const { return lPvItens[size_t(i)]; }
  TCamposColumn& Items(int i) { return lPvItens[size_t(i)]; }
  void Clear() { lPvItens.clear(); }
  auto begin() const { return lPvItens.begin(); }
  auto end() const { return lPvItens.end(); }

private:
  std::vector<TCamposColumn> lPvItens;
};
