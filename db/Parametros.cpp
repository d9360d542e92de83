/*
 * Keeps the values of a statement's named parameters and turns ":Nome" references into "?"
 * markers. AnalisaParametros scans the text once and lists one name for each marker;
 * NomesDosParametros reduces that list to distinct names, the form DefineNomes can take to rebuild
 * a TParams without losing values. Names are compared without regard to case.
 */
#include "db/Parametros.h"

#include "db/Campo.h"

void TParam::SetValue(const QVariant& v)
{
  // A null of any type is stored as an invalid QVariant, which is why IsNull() tests only
  // isValid().
  vPvValor = (v.isValid() && !v.isNull()) ? v : QVariant();
  bPvAtribuido = true;
}

void TParam::Clear()
{
  // The parameter becomes null but counts as bound, as after SetValue with a null.
  vPvValor = QVariant();
  bPvAtribuido = true;
}

QString TParam::AsString() const { return ValorComoTexto(vPvValor); }

// A QVariant that holds an invalid QDateTime is itself valid and would be kept as a value, so it
// is swapped for a null here.
void TParam::SetAsDateTime(const QDateTime& dt) { SetValue(dt.isValid() ? QVariant(dt) : QVariant()); }

TParam* TParams::FindParam(const QString& sNome)
{
  for (TParam& p : vPvItens)
    if (p.Name.compare(sNome, Qt::CaseInsensitive) == 0)
      return &p;
  return nullptr;
}

const TParam* TParams::FindParam(const QString& sNome) const { return const_cast<TParams*>(this)->FindParam(sNome); }

TParam& TParams::ParamByName(const QString& sNome)
{
  if (TParam* p = FindParam(sNome))
    return *p;
  throw EDatabaseError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(sNome));
}

TParam& TParams::CreateParam(TFieldType eTipo, const QString& sNome, TParamType eParam)
{
  // A name already present is added again, and FindParam goes on finding the first one. Growth can
  // move the items, so pointers and references taken earlier must not be used afterwards.
  vPvItens.emplace_back(sNome, eTipo, eParam);
  return vPvItens.back();
}

void TParams::DefineNomes(const QStringList& lNomes)
{
  // Built aside because FindParam still reads the old list. A kept parameter is copied whole, with
  // its type and old spelling; names absent from lNomes are dropped.
  std::vector<TParam> vNovos;
  vNovos.reserve(size_t(lNomes.size()));
  for (const QString& sNome : lNomes) {
    if (const TParam* p = FindParam(sNome))
      vNovos.push_back(*p);
    else
      vNovos.emplace_back(sNome);
  }
  vPvItens = std::move(vNovos);
}

namespace {

bool CaractereDeParametro(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

} // namespace

TComandoPosicional AnalisaParametros(const QString& sComando)
{
  TComandoPosicional res;
  res.sTexto.reserve(sComando.size());
  const qsizetype n = sComando.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = sComando.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // Literal or quoted identifier; a doubled quote stays inside.
      qsizetype j = i + 1;
      while (j < n) {
        if (sComando.at(j) == c) {
          if (j + 1 < n && sComando.at(j + 1) == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // With no closing quote j ends at n: qMin keeps the copy inside the text, and i becomes n +
      // 1, which ends the loop.
      res.sTexto += QStringView(sComando).mid(i, qMin(j + 1, n) - i);
      i = j + 1;
    } else if (c == QLatin1Char('-') && i + 1 < n && sComando.at(i + 1) == QLatin1Char('-')) {
      qsizetype j = sComando.indexOf(QLatin1Char('\n'), i);
      if (j < 0)
        j = n;
      res.sTexto += QStringView(sComando).mid(i, j - i);
      i = j;
    } else if (c == QLatin1Char('/') && i + 1 < n && sComando.at(i + 1) == QLatin1Char('*')) {
      qsizetype j = sComando.indexOf(QLatin1String("*/"), i + 2);
      j = j < 0 ? n : j + 2;
      res.sTexto += QStringView(sComando).mid(i, j - i);
      i = j;
    } else if (c == QLatin1Char(':') && i + 1 < n && CaractereDeParametro(sComando.at(i + 1)) &&
               (i == 0 || sComando.at(i - 1) != QLatin1Char(':'))) {
      // Neither colon of "::" gets here: the first has no name character after it, the second has
      // a colon before it. In "A = :ID_1)" j stops at ")", so the name is "ID_1" and the text
      // becomes "A = ?)".
      qsizetype j = i + 1;
      while (j < n && CaractereDeParametro(sComando.at(j)))
        ++j;
      res.lNomes << sComando.mid(i + 1, j - i - 1);
      res.sTexto += QLatin1Char('?');
      i = j;
    } else {
      res.sTexto += c;
      ++i;
    }
  }
  return res;
}

QStringList NomesDosParametros(const QString& sComando)
{
  QStringList lNomes;
  // For ":Data" followed by ":DATA" the result holds only "Data", the first spelling.
  for (const QString& sNome : AnalisaParametros(sComando).lNomes) {
    bool bExiste = false;
    for (const QString& s : std::as_const(lNomes))
      if (s.compare(sNome, Qt::CaseInsensitive) == 0) {
        bExiste = true;
        break;
      }
    if (!bExiste)
      lNomes << sNome;
  }
  return lNomes;
}
