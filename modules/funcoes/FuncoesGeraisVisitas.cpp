// Contacts, visits and working days of the CRM: the dealership calendar's next working day and
// half days, the redistribution of a salesperson's visits over the daily maximum, the
// month-end check of open contacts, visit frequencies and small lookups on contacts and
// vehicles.

#include "modules/funcoes/FuncoesGeraisServer.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/DialetoBanco.h"
#include "app/MensagemCallback.h"
#include "db/Conexao.h"

#include <QRegularExpression>

namespace {

// Saturday is recognised by the Portuguese day name that DiaDaSemana returns, accent included, so
// this test depends on that exact text.
bool EhSabado(const QDate& d) { return DiaDaSemana(1, d) == u"Sábado"; }

// Calendar types '1' and '2' both stand for a half day, with no distinction between them here; any
// other text, including an empty one, is not a half day.
bool MeioExpediente(const QString& sTipo) { return sTipo == u"1" || sTipo == u"2"; }

} // namespace

// Reads the calendar rows strictly after dData, never dData itself, in ascending date order. Both
// branches of ProximoDiaUtil rely on that order, because they stop at the first row that satisfies
// them. With bSoUteis only types N, 1 and 2 come back; without it the other types come too. There
// is no upper date limit, so the result reaches to the end of the registered calendar.
TResultadoConsulta TdmFuncoesGeraisServer::CalendarioApos(int iEmpresa, int iRevenda, const QDate& dData, bool bSoUteis)
{
  return pPvConexao->Consulta(u"select DTA_CALENDARIO, TIPO_DA_DATA from GER_CALENDARIO where EMPRESA = :E"
                              " and REVENDA = :R and DTA_CALENDARIO > :D"_qs +
                                  (bSoUteis ? u" and TIPO_DA_DATA in ('N', '1', '2')"_qs : QString()) +
                                  u" order by DTA_CALENDARIO"_qs,
                              {{u"E"_qs, iEmpresa}, {u"R"_qs, iRevenda}, {u"D"_qs, dData}});
}

// Finds the date that lies iLcQtdDias after the reference and returns it as text at midnight. With
// bLcDiasCorridos the quantity is first added as plain calendar days and the next acceptable day
// after that is taken; without it the calendar is walked row by row and only the days that count
// are counted. The answer is always later than the reference date. When the registered calendar
// ends before an answer is found, an EDatabaseError is thrown instead of returning an empty text.
QString TdmFuncoesGeraisServer::ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias,
                                               const QString& pParamDataReferencia, bool bLcParamConsiderarSabado,
                                               bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos)
{
  const QDateTime dtReferencia = TextoParaDataHora(pParamDataReferencia);
  const auto FimDoCalendario = [&](const QDate& d) {
    return EDatabaseError(QStringLiteral("Calendário da empresa %1, revenda %2 não cadastrado após %3.")
                              .arg(iLcEmpresa)
                              .arg(iLcRevenda)
                              .arg(d.toString(FormatoDataCurta())));
  };
  // A full working day always counts; a half day when half days count; a Saturday (whatever
  // the calendar says of it) when Saturdays count.
  const auto Conta = [&](const QDate& d, const QString& sTipo) {
    // The three conditions are alternatives, so a Saturday typed N counts here even with Saturdays
    // switched off, while the consecutive-day branch skips it. A Saturday of any other type counts
    // only through the Saturday flag, or through the half-day flag if it is typed 1 or 2.
    return sTipo == u"N" || (MeioExpediente(sTipo) && bLcParamConsiderarMeioExpediente) ||
           (bLcParamConsiderarSabado && EhSabado(d));
  };

  if (bLcDiasCorridos) {
    // The first working day after the start; a day that does not count moves the answer to the
    // next working day (one day, not the whole quantity again).
    const QDate dInicio = dtReferencia.addDays(std::max(iLcQtdDias - 1, 0)).date();
    // The calendar is read strictly after dInicio, which is why one day was taken off the
    // quantity. For a reference of the 10th and a quantity of 3, dInicio is the 12th and the
    // earliest possible answer is the 13th. Quantities of 0 and 1 both start at the reference
    // itself and give the same answer.
    const TResultadoConsulta r = CalendarioApos(iLcEmpresa, iLcRevenda, dInicio, true);
    for (qsizetype i = 0; i < r.Quantidade(); ++i) {
      const QDate d = r.DataHora(i, u"DTA_CALENDARIO"_qs).date();
      const QString sTipo = r.Texto(i, u"TIPO_DA_DATA"_qs);
      // A half-day Saturday is left out of this test and judged by the Saturday flag alone: with
      // Saturdays on and half days off, a Saturday typed 1 is still accepted.
      const bool bPulaMeio = !bLcParamConsiderarMeioExpediente && MeioExpediente(sTipo) && !EhSabado(d);
      const bool bPulaSabado = !bLcParamConsiderarSabado && EhSabado(d);
      if (!bPulaMeio && !bPulaSabado)
        return DataHoraParaTexto(QDateTime(d, QTime(0, 0)));
    }
    // Reached when no row follows dInicio or when every row that follows was skipped by the flags.
    throw FimDoCalendario(dInicio);
  }

  // Working days: every counted day of the quantity is walked.
  const int iQuantidade = std::max(iLcQtdDias, 1);
  // All types are read, not just the working ones, because Conta may accept a Saturday that the
  // calendar marks with another type.
  const TResultadoConsulta r = CalendarioApos(iLcEmpresa, iLcRevenda, dtReferencia.date(), false);
  int iContados = 0;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    const QDate d = r.DataHora(i, u"DTA_CALENDARIO"_qs).date();
    // A quantity below 1 bypasses Conta and takes the very next calendar row, whatever its type.
    if (iLcQtdDias < 1 || Conta(d, r.Texto(i, u"TIPO_DA_DATA"_qs))) {
      // The date returned is that of the row that completes the count. With a quantity of 2 and
      // following rows typed N, then one that does not count, then N, the counter goes 1, 1, 2 and
      // the third row is the answer.
      if (++iContados == iQuantidade || iLcQtdDias < 1)
        return DataHoraParaTexto(QDateTime(d, QTime(0, 0)));
    }
  }
  throw FimDoCalendario(dtReferencia.date());
}

// Looks the day up in the calendar of the application's current company and dealership, unlike
// ProximoDiaUtil, which is told which ones to use. Only the date part of the text matters.
bool TdmFuncoesGeraisServer::DiaMeioExpediente(const QString& dLcParamDataReferencia)
{
  const QDate d = TextoParaDataHora(dLcParamDataReferencia).date();
  return MeioExpediente(
      pPvConexao
          ->Consulta(u"select TIPO_DA_DATA from GER_CALENDARIO where EMPRESA = :E and REVENDA = :R"
                     " and DTA_CALENDARIO = :D"_qs,
                     {{u"E"_qs, pPvAplicacao->Empresa()}, {u"R"_qs, pPvAplicacao->Revenda()}, {u"D"_qs, d}})
          .Texto(0, u"TIPO_DA_DATA"_qs));
}

// Spreads a salesperson's visits forward from the given day. While a day holds more visits than
// its maximum, the one with the lowest chance of closing is moved to the next accepted day; a day
// that is exactly full is left alone and the following one is examined, including whatever was
// just moved onto it. The run ends with true at the first day that has room or is empty, so later
// days are not looked at. It returns false when the maximum cannot be read or an error interrupts
// the run.
bool TdmFuncoesGeraisServer::AjustaVisitas(const QString& dLcParamDataReferencia, int iLcParamUsuarioVisita,
                                           TDBXCallback* cbPfMensagem, bool bLcParamConsiderarSabado,
                                           bool bLcParamConsiderarMeioExpediente, bool bLcParamNovoDia,
                                           int iLcParamTamanhoSalto, int iLcParamContadorSalto)
{
  // The callback is optional: without one the message is dropped and the caller learns of the
  // failure only from the false result.
  const auto Envia = [&](const QString& s) {
    if (cbPfMensagem)
      cbPfMensagem->Execute(QJsonValue(u"mtError"_qs + SeparadorMensagem.toString() + s));
  };
  const TResultadoConsulta u = pPvConexao->Consulta(u"select QTD_VISITAS_DIA from GER_USUARIO where USUARIO = :U"_qs,
                                                    {{u"U"_qs, iLcParamUsuarioVisita}});
  // An unknown user, a null maximum and a negative one are refused alike, but 0 is accepted and
  // means that the day must be emptied. This lookup stands outside the try, so an exception from
  // the query itself goes to the caller and not through the callback.
  if (u.Vazio() || u.Valor(0, u"QTD_VISITAS_DIA"_qs).isNull() || u.Inteiro(0, u"QTD_VISITAS_DIA"_qs) < 0) {
    Envia(QStringLiteral("[Erro 2441] Não foi possível obter a quantidade de visitas diárias do usuário [%1]!")
              .arg(iLcParamUsuarioVisita));
    return false;
  }
  const int iMaximoDia = u.Inteiro(0, u"QTD_VISITAS_DIA"_qs);
  Q_UNUSED(bLcParamNovoDia);
  QString sDia = dLcParamDataReferencia;
  try {
    // The day is examined again after each visit moved; a full day passes on to the next
    // working day (the two counters exchanged each time).
    for (;;) {
      const QDateTime dtInicio = TextoParaDataHora(sDia);
      // Integer division rounds the half day down: a maximum of 5 becomes 2, and a maximum of 1
      // becomes 0. The type is looked up for each day, since sDia changes as the loop advances.
      const int iMaximo = DiaMeioExpediente(sDia) ? iMaximoDia / 2 : iMaximoDia;
      const QVariantMap v{{u"E"_qs, pPvAplicacao->Empresa()},
                          {u"R"_qs, pPvAplicacao->Revenda()},
                          {u"U"_qs, iLcParamUsuarioVisita},
                          {u"I"_qs, dtInicio},
                          {u"F"_qs, MaisSegundos(dtInicio, 86399)}};
      // Each row is one visit. A contact counts by its own date only while it has no providência
      // at all; otherwise its open providências on this day count, one row each, so the two halves
      // never count a contact twice for the same visit. Contacts without any interest get a
      // propensity of -1 and sort first. The contact and providência numbers break ties, which
      // keeps the choice of row 0 stable. Both casts share a width that holds 'PROVIDENCIA', the
      // text later compared to pick the table.
      const TResultadoConsulta l = pPvConexao->Consulta(
          u"select * from (select C.CONTATO, 0 as PROVIDENCIA, C.DTA_CONTATO as DATA,"
          " cast('CONTATO' as varchar(11)) as TIPO,"
          " coalesce((select max(I.POSSIBILIDADE_FECHAR) from CAC_INTERESSE I where I.EMPRESA = C.EMPRESA"
          " and I.REVENDA = C.REVENDA and I.CONTATO = C.CONTATO), -1) as PROPENSAO"
          " from CAC_CONTATO C where C.EMPRESA = :E and C.REVENDA = :R and C.DTA_CONTATO between :I and :F"
          " and C.SITUACAO = 'A' and C.ORIGEM = 'V' and C.TIPO_FROTA is not null"
          " and C.USUARIO_ENCAMINHADO_ORIGINAL = :U and not exists (select 1 from CAC_PROVIDENCIA P"
          " where P.EMPRESA = C.EMPRESA and P.REVENDA = C.REVENDA and P.CONTATO = C.CONTATO)"
          " union all"
          " select P.CONTATO, P.PROVIDENCIA, P.DTA_PROVIDENCIA, cast('PROVIDENCIA' as varchar(11)),"
          " coalesce((select max(I.POSSIBILIDADE_FECHAR) from CAC_INTERESSE I where I.EMPRESA = P.EMPRESA"
          " and I.REVENDA = P.REVENDA and I.CONTATO = P.CONTATO), -1)"
          " from CAC_PROVIDENCIA P join CAC_CONTATO C on C.EMPRESA = P.EMPRESA and C.REVENDA = P.REVENDA"
          " and C.CONTATO = P.CONTATO where P.EMPRESA = :E and P.REVENDA = :R and C.SITUACAO = 'A'"
          " and C.ORIGEM = 'V' and P.DTA_PROVIDENCIA between :I and :F and P.TIPO_FROTA is not null"
          " and P.USUARIO_ENCAMINHADO = :U and coalesce(P.PROVIDENCIA_ENCERRADA, 'N') = 'N') V"
          " order by PROPENSAO, CONTATO, PROVIDENCIA"_qs,
          v);
      // With a maximum of 4, 3 visits end the run, 4 go on to the next day and 6 cause two moves
      // first. The empty test matters when the maximum is 0: zero rows are not fewer than 0, and
      // without it the loop would walk on through empty days.
      if (l.Vazio() || l.Quantidade() < iMaximo)
        return true;
      if (l.Quantidade() > iMaximo) {
        // Row 0 is the visit with the lowest propensity because of the query's order, so the most
        // promising visits keep their date.
        const QDateTime dtVisita = l.DataHora(0, u"DATA"_qs);
        // Quantity 1 in consecutive-day mode gives the first accepted day after the visit's own
        // date. Being strictly later, it brings the day examined closer to its maximum, which is
        // what lets the loop end.
        const QDate dNova = TextoParaDataHora(ProximoDiaUtil(pPvAplicacao->Empresa(), pPvAplicacao->Revenda(), 1,
                                                             DataHoraParaTexto(dtVisita), bLcParamConsiderarSabado,
                                                             bLcParamConsiderarMeioExpediente, true))
                                .date();
        // The visit is stored at midnight of the new day, so its former time of day is lost.
        QVariantMap vMuda{{u"E"_qs, pPvAplicacao->Empresa()},
                          {u"R"_qs, pPvAplicacao->Revenda()},
                          {u"C"_qs, l.Inteiro(0, u"CONTATO"_qs)},
                          {u"D"_qs, QDateTime(dNova, QTime(0, 0))}};
        QString sComando;
        // The table updated must be the one the date came from. A providência needs its own number
        // besides the contact's, and P is added only here because the contact statement has no
        // such parameter.
        if (l.Texto(0, u"TIPO"_qs) == u"PROVIDENCIA") {
          vMuda.insert(u"P"_qs, l.Inteiro(0, u"PROVIDENCIA"_qs));
          ExecutaComValores(u"update CAC_PROVIDENCIA set DTA_PROVIDENCIA = :D where EMPRESA = :E and REVENDA = :R"
                            " and CONTATO = :C and PROVIDENCIA = :P"_qs,
                            vMuda, sComando);
        } else
          ExecutaComValores(u"update CAC_CONTATO set DTA_CONTATO = :D where EMPRESA = :E and REVENDA = :R"
                            " and CONTATO = :C"_qs,
                            vMuda, sComando);
        ++iLcParamContadorSalto;
        continue;
      }
      // Reached only when the day holds exactly its maximum. The same flags are used as for moving
      // a visit, so the walk visits the days that visits can be moved to.
      sDia = ProximoDiaUtil(pPvAplicacao->Empresa(), pPvAplicacao->Revenda(), 1, sDia, bLcParamConsiderarSabado,
                            bLcParamConsiderarMeioExpediente, true);
      std::swap(iLcParamTamanhoSalto, iLcParamContadorSalto);
    }
  } catch (const std::exception& e) {
    // Visits already moved when the error occurs are not moved back here; this function itself
    // neither commits nor rolls back.
    Envia(u"[Erro 2442] Erro ao agendar as visitas da sistemática!\n"_qs + QString::fromUtf8(e.what()));
    return false;
  }
}

// Tells whether the user may pass the month-end check: true while the closing period is still
// running or when no promising contact is left open in it, false as soon as one is found. The
// period comes from the calendar of the current company and dealership.
bool TdmFuncoesGeraisServer::VerificaContatos(int PMes, int PAno, int PUsuario, const QString& PSistematica)
{
  const QDate dPrimeiro(PAno, PMes, 1);
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select DTA_CALENDARIO, TIPO_DA_DATA, ULTIMO_DIA from GER_CALENDARIO where EMPRESA = :E and REVENDA = :R"
      " and DTA_CALENDARIO between :I and :F order by DTA_CALENDARIO"_qs,
      {{u"E"_qs, pPvAplicacao->Empresa()},
       {u"R"_qs, pPvAplicacao->Revenda()},
       {u"I"_qs, dPrimeiro},
       {u"F"_qs, dPrimeiro.addMonths(1).addDays(-1)}});
  QDate dInicio = dPrimeiro;
  QDate dFim = dPrimeiro.addMonths(1).addDays(-1);
  bool bMarcado = false;
  for (qsizetype i = 0; i < r.Quantidade(); ++i) {
    const QDate d = r.DataHora(i, u"DTA_CALENDARIO"_qs).date();
    // The period starts at the day marked ULTIMO_DIA and runs on through the N days right after
    // it, stopping at the first other type. Marked on the 28th, with the 29th and 30th typed N and
    // the 31st not, it is the 28th to the 30th. If no N day follows the mark directly, dFim keeps
    // the last day of the month.
    if (r.Texto(i, u"ULTIMO_DIA"_qs) == u"S") {
      dInicio = d;
      bMarcado = true;
    } else if (bMarcado) {
      if (r.Texto(i, u"TIPO_DA_DATA"_qs) != u"N")
        break;
      dFim = d;
    }
  }
  if (!bMarcado)
    dFim = dInicio;
  // Nothing is demanded until the processing date is past the last day of the period; the last day
  // itself still passes.
  if (pPvAplicacao->DataProcessamento() <= dFim)
    return true;
  // A contact is dated by its latest providência that is not closed, or by its own date if it has
  // none. Only a highest propensity of 1 or 2 matches, so a contact without interests, whose
  // maximum is null, is not reported. The upper bound is midnight after dFim, so that a visit at
  // 15:00 on the last day still falls inside. One row is enough, as only existence matters.
  return !pPvConexao
              ->Consulta(LimitaAUmaLinha(u"select C.CONTATO from CAC_CONTATO C where C.SITUACAO <> 'F'"
                                       " and C.USUARIO_ENCAMINHADO = :U and C.TIPO_SISTEMATICA = :S"
                                       " and (select max(I.POSSIBILIDADE_FECHAR) from CAC_INTERESSE I"
                                       " where I.EMPRESA = C.EMPRESA and I.REVENDA = C.REVENDA"
                                       " and I.CONTATO = C.CONTATO) in (1, 2)"
                                       " and coalesce((select max(P.DTA_PROVIDENCIA) from CAC_PROVIDENCIA P"
                                       " where P.EMPRESA = C.EMPRESA and P.REVENDA = C.REVENDA"
                                       " and P.CONTATO = C.CONTATO and coalesce(P.PROVIDENCIA_ENCERRADA, 'N') <> 'S'),"
                                       " C.DTA_CONTATO) between :I and :F"_qs),
                         {{u"U"_qs, PUsuario}, {u"S"_qs, PSistematica}, {u"I"_qs, dInicio}, {u"F"_qs, dFim.addDays(1)}})
              .Vazio();
}

// Looks up the visit frequency by purchase propensity and, unless the fleet size is -1, by the
// fleet class too. A region filter switches the lookup to the table kept per region.
int TdmFuncoesGeraisServer::ObtemQtdDiasProximaVisita(int /*iLcParamEmpresa*/, int /*iLcParamRevenda*/,
                                                      int iLcParamTamanhoFrota, int iLcParamPropensaoCompra,
                                                      const QString& sPfRegiao)
{
  if (iLcParamTamanhoFrota == -1)
    return pPvConexao
        ->Consulta(u"select FREQUENCIA from CAC_FREQUENCIA_VISITA where PROPENSAO_COMPRA = :P"_qs,
                   {{u"P"_qs, iLcParamPropensaoCompra}})
        .Inteiro(0, u"FREQUENCIA"_qs);
  const TResultadoConsulta c =
      pPvConexao->Consulta(u"select TAMANHO_FROTA from OFI_TAMANHO_FROTA where MINIMO <= :T and MAXIMO >= :T"_qs,
                           {{u"T"_qs, iLcParamTamanhoFrota}});
  // The size is turned into its class by ranges that include both ends. A size outside every range
  // gets class -1, and the frequency is then searched with that value instead of stopping here.
  const int iClasse = c.Vazio() ? -1 : c.Inteiro(0, u"TAMANHO_FROTA"_qs);
  QVariantMap v{{u"C"_qs, iClasse}, {u"P"_qs, iLcParamPropensaoCompra}};
  if (!sPfRegiao.trimmed().isEmpty()) {
    // The caller's comparison ("= 'region'") is taken apart and its region bound.
    static const QRegularExpression reRegiao(QStringLiteral("^\\s*=\\s*'((?:[^']|'')*)'\\s*$"));
    const QRegularExpressionMatch m = reRegiao.match(sPfRegiao);
    // Any other form of filter is refused, so the text of the comparison never reaches the
    // statement itself.
    if (!m.hasMatch())
      throw EDatabaseError(QStringLiteral("Filtro de região inválido: %1").arg(sPfRegiao));
    // The captured region still has its quotes doubled as in SQL, but a bound value must carry the
    // plain text: = 'D''Oeste' is bound as D'Oeste.
    v.insert(u"G"_qs, m.captured(1).replace(u"''"_qs, u"'"_qs));
    return pPvConexao
        ->Consulta(u"select FREQUENCIA from CAC_FREQUENCIA_VISITA_REGIAO where REGIAO = :G and TAMANHO_FROTA = :C"
                   " and PROPENSAO_COMPRA = :P"_qs,
                   v)
        .Inteiro(0, u"FREQUENCIA"_qs);
  }
  return pPvConexao
      ->Consulta(u"select FREQUENCIA from CAC_FREQUENCIA_VISITA where TAMANHO_FROTA = :C and PROPENSAO_COMPRA = :P"_qs,
                 v)
      .Inteiro(0, u"FREQUENCIA"_qs);
}

// Counts the vehicles of one fleet type that the contact's customer currently owns. The distinct
// is needed because the joins can bring the same chassis back more than once.
int TdmFuncoesGeraisServer::ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato,
                                              int iLcFrota)
{
  return pPvConexao
      ->Consulta(
          u"select count(distinct P.CHASSI) as QTD from CAC_CONTATO C join OFI_FICHA_PROPRIETARIO P"
          " on P.CLIENTE = C.CLIENTE and P.PROPRIETARIO_ATUAL = 'S' join OFI_FICHA_SEGUIMENTO S"
          " on S.CHASSI = P.CHASSI where C.EMPRESA = :E and C.REVENDA = :R and C.CONTATO = :C"
          " and S.TIPO_FROTA = :F"_qs,
          {{u"E"_qs, iLcParamEmpresa}, {u"R"_qs, iLcParamRevenda}, {u"C"_qs, iLcParamContato}, {u"F"_qs, iLcFrota}})
      .Inteiro(0, u"QTD"_qs);
}

// Takes the highest propensity among the contact's interests, or 0 if there are none;
// AjustaVisitas uses -1 for that case in its own query. The aggregate always yields one row, so
// row 0 exists.
int TdmFuncoesGeraisServer::ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
  return pPvConexao
      ->Consulta(u"select coalesce(max(POSSIBILIDADE_FECHAR), 0) as P from CAC_INTERESSE where EMPRESA = :E"
                 " and REVENDA = :R and CONTATO = :C"_qs,
                 {{u"E"_qs, iLcParamEmpresa}, {u"R"_qs, iLcParamRevenda}, {u"C"_qs, iLcParamContato}})
      .Inteiro(0, u"P"_qs);
}

// The way to limit a result differs between databases, so the dialect is chosen by the
// application's database kind and rewrites the query.
QString TdmFuncoesGeraisServer::LimitaAUmaLinha(const QString& sConsulta) const
{
  return TDialetoBanco::DoTipo(pPvAplicacao->BancoDados()).PrimeirasLinhas(sConsulta, 1);
}

// A table name cannot be a bound parameter, so it is written into the text; pass only fixed names
// from the code, as the three callers below do, never input.
bool TdmFuncoesGeraisServer::ExisteDoContato(const char* sTabela, int iEmpresa, int iRevenda, int iContato)
{
  return !pPvConexao
              ->Consulta(LimitaAUmaLinha(u"select 1 from %1 where EMPRESA = :E and REVENDA = :R and CONTATO = :C"_qs.arg(
                             QLatin1String(sTabela))),
                         {{u"E"_qs, iEmpresa}, {u"R"_qs, iRevenda}, {u"C"_qs, iContato}})
              .Vazio();
}

bool TdmFuncoesGeraisServer::ExisteInteresse(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
  return ExisteDoContato("CAC_INTERESSE", iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

bool TdmFuncoesGeraisServer::ExisteProvidencia(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
  return ExisteDoContato("CAC_PROVIDENCIA", iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

bool TdmFuncoesGeraisServer::ExisteContatoLead(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato)
{
  return ExisteDoContato("CAC_CONTATO_LEAD", iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
}

// Goes from the chassis to its model and on to the model's family. The company comes from the
// follow-up record itself, not from the application, so models and families are matched within
// that company.
QString TdmFuncoesGeraisServer::BuscaTipoFamilia(const QString& sPfChassi)
{
  return pPvConexao
      ->Consulta(u"select F.TIPO_FAMILIA from OFI_FICHA_SEGUIMENTO S join VEI_MODELO M on M.EMPRESA = S.EMPRESA"
                 " and M.MODELO = S.MODELO join VEI_FAMILIA F on F.EMPRESA = M.EMPRESA and F.FAMILIA = M.FAMILIA"
                 " where S.CHASSI = :C"_qs,
                 {{u"C"_qs, sPfChassi}})
      .Texto(0, u"TIPO_FAMILIA"_qs);
}
