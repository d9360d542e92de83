/*
 * Turns dataset rows into lines of text, driven by an ordered list of columns. Both ways of
 * generating a file end in EscreveLinhas, which walks the rows and joins what FormataValorColuna
 * answers for each column. That method takes the field's value or the column's default, then pads,
 * cuts and checks it. Columns have to be added before generating, and the order of adding is their
 * order in the line. A column can also go to JSON and back.
 */
#include "modules/funcoes/exportacao/LayoutTxt.h"

#include "app/GravacaoArquivo.h"
#include "app/Texto.h"
#include "db/ClientDataSet.h"
#include "ui/CodificacaoAnsi.h"
#include "ui/FormatoNumero.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <stdexcept>

// ---------------------------------------------------------------- TColuna

TColuna::TColuna(const QString& NomeColuna, const QString& FieldName, int Tamanho, const QVariant& ValorDefault,
                 const QString& strPad)
    : NomeColuna(NomeColuna), FieldName(FieldName), Tamanho(Tamanho), strPad(strPad), ValorDefault(ValorDefault)
{}

void TColuna::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("NomeColuna"), NomeColuna);
  c.Campo(QStringLiteral("FieldName"), FieldName);
  c.Campo(QStringLiteral("Tamanho"), Tamanho);
  c.Campo(QStringLiteral("strPad"), strPad);
  c.Campo(QStringLiteral("ValorDefault"), ValorDefault);
}

QString TColuna::AsJSON(bool Ident, bool /*UniversalTime*/)
{
  return QString::fromUtf8(
      QJsonDocument(AsJSONObject()).toJson(Ident ? QJsonDocument::Indented : QJsonDocument::Compact));
}

QJsonObject TColuna::AsJSONObject() { return TSuperRttiContext().ToJson(*this).toObject(); }

// Text that does not parse, or whose top level is not an object, becomes an empty JSON object here
// without raising.
void TColuna::AssignFromJSON(const QString& JSON) { AssignFromJSON(QJsonDocument::fromJson(JSON.toUtf8()).object()); }

void TColuna::AssignFromJSON(const QJsonObject& JSON) { TSuperRttiContext().FromJson(JSON, *this); }

// ---------------------------------------------------------------- TLayoutTxt

namespace {

bool EhReal(const TField* f) { return f->DataType() == ftFloat || f->DataType() == ftCurrency; }

// "0.00" with the workstation's separators, every "," removed (12,50 becomes 1250).
QString SemVirgula(double d) { return FormatFloat(QStringLiteral("0.00"), d).remove(u','); }

} // namespace

ILayoutTXT& TLayoutTxt::AddColuna(const QString& Coluna, const QString& FieldName, int Tamanho, const QString& strPad,
                                  const QVariant& ValorDefault)
{
  // Each column lives on the heap, so a pointer answered by the ColunaPor methods stays valid when
  // the vector grows.
  colunas.push_back(std::make_unique<TColuna>(Coluna, FieldName, Tamanho, ValorDefault, strPad));
  return *this;
}

TColuna* TLayoutTxt::ColunaPorID(int Index) const
{
  return Index >= 0 && Index < Count() ? colunas[size_t(Index)].get() : nullptr;
}

// Ignores case; when two columns use the same field, the first one added wins.
TColuna* TLayoutTxt::ColunaPorFieldName(const QString& FieldName) const
{
  const QString sProcurado = FieldName.toUpper();
  for (const auto& c : colunas)
    if (c->FieldName.toUpper() == sProcurado)
      return c.get();
  return nullptr;
}

TColuna* TLayoutTxt::ColunaPorNomeColuna(const QString& NomeColuna) const
{
  const QString sProcurado = NomeColuna.toUpper();
  for (const auto& c : colunas)
    if (c->NomeColuna.toUpper() == sProcurado)
      return c.get();
  return nullptr;
}

QString TLayoutTxt::TextoLayout() const
{
  QString s = QStringLiteral("LAYOUT\r\n");
  for (const auto& c : colunas)
    s += QStringLiteral("%1 - %2 %3\r\n")
             .arg(c->NomeColuna)
             .arg(c->Tamanho)
             .arg(c->Tamanho < 2 ? QStringLiteral("posição") : QStringLiteral("posições"));
  return s;
}

QString TLayoutTxt::AjustaTamanho(const QString& sTexto, int iTamanho, const QString& sPad)
{
  QString s = sTexto;
  if (sPad.isEmpty())
    return s;
  // Whole pads are prepended: pad "ab" takes "x" to "abx" and then "ababx", which the cut below
  // leaves as "babx" for a width of 4. An empty pad has to return earlier, or this loop would not
  // end.
  while (s.size() < iTamanho)
    s.prepend(sPad);
  // Cuts only what the padding made too long; a text already wider than the column comes back
  // whole and is cut by FormataValorColuna.
  if (s.size() > iTamanho && sTexto.size() < iTamanho)
    s = s.right(iTamanho);
  return s;
}

QString TLayoutTxt::FormataValorColuna(const TColuna& Coluna, TClientDataSet* dataset) const
{
  const bool bPad = !Coluna.strPad.isEmpty();
  QString sValor;
  if (const TField* f = dataset->FindField(Coluna.FieldName)) {
    const QString sTexto = f->AsString();
    if (!bPad) {
      double dInteira = 0;
      if (!sTexto.isEmpty() && EhReal(f) && std::modf(f->AsFloat(), &dInteira) > 0)
        sValor = FormatFloat(QStringLiteral("0.00"), f->AsFloat());
      else
        sValor = sTexto;
    } else if (IsNumber(sTexto) && f->AsFloat() > 0) {
      // With pad text, only a number above zero is taken from the field: a real 12.5 in a width of
      // 6 with pad "0" gives "1250", then "001250". Anything else leaves sValor empty and so gets
      // the default.
      sValor = AjustaTamanho(EhReal(f) ? SemVirgula(f->AsFloat()) : sTexto, Coluna.Tamanho, Coluna.strPad);
    }
  }
  // Also reached when the field does not exist. An empty default still fills a padded column: pad
  // "0" and width 4 give "0000".
  if (sValor.isEmpty()) {
    const QVariant& vPadrao = Coluna.ValorDefault;
    if (!bPad)
      sValor = ValorComoTexto(vPadrao);
    else if (vPadrao.typeId() == QMetaType::Double || vPadrao.typeId() == QMetaType::Float)
      sValor = AjustaTamanho(SemVirgula(vPadrao.toDouble()), Coluna.Tamanho, Coluna.strPad);
    else
      sValor = AjustaTamanho(ValorComoTexto(vPadrao), Coluna.Tamanho, Coluna.strPad);
  }
  const int iTamanho = std::max(Coluna.Tamanho, 0);
  // Keeps the leftmost characters. Cutting before the check below means that a line break beyond
  // the width is dropped, not refused.
  sValor.truncate(iTamanho);
  // A true fixed-width line: every column takes its whole width.
  if (Separador.isEmpty() && sValor.size() < iTamanho)
    sValor = sValor.leftJustified(iTamanho, u' ');
  // The separator is tested for being empty first because every string contains the empty one, so
  // each value would be refused.
  if (sValor.contains(u'\r') || sValor.contains(u'\n') || (!Separador.isEmpty() && sValor.contains(Separador)))
    throw std::runtime_error(
        QStringLiteral("Valor da coluna [%1] contém quebra de linha ou o separador do layout: [%2]")
            .arg(Coluna.NomeColuna, sValor)
            .toStdString());
  return sValor;
}

bool TLayoutTxt::EscreveLinhas(TClientDataSet& dataset, QIODevice& Arquivo, QString& sMotivo) const
{
  // When a column raises, the rows before it have already gone to the device.
  for (dataset.First(); !dataset.Eof(); dataset.Next()) {
    QString sLinha;
    for (size_t i = 0; i < colunas.size(); ++i) {
      if (i > 0)
        sLinha += Separador;
      sLinha += FormataValorColuna(*colunas[i], &dataset);
    }
    if (!EscreveTudo(Arquivo, CodificaWindows1252(sLinha) + "\r\n")) {
      sMotivo = Arquivo.errorString();
      return false;
    }
  }
  return true;
}

bool TLayoutTxt::GeraArquivo(TClientDataSet* dataset, QIODevice& Arquivo)
{
  if (!dataset || dataset->IsEmpty())
    return false;
  if (QString sMotivo; !EscreveLinhas(*dataset, Arquivo, sMotivo))
    throw std::runtime_error(QStringLiteral("Erro ao gravar o arquivo: %1").arg(sMotivo).toStdString());
  return true;
}

bool TLayoutTxt::GeraArquivo(TClientDataSet* dataset, const QString& Arquivo)
{
  const QFileInfo fi(Arquivo);
  // Checked before the folder is made, so a bad name leaves nothing on disk.
  if (fi.suffix().trimmed().isEmpty() || !NomeArquivoValido(Arquivo))
    throw std::runtime_error("Arquivo inválido!");
  const QString sPasta = fi.path().trimmed().isEmpty() ? QDir::currentPath() : fi.path();
  if (!QDir().mkpath(sPasta))
    throw std::runtime_error(QStringLiteral("Não foi possível criar a pasta [%1].").arg(sPasta).toStdString());
  // Written beside the file and put in its place only when whole: a failure leaves the previous
  // file as it was (the unfinished one is discarded when an error leaves), and names the file.
  const bool bComLinhas = dataset && !dataset->IsEmpty();
  QString sErro;
  if (!SubstituiArquivo(
          QDir(sPasta).filePath(fi.fileName()),
          [&](QIODevice& Destino, QString& sMotivo) {
            // Without rows the callback succeeds and writes nothing, so the file is still
            // replaced, by an empty one, and the method answers false.
            return !bComLinhas || EscreveLinhas(*dataset, Destino, sMotivo);
          },
          &sErro))
    throw std::runtime_error(sErro.toStdString());
  return bComLinhas;
}

bool NomeArquivoValido(const QString& sArquivo)
{
  // A path ending in a slash has an empty last part and is refused.
  const QString sNome = QFileInfo(sArquivo).fileName();
  if (sNome.trimmed().isEmpty() || sNome == u"." || sNome == u"..")
    return false;
  for (const QChar c : sNome)
    if (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c))
      return false;
  return true;
}
