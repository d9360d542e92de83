#pragma once
// Text layouts: how the rows of a dataset become the lines of a text file. A layout is an
// ordered list of columns, each fed by a dataset field (by name), cut to its width, optionally
// left-padded with a pad text, with a default when the field gives nothing, joined by the
// layout's separator. With an empty separator the file is truly fixed-width: every column then
// takes exactly its width (a short value without pad text is filled with blanks on the right),
// so no value can move the columns after it.
//
//   auto layout = dmFuncoesGerais->CriaLayoutTXT(";");
//   layout->AddColuna("CPF", "CPF", 11, "0").AddColuna("Nome", "NOME", 40, "");
//   layout->GeraArquivo(cds, "/exportacao/folha.txt");
//
// A value holding a line break, or the separator of the layout, would break the line apart: it
// is refused with an error naming the column (nothing more is written).

#include "db/Marshal.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QIODevice;
class TClientDataSet;

// One column of a layout.
class TColuna : public TObjetoJson
{
public:
  TColuna(const QString& NomeColuna, const QString& FieldName, int Tamanho, const QVariant& ValorDefault,
          const QString& strPad);

  QString NomeColuna;
  QString FieldName;
  int Tamanho = 0;
  QString strPad;
  QVariant ValorDefault;

  // The column as JSON through the object marshaller, and back.
  QString AsJSON(bool Ident = false, bool UniversalTime = true);
  QJsonObject AsJSONObject();
  void AssignFromJSON(const QString& JSON);
  void AssignFromJSON(const QJsonObject& JSON);

  QString ClassName() const override { return QStringLiteral("TColuna"); }
  void CamposJson(TCamposJson& c) override;
};

class ILayoutTXT
{
public:
  virtual ~ILayoutTXT() = default;
  // Appends a column and answers the same layout, so calls chain.
  virtual ILayoutTXT& AddColuna(const QString& Coluna, const QString& FieldName, int Tamanho, const QString& strPad,
                                const QVariant& ValorDefault) = 0;
  virtual ILayoutTXT& AddColuna(const QString& Coluna, const QString& FieldName, int Tamanho,
                                const QString& strPad) = 0;
  // nullptr when absent.
  virtual TColuna* ColunaPorID(int Index) const = 0;
  virtual TColuna* ColunaPorFieldName(const QString& FieldName) const = 0;
  virtual TColuna* ColunaPorNomeColuna(const QString& NomeColuna) const = 0;
  // "LAYOUT" and one line per column ("CPF - 11 posições"), each ended by CR LF.
  virtual QString TextoLayout() const = 0;
  // One line per row, into a file already open for writing (ANSI code page, CR LF). False,
  // and nothing written, for a missing or empty dataset; the dataset ends after its last row.
  virtual bool GeraArquivo(TClientDataSet* dataset, QIODevice& Arquivo) = 0;
  // Creates the file (replacing it; its folder made when missing) and writes it. A name without
  // extension raises "Arquivo inválido!" and creates nothing.
  virtual bool GeraArquivo(TClientDataSet* dataset, const QString& Arquivo) = 0;
};

using ILayoutTXTPtr = std::shared_ptr<ILayoutTXT>;

class TLayoutTxt : public ILayoutTXT
{
public:
  explicit TLayoutTxt(const QString& Separador) : Separador(Separador) {}

  ILayoutTXT& AddColuna(const QString& Coluna, const QString& FieldName, int Tamanho, const QString& strPad,
                        const QVariant& ValorDefault) override;
  ILayoutTXT& AddColuna(const QString& Coluna, const QString& FieldName, int Tamanho, const QString& strPad) override
  {
    return AddColuna(Coluna, FieldName, Tamanho, strPad, QString());
  }
  TColuna* ColunaPorID(int Index) const override;
  TColuna* ColunaPorFieldName(const QString& FieldName) const override;
  TColuna* ColunaPorNomeColuna(const QString& NomeColuna) const override;
  QString TextoLayout() const override;
  bool GeraArquivo(TClientDataSet* dataset, QIODevice& Arquivo) override;
  bool GeraArquivo(TClientDataSet* dataset, const QString& Arquivo) override;

  int Count() const { return int(colunas.size()); }
  // The text of one column for the dataset's current row.
  QString FormataValorColuna(const TColuna& Coluna, TClientDataSet* dataset) const;
  // The text left-padded with the pad text up to the width; a pad of several characters that
  // overshoots keeps the rightmost width characters.
  static QString AjustaTamanho(const QString& sTexto, int iTamanho, const QString& sPad);

private:
  // One line per row of a dataset with rows; false, with the device's reason in sMotivo, when a
  // line is refused.
  bool EscreveLinhas(TClientDataSet& dataset, QIODevice& Arquivo, QString& sMotivo) const;

  std::vector<std::unique_ptr<TColuna>> colunas;
  QString Separador;
};

// Whether a file name's last part is a plain file name that can be written: not empty, no
// "." or "..", no control characters and none of the characters Windows forbids in names.
bool NomeArquivoValido(const QString& sArquivo);
