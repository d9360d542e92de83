// Figures shown beside the credit check: the value of a customer's open attendances not yet
// invoiced (counter sales, workshop orders, valid budgets) and the open receivable titles month
// by month with the credit left after each month.
#include "modules/geral/Geral.h"
#include "modules/geral/GeralServer.h"

#include "modules/geral/credito/CreditoSQL.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"
#include "app/Datas.h"

namespace {

// Parts and services requested in each request of an attendance (nulls as 0), joined to the
// request of alias SOL; the item value of a row is coalesce(PSO.VALOR, 0) + coalesce(SSO.VALOR, 0).
const char* const sItensSolicitados =
    " left join (select EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO,"
    " sum(coalesce(VAL_UNITARIO, 0) * coalesce(QUANTIDADE, 0) - coalesce(VAL_DESCONTO, 0)) VALOR"
    " from OFI_PECA_SOLICITADA group by EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO) PSO"
    " on PSO.EMPRESA = SOL.EMPRESA and PSO.REVENDA = SOL.REVENDA and PSO.CONTATO = SOL.CONTATO"
    " and PSO.NRO_SOLICITACAO = SOL.NRO_SOLICITACAO"
    " left join (select EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO,"
    " sum(coalesce(QUANTIDADE, 0) * coalesce(VAL_UNITARIO, 0) - coalesce(VAL_DESCONTO, 0)) VALOR"
    " from OFI_SERVICO_SOLICITADO group by EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO) SSO"
    " on SSO.EMPRESA = SOL.EMPRESA and SSO.REVENDA = SOL.REVENDA and SSO.CONTATO = SOL.CONTATO"
    " and SSO.NRO_SOLICITACAO = SOL.NRO_SOLICITACAO";
// Needs the aliases PSO and SSO from the joins above. Those are summed per request before joining,
// so parts and services do not multiply each other: joined raw, 2 parts and 3 services would give
// 6 rows. Two parts at 50 less a discount of 10 give 90, a service of 200 gives 200, and the
// request is worth 290. A request with only one of the two still counts, the missing side being 0.
const char* const sValorItens = "select sum(coalesce(PSO.VALOR, 0) + coalesce(SSO.VALOR, 0))";

// Payment entries of alias FP whose condition blocks credit.
const char* const sEntradaBloqueiaCredito =
    " join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = FP.EMPRESA and CP.CONDICAO = FP.CONDICAO";
// Goes after a "where" condition, and only in commands that also carry the join above, since it
// uses both FP and CP.
const char* const sCondicaoEntrada = " and FP.ORIGEM = 'P' and CP.BLOQUEIA_CREDITO = 'S'";

// The work-order entries of the service kinds the order carries.
const char* const sEntradasOS =
    " join OFI_FORMA_PAGAMENTO_OS FP on FP.EMPRESA = OS.EMPRESA and FP.REVENDA = OS.REVENDA"
    " and FP.NRO_OS = OS.NRO_OS"
    " and ((FP.TIPO_SERVICO_OS = 'E' and OS.SERVICO_EXTERNO is not null and OS.SERVICO_EXTERNO <> 9)"
    " or (FP.TIPO_SERVICO_OS = 'R' and OS.SERVICO_REVISAO is not null and OS.SERVICO_REVISAO <> 9)"
    " or (FP.TIPO_SERVICO_OS = 'F' and OS.SITUACAO_FRANQUIA is not null and OS.SITUACAO_FRANQUIA <> 9))";

// An inner join: attendances that have no work order yet drop out. Those are reached through
// sSemOrdem instead.
const char* const sOrdens = " join OFI_ORDEM_SERVICO OS on OS.EMPRESA = OA.EMPRESA and OS.REVENDA = OA.REVENDA"
                            " and OS.CONTATO = OA.CONTATO";
// Restricts the attendance key to positive values; starts with " and", like the other conditions
// to be appended.
const char* const sChavesPositivas = " and OA.EMPRESA > 0 and OA.REVENDA > 0 and OA.CONTATO > 0";
// Has no leading "and" so that callers can put "not " in front of it. A request with a null budget
// number matches no budget and therefore counts as one without a budget.
const char* const sOrcamentoDaSolicitacao =
    "exists (select 1 from OFI_ORCAMENTO ORC where ORC.EMPRESA = SOL.EMPRESA and ORC.REVENDA = SOL.REVENDA"
    " and ORC.NRO_ORCAMENTO = SOL.NRO_ORCAMENTO)";
// The counterpart of sOrdens: one takes the attendances with a work order and the other those
// without, so an attendance cannot enter a budget sum by both ways.
const char* const sSemOrdem = " and not exists (select 1 from OFI_ORDEM_SERVICO OSX where OSX.EMPRESA = OA.EMPRESA"
                              " and OSX.REVENDA = OA.REVENDA and OSX.CONTATO = OA.CONTATO)";

// Turns the plain SQL constants into QString, so that they can be joined with the other pieces by
// "+".
QString S(const char* s) { return QString::fromLatin1(s); }

} // namespace

// Adds up to three independent sums, counter, workshop and budgets, each behind its switch in
// FIN_PARAMETRO. A fourth switch chooses what is summed: payment entries whose condition blocks
// credit, or the whole value of the attendance. The result is a plain total that
// VerificaCreditoClienteB adds to the exposure.
double TdmGeralServer::BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato, bool pConsideraContatoAtual)
{
  TConsultaSds q(Sds(QStringLiteral("sdsAux")));
  const TAplicacao& apl = *pPvAplicacao;
  const QVariantMap mEmpRev{{QStringLiteral("Empresa"), apl.Empresa()}, {QStringLiteral("Revenda"), apl.Revenda()}};
  // With no parameter row, or with null columns, every switch stays at 'N': no sum is switched on
  // by the parameters, and payment entries are the measure.
  QString sBalcao = QStringLiteral("N"), sOficina = sBalcao, sOrcamentos = sBalcao, sTodo = sBalcao;
  if (const auto par =
          q.PrimeiraLinha(QStringLiteral("select SOMAR_VENDAS_BALCAO, SOMAR_VENDAS_OFICINA, SOMAR_VENDAS_ORCAMENTOS,"
                                         " SOMAR_TODO_ATENDIMENTO from FIN_PARAMETRO"
                                         " where EMPRESA = :Empresa and REVENDA = :Revenda"),
                          mEmpRev)) {
    // Must keep the order of the columns in the select, as the loop pairs them by index.
    QString* aSwitches[] = {&sBalcao, &sOficina, &sOrcamentos, &sTodo};
    for (size_t i = 0; i < 4; ++i)
      if (!par->at(i).isNull())
        *aSwitches[i] = par->at(i).toString();
  }
  // The brand is tested first, so other brands never query FOR_PARAMETRO.
  const bool bAutoBusca = apl.Marca() == u"FORD" &&
                          q.Texto(QStringLiteral("select INTEGRA_AUTO_BUSCA from FOR_PARAMETRO where EMPRESA = :Empresa"
                                                 " and REVENDA = :Revenda"),
                                  mEmpRev) == u"S";
  // Only the exact 'N' restricts the sums to payment entries; any other stored value, an empty
  // text included, takes the whole attendance.
  const bool bSoEntradas = sTodo == u"N";

  // The attendances of the customer (or of the group's customers), the current one left out
  // unless it is to be considered.
  QString sAtendimentos = pGrupo != 0 ? QStringLiteral(" and (OA.CLIENTE_FATURAMENTO = :Cliente or ") +
                                            FiltroClienteOuGrupo(QStringLiteral("OA.CLIENTE_FATURAMENTO"), true) + u')'
                                      : QStringLiteral(" and OA.CLIENTE_FATURAMENTO = :Cliente");
  // The attendance being checked is left out so that the sale in hand does not count against its
  // own credit. A contact of 0 or less means there is none to exclude.
  if (pcontato > 0 && !pConsideraContatoAtual)
    sAtendimentos += QStringLiteral(" and OA.CONTATO <> :Contato");
  // One set of values for all the commands below; which names a command uses depends on the branch
  // that built it.
  const QVariantMap mValores{{QStringLiteral("Cliente"), pCliente},
                             {QStringLiteral("Grupo"), pGrupo},
                             {QStringLiteral("Contato"), pcontato},
                             {QStringLiteral("Data"), apl.DataProcessamento()}};
  // Every sum goes through here, so all of them share the same customer, contact and date values.
  auto soma = [&](const QString& sComando) { return q.Numero(sComando, mValores); };

  double dTotal = 0;
  // The auto-search integration runs the counter sum even when the counter switch is off.
  if (sBalcao == u"S" || bAutoBusca) {
    // Auto-search orders count only when the dealer gives the credit.
    QString sAutoBusca, sAutoBuscaCondicao;
    // Without the integration both texts stay empty and the counter commands are unchanged.
    if (bAutoBusca) {
      // Left joins, so that an attendance without an auto-search order stays in the result with a
      // null AB.ORDER_ID.
      sAutoBusca = QStringLiteral(" left join CAC_CONTATO CC on CC.EMPRESA = OA.EMPRESA and CC.REVENDA = OA.REVENDA"
                                  " and CC.CONTATO = OA.CONTATO"
                                  " left join FOR_AUTO_BUSCA_PEDIDO AB on AB.EMPRESA = CC.EMPRESA"
                                  " and AB.REVENDA = CC.REVENDA and AB.ORDER_ID = CC.ORDER_ID_AUTO_BUSCA");
      // The null test lets ordinary counter sales pass; a sale tied to an order needs one of the
      // two payment codes as well. Dropping the null test would leave the auto-search orders alone
      // in the sum.
      sAutoBuscaCondicao = QStringLiteral(" and (AB.ORDER_ID is null or (AB.ORDER_ID > 0"
                                          " and AB.PAYMENT_CODE in ('DEALERCREDIT', 'DEALER_CREDIT')))");
    }
    // The two measures also differ in the situations they accept: payment entries count in
    // situations 0 and 1, the sale total in situation 0 only.
    if (bSoEntradas)
      dTotal += soma(QStringLiteral("select sum(FP.VALOR) from OFI_ATENDIMENTO OA"
                                    " join OFI_FORMA_PAGAMENTO FP on FP.EMPRESA = OA.EMPRESA"
                                    " and FP.REVENDA = OA.REVENDA and FP.CONTATO = OA.CONTATO") +
                     S(sEntradaBloqueiaCredito) + sAutoBusca +
                     QStringLiteral(" where OA.ORIGEM = 'P' and OA.SITUACAO in (0, 1)") + S(sCondicaoEntrada) +
                     sAtendimentos + S(sChavesPositivas) + sAutoBuscaCondicao);
    else
      dTotal += soma(QStringLiteral("select sum(PB.VAL_TOTAL) from OFI_ATENDIMENTO OA"
                                    " join PEC_PECA_BALCAO PB on PB.EMPRESA = OA.EMPRESA and PB.REVENDA = OA.REVENDA"
                                    " and PB.ATENDE_BALCAO = OA.CONTATO") +
                     sAutoBusca + QStringLiteral(" where OA.ORIGEM = 'P' and OA.SITUACAO = 0") + sAtendimentos +
                     S(sChavesPositivas) + sAutoBuscaCondicao);
  }

  // Workshop entries by the service kinds of the attendance's requests: those without a budget
  // (each kind once) for the workshop sum, every request with a budget for the budget sum.
  auto entradasOficina = [&](const QString& sSolicitacoes, const QString& sCondicao) {
    // sSolicitacoes must be a join that supplies the alias SOL, and sCondicao must be empty or
    // begin with " and", because it follows a complete where clause.
    return soma(QStringLiteral("select sum(FP.VALOR) from OFI_ATENDIMENTO OA") + S(sOrdens) + sSolicitacoes +
                S(sEntradasOS) + S(sEntradaBloqueiaCredito) +
                QStringLiteral(" where OA.ORIGEM = 'O' and OA.SITUACAO in (0, 1)") + S(sCondicaoEntrada) + sCondicao +
                sAtendimentos + S(sChavesPositivas));
  };
  auto itensOficina = [&](const QString& sCondicao) {
    // Here sCondicao comes right after an " and ", so unlike in entradasOficina it must not be
    // empty nor start with "and". Requests of service kinds other than 'E' and 'R' are left out.
    return soma(S(sValorItens) + QStringLiteral(" from OFI_ATENDIMENTO OA") + S(sOrdens) +
                QStringLiteral(" join OFI_SOLICITACAO SOL on SOL.EMPRESA = OA.EMPRESA and SOL.REVENDA = OA.REVENDA"
                               " and SOL.CONTATO = OA.CONTATO") +
                S(sItensSolicitados) +
                QStringLiteral(" where OA.ORIGEM = 'O' and OA.SITUACAO in (0, 1) and SOL.TIPO_SERVICO_OS in ('E', 'R')"
                               " and ") +
                sCondicao + sAtendimentos);
  };

  // Takes the requests without a budget. Those with one belong to the budget switch, so in the
  // item sums a request is counted under one switch and not under both.
  if (sOficina == u"S") {
    if (bSoEntradas)
      dTotal += entradasOficina(
          QStringLiteral(" join (select distinct EMPRESA, REVENDA, CONTATO, TIPO_SERVICO_OS from OFI_SOLICITACAO"
                         " where NRO_ORCAMENTO is null) SOL on SOL.EMPRESA = OA.EMPRESA and SOL.REVENDA = OA.REVENDA"
                         " and SOL.CONTATO = OA.CONTATO"),
          QString());
    else
      dTotal += itensOficina(QStringLiteral("not ") + S(sOrcamentoDaSolicitacao));
  }

  // Two sums cover the budgets: attendances that have no work order yet, where the budget must
  // still be valid on the processing date, and attendances with an order, where its validity is no
  // longer looked at.
  if (sOrcamentos == u"S") {
    if (bSoEntradas) {
      // Before the order exists the entries hang on the contact, hence OFI_FORMA_PAGAMENTO. The
      // budget is tested with exists instead of a join, so an attendance with two valid budgets
      // does not add its entries twice. A budget whose validity ends on the processing date still
      // counts.
      dTotal += soma(QStringLiteral("select sum(FP.VALOR) from OFI_ATENDIMENTO OA"
                                    " join OFI_FORMA_PAGAMENTO FP on FP.EMPRESA = OA.EMPRESA"
                                    " and FP.REVENDA = OA.REVENDA and FP.CONTATO = OA.CONTATO") +
                     S(sEntradaBloqueiaCredito) +
                     QStringLiteral(" where OA.ORIGEM = 'O' and exists (select 1 from OFI_ORCAMENTO ORC"
                                    " where ORC.EMPRESA = OA.EMPRESA and ORC.REVENDA = OA.REVENDA"
                                    " and ORC.CONTATO = OA.CONTATO and ORC.DTA_VALIDADE >= :Data)") +
                     S(sSemOrdem) + S(sCondicaoEntrada) + sAtendimentos);
      // Once there is an order its entries are read from OFI_FORMA_PAGAMENTO_OS, through the
      // requests that have a budget.
      dTotal += entradasOficina(QStringLiteral(" join OFI_SOLICITACAO SOL on SOL.EMPRESA = OA.EMPRESA"
                                               " and SOL.REVENDA = OA.REVENDA and SOL.CONTATO = OA.CONTATO"),
                                QStringLiteral(" and ") + S(sOrcamentoDaSolicitacao));
    } else {
      // Every request of a valid budget counts (the rows of the requests are added up).
      dTotal += soma(S(sValorItens) +
                     QStringLiteral(" from OFI_ATENDIMENTO OA"
                                    " join OFI_ORCAMENTO ORC on ORC.EMPRESA = OA.EMPRESA and ORC.REVENDA = OA.REVENDA"
                                    " and ORC.CONTATO = OA.CONTATO"
                                    " join OFI_SOLICITACAO SOL on SOL.EMPRESA = ORC.EMPRESA"
                                    " and SOL.REVENDA = ORC.REVENDA and SOL.CONTATO = ORC.CONTATO"
                                    " and SOL.NRO_ORCAMENTO = ORC.NRO_ORCAMENTO") +
                     S(sItensSolicitados) +
                     QStringLiteral(" where OA.ORIGEM = 'O' and SOL.TIPO_SERVICO_OS in ('E', 'R')"
                                    " and ORC.DTA_VALIDADE >= :Data") +
                     S(sSemOrdem) + sAtendimentos);
      // The same item sum as the workshop switch uses, with the budget condition not negated, so
      // the two split the requests between them.
      dTotal += itensOficina(S(sOrcamentoDaSolicitacao));
    }
  }
  return dTotal;
}

// Builds one row per month that has open titles. False means that there are none or that a query
// failed, the caller cannot tell which, and pDatset is then left as it was.
bool TdmGeralServer::ValorTitulosAbertoMensal(TPacoteDados& pDatset, int pCliente, int pGrupo)
{
  TPacoteDados pacote;
  // The order of these columns is the order in which each row's three values are appended at the
  // end.
  pacote.lCampos = {
      {QStringLiteral("MES"), ftString, 10}, {QStringLiteral("VALOR"), ftFloat}, {QStringLiteral("SALDO"), ftFloat}};
  TSQLDataSet* sds = Sds(QStringLiteral("sdsAux"));
  TConsultaSds q(sds);
  // A group number of 1 or more takes precedence and pCliente is ignored; limit, titles and bound
  // name all follow this choice.
  const bool bGrupo = pGrupo >= 1;
  const QVariantMap mCliente =
      bGrupo ? QVariantMap{{QStringLiteral("Grupo"), pGrupo}} : QVariantMap{{QStringLiteral("Cliente"), pCliente}};
  std::vector<std::vector<QVariant>> vTitulos;
  double dLimite = 0;
  // Covers both queries, so a failure in either is reported as "no list" and does not reach the
  // caller as an exception.
  try {
    dLimite =
        q.Numero(bGrupo ? QStringLiteral("select LIMITE_CREDITO from FAT_GRUPO_CLIENTE where GRUPO_CLIENTE = :Grupo")
                        : QStringLiteral("select LIMITE_CREDITO from FAT_CLIENTE where CLIENTE = :Cliente"),
                 mCliente);
    // Each title comes with what is left of it: 500 with payments of 200 gives 300. The coalesce
    // matters for titles without payments, whose sum is null and would make the whole difference
    // null. The descending order is what the grouping by month below relies on.
    vTitulos = q.Linhas(
        QStringLiteral("select FTI.DTA_VENCIMENTO, FTI.VAL_TITULO - coalesce((select sum(FTP.VAL_PAGAMENTO)"
                       " from FIN_TITULO_PAGAMENTO FTP where FTP.EMPRESA = FTI.EMPRESA and FTP.REVENDA = FTI.REVENDA"
                       " and FTP.TITULO = FTI.TITULO and FTP.DUPLICATA = FTI.DUPLICATA and FTP.CLIENTE = FTI.CLIENTE"
                       " and FTP.TIPO = FTI.TIPO), 0) VALOR from FIN_TITULO FTI where ") +
            FiltroClienteOuGrupo(QStringLiteral("FTI.CLIENTE"), bGrupo) +
            QStringLiteral(" and FTI.TIPO = 'CR' and FTI.STATUS in ('EM', 'PP') and not ") +
            TituloDeVendaVeiculo(QStringLiteral("FTI")) + QStringLiteral(" order by FTI.DTA_VENCIMENTO desc"),
        mCliente);
  } catch (const std::exception&) {
    // Closes the dataset the queries ran on, so that it is not left open after a failure.
    sds->Close();
    return false;
  }
  // No open titles gives false and not an empty list.
  if (vTitulos.empty())
    return false;

  // The titles come latest first; each new row goes before the previous one, so the list reads
  // from the earliest month on.
  std::vector<std::pair<QString, double>> vMeses;
  // Compares each title with the last month only. That is enough because the titles are sorted by
  // date and those of one month are adjacent; without the sort a month could appear twice.
  for (const std::vector<QVariant>& titulo : vTitulos) {
    // The date goes through texts to reach the month label, which serves both as grouping key and
    // as the value shown in MES.
    const QString sMes = AmPMesAno(QString::number(DmaPAmd(titulo[0].toDate().toString(QStringLiteral("dd/MM/yyyy")))));
    if (vMeses.empty() || vMeses.back().first != sMes)
      vMeses.emplace_back(sMes, 0.0);
    vMeses.back().second += titulo[1].toDouble();
  }
  // Read backwards to put the earliest month first. SALDO is the limit less that month's own value
  // and is not carried over: with a limit of 1000 and months of 300 and 1200 the balances are 700
  // and -200.
  for (auto it = vMeses.rbegin(); it != vMeses.rend(); ++it)
    pacote.vValores.insert(pacote.vValores.end(), {it->first, it->second, Arredonda(dLimite - it->second, -2)});
  // Handed over only once complete, so the caller never sees a half-filled package.
  pDatset = std::move(pacote);
  return true;
}

// ---- client half

double TGeralCredito::BuscaValoresNaoFaturados(int pCliente, int pGrupo, int pcontato, bool pConsideraContatoAtual)
{
  return pPvServidor->BuscaValoresNaoFaturados(pCliente, pGrupo, pcontato, pConsideraContatoAtual);
}

bool TGeralCredito::ValorTitulosAbertoMensal(TClientDataSet*& pDatset, int pCliente, int pGrupo)
{
  TPacoteDados pacote;
  const bool bResultado = pPvServidor->ValorTitulosAbertoMensal(pacote, pCliente, pGrupo);
  // Created before the answer is examined, so pDatset points to a dataset even when the result is
  // false. The caller should go by the returned value before reading rows from it.
  pDatset = new TClientDataSet(&Modulo());
  if (bResultado)
    pDatset->SetData(std::move(pacote));
  return bResultado;
}
