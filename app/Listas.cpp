/*
 * Fills string lists from rows, comma texts and date ranges, and keeps a list of 64-bit integers.
 * A query is wrapped in a cursor, so that it and other row sources go through the same loading
 * loops, which read fields as text and go back to the first row at each pass. Loading replaces
 * what the list held. Text items turn into numbers only while they are sorted; the integer list
 * checks a position before it indexes.
 */
#include "app/Listas.h"

#include "app/Datas.h"
#include "app/Texto.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// A query read through the loaders' cursor.
class TLeitorQuery final : public TLeitorDataSet
{
public:
  explicit TLeitorQuery(QSqlQuery& qQuery) : qPvQuery(qQuery)
  {
    // Raised before a loader clears its list, so a query that was not executed leaves the old
    // items in place.
    if (!qQuery.isActive())
      throw std::logic_error("A consulta não está aberta.");
  }
  int QuantidadeCampos() const override { return qPvQuery.record().count(); }
  bool Primeiro() override { return qPvQuery.first(); }
  bool Proximo() override { return qPvQuery.next(); }
  QString TextoCampo(int iCampo) const override
  {
    const QVariant v = qPvQuery.value(iCampo);
    // QVariant would write dates in ISO form, so they get the program's own formats here; a null
    // date gives an empty text.
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(FormatoDataCurta());
    case QMetaType::QDateTime: return v.toDateTime().toString(FormatoDataCurta() + u' ' + FormatoHora());
    default: return v.toString();
    }
  }

private:
  // Not owned: the query must outlive this reader, and each move of the reader moves the query
  // itself.
  QSqlQuery& qPvQuery;
};

// No value for a blank text, one with other characters, or a number that does not fit 64 bits.
std::optional<qint64> InteiroDoItem(const QString& sTexto)
{
  bool bOk = false;
  const qint64 i = sTexto.trimmed().toLongLong(&bOk);
  return bOk ? std::optional<qint64>(i) : std::nullopt;
}

QDate LeData(const QString& sTexto)
{
  const QDate d = QDate::fromString(sTexto.trimmed(), FormatoDataCurta());
  if (!d.isValid())
    throw std::invalid_argument(QStringLiteral("'%1' não é uma data válida.").arg(sTexto).toStdString());
  return d;
}

// Takes one pass to find the groups, then one more pass for each group, where j counts the rows of
// that group. With separator "/" and rows (A,1) (B,1) (C,2) (D,2) (E,2), group 1 gives the lines A
// and B; group 2 turns them into A/C and B/D and adds E as a line of its own.
void CarregaGrupos(TStringLista& lLista, TLeitorDataSet& dsDados, int iCampo1, int iCampo2, const QString& sSeparador)
{
  lLista.clear();
  if (iCampo1 < 0 || iCampo1 >= dsDados.QuantidadeCampos())
    return;
  // An invalid iCampo2 yields no groups here, so the loop below does not run and the list stays
  // empty.
  TStringLista lGrupos;
  lGrupos.CarregaDataSet(dsDados, iCampo2);
  for (qsizetype i = 0; i < lGrupos.size(); ++i) {
    qsizetype j = 0;
    for (bool bLinha = dsDados.Primeiro(); bLinha; bLinha = dsDados.Proximo()) {
      if (dsDados.TextoCampo(iCampo2) != lGrupos.at(i))
        continue;
      const QString sValor = dsDados.TextoCampo(iCampo1);
      if (i == 0) {
        if (!sValor.isEmpty())
          lLista.append(sValor);
      } else if (j < lLista.size()) {
        lLista[j] += sSeparador + sValor;
      } else {
        lLista.append(sValor);
      }
      ++j;
    }
  }
}

} // namespace

bool TStringLista::Encontra(const QString& sTexto, int& iPosicao) const
{
  iPosicao = int(indexOf(sTexto));
  return iPosicao >= 0;
}

bool TStringLista::EncontraGrupo(const QString& sTexto, int& iPosicao) const
{
  for (qsizetype i = 0; i < size(); ++i) {
    const QString& sItem = at(i);
    const qsizetype p = sItem.indexOf(u'-');
    const QString sAntes = TiraEspacos(p < 0 ? sItem : sItem.left(p));
    // Empty for an item without "-", so an empty sTexto matches such an item. sTexto itself is
    // compared as given, its blanks included.
    const QString sDepois = p < 0 ? QString() : TiraEspacos(sItem.mid(p + 1));
    if (sAntes == sTexto || sDepois == sTexto) {
      iPosicao = int(i);
      return true;
    }
  }
  iPosicao = -1;
  return false;
}

void TStringLista::CarregaQuery(QSqlQuery& qQuery, int iCampo)
{
  TLeitorQuery leitor(qQuery);
  CarregaDataSet(leitor, iCampo);
}

void TStringLista::CarregaDataSet(TLeitorDataSet& dsDados, int iCampo)
{
  clear();
  if (iCampo < 0 || iCampo >= dsDados.QuantidadeCampos())
    return;
  // The set answers whether a text was seen without a search of the list, which keeps the row
  // order. An empty text counts as a value and is kept once.
  QSet<QString> vistos;
  for (bool bLinha = dsDados.Primeiro(); bLinha; bLinha = dsDados.Proximo()) {
    const QString sValor = dsDados.TextoCampo(iCampo);
    if (!vistos.contains(sValor)) {
      vistos.insert(sValor);
      append(sValor);
    }
  }
}

void TStringLista::CarregaQueryGrupo(QSqlQuery& qQuery, int iCampo1, int iCampo2, const QString& sSeparador)
{
  TLeitorQuery leitor(qQuery);
  CarregaGrupos(*this, leitor, iCampo1, iCampo2, sSeparador);
}

void TStringLista::CarregaDatasGrupo(const QString& sInicio, const QString& sFim, const QString& sSegundo,
                                     const QString& sPeriodo)
{
  clear();
  if (sPeriodo == u"Diario") {
    const QDate dFim = LeData(sFim);
    QDate d = LeData(sInicio);
    // Read before the loop, so a bad second date is refused even when the range turns out empty.
    QDate c = LeData(sSegundo);
    for (; d <= dFim; d = d.addDays(1), c = c.addDays(1))
      append(d.toString(FormatoDataCurta()) + QStringLiteral("- ") + c.toString(FormatoDataCurta()));
    return;
  }
  SomaMesAnoMes(sFim, 0); // checks the end text
  QString a = SomaMesAnoMes(sInicio, 0);
  QString b = SomaMesAnoMes(sSegundo, 0);
  // The texts are compared as strings, which follows the calendar because AAAAMM has a fixed width
  // with the year first. From 202411 to 202501 with second 202312 the items are "202411- 202312",
  // "202412- 202401" and "202501- 202402".
  for (; a <= sFim.trimmed(); a = SomaMesAnoMes(a, 1), b = SomaMesAnoMes(b, 1))
    append(a + QStringLiteral("- ") + b);
}

void TStringLista::ConvAmPMa()
{
  for (QString& sItem : *this) {
    // Only the first "-" splits the item; a blank after it, as CarregaDatasGrupo writes, is passed
    // on with the right side.
    const qsizetype p = sItem.indexOf(u'-');
    if (p < 0)
      sItem = AmPMesAno(sItem);
    else
      sItem = AmPMesAno(sItem.left(p)) + u'-' + AmPMesAno(sItem.mid(p + 1));
  }
}

void TStringLista::CarregaDeStringVirgula(const QString& sTexto)
{
  clear();
  QString s = sTexto;
  // Quotes go before the split, so they do not protect a comma: "a,b",c gives a, b and c. An empty
  // text gives one empty item.
  s.remove(u'"');
  for (const QString& sParte : s.split(u','))
    append(Apara(sParte));
}

void TStringLista::SortInt()
{
  // Each number is parsed once and kept beside its text, which goes back unchanged, blanks
  // included.
  std::vector<std::pair<std::optional<qint64>, QString>> itens;
  itens.reserve(size_t(size()));
  for (const QString& sItem : std::as_const(*this))
    itens.emplace_back(InteiroDoItem(sItem), sItem);
  // Two items without a number compare as equal, and the stable sort then keeps their order: 10,
  // x, 9, b becomes 9, 10, x, b.
  std::stable_sort(itens.begin(), itens.end(), [](const auto& a, const auto& b) {
    if (!a.first || !b.first)
      return a.first.has_value() && !b.first.has_value();
    return *a.first < *b.first;
  });
  for (size_t i = 0; i < itens.size(); ++i)
    (*this)[qsizetype(i)] = itens[i].second;
}

void TIntList::Add(qint64 iValor) { Lista.push_back(iValor); }

bool TIntList::Find(int iValor, int& iPosicao) const
{
  const auto it = std::find(Lista.begin(), Lista.end(), qint64(iValor));
  // Position 0 is also that of a real first item, so only the returned bool tells whether the
  // value was found.
  iPosicao = it == Lista.end() ? 0 : int(it - Lista.begin());
  return it != Lista.end();
}

int TIntList::Delete(int iPosicao)
{
  ConfirmaPosicao(iPosicao);
  const qint64 iValor = Lista[size_t(iPosicao)];
  Lista.erase(Lista.begin() + iPosicao);
  // A value beyond 32 bits loses its upper half: 4294967301 is returned as 5, and 4294967295 as
  // -1.
  return int(quint32(quint64(iValor) & 0xFFFFFFFFu));
}

void TIntList::Sort() { std::sort(Lista.begin(), Lista.end()); }

qint64 TIntList::GetInts(int iPosicao) const
{
  ConfirmaPosicao(iPosicao);
  return Lista[size_t(iPosicao)];
}

void TIntList::SetInts(int iPosicao, qint64 iValor)
{
  if (iPosicao >= 0 && iPosicao < Count())
    Lista[size_t(iPosicao)] = iValor;
}

// Runs before the cast to size_t in Delete and GetInts, where a negative position would become a
// huge index.
void TIntList::ConfirmaPosicao(int iPosicao) const
{
  if (iPosicao < 0 || iPosicao >= Count())
    throw std::out_of_range(QStringLiteral("Índice da lista fora dos limites (%1).").arg(iPosicao).toStdString());
}
