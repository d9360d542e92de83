/*
 * Builds and takes apart the small texts that go into SQL statements and composite keys. The
 * functions share no state. SeparaCamposChave and AgrupaCamposChave are a pair around
 * SeparadorChave, the mark that stands between the fields of a key while it travels. Input that
 * can't be read as a number or a date ends in std::invalid_argument in the company filter and in
 * StrParaData, while empty input is answered before any parsing.
 */
#include "modules/funcoes/TextoSQL.h"

#include "app/Datas.h"
#include "app/FiltrosSql.h"
#include "app/Texto.h"

#include <stdexcept>

QString DateTimeToSQLDateTime(const QString& sBancoDados, const QDateTime& ADateTime, TDateOpc AOpc)
{
  // A null date-time becomes the zero date at midnight, so the formatter gets a real value.
  QDateTime dt = ADateTime.isNull() ? QDateTime(Utilitarios::DataZero(), QTime(0, 0)) : ADateTime;
  // The option adds 86,399 seconds and doesn't reset the time first: midnight becomes 23:59:59,
  // but 10:00 would land on 09:59:59 of the next day.
  if (AOpc == doEndDay)
    dt = MaisSegundos(dt, 23 * 3600 + 59 * 60 + 59);
  return DataHoraPSql(sBancoDados, dt);
}

QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa, const QString& PCampoRevenda,
                          int Opcao, const QString& Separador)
{
  // Only the first character of Separador splits the list; with no separator the whole text is a
  // single item.
  const QStringList lItens = PListaEmpresas.isEmpty() ? QStringList()
                                                      : (Separador.isEmpty() ? QStringList{PListaEmpresas}
                                                                             : PListaEmpresas.split(Separador.left(1)));
  if (lItens.isEmpty())
    return Opcao == 1 ? PCampoEmpresa + u" in ()"_qs : QString();
  // Both WHERE forms are left to the four-argument overload, which gets the items joined again by
  // commas whatever separator came in.
  if (Opcao == 0 || Opcao == 1)
    return SQLEmpresaRevenda(lItens.join(u','), PCampoEmpresa, PCampoRevenda, Opcao);

  QStringList lEmpresas;
  for (const QString& sItem : lItens) {
    // The company is the part before the first point, so "1.2,3.1" gives "1,3". Repeated companies
    // stay repeated, and an empty item is refused because it is no number.
    const QString sEmpresa = Apara(sItem.section(u'.', 0, 0));
    bool bNumero = false;
    sEmpresa.toLongLong(&bNumero);
    if (!bNumero)
      throw std::invalid_argument(
          QStringLiteral("Valor não numérico em filtro SQL: '%1'.").arg(sEmpresa).toStdString());
    lEmpresas.append(sEmpresa);
  }
  return lEmpresas.join(u',');
}

QStringList SeparaCamposChave(const QString& XStr, const QString& SeparadorRegistros, bool aspasSimples,
                              const QString& SeparadorCampos)
{
  QStringList lChaves;
  QString sTexto = XStr.trimmed();
  if (sTexto.isEmpty())
    return lChaves;
  const QString sJuncao = SeparadorChave;
  auto juntaCampos = [&](QString& sRegistro) {
    if (!SeparadorCampos.isEmpty())
      sRegistro.replace(SeparadorCampos, sJuncao);
  };
  // With ";" between records and "," between fields, 'a,b';'c,d' is cut at position 5; "a,b';"
  // becomes "a<|>b" once the fields are joined, the quotes removed and the separator chopped.
  if (!SeparadorRegistros.isEmpty()) {
    qsizetype iPos;
    while ((iPos = sTexto.indexOf(SeparadorRegistros)) >= 0) {
      QString sRegistro;
      if (aspasSimples) {
        // 'a,b','c,d': the record starts after its quote and ends before the separator.
        sRegistro = sTexto.mid(1, iPos + SeparadorRegistros.size() - 1);
        juntaCampos(sRegistro);
        sRegistro.remove(u'\'');
        if (sRegistro.endsWith(SeparadorRegistros))
          sRegistro.chop(SeparadorRegistros.size());
      } else {
        sRegistro = sTexto.left(iPos);
        juntaCampos(sRegistro);
      }
      lChaves.append(sRegistro);
      sTexto.remove(0, iPos + SeparadorRegistros.size());
    }
  }
  // What follows the last separator is a record too, even when empty: "a;" gives "a" and "".
  juntaCampos(sTexto);
  sTexto.remove(u'\'');
  lChaves.append(sTexto);
  return lChaves;
}

QString AgrupaCamposChave(const QStringList& XStrs, const QString& separadorRegistros, bool entreAspas,
                          const QString& separadorCampos)
{
  if (XStrs.isEmpty())
    return QString();
  QString sTexto = XStrs.join(separadorRegistros);
  sTexto.replace(SeparadorChave, separadorCampos);
  // Quotes go in after the fields are joined, so "a,b;c,d" becomes 'a,b';'c,d'. The two separators
  // must differ, or each field would be quoted by itself.
  if (entreAspas) {
    if (!separadorRegistros.isEmpty())
      sTexto.replace(separadorRegistros, u'\'' + separadorRegistros + u'\'');
    sTexto = u'\'' + sTexto + u'\'';
  }
  return sTexto;
}

QByteArray ReplaceString(const QByteArray& Value, const QByteArray& Search, const QByteArray& Replace)
{
  if (Value.isEmpty())
    return QByteArray();
  if (Search.isEmpty())
    return Value;
  QByteArray sResultado = Value;
  return sResultado.replace(Search, Replace);
}

QDate StrParaData(const QString& pTexto)
{
  // Reads by fixed position and falls back when the piece is no number, so an empty text gives
  // 1980-01-01, while "2024-02-30" reaches the validity check and throws.
  auto parte = [&](qsizetype iInicio, qsizetype iTamanho, int iPadrao) {
    bool bNumero = false;
    const int i = pTexto.mid(iInicio, iTamanho).toInt(&bNumero);
    return bNumero ? i : iPadrao;
  };
  const int iAno = parte(0, 4, 1980);
  const int iMes = parte(5, 2, 1);
  const int iDia = parte(8, 2, 1);
  const QDate d(iAno, iMes, iDia);
  if (!d.isValid())
    throw std::invalid_argument(QStringLiteral("'%1' não é uma data válida.").arg(pTexto).toStdString());
  return d;
}

void SeparaLista(const QString& sTexto, QStringList& lLista)
{
  lLista.clear();
  const QString s = sTexto.trimmed();
  if (s.isEmpty())
    return;
  // Empty pieces are kept: "a; b;" gives "a", " b" and "".
  lLista = s.split(u';');
}
