#include "db/ParametrosNoTexto.h"

#include "app/FiltrosSql.h"
#include "db/ConverteSQL.h"
#include "db/SQLDataSet.h"

namespace {

// Position just after the quote that closes the value opened at iAbre (doubled quotes stay
// inside); the end of the text when it is never closed.
qsizetype FimDoValor(const QString& sTexto, qsizetype iAbre)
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

// Refreshes the value behind the first marker of a text written by an earlier opening.
void RenovaValor(QString& sTexto, const QString& sMarcador, const QString& sLiteral)
{
  const qsizetype iMarcador = sTexto.indexOf(sMarcador, 0, Qt::CaseInsensitive);
  if (iMarcador < 0)
    return;
  const qsizetype iBranco = sTexto.indexOf(u' ', iMarcador + sMarcador.size());
  if (iBranco < 0) {
    sTexto.truncate(iMarcador);
    sTexto += sMarcador + sLiteral;
    return;
  }
  QString sTrecho = sTexto.mid(iMarcador, iBranco - iMarcador + 1);
  if (sTrecho.contains(u'\'')) {
    const qsizetype iAbre = sTexto.indexOf(u'\'', iMarcador + sMarcador.size());
    sTrecho = sTexto.mid(iMarcador, FimDoValor(sTexto, iAbre) - iMarcador);
  }
  sTexto.replace(sTrecho, sMarcador + sLiteral + u' ', Qt::CaseInsensitive);
}

// After the first "SELECT" another one follows, not right behind it.
bool TemSubSelect(const QString& sTexto)
{
  const qsizetype iSelect = sTexto.indexOf(u"SELECT"_qs, 0, Qt::CaseInsensitive);
  return iSelect >= 0 && sTexto.indexOf(u"SELECT"_qs, iSelect + 7, Qt::CaseInsensitive) >= 0;
}

} // namespace

bool EscreveParametroNoTexto(QString& sTexto, const QString& sNome, const QString& sValor)
{
  if (sValor.isEmpty())
    return false;
  const QString sMarcador = u"/*"_qs + sNome + u"*/"_qs;
  const QString sLiteral = QuotedStr(sValor);
  if (sTexto.contains(u':')) {
    sTexto.replace(u':' + sNome + u' ', sMarcador + sLiteral + u' ', Qt::CaseInsensitive);
    sTexto.replace(u':' + sNome + u')', sMarcador + sLiteral + u')', Qt::CaseInsensitive);
  } else {
    RenovaValor(sTexto, sMarcador, sLiteral);
  }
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
  if (!regra.bSoComSubSelect || TemSubSelect(sTexto))
    for (const TParam& p : DataSet->Params())
      bEscreveu = EscreveParametroNoTexto(sTexto, p.Name, p.AsString()) || bEscreveu;
  if (regra.bSoComSubSelect && !bEscreveu && DataSet->Params().Count() > 0)
    return;
  if (bEscreveu)
    DataSet->Params().Clear();
  const QString sConvertido = ConverteSQL(sTexto, regra.sBancoDados, regra.iRevenda, false);
  DataSet->SetCommandText(regra.bApara ? sConvertido.trimmed() : sConvertido);
}
