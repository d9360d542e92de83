#pragma once
// Named parameters of a statement (":Nome" in the command text) and their values.

#include "db/TiposDataSet.h"

#include <QStringList>

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput };

class TParam
{
public:
  TParam() = default;
  explicit TParam(const QString& sNome, TFieldType eTipo = ftUnknown, TParamType eParam = ptInput)
      : Name(sNome), DataType(eTipo), ParamType(eParam)
  {}

  QString Name;
  TFieldType DataType = ftUnknown;
  TParamType ParamType = ptInput;

  // The value; Bound() tells whether one was given (null counts).
  const QVariant& Value() const { return vPvValor; }
  void SetValue(const QVariant& v);
  bool Bound() const { return bPvAtribuido; }
  bool IsNull() const { return !vPvValor.isValid(); }
  void Clear();

  QString AsString() const;
  void SetAsString(const QString& s) { SetValue(s); }
  void SetAsInteger(int i) { SetValue(i); }
  void SetAsFloat(double d) { SetValue(d); }
  void SetAsDateTime(const QDateTime& dt);

private:
  QVariant vPvValor;
  bool bPvAtribuido = false;
};

class TParams
{
public:
  int Count() const { return int(vPvItens.size()); }
  TParam& operator[](int i) { return vPvItens[size_t(i)]; }
  const TParam& operator[](int i) const { return vPvItens[size_t(i)]; }
  auto begin() { return vPvItens.begin(); }
  auto end() { return vPvItens.end(); }
  auto begin() const { return vPvItens.begin(); }
  auto end() const { return vPvItens.end(); }

  // Case-insensitive look-up; FindParam answers nullptr, ParamByName raises.
  TParam* FindParam(const QString& sNome);
  const TParam* FindParam(const QString& sNome) const;
  TParam& ParamByName(const QString& sNome);
  TParam& CreateParam(TFieldType eTipo, const QString& sNome, TParamType eParam = ptInput);
  void Clear() { vPvItens.clear(); }
  // Rebuilds the list from the names, keeping the values of names already present.
  void DefineNomes(const QStringList& lNomes);

private:
  std::vector<TParam> vPvItens;
};

// A command text with its named parameters turned into positional markers ("?").
struct TComandoPosicional
{
  QString sTexto;
  QStringList lNomes; // name of each marker, in order (a name may repeat)
};

// Finds the ":Nome" references outside string literals, quoted identifiers and comments.
TComandoPosicional AnalisaParametros(const QString& sComando);
// Names of the parameters, each once, in order of first appearance.
QStringList NomesDosParametros(const QString& sComando);
