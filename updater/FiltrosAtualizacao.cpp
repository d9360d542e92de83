/*
 * Turns the text of the filter edits into lists, number pairs and CNPJ values. Both list readers
 * split at commas and pass each piece through one unquoting helper; the CNPJ reader strips the
 * mask, tests the form and only then chooses between number and letters. Refused text gives
 * nullopt, except a CNPJ, which raises.
 */
#include "updater/FiltrosAtualizacao.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Takes off one pair of equal quotes; a lone or unmatched quote stays. Blanks inside the quotes
// are kept, so ListaRevendas trims again.
QString SemAspas(QString s)
{
  s = s.trimmed();
  for (QChar c : {u'\'', u'"'}) {
    if (s.size() >= 2 && s.front() == c && s.back() == c) {
      s = s.mid(1, s.size() - 2);
      if (c == u'\'')
        s.replace(QStringLiteral("''"), QStringLiteral("'"));
      return s;
    }
  }
  return s;
}

} // namespace

QStringList ListaTransacoes(const QString& sTexto)
{
  QStringList l;
  for (const QString& sParte : sTexto.split(u',')) {
    const QString s = SemAspas(sParte);
    if (!s.isEmpty())
      l.append(s);
  }
  return l;
}

std::optional<QList<int>> ListaRevendas(const QString& sTexto)
{
  // An empty text ends as an empty list, not as nullopt.
  QList<int> l;
  for (const QString& sParte : sTexto.split(u',')) {
    const QString s = SemAspas(sParte).trimmed();
    if (s.isEmpty())
      continue;
    bool bOk = false;
    const int i = s.toInt(&bOk);
    if (!bOk)
      return std::nullopt;
    l.append(i);
  }
  return l;
}

std::optional<TEmpresaRevenda> EmpresaRevendaDigitada(const QString& sTexto)
{
  const QStringList lPartes = sTexto.split(u'.');
  if (lPartes.size() != 2)
    return std::nullopt;
  int aNumeros[2] = {0, 0};
  for (qsizetype i = 0; i < 2; ++i) {
    const QString s = lPartes[i].trimmed();
    // toInt would accept a sign, so the digits are tested first; it then clears bOk for a number
    // too large for int.
    bool bOk = !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    aNumeros[i] = bOk ? s.toInt(&bOk) : 0;
    if (!bOk)
      return std::nullopt;
  }
  return TEmpresaRevenda{aNumeros[0], aNumeros[1]};
}

QString LimpaMascaraCNPJ(const QString& sTexto)
{
  QString s = sTexto;
  s.remove(u'.').remove(u'/').remove(u'-');
  return s;
}

bool CNPJDaChave(const QString& sCNPJ)
{
  if (sCNPJ.size() != 14)
    return false;
  for (qsizetype i = 0; i < sCNPJ.size(); ++i) {
    const char16_t c = sCNPJ.at(i).unicode();
    const bool bDigito = c >= u'0' && c <= u'9';
    // Indexes 12 and 13 take digits only: 12ABC34501DE35 passes, 12ABC34501DEX5 does not.
    if (!bDigito && (i >= 12 || c < u'A' || c > u'Z'))
      return false;
  }
  return true;
}

QString CNPJComMascara(const QString& sCNPJ)
{
  return sCNPJ.left(2) + u'.' + sCNPJ.mid(2, 3) + u'.' + sCNPJ.mid(5, 3) + u'/' + sCNPJ.mid(8, 4) + u'-' +
         sCNPJ.mid(12, 2);
}

TCNPJFiltro CNPJFiltro(const QString& sTexto)
{
  const QString s = LimpaMascaraCNPJ(sTexto).trimmed().toUpper();
  TCNPJFiltro f;
  if (s.isEmpty())
    return f;
  // The mask leaves out what was not typed: fewer than 14 characters are a CNPJ typed in part.
  if (!CNPJDaChave(s))
    throw std::invalid_argument("CNPJ");
  // Fourteen digits fit in a qint64; 00123456000199 becomes 123456000199.
  if (std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
    f.Numero = s.toLongLong();
  else
    f.Alfanumerico = s;
  return f;
}
