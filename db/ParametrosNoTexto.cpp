#include "db/ParametrosNoTexto.h"

#include "app/FiltrosSql.h"
#include "db/ConverteSQL.h"
#include "db/SQLDataSet.h"

namespace {

// A parameter with its value as the SQL literal to write.
struct TValorTexto
{
  QString sNome;
  QString sMarcador; // "/*NAME*/"
  QString sLiteral;  // quoted, quotes doubled
};

// Position just after the quote that closes the literal opened at iAbre (doubled quotes stay
// inside); the end of the text when it is never closed.
qsizetype FimDoLiteral(const QString& sTexto, qsizetype iAbre)
{
  for (qsizetype i = iAbre + 1; i < sTexto.size(); ++i) {
    if (sTexto.at(i) != u'\'')
      continue;
    if (i + 1 < sTexto.size() && sTexto.at(i + 1) == u'\'') {
      ++i;
      continue;
    }
    return i + 1;
  }
  return sTexto.size();
}

// Position just after the "*/" that closes the comment opened at iAbre; the end of the text
// when it is never closed.
qsizetype FimDoComentario(const QString& sTexto, qsizetype iAbre)
{
  const qsizetype iFim = sTexto.indexOf(u"*/"_qs, iAbre + 2);
  return iFim < 0 ? sTexto.size() : iFim + 2;
}

// The parameter referenced by ":NAME" at iPos (the colon): NAME whole, followed by a character
// no name holds (a blank, ")", the "," of a list, a line end ...).
const TValorTexto* Referencia(const QString& sTexto, qsizetype iPos, const std::vector<TValorTexto>& lValores)
{
  const auto ContinuaNome = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
  for (const TValorTexto& v : lValores) {
    const qsizetype iApos = iPos + 1 + v.sNome.size();
    if (iApos < sTexto.size() && !ContinuaNome(sTexto.at(iApos)) &&
        QStringView(sTexto).mid(iPos + 1, v.sNome.size()).compare(v.sNome, Qt::CaseInsensitive) == 0)
      return &v;
  }
  return nullptr;
}

// The parameter whose marker is the comment from iPos to iFim.
const TValorTexto* Marcador(const QString& sTexto, qsizetype iPos, qsizetype iFim,
                            const std::vector<TValorTexto>& lValores)
{
  const QStringView sComentario = QStringView(sTexto).mid(iPos, iFim - iPos);
  for (const TValorTexto& v : lValores)
    if (sComentario.compare(v.sMarcador, Qt::CaseInsensitive) == 0)
      return &v;
  return nullptr;
}

// End of the value written behind a marker that ends at iPos: up to and with the next blank,
// or, when a quote comes before that blank, the whole quoted literal. -1 when no blank follows
// (the value runs to the end of the text).
qsizetype FimDoValorAntigo(const QString& sTexto, qsizetype iPos)
{
  const qsizetype iBranco = sTexto.indexOf(u' ', iPos);
  if (iBranco < 0)
    return -1;
  const qsizetype iAspa = sTexto.indexOf(u'\'', iPos);
  if (iAspa >= 0 && iAspa < iBranco)
    return FimDoLiteral(sTexto, iAspa);
  return iBranco + 1;
}

// After the first "SELECT" another one follows, not right behind it.
bool TemSubSelect(const QString& sTexto)
{
  const qsizetype iSelect = sTexto.indexOf(u"SELECT"_qs, 0, Qt::CaseInsensitive);
  return iSelect >= 0 && sTexto.indexOf(u"SELECT"_qs, iSelect + 7, Qt::CaseInsensitive) >= 0;
}

} // namespace

bool EscreveParametrosNoTexto(QString& sTexto, const std::vector<std::pair<QString, QString>>& lParametros)
{
  std::vector<TValorTexto> lValores;
  for (const auto& [sNome, sValor] : lParametros)
    if (!sValor.isEmpty())
      lValores.push_back({sNome, u"/*"_qs + sNome + u"*/"_qs, QuotedStr(sValor)});
  if (lValores.empty())
    return false;

  // A text with references gets its references written; one written before (no ":" left) gets
  // the values behind its markers renewed.
  const bool bReferencias = sTexto.contains(u':');
  QString sNovo;
  sNovo.reserve(sTexto.size() + 16 * qsizetype(lValores.size()));
  qsizetype i = 0;
  while (i < sTexto.size()) {
    const QChar c = sTexto.at(i);
    if (c == u'\'') {
      const qsizetype iFim = FimDoLiteral(sTexto, i);
      sNovo += QStringView(sTexto).mid(i, iFim - i);
      i = iFim;
    } else if (c == u'/' && i + 1 < sTexto.size() && sTexto.at(i + 1) == u'*') {
      const qsizetype iFim = FimDoComentario(sTexto, i);
      const TValorTexto* v = bReferencias ? nullptr : Marcador(sTexto, i, iFim, lValores);
      if (!v) {
        sNovo += QStringView(sTexto).mid(i, iFim - i);
        i = iFim;
        continue;
      }
      const qsizetype iFimValor = FimDoValorAntigo(sTexto, iFim);
      if (iFimValor < 0) {
        sNovo += v->sMarcador + v->sLiteral;
        break;
      }
      sNovo += v->sMarcador + v->sLiteral + u' ';
      i = iFimValor;
    } else if (c == u':' && bReferencias) {
      if (const TValorTexto* v = Referencia(sTexto, i, lValores)) {
        sNovo += v->sMarcador + v->sLiteral;
        i += 1 + v->sNome.size();
      } else {
        sNovo += c;
        ++i;
      }
    } else {
      sNovo += c;
      ++i;
    }
  }
  sTexto = sNovo;
  return true;
}

void EscreveParametrosNoTexto(TSQLDataSet* DataSet, const TRegraParametrosNoTexto& regra)
{
  QString sTexto = DataSet->CommandText();
  if (regra.sBancoDados != u"SQLSERVER") {
    DataSet->SetCommandText(ConverteSQL(sTexto, regra.sBancoDados, regra.iRevenda, false));
    return;
  }
  sTexto.replace(u'\n', u' ');
  sTexto += u' ';
  bool bEscreveu = false;
  if (!regra.bSoComSubSelect || TemSubSelect(sTexto)) {
    std::vector<std::pair<QString, QString>> lParametros;
    for (const TParam& p : DataSet->Params())
      lParametros.emplace_back(p.Name, p.AsString());
    bEscreveu = EscreveParametrosNoTexto(sTexto, lParametros);
  }
  if (regra.bSoComSubSelect && !bEscreveu && DataSet->Params().Count() > 0)
    return;
  if (bEscreveu)
    DataSet->Params().Clear();
  const QString sConvertido = ConverteSQL(sTexto, regra.sBancoDados, regra.iRevenda, false);
  DataSet->SetCommandText(regra.bApara ? sConvertido.trimmed() : sConvertido);
}
