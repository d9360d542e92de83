// The statements of the periodic-service schedule rebuild, per database kind.

#include "modules/funcoes/ComandosPeriodicos.h"

#include "app/Datas.h"

#include <QDate>

namespace {

// UPDATE and DELETE name their table by itself: SQL Server takes no correlation name there.
const QString P = QStringLiteral("OFI_FICHA_PERIODICOS");
// In the statements that update OFI_FICHA_SEGUIMENTO this constant stands where the helpers expect
// an alias, so Registros(F) begins with OFI_FICHA_SEGUIMENTO.CHASSI. Inside the SQL text a plain F
// is an alias instead.
const QString F = QStringLiteral("OFI_FICHA_SEGUIMENTO");
// The vehicle record of a schedule row, closing a subquery on it.
const QString RegistroP = QStringLiteral(" from OFI_FICHA_SEGUIMENTO F where F.CHASSI = OFI_FICHA_PERIODICOS.CHASSI)");

// Revision types that fall due by whichever comes first ('S') or by time only ('N').
QString TiposRevisao(const QString& p, const char* sConsidera)
{
  return u"%1.TIPO_REVISAO in (select RS.TIPO_REVISAO_SERVICO from OFI_REVISAO_SERVICO RS"
         " where RS.CONSIDERA_CLASSIFICAO_VEICULO = '%2')"_qs.arg(p, QLatin1String(sConsidera));
}

} // namespace

// The two far dates stand in for an open start or end of a cycle's sale period: with no start and
// an end of 2020-12-31, a sale on 2020-05-10 still matches.
TComandosPeriodicos::TComandosPeriodicos(const QString& sBanco, const QString& sChassi, const QString& sMarca,
                                         const QString& sFamilia, const QString& sModelo, const QVariant& vTabela)
    : d{sBanco},
      sPvChassi(sChassi),
      sPvMarca(sMarca),
      sPvFamilia(sFamilia),
      sPvModelo(sModelo),
      vPvTabela(vTabela),
      sPvInicioVenda(DataPSql(sBanco, QDate(1900, 1, 1))),
      sPvFimVenda(DataPSql(sBanco, QDate(2999, 12, 31)))
{}

// The tests here mirror those in Filtros, so a placeholder that Filtros writes has its value in
// the map.
QVariantMap TComandosPeriodicos::Valores() const
{
  QVariantMap v;
  if (PorChassi())
    v.insert(u"CHASSI"_qs, sPvChassi);
  if (!sPvMarca.isEmpty())
    v.insert(u"MARCA"_qs, sPvMarca);
  if (!sPvFamilia.isEmpty())
    v.insert(u"FAMILIA"_qs, sPvFamilia);
  if (!sPvModelo.isEmpty())
    v.insert(u"MODELO"_qs, sPvModelo);
  if (vPvTabela.isValid())
    v.insert(u"TABELA"_qs, vPvTabela);
  return v;
}

// The joins from the vehicle record F<s> to its cycle (and the cycle's items IT<s>).
QString TComandosPeriodicos::Juncoes(const QString& s, bool bItens) const
{
  // The suffix keeps a subquery's aliases apart from the outer ones: "X" gives MOX, OCMX and ITX,
  // an empty suffix gives MO, OCM and IT. These are inner joins, so a vehicle without a cycle
  // drops out.
  QString sTexto = u" join VEI_MODELO MO%1 on MO%1.EMPRESA = F%1.EMPRESA and MO%1.MODELO = F%1.MODELO"
                   " join VEI_FAMILIA FAM%1 on FAM%1.EMPRESA = MO%1.EMPRESA and FAM%1.FAMILIA = MO%1.FAMILIA"
                   " join OFI_CICLO_MODELO OCM%1 on OCM%1.MARCA = FAM%1.MARCA and OCM%1.MODELO = MO%1.MODELO"
                   " join OFI_CICLO_MODELO_ANO OCMA%1 on OCMA%1.ID_CICLO_MODELO = OCM%1.ID"_qs.arg(s);
  // A vehicle without a maintenance group takes the items of group 2. The join gives one row per
  // item, which is why several callers need distinct or group by.
  if (bItens)
    sTexto += u" join OFI_CICLO_TAB_PERIODICOS_ITENS IT%1 on IT%1.ID_CICLO_TAB_PERIODICO = OCMA%1.ID_PERIODICO"
              " and IT%1.GRUPO_MANUTENCAO = coalesce(F%1.GRUPO_MANUTENCAO, 2)"_qs.arg(s);
  return sTexto;
}

// The conditions of the cycle match of F<s>; a vehicle record with only a last revision counts
// too when bRegistro. bFiltros adds the run's filters (or its chassis).
QString TComandosPeriodicos::Condicoes(const QString& s, bool bRegistro, bool bFiltros) const
{
  const QString sVenda = d.Venda(u"F"_qs + s);
  const QString sFaixa = u"%1 between coalesce(OCMA%2.DTA_VENDA_INI, %3) and coalesce(OCMA%2.DTA_VENDA_FIM, %4)"_qs.arg(
      sVenda, s, sPvInicioVenda, sPvFimVenda);
  QString sTexto = u" F%1.ANO_MODELO between OCMA%1.ANO_INI and OCMA%1.ANO_FIM"_qs.arg(s);
  // Only Registros asks for this wider match. Its second branch rests on DTA_ULTIMA_REVISAO, so
  // once LimpaUltimaRevisao has emptied that column, a filtered run no longer reaches a vehicle
  // without a sale date until a last revision is written again.
  if (bRegistro)
    sTexto += u" and ((%1 is not null and %2) or (%1 is null and F%3.DTA_ULTIMA_REVISAO is not null))"_qs.arg(
        sVenda, sFaixa, s);
  else
    sTexto += u" and %1 is not null and %2"_qs.arg(sVenda, sFaixa);
  if (bFiltros)
    sTexto += Filtros(s);
  return sTexto;
}

// A chassis overrides the other filters. Those read the OCM and OCMA aliases, so the statement
// must also carry Juncoes with the same suffix.
QString TComandosPeriodicos::Filtros(const QString& s) const
{
  if (PorChassi())
    return u" and F%1.CHASSI = :CHASSI"_qs.arg(s);
  QString sTexto;
  if (!sPvMarca.isEmpty())
    sTexto += u" and OCM%1.MARCA = :MARCA"_qs.arg(s);
  if (!sPvFamilia.isEmpty())
    sTexto += u" and OCM%1.DES_FAMILIA = :FAMILIA"_qs.arg(s);
  if (!sPvModelo.isEmpty())
    sTexto += u" and OCM%1.MODELO = :MODELO"_qs.arg(s);
  if (vPvTabela.isValid())
    sTexto += u" and OCMA%1.ID_PERIODICO = :TABELA"_qs.arg(s);
  return sTexto;
}

// The schedule rows of the run (alias p).
QString TComandosPeriodicos::Linhas(const QString& p) const
{
  // A chassis run takes the rows of that chassis even when it matches no cycle; a filtered run
  // takes only vehicles that match one. The items are left out of the joins because they would
  // only repeat the chassis.
  if (PorChassi())
    return u"%1.CHASSI = :CHASSI"_qs.arg(p);
  return u"%1.CHASSI in (select FS.CHASSI from OFI_FICHA_SEGUIMENTO FS%2 where%3)"_qs.arg(p, Juncoes(u"S"_qs, false),
                                                                                          Condicoes(u"S"_qs));
}

// The vehicle records of the run (alias f).
QString TComandosPeriodicos::Registros(const QString& f) const
{
  if (PorChassi())
    return u"%1.CHASSI = :CHASSI"_qs.arg(f);
  return u"%1.CHASSI in (select FR.CHASSI from OFI_FICHA_SEGUIMENTO FR%2 where%3)"_qs.arg(f, Juncoes(u"R"_qs, false),
                                                                                          Condicoes(u"R"_qs, true));
}

// The text names :CHASSI whatever the selection, and Valores supplies it only when a chassis was
// given, so this belongs to a chassis run.
QString TComandosPeriodicos::LeituraKm() const
{
  return u"select F.KM_ATUAL, F.DTA_ENTREGA, "_qs + d.Venda(u"F"_qs) +
         u" as DTA_VENDA from OFI_FICHA_SEGUIMENTO F where F.CHASSI = :CHASSI"_qs;
}

// The rows removed here can come back through InsereFaltantes, which skips a revision type that
// still has a row. A null TIPO_LCTO does not equal 'A', so such a row stays.
QString TComandosPeriodicos::ApagaPendentesSemContato() const
{
  return u"delete from OFI_FICHA_PERIODICOS where STATUS = 'P' and CONTATO is null and TIPO_LCTO = 'A' and "_qs +
         Linhas(P);
}

// The cycle is tested without the run's filters, since Linhas already chose the vehicles. If the
// cycle holds types 1 and 2, a pending automatic row of type 3 goes, while a done or manual one
// stays. A chassis that matches no cycle loses all its rows except the done and manual ones.
QString TComandosPeriodicos::ApagaTiposForaDoCiclo() const
{
  return u"delete from OFI_FICHA_PERIODICOS where "_qs + Linhas(P) +
         u" and coalesce(STATUS, 'P') <> 'R' and coalesce(TIPO_LCTO, 'A') <> 'M'"
         " and not exists (select 1 from OFI_FICHA_SEGUIMENTO FX"_qs +
         Juncoes(u"X"_qs) + u" where"_qs + Condicoes(u"X"_qs, false, false) +
         u" and FX.CHASSI = OFI_FICHA_PERIODICOS.CHASSI"
         " and ITX.TIPO_REVISAO_SERVICO = OFI_FICHA_PERIODICOS.TIPO_REVISAO)"_qs;
}

// This has to run before RevisoesFeitas, which passes over a revision that already has an
// automatic done row.
QString TComandosPeriodicos::ApagaRealizadosAutomaticos() const
{
  return u"delete from OFI_FICHA_PERIODICOS where STATUS = 'R' and TIPO_LCTO = 'A' and "_qs + Linhas(P);
}

// The three columns are emptied together because the date formulas combine them: with all of them
// null, DatasPorTempo counts from the sale date with no months taken off.
QString TComandosPeriodicos::LimpaUltimaRevisao() const
{
  return u"update OFI_FICHA_SEGUIMENTO set DTA_ULTIMA_REVISAO = null, DIF_KM_REVISAO = null,"
         " QTD_MESES_ULTIMA_REVISAO = null where "_qs +
         Registros(F);
}

QString TComandosPeriodicos::InsereFaltantes() const
{
  // Several items of one type become a single row with the lowest value of each column: 10000 km
  // at 12 months and 15000 km at 6 months give 10000 km and 6 months. Both sale date columns are
  // grouped because the expected date uses them outside an aggregate.
  return u"insert into OFI_FICHA_PERIODICOS (CHASSI, KILOMETRAGEM, QTD_MESES, STATUS, TIPO_REVISAO,"
         " DTA_PREVISTA, TIPO_LCTO) select F.CHASSI, min(IT.KM), min(IT.QTD_MESES), 'P',"
         " IT.TIPO_REVISAO_SERVICO, "_qs +
         d.MaisMeses(d.Venda(u"F"_qs), u"min(IT.QTD_MESES)"_qs) + u", 'A' from OFI_FICHA_SEGUIMENTO F"_qs +
         Juncoes(QString()) + u" where"_qs + Condicoes(QString()) +
         u" and not exists (select 1 from OFI_FICHA_PERIODICOS X where X.CHASSI = F.CHASSI"
         " and X.TIPO_REVISAO = IT.TIPO_REVISAO_SERVICO)"
         " group by F.CHASSI, IT.TIPO_REVISAO_SERVICO, F.DTA_PRIMEIRA_VENDA, F.DTA_VENDA"_qs;
}

QString TComandosPeriodicos::KmDoCiclo() const
{
  // A row with null kilometres is not returned, as a comparison with null is not true.
  return u"select distinct F.CHASSI, IT.TIPO_REVISAO_SERVICO, IT.KM from OFI_FICHA_SEGUIMENTO F"_qs +
         Juncoes(QString()) +
         u" join OFI_FICHA_PERIODICOS P on P.CHASSI = F.CHASSI"
         " and P.TIPO_REVISAO = IT.TIPO_REVISAO_SERVICO and P.STATUS = 'P' where"_qs +
         Condicoes(QString()) + u" and P.KILOMETRAGEM <> IT.KM"_qs;
}

QString TComandosPeriodicos::RevisoesFeitas() const
{
  // An item counts when its type is the contact's and its MAODEOBRA is that of a service of the
  // contact with SITUACAO 'N'. The left join keeps the revision when the periodic table has no
  // record, with REVISAO_RESETA_DATA null. Rows come oldest first, so a vehicle's latest revision
  // is read last.
  return u"select C.EMPRESA, C.REVENDA, C.CONTATO, F.CHASSI, IT.TIPO_REVISAO_SERVICO, OS.DTA_EMISSAO,"
         " OS.KILOMETRAGEM as KM_OS, IT.QTD_MESES, IT.KM, TP.REVISAO_RESETA_DATA"
         " from CAC_CONTATO C join OFI_ORDEM_SERVICO OS on OS.EMPRESA = C.EMPRESA and OS.REVENDA = C.REVENDA"
         " and OS.CONTATO = C.CONTATO join OFI_FICHA_SEGUIMENTO F on F.CHASSI = C.CHASSI"_qs +
         Juncoes(QString()) + u" left join OFI_CICLO_TAB_PERIODICOS TP on TP.ID = OCMA.ID_PERIODICO where"_qs +
         Condicoes(QString()) +
         u" and IT.TIPO_REVISAO_SERVICO = C.TIPO_REVISAO_SERVICO and IT.MAODEOBRA in (select S.MAODEOBRA"
         " from OFI_SERVICO_OS SO join OFI_SERVICO S on S.EMPRESA = SO.EMPRESA and S.SERVICO = SO.SERVICO"
         " where SO.EMPRESA = C.EMPRESA and SO.REVENDA = C.REVENDA and SO.CONTATO = C.CONTATO"
         " and SO.SITUACAO = 'N') and not exists (select 1 from OFI_FICHA_PERIODICOS X"
         " where X.CHASSI = F.CHASSI and X.TIPO_REVISAO = IT.TIPO_REVISAO_SERVICO and X.TIPO_LCTO = 'A'"
         " and X.STATUS = 'R') order by OS.DTA_EMISSAO"_qs;
}

QString TComandosPeriodicos::DatasPorTempo() const
{
  // Months already covered by the last revision are taken off: last revision on 2024-03-10 at 12
  // months and a row of 24 months give 2025-03-10. The text opens a parenthesis that RegistroP
  // closes.
  const QString sPorTempo =
      u"(select "_qs +
      d.MaisMeses(u"coalesce(F.DTA_ULTIMA_REVISAO, "_qs + d.Venda(u"F"_qs) + u')',
                  u"OFI_FICHA_PERIODICOS.QTD_MESES - coalesce(F.QTD_MESES_ULTIMA_REVISAO, 0)"_qs) +
      RegistroP;
  // A row at or below the months of the last revision keeps the date it has and is filled only
  // when that date is null.
  return u"update OFI_FICHA_PERIODICOS set DTA_PREVISTA = "_qs + sPorTempo + u" where "_qs + Linhas(P) +
         u" and STATUS = 'P' and "_qs + TiposRevisao(P, "S") +
         u" and (DTA_PREVISTA is null or (QTD_MESES > (select coalesce(F.QTD_MESES_ULTIMA_REVISAO, 0)"_qs + RegistroP +
         u" and DTA_PREVISTA <> "_qs + sPorTempo + u"))"_qs;
}

QString TComandosPeriodicos::DatasDaVenda() const
{
  // Types due by time only count from the sale, so a revision done early or late does not move
  // them.
  const QString sDaVenda =
      u"(select "_qs + d.MaisMeses(d.Venda(u"F"_qs), u"OFI_FICHA_PERIODICOS.QTD_MESES"_qs) + RegistroP;
  return u"update OFI_FICHA_PERIODICOS set DTA_PREVISTA = "_qs + sDaVenda + u" where "_qs + Linhas(P) +
         u" and STATUS = 'P' and "_qs + TiposRevisao(P, "N") + u" and (DTA_PREVISTA is null or DTA_PREVISTA <> "_qs +
         sDaVenda + u')';
}

QString TComandosPeriodicos::DiferencaKm() const
{
  // An item of 20000 km with a difference of 1500 moves to 21500; a result of zero or less is left
  // out. Unlike KmDoCiclo, this also returns rows whose kilometres are null.
  return u"select distinct F.CHASSI, P.TIPO_REVISAO, IT.KM + F.DIF_KM_REVISAO as KM_NOVO from OFI_FICHA_SEGUIMENTO F"_qs +
         Juncoes(QString()) +
         u" join OFI_CICLO_TAB_PERIODICOS TP on TP.ID = OCMA.ID_PERIODICO and TP.REVISAO_RESETA_DATA = 'S'"
         " join OFI_FICHA_PERIODICOS P on P.CHASSI = F.CHASSI and P.TIPO_REVISAO = IT.TIPO_REVISAO_SERVICO"
         " and P.STATUS = 'P' where"_qs +
         Condicoes(QString()) + u" and F.DIF_KM_REVISAO is not null and "_qs + TiposRevisao(u"P"_qs, "S") +
         u" and P.QTD_MESES > F.QTD_MESES_ULTIMA_REVISAO and IT.KM + F.DIF_KM_REVISAO > 0"
         " and (P.KILOMETRAGEM is null or P.KILOMETRAGEM <> IT.KM + F.DIF_KM_REVISAO)"_qs;
}

QString TComandosPeriodicos::DatasPorKm() const
{
  // The estimate replaces the date only when it is earlier, so the dates by time must be written
  // first: 2025-06-01 gives way to 2025-02-10 but not to 2025-09-01. At 1500 km a month, 10000 km
  // take 200 days. Without an estimate, 2099 stands in and nearer dates stay.
  const QString sEstimativa = u"(select "_qs + d.Estimativa(u"F"_qs, P) + RegistroP;
  return u"update OFI_FICHA_PERIODICOS set DTA_PREVISTA = "_qs + sEstimativa + u" where "_qs + Linhas(P) + u" and "_qs +
         TiposRevisao(P, "S") +
         u" and not (coalesce(TIPO_LCTO, 'A') = 'M' and STATUS = 'R') and DTA_PREVISTA >= coalesce("_qs + sEstimativa +
         u", "_qs + DataPSql(d.sBanco, QDate(2099, 1, 1)) + u") and (DTA_PREVISTA is null or DTA_PREVISTA <> "_qs +
         sEstimativa + u')';
}

QString TComandosPeriodicos::DatasSoPorKm() const
{
  // Rows without months get no date by time, and DatasPorKm passes over a null date, so the
  // estimate is their only source here. The null test keeps a missing estimate from erasing a
  // date.
  const QString sEstimativa = u"(select "_qs + d.Estimativa(u"F"_qs, P) + RegistroP;
  return u"update OFI_FICHA_PERIODICOS set DTA_PREVISTA = "_qs + sEstimativa + u" where "_qs + Linhas(P) +
         u" and QTD_MESES is null and STATUS = 'P' and "_qs + sEstimativa +
         u" is not null and (DTA_PREVISTA is null or DTA_PREVISTA <> "_qs + sEstimativa + u')';
}

QString TComandosPeriodicos::Classificacao(const QString& sTipo) const
{
  // This is the formula of DatasPorTempo, written on the updated table's own name; the two must
  // change together or the comparison loses its meaning.
  const QString sDataTempo =
      d.MaisMeses(u"coalesce(OFI_FICHA_SEGUIMENTO.DTA_ULTIMA_REVISAO, "_qs + d.Venda(F) + u')',
                  u"P.QTD_MESES - coalesce(OFI_FICHA_SEGUIMENTO.QTD_MESES_ULTIMA_REVISAO, 0)"_qs);
  // A date earlier than the one by time means the kilometres came first. One pending row is
  // enough, so a vehicle with rows of both sorts matches 'K' and 'T' alike, and the later call
  // decides.
  const QString sComparacao = sTipo == u"K" ? u"<"_qs : u">="_qs;
  return u"update OFI_FICHA_SEGUIMENTO set TIPO_PERIODICO = '%1' where "_qs.arg(sTipo) + Registros(F) +
         u" and (TIPO_PERIODICO is null or TIPO_PERIODICO <> '%1') and exists (select 1"
         " from OFI_FICHA_PERIODICOS P where P.CHASSI = OFI_FICHA_SEGUIMENTO.CHASSI and P.STATUS = 'P'"
         " and "_qs.arg(sTipo) +
         TiposRevisao(u"P"_qs, "S") + u" and P.DTA_PREVISTA "_qs + sComparacao + u' ' + sDataTempo + u')';
}

QString TComandosPeriodicos::ContatosDaTabela() const
{
  // Looser than RevisoesFeitas: neither the contact's own revision type nor SITUACAO is tested, so
  // one contact can return several types.
  return u"select distinct C.EMPRESA, C.REVENDA, C.CONTATO, IT.TIPO_REVISAO_SERVICO, F.CHASSI from CAC_CONTATO C"
         " join OFI_FICHA_SEGUIMENTO F on F.CHASSI = C.CHASSI"_qs +
         Juncoes(QString()) + u" where"_qs + Condicoes(QString()) +
         u" and IT.MAODEOBRA in (select S.MAODEOBRA from OFI_SERVICO_OS SO join OFI_SERVICO S"
         " on S.EMPRESA = SO.EMPRESA and S.SERVICO = SO.SERVICO where SO.EMPRESA = C.EMPRESA"
         " and SO.REVENDA = C.REVENDA and SO.CONTATO = C.CONTATO)"_qs;
}
