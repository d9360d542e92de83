// Customer credit check of the general module: the exposure of a customer (or group) against
// its credit limit, then the detailed rules of the credit integration module; the invoicing-
// customer test and the discount block.
#include "modules/geral/Geral.h"
#include "modules/geral/GeralServer.h"

#include "modules/geral/credito/CreditoSQL.h"
#include "modules/geral/credito/IntegracaoTrovDMSGeral.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/DialetoBanco.h"
#include "app/Dialogos.h"
#include "db/Conexao.h"

#include <QApplication>

namespace {

// The wait cursor while the check runs (only where there is a screen), restored on every path.
class TCursorEspera
{
public:
  // Asks Qt whether the running application object is a QApplication. A console or service process
  // has a plain QCoreApplication or none at all, the cast gives null, and the cursor calls are
  // then skipped.
  TCursorEspera() : bPv(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
  {
    if (bPv)
      QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  // Qt keeps override cursors on a stack, so this takes off just the one pushed by the
  // constructor, and a wait cursor set by a caller stays in force.
  ~TCursorEspera()
  {
    if (bPv)
      QApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time for a single push, so copying is ruled out.
  TCursorEspera(const TCursorEspera&) = delete;
  TCursorEspera& operator=(const TCursorEspera&) = delete;

private:
  // Decided once at construction, so that the push and the pop agree.
  bool bPv;
};

// The sums of the check over the receivable titles of the customer or group.
class TExposicao
{
public:
  // q and filtro are kept by reference and must outlive this object, while mCliente is copied.
  // mCliente has to carry :Grupo when bGrupo is true and :Cliente otherwise, to match the customer
  // filter built in Condicoes.
  TExposicao(TConsultaSds& q, const TListaTipos& filtro, bool bGrupo, const QVariantMap& mCliente)
      : q(q), filtro(filtro), bGrupo(bGrupo), mCliente(mCliente)
  {}

  // Titles of the statuses (an SQL list) that meet sVencimento; with bVeiculo only those born
  // from a vehicle sale (bClienteDaNota: of the contact's own invoice, as the open-title sums
  // ask).
  double Titulos(const QString& sStatus, const QString& sVencimento, const QVariantMap& mDatas, bool bVeiculo = false,
                 bool bClienteDaNota = false)
  {
    // sStatus and sVencimento are spliced into the command as SQL text, so they must be fixed
    // fragments. The dates they mention go in as parameters through mDatas, which needs one entry
    // for each name used in sVencimento.
    return q.Numero(QStringLiteral("select sum(FTI.VAL_TITULO) from FIN_TITULO FTI where ") +
                        Condicoes(sStatus, sVencimento, bVeiculo, bClienteDaNota),
                    Valores(mDatas));
  }
  // Payments (FIN_TITULO_PAGAMENTO) or returns (FIN_DEVOLUCAO) of those titles.
  double DoTitulo(const QString& sTabela, const QString& sCampo, const QString& sStatus, const QString& sVencimento,
                  const QVariantMap& mDatas, bool bVeiculo = false)
  {
    // The six joined columns together identify the title, so each payment or return row meets its
    // own title and the conditions on FTI decide whether it counts. Table and column names cannot
    // be bound as parameters, hence the arg() call; Condicoes is appended after it and is not
    // scanned for place markers.
    return q.Numero(QStringLiteral("select sum(FDE.%1) from %2 FDE, FIN_TITULO FTI"
                                   " where FTI.EMPRESA = FDE.EMPRESA and FTI.REVENDA = FDE.REVENDA"
                                   " and FTI.TITULO = FDE.TITULO and FTI.DUPLICATA = FDE.DUPLICATA"
                                   " and FTI.CLIENTE = FDE.CLIENTE and FTI.TIPO = FDE.TIPO and ")
                            .arg(sCampo, sTabela) +
                        Condicoes(sStatus, sVencimento, bVeiculo, false),
                    Valores(mDatas));
  }
  // Balance of the partially paid titles (less the vehicle-sale ones): their value less their
  // payments, or their value whole when the payments exceed it. dVeiculos gains the vehicle-sale
  // titles and loses their payments.
  double SaldoParcial(const QString& sVencimento, const QVariantMap& mDatas, double* dVeiculos)
  {
    // Works on four sums, not title by title. With titles of 1000, 200 of them from vehicle sales,
    // and payments of 300, 50 of them on vehicle sales, P is 800, Q is 250 and the result is 550,
    // while dVeiculos gains 150.
    const QString sPP = QStringLiteral("('PP')");
    const double dVeiculoTitulos = Titulos(sPP, sVencimento, mDatas, true);
    const double dVeiculoPagamentos = DoTitulo(QStringLiteral("FIN_TITULO_PAGAMENTO"), QStringLiteral("VAL_PAGAMENTO"),
                                               sPP, sVencimento, mDatas, true);
    // The general sum includes the vehicle-sale titles, since the vehicle condition can only
    // narrow it; taking them off here leaves the other titles.
    double P = Titulos(sPP, sVencimento, mDatas) - dVeiculoTitulos;
    const double Q =
        DoTitulo(QStringLiteral("FIN_TITULO_PAGAMENTO"), QStringLiteral("VAL_PAGAMENTO"), sPP, sVencimento, mDatas) -
        dVeiculoPagamentos;
    // Adds to the caller's running total instead of replacing it, so the variable must be
    // initialised beforehand. Null means the caller does not want the vehicle part.
    if (dVeiculos)
      *dVeiculos += dVeiculoTitulos - dVeiculoPagamentos;
    // Keeps the result from going negative through the subtraction: with P 800 and Q 900 the 800
    // is returned unchanged, and with both at 800 the result is 0.
    if (P >= Q)
      P -= Q;
    return P;
  }

private:
  // Builds the where clause shared by Titulos and DoTitulo. It begins with the customer filter and
  // no leading "and", so it must follow a "where" or an "and"; sVencimento, in contrast, has to
  // bring its own leading " and" or be empty.
  QString Condicoes(const QString& sStatus, const QString& sVencimento, bool bVeiculo, bool bClienteDaNota) const
  {
    QString s = FiltroClienteOuGrupo(QStringLiteral("FTI.CLIENTE"), bGrupo) +
                QStringLiteral(" and FTI.PAGAR_RECEBER = 'R' and FTI.TIPO not in ('BC', 'CX') and FTI.EMPRESA > 0"
                               " and FTI.REVENDA > 0 and FTI.TITULO > 0");
    // An empty filter adds nothing, and then every title type except 'BC' and 'CX' counts.
    if (!filtro.Vazia())
      s += QStringLiteral(" and FTI.TIPO ") + filtro.Condicao();
    s += QStringLiteral(" and FTI.STATUS in ") + sStatus + sVencimento;
    // The condition is built for the alias FTI, the one both callers give to FIN_TITULO.
    if (bVeiculo)
      s += QStringLiteral(" and ") + TituloDeVendaVeiculo(QStringLiteral("FTI"), true, bClienteDaNota);
    return s;
  }
  // Joins the customer or group value with the dates of the call. The names must stay distinct,
  // because a date entry with the same key would replace the customer's.
  QVariantMap Valores(const QVariantMap& mDatas) const
  {
    QVariantMap m = mCliente;
    m.insert(mDatas);
    return m;
  }

  // Borrowed from the function that runs the check, together with filtro; neither is owned here.
  TConsultaSds& q;
  const TListaTipos& filtro;
  bool bGrupo;
  QVariantMap mCliente;
};

// Just the exact text 'S' is a yes. A null column gives an empty text and so counts as no.
bool Sim(const QVariant& v) { return v.toString() == u"S"; }

} // namespace

// Computes the term and overdue totals, derives its own verdict (14 over the limit, otherwise 0)
// and then lets VerificaCreditoClienteA confirm or replace it. The processing date and the
// database come from the application object, not from the two unnamed parameters. Both totals are
// outputs: what the caller had in them is discarded.
int TdmGeralServer::VerificaCreditoClienteB(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                            int Cliente, int Status, const QString& Tipo_Servico_OS,
                                            const QString& /*DataProcessamento*/, const QString& /*BancoDados*/,
                                            double& dPfTotPrazo, double& dPfTotVencido, const QString& pParcelas,
                                            bool pConsideraContatoAtual)
{
  TCursorEspera cursor;
  TConsultaSds q(Sds(QStringLiteral("sdsAux")));
  const TAplicacao& apl = *pPvAplicacao;
  const QDate dProcessamento = apl.DataProcessamento();

  TListaTipos filtro;
  bool bLimiteGrupo = false;
  bool bMensal = false;
  QString sSomaNaoFaturados = QStringLiteral("N");
  // The columns are read by position below, so the select list and the indexes 0 to 6 must change
  // together. The row is that of the application's own company and branch, not of the Empresa and
  // Revenda arguments. Without a row the defaults hold: no type filter, the customer's own limit,
  // no monthly windows and no uninvoiced sales.
  const auto par = q.PrimeiraLinha(
      QStringLiteral("select CONS_LIMITECRED_CARTAO, CONS_LIMITECRED_CHEQUE, CONS_LIMITECRED_CTARECEBER,"
                     " CONS_AD_RECEB_COMPRA_PRAZO, UTILIZAR_LIMITE_GRUPO, LIMITE_CREDITO_MENSAL,"
                     " SOMAR_VENDAS_NAOREALIZADAS from FIN_PARAMETRO where EMPRESA = :Empresa and REVENDA = :Revenda"),
      {{QStringLiteral("Empresa"), apl.Empresa()}, {QStringLiteral("Revenda"), apl.Revenda()}});
  if (par) {
    // 'CF' and 'CP' belong to every filter; with no switch on there is no filter.
    int i = 0;
    // The four codes follow the order of the first four columns, i being the column index. With
    // just the cheque switch at 'S' the filter ends up as CF, CP, CH.
    for (const char* sTipo : {"CT", "CH", "CR", "AD"})
      if (Sim(par->at(size_t(i++))))
        filtro.Adiciona(sTipo);
    if (!filtro.Vazia())
      filtro.lTipos = QStringList{QStringLiteral("CF"), QStringLiteral("CP")} + filtro.lTipos;
    bLimiteGrupo = Sim(par->at(4));
    bMensal = Sim(par->at(5));
    // A null switch leaves the default 'N' in place.
    if (!par->at(6).isNull())
      sSomaNaoFaturados = par->at(6).toString();
  }

  int iGrupo = 0;
  QVariantMap mCliente{{QStringLiteral("Cliente"), Cliente}};
  // The group limit needs a group. A customer whose group number is 0 falls back to the individual
  // limit, and bLimiteGrupo is turned off so that the later queries follow the same choice.
  if (bLimiteGrupo) {
    iGrupo = int(q.Numero(QStringLiteral("select GRUPO_CLIENTE from FAT_CLIENTE where CLIENTE = :Cliente"), mCliente));
    bLimiteGrupo = iGrupo > 0;
    // Replaces the customer key instead of adding to it, as the group queries name :Grupo and not
    // :Cliente.
    if (bLimiteGrupo)
      mCliente = {{QStringLiteral("Grupo"), iGrupo}};
  }
  const auto credito = q.PrimeiraLinha(
      bLimiteGrupo
          ? QStringLiteral("select LIMITE_CREDITO, BLOQUEIO_CREDITO from FAT_GRUPO_CLIENTE"
                           " where GRUPO_CLIENTE = :Grupo")
          : QStringLiteral("select LIMITE_CREDITO, BLOQUEIO_CREDITO from FAT_CLIENTE where CLIENTE = :Cliente"),
      mCliente);
  // With no row the limit is 0 and the block text is empty, which is not "0"; a total above zero
  // then gives 14.
  const double dLimite = credito ? credito->at(0).toDouble() : 0;
  // Trimmed so that a padded column value still compares equal to "0" further down.
  const QString sBloqueio = credito ? credito->at(1).toString().trimmed() : QString();

  // Refers to q and filtro, both local to this function, so filtro has to be complete in content
  // before the first sum is asked for.
  TExposicao exp(q, filtro, bLimiteGrupo, mCliente);
  const QString sEM = QStringLiteral("('EM')");
  const QString sEMCD = QStringLiteral("('EM', 'CD')");
  // Runs the uninvoiced query only when the parameter is 'S'. Group 0 tells
  // BuscaValoresNaoFaturados to look at the single customer.
  auto naoFaturados = [&] {
    return sSomaNaoFaturados == u"S"
               ? BuscaValoresNaoFaturados(Cliente, bLimiteGrupo ? iGrupo : 0, Contato, pConsideraContatoAtual)
               : 0.0;
  };
  // Vehicle-sale amounts are kept out of the totals and collected here; they come back into the
  // overdue total at the end, in one case only.
  double dVeiculos = 0;
  dPfTotPrazo = 0;
  dPfTotVencido = 0;

  // Monthly checking needs instalments to know which windows to look at; without them the check
  // takes the titles from the processing date on.
  if (bMensal && !pParcelas.trimmed().isEmpty()) {
    for (const TParcela& parcela : LeParcelas(pParcelas, false)) {
      // Both ends of the window derive from the instalment's due date: processing on 20 January
      // with an instalment at 30 days gives 19 February.
      const QDate dMes = dProcessamento.addDays(parcela.iDias);
      const QVariantMap mJanela{{QStringLiteral("Inicio"), PrimeiroDiaTdt(dMes)},
                                {QStringLiteral("Fim"), UltimoDiaTdt(dMes)},
                                {QStringLiteral("Data"), dProcessamento}};
      const QString sNaJanela = QStringLiteral(" and FTI.DTA_VENCIMENTO between :Inicio and :Fim");
      // Assigned, not added, so each instalment starts from zero and is measured against the limit
      // on its own. The uninvoiced sales are therefore added again in every pass.
      dPfTotPrazo = exp.Titulos(sEM, sNaJanela, mJanela);
      dPfTotPrazo += naoFaturados();
      dPfTotPrazo -= exp.Titulos(sEM, sNaJanela, mJanela, true, true);
      dPfTotPrazo -=
          exp.DoTitulo(QStringLiteral("FIN_DEVOLUCAO"), QStringLiteral("VAL_DEVOLUCAO"), sEM, sNaJanela, mJanela);
      dPfTotPrazo += exp.SaldoParcial(sNaJanela, mJanela, nullptr);
      const QString sVencidos = QStringLiteral(" and FTI.DTA_VENCIMENTO between :Inicio and :Data");
      const double dVeiculosVencidos = exp.Titulos(sEMCD, sVencidos, mJanela, true);
      dPfTotVencido = exp.Titulos(sEMCD, sVencidos, mJanela) - dVeiculosVencidos;
      dVeiculos += dVeiculosVencidos;
      // Stops at the first window above the limit. Another pass would overwrite dPfTotPrazo and
      // could hide the excess.
      if (dPfTotPrazo > dLimite)
        break;
    }
  } else {
    const QVariantMap mData{{QStringLiteral("Data"), dProcessamento}};
    const QString sAVencer = QStringLiteral(" and FTI.DTA_VENCIMENTO >= :Data");
    // A title due on the processing date itself is still to come; the overdue sums further down
    // use a strict "<" for that reason.
    dPfTotPrazo = exp.Titulos(sEM, sAVencer, mData);
    dPfTotPrazo += naoFaturados();
    dPfTotPrazo -= exp.Titulos(sEM, sAVencer, mData, true, true);
    dPfTotPrazo -= exp.DoTitulo(QStringLiteral("FIN_DEVOLUCAO"), QStringLiteral("VAL_DEVOLUCAO"), sEM, QString(), {});
  }

  dPfTotPrazo += exp.SaldoParcial(QString(), {}, &dVeiculos);

  const QVariantMap mData{{QStringLiteral("Data"), dProcessamento}};
  const QString sVencidos = QStringLiteral(" and FTI.DTA_VENCIMENTO < :Data");
  const double dVeiculosVencidos = exp.Titulos(sEMCD, sVencidos, mData, true);
  dPfTotVencido = exp.Titulos(sEMCD, sVencidos, mData) - dVeiculosVencidos;
  dVeiculos += dVeiculosVencidos;

  // Reaching the limit exactly is accepted: with a limit of 1000, a total of 1000 gives 0 and
  // 1000.01 gives 14. A block text of "0" switches this test off whatever the total.
  const int iProprio = sBloqueio != u"0" && dPfTotPrazo > dLimite ? 14 : 0;
  int iResultado = iProprio;
  // An own verdict of 14 is final unless Status is 4, so the integration module is not consulted
  // in the other cases.
  if (iProprio != 14 || Status == 4) {
    const int iModulo =
        VerificaCreditoClienteA(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status, Tipo_Servico_OS,
                                DateTimeToStr(InicioDoDia(dProcessamento)), apl.BancoDados(), pParcelas);
    // With Status 4 a module answer of 4 wins even over 14; any other positive answer counts only
    // when the own verdict is 0. Own 14, Status 4 and module 3 keeps 14, while own 0 and module 3
    // gives 3. Zero or negative answers change nothing.
    if ((Status == 4 && iModulo == 4) || (iProprio == 0 && iModulo > 0))
      iResultado = iModulo;
  }
  // For this answer the overdue total reported to the caller includes the vehicle-sale amounts set
  // aside above. It happens after the verdict, so it does not influence the result.
  if (iResultado == 4 && Status == 4)
    dPfTotVencido += dVeiculos;
  return iResultado;
}

// Hands the detailed rules to an integration object that lives for this call and works on the
// connection of the sdsAux dataset. Unlike the B variant it applies the date and database texts it
// is given, and it computes no totals of its own.
int TdmGeralServer::VerificaCreditoClienteA(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                            int Cliente, int Status, const QString& Tipo_Servico_OS,
                                            const QString& DataProcessamento, const QString& BancoDados,
                                            const QString& pParcelas)
{
  TdmIntegracaoTrovDMSGeral credito;
  return credito.VerificaCreditoClienteA(Sds(QStringLiteral("sdsAux"))->SQLConnection(), Empresa, Revenda, Contato,
                                         Contador, Nro_OS, Cliente, Status, Tipo_Servico_OS, DataProcessamento,
                                         BancoDados, pParcelas);
}

// Answers 0 when there is nothing to approve: the invoicing customer is the attendance's own, or
// no payment entry has a condition of type 'A'. Otherwise the approval situation decides between 1
// and 4.
int TdmGeralServer::ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                             const QString& Tipo_Servico_os)
{
  TConsultaSds q(Sds(QStringLiteral("sdsAux")));
  // One set of values serves both queries below, each of which names only some of them.
  const QVariantMap mValores{{QStringLiteral("Empresa"), Empresa},
                             {QStringLiteral("Revenda"), Revenda},
                             {QStringLiteral("Contato"), Contato},
                             {QStringLiteral("NroOS"), Nro_os},
                             {QStringLiteral("TipoServicoOS"), Tipo_Servico_os}};
  // Without a work order number the attendance is a counter sale and its customer comes from
  // PEC_PECA_BALCAO, limited to one row in the syntax of the database in use. With a number the
  // customer is read from the contact.
  const int iClienteAtendimento = int(q.Numero(
      Nro_os <= 0 ? TDialetoBanco::DoTipo(pPvAplicacao->BancoDados())
                        .PrimeirasLinhas(QStringLiteral("select CLIENTE_ATENDIMENTO from PEC_PECA_BALCAO where"
                                                        " EMPRESA = :Empresa and REVENDA = :Revenda"
                                                        " and ATENDE_BALCAO = :Contato"),
                                         1)
                  : QStringLiteral("select CLIENTE from CAC_CONTATO where EMPRESA = :Empresa"
                                   " and REVENDA = :Revenda and CONTATO = :Contato"),
      mValores));
  if (ClienteFat == iClienteAtendimento)
    return 0;

  // The text ends inside the where clause, so what follows must start with " and". The test on
  // CP.TIPO_PAGTO drops the entries that found no condition, although the join is a left one.
  const QString sAprovacao = QStringLiteral(" left join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = FP.EMPRESA"
                                            " and CP.CONDICAO = FP.CONDICAO where CP.TIPO_PAGTO = 'A'"
                                            " and FP.EMPRESA = :Empresa and FP.REVENDA = :Revenda");
  // Counter sales keep their entries by contact, work orders by order number and service kind;
  // both tables get the alias FP that the shared text expects.
  const double dEntradas =
      q.Numero(Nro_os <= 0 ? QStringLiteral("select count(*) from OFI_FORMA_PAGAMENTO FP") + sAprovacao +
                                 QStringLiteral(" and FP.CONTATO = :Contato")
                           : QStringLiteral("select count(*) from OFI_FORMA_PAGAMENTO_OS FP") + sAprovacao +
                                 QStringLiteral(" and FP.NRO_OS = :NroOS and FP.TIPO_SERVICO_OS = :TipoServicoOS"),
               mValores);
  if (dEntradas <= 0)
    return 0;

  int iAprovacao = 0;
  // Situations 0 to 3 are moved up by one because 0 already means "nothing to report" to the
  // caller. Situation 2, for instance, returns 3, and a situation outside that range returns 0.
  switch (BuscaSituacaoAprovacao(Empresa, Revenda, Contato, 368, iAprovacao, -1, 0)) {
  case 0: return 1;
  case 1: return 2;
  case 2: return 3;
  case 3: return 4;
  default: return 0;
  }
}

// ---- client half

int TGeralCredito::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                                          int Status, const QString& Tipo_Servico_OS,
                                          const QDateTime& DataProcessamento, const QString& BancoDados,
                                          const QString& pParcelas)
{
  // This overload goes straight to the module's rules; the exposure against the limit is not
  // computed and no totals come back.
  return pPvServidor->VerificaCreditoClienteA(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                              Tipo_Servico_OS, DateTimeToStr(DataProcessamento), BancoDados, pParcelas);
}

// The overload with the two totals runs the full check. The date and database passed here are not
// used by the server method, which takes both from its application object.
int TGeralCredito::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                                          int Status, const QString& Tipo_Servico_OS,
                                          const QDateTime& DataProcessamento, const QString& BancoDados,
                                          double& dPfTotPrazo, double& dPfTotVencido, const QString& pParcelas,
                                          bool pConsideraContatoAtual)
{
  return pPvServidor->VerificaCreditoClienteB(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                              Tipo_Servico_OS, DateTimeToStr(DataProcessamento), BancoDados,
                                              dPfTotPrazo, dPfTotVencido, pParcelas, pConsideraContatoAtual);
}

bool TGeralCredito::ValidaClienteBloqueadoParaDesconto(int Cliente)
{
  // A missing customer number counts as not blocked and costs no query.
  if (Cliente <= 0)
    return false;
  const TResultadoConsulta r =
      Conexao().Consulta(QStringLiteral("select BLOQUEADO_PARA_DESCONTO from FAT_CLIENTE where CLIENTE = :Cliente"),
                         {{QStringLiteral("Cliente"), Cliente}});
  return r.Texto(0, QStringLiteral("BLOQUEADO_PARA_DESCONTO")) == u"S";
}

void TGeralCredito::ValidaClienteBloqueadoParaDescontoAviso(int Cliente)
{
  // Merely informs: nothing is returned, so a caller that has to stop the discount must ask
  // ValidaClienteBloqueadoParaDesconto itself.
  if (ValidaClienteBloqueadoParaDesconto(Cliente))
    MensagemDlgAplicacao(QStringLiteral("Cliente Bloqueado Para Desconto!\rFaturamento > Manutenção de Clientes > "
                                        "Cadastro de Clientes, aba Crédito"),
                         mtWarning, mbOK);
}
