/*
 * Decides whether a customer's credit lets a counter visit or workshop order go ahead, answering 0
 * to let it pass or the code of the rule that stops it. It reads the dealership's switches,
 * settles on the customer or its group, then applies the block, the limit, the unpaid titles and
 * the time since the last movement; a later rule can overwrite the code of an earlier one. The
 * queries share one dataset whose BeforeOpen hook uses sPbBanco and iPbRevenda, so both must be
 * set before the first query.
 */
#include "modules/geral/credito/IntegracaoTrovDMSGeral.h"

#include "modules/geral/credito/CreditoSQL.h"

#include "app/Datas.h"
#include "db/ParametrosNoTexto.h"
#include "db/SQLDataSet.h"

#include <map>

namespace {

// Only an exact "S" turns a switch on; a null, a blank or a lower-case "s" leaves it off.
bool MarcadoSim(const QVariant& v) { return v.toString() == u"S"; }

// The switches of FIN_PARAMETRO the credit rules read; a missing row leaves every rule off.
struct TParametrosFinanceiros
{
  bool bLimiteGrupo = false;
  bool bLimiteMensal = false;
  TListaTipos listaA; // card, cheque, receivable: the limit sums
  TListaTipos listaB; // cheque, receivable: overdue titles and returned cheques
  int iDiasBloqueio = -1;
  bool bDiasBalcao = false;
  bool bDiasOficina = false;
  // Tells a null DIAS_BLOQUEIO_CREDITO from a 0, since toInt gives 0 for both: with 0 days any
  // overdue title can block, with null none does by its age.
  bool bTemDias = false;
};

TParametrosFinanceiros LeParametros(TConsultaSds& q, const QVariantMap& mEmpRev)
{
  TParametrosFinanceiros par;
  const QString sSemTipos = QStringLiteral("NOT IN ('CR', 'CT', 'CH','AD','BC','CX','CP')");
  par.listaA.sSemTipos = sSemTipos;
  par.listaB.sSemTipos = sSemTipos;
  const auto linha =
      q.PrimeiraLinha(QStringLiteral("select UTILIZAR_LIMITE_GRUPO, LIMITE_CREDITO_MENSAL, CONS_LIMITECRED_CARTAO,"
                                     " CONS_LIMITECRED_CHEQUE, CONS_LIMITECRED_CTARECEBER, DIAS_BLOQUEIO_CREDITO,"
                                     " DIAS_BLOQUEIO_CREDITO_BALCAO, DIAS_BLOQUEIO_CREDITO_OFICINA"
                                     " from FIN_PARAMETRO where EMPRESA = :Empresa and REVENDA = :Revenda"),
                      mEmpRev);
  if (!linha)
    return par;
  const std::vector<QVariant>& v = *linha;
  par.bLimiteGrupo = MarcadoSim(v[0]);
  par.bLimiteMensal = MarcadoSim(v[1]);
  // Cards enter only the limit list, while cheques and receivables enter both. With S, N and S in
  // the three switches, listaA receives CT and CR, and listaB only CR.
  if (MarcadoSim(v[2]))
    par.listaA.Adiciona("CT");
  if (MarcadoSim(v[3])) {
    par.listaA.Adiciona("CH");
    par.listaB.Adiciona("CH");
  }
  if (MarcadoSim(v[4])) {
    par.listaA.Adiciona("CR");
    par.listaB.Adiciona("CR");
  }
  par.bTemDias = !v[5].isNull();
  par.iDiasBloqueio = v[5].toInt();
  par.bDiasBalcao = MarcadoSim(v[6]);
  par.bDiasOficina = MarcadoSim(v[7]);
  return par;
}

// The exposure sums of the limit rule on one module dataset, for the customer or group.
class TLimiteCredito
{
public:
  // q and par are kept by reference and must outlive the object, while the key map is copied.
  // bGrupo and the map have to agree: the group's key when it is true, the customer's otherwise.
  TLimiteCredito(TConsultaSds& q, const TParametrosFinanceiros& par, bool bGrupo, const QVariantMap& mCliente)
      : q(q), par(par), bGrupo(bGrupo), mCliente(mCliente)
  {}

  // Titles T − (payments P + returns D) + returned cheques C over every due date.
  double ExposicaoTotal()
  {
    const double T = q.Numero(SomaTitulos(QString()), mCliente);
    const double P = q.Numero(QStringLiteral("select sum(FTP.VAL_PAGAMENTO) from FIN_TITULO_PAGAMENTO FTP where ") +
                                  FiltroClienteOuGrupo(QStringLiteral("FTP.CLIENTE"), bGrupo) +
                                  QStringLiteral(" and FTP.TIPO ") + par.listaA.Condicao() +
                                  QStringLiteral(" and not ") + LinhaDeTituloDeVendaVeiculo(QStringLiteral("FTP")),
                              mCliente);
    const double D =
        q.Numero(SomaLinhas(QStringLiteral("FIN_DEVOLUCAO"), QStringLiteral("VAL_DEVOLUCAO"), par.listaA), mCliente);
    const double C = q.Numero(
        SomaLinhas(QStringLiteral("FIN_DEVOLUCAO_CHEQUE"), QStringLiteral("VAL_DEVOLUCAO"), par.listaB), mCliente);
    // Payments and returns lower the exposure and returned cheques raise it again: titles of
    // 10000, payments of 4000, returns of 500 and cheques of 200 give 5700. Cheques are filtered
    // by listaB, so the card switch does not touch them.
    return T - (P + D) + C;
  }

  // The same for the titles due between dInicio and dFim (both included); the payments are
  // those of the titles due in the month.
  double ExposicaoDoMes(const QDate& dInicio, const QDate& dFim)
  {
    QVariantMap m = mCliente;
    m.insert(QStringLiteral("Inicio"), dInicio);
    m.insert(QStringLiteral("Fim"), dFim);
    // The condition names the alias FTI, so it fits only statements that contain the title:
    // SomaTitulos and SomaDoTitulo. A payment counts by the due date of its title, not by its own
    // day: a title due in March and paid in May lowers March.
    const QString sNoMes = QStringLiteral(" and FTI.DTA_VENCIMENTO between :Inicio and :Fim");
    const double T = q.Numero(SomaTitulos(sNoMes), m);
    const double P = q.Numero(
        SomaDoTitulo(QStringLiteral("FIN_TITULO_PAGAMENTO"), QStringLiteral("VAL_PAGAMENTO"), par.listaA, sNoMes), m);
    const double D =
        q.Numero(SomaDoTitulo(QStringLiteral("FIN_DEVOLUCAO"), QStringLiteral("VAL_DEVOLUCAO"), par.listaA, sNoMes), m);
    const double C = q.Numero(
        SomaDoTitulo(QStringLiteral("FIN_DEVOLUCAO_CHEQUE"), QStringLiteral("VAL_DEVOLUCAO"), par.listaB, sNoMes), m);
    return T - (P + D) + C;
  }

private:
  QString SomaTitulos(const QString& sCondicao) const
  {
    return QStringLiteral("select sum(FTI.VAL_TITULO) from FIN_TITULO FTI where ") +
           FiltroClienteOuGrupo(QStringLiteral("FTI.CLIENTE"), bGrupo) +
           QStringLiteral(" and FTI.STATUS <> 'CA'   and FTI.TIPO  ") + par.listaA.Condicao() + sCondicao +
           QStringLiteral(" and not ") + TituloDeVendaVeiculo(QStringLiteral("FTI"));
  }

  // Returns (or returned cheques) of any title, left out when their title is a vehicle sale's.
  QString SomaLinhas(const QString& sTabela, const QString& sCampo, const TListaTipos& lista) const
  {
    return QStringLiteral("select sum(FDE.%1) from %2 FDE where ").arg(sCampo, sTabela) +
           FiltroClienteOuGrupo(QStringLiteral("FDE.CLIENTE"), bGrupo) + QStringLiteral(" and FDE.TIPO ") +
           lista.Condicao() + QStringLiteral(" and not ") + LinhaDeTituloDeVendaVeiculo(QStringLiteral("FDE"));
  }

  // Rows of a table keyed like the titles, joined to their title, which must meet sCondicao and
  // not be a vehicle sale's.
  QString SomaDoTitulo(const QString& sTabela, const QString& sCampo, const TListaTipos& lista,
                       const QString& sCondicao) const
  {
    // The join compares all six columns that tie a row to its title; with fewer, a row could match
    // several titles and be added more than once. A row without a matching title is left out.
    return QStringLiteral("select sum(FDE.%1) from %2 FDE, FIN_TITULO FTI"
                          " where FTI.EMPRESA = FDE.EMPRESA and FTI.REVENDA = FDE.REVENDA and FTI.TITULO = FDE.TITULO"
                          " and FTI.DUPLICATA = FDE.DUPLICATA and FTI.CLIENTE = FDE.CLIENTE and FTI.TIPO = FDE.TIPO"
                          " and ")
               .arg(sCampo, sTabela) +
           FiltroClienteOuGrupo(QStringLiteral("FDE.CLIENTE"), bGrupo) + QStringLiteral(" and FDE.TIPO ") +
           lista.Condicao() + sCondicao + QStringLiteral(" and not ") + TituloDeVendaVeiculo(QStringLiteral("FTI"));
  }

  TConsultaSds& q;
  const TParametrosFinanceiros& par;
  bool bGrupo;
  QVariantMap mCliente;
};

} // namespace

TdmIntegracaoTrovDMSGeral::TdmIntegracaoTrovDMSGeral(QObject* pOwner) : TDataModule(pOwner)
{
  sdsAux = new TSQLDataSet(this);
  sdsAux->setObjectName(QStringLiteral("sdsAux"));
  sdsAux->BeforeOpen = [this](TSQLDataSet* d) { sdsPadraoBeforeOpen(d); };
}

TdmIntegracaoTrovDMSGeral::TdmIntegracaoTrovDMSGeral(TSQLConnection* Conexao, const QString& sBanco, int iRevenda,
                                                     QObject* pOwner)
    : TdmIntegracaoTrovDMSGeral(pOwner)
{
  sPbBanco = sBanco;
  iPbRevenda = iRevenda;
  sdsAux->SetSQLConnection(Conexao);
}

void TdmIntegracaoTrovDMSGeral::sdsPadraoBeforeOpen(TSQLDataSet* DataSet)
{
  EscreveParametrosNoTexto(DataSet, {sPbBanco, iPbRevenda, true});
}

// Several rules may fail but one code comes back: 10 to 13 from the block, 1 or 2 from the credit
// situation, 3 above the limit, 4 or 8 from unpaid titles, 9 for a long absence. Status decides
// whether an approval is looked for and when the titles are checked.
int TdmIntegracaoTrovDMSGeral::VerificaCreditoClienteA(TSQLConnection* Conexao, int Empresa, int Revenda, int Contato,
                                                       int Contador, int Nro_OS, int Cliente, int Status,
                                                       const QString& Tipo_Servico_OS, const QString& DataProcessamento,
                                                       const QString& BancoDados, const QString& pParcelas)
{
  sPbBanco = BancoDados;
  iPbRevenda = Revenda;
  sdsAux->BeforeOpen = [this](TSQLDataSet* d) { sdsPadraoBeforeOpen(d); };
  sdsAux->SetSQLConnection(Conexao);
  const QDate dProcessamento = DataDoTexto(DataProcessamento);

  TConsultaSds q(sdsAux);
  const QVariantMap mEmpRev{{QStringLiteral("Empresa"), Empresa}, {QStringLiteral("Revenda"), Revenda}};
  QVariantMap mVisita = mEmpRev;
  mVisita.insert(QStringLiteral("Contato"), Contato);
  mVisita.insert(QStringLiteral("Contador"), Contador);
  mVisita.insert(QStringLiteral("NroOS"), Nro_OS);
  mVisita.insert(QStringLiteral("TipoServicoOS"), Tipo_Servico_OS);
  int iResultado = 0;

  // The value "O" matters to two later rules: it picks the workshop's switch for the overdue days
  // and it turns on the absence check. Any other value is treated as the counter.
  const QString sDepartamento = q.Texto(
      QStringLiteral("select D.IDENTIFICACAO from GER_DEPARTAMENTO D, OFI_ATENDIMENTO O"
                     " where O.EMPRESA = :Empresa and O.REVENDA = :Revenda and O.CONTATO = :Contato"
                     " and D.EMPRESA = O.EMPRESA and D.REVENDA = O.REVENDA and D.DEPARTAMENTO = O.DEPARTAMENTO"),
      mVisita);

  // An approved request of the order's contact (or of the contact) lets everything through.
  if (Status == 3) {
    const QString sContato = Nro_OS > 0 ? QStringLiteral("(select OS.CONTATO from OFI_ORDEM_SERVICO OS"
                                                         " where OS.EMPRESA = :Empresa and OS.REVENDA = :Revenda"
                                                         " and OS.NRO_OS = :NroOS)")
                                        : QStringLiteral(":Contato");
    // Only the request with the highest APROVACAO counts: if number 7 was approved and a later
    // number 9 was not, the check goes on. With an order, the contact comes from the order itself
    // and not from the Contato argument.
    const QString sAprovado =
        q.Texto(QStringLiteral("select GA.APROVADO from GER_APROVACAO GA where GA.EMPRESA = :Empresa"
                               " and GA.REVENDA = :Revenda and GA.APROVACAO = (select max(GX.APROVACAO)"
                               " from GER_APROVACAO GX where GX.EMPRESA = :Empresa and GX.REVENDA = :Revenda"
                               " and GX.CONTATO = ") +
                    sContato + u')',
                mVisita);
    if (sAprovado == u"S")
      return 0;
  }

  const TParametrosFinanceiros par = LeParametros(q, mEmpRev);
  bool bGrupo = false;
  QVariantMap mCliente{{QStringLiteral("Cliente"), Cliente}};
  if (par.bLimiteGrupo) {
    const int iGrupo =
        int(q.Numero(QStringLiteral("select GRUPO_CLIENTE from FAT_CLIENTE where CLIENTE = :Cliente"), mCliente));
    if (iGrupo > 0) {
      bGrupo = true;
      mCliente = {{QStringLiteral("Grupo"), iGrupo}};
    }
  }

  const auto credito =
      q.PrimeiraLinha(bGrupo ? QStringLiteral("select SITUACAO_CREDITO, BLOQUEIO_CREDITO, CONCEITO, LIMITE_CREDITO"
                                              " from FAT_GRUPO_CLIENTE where GRUPO_CLIENTE = :Grupo")
                             : QStringLiteral("select SITUACAO_CREDITO, BLOQUEIO_CREDITO, CONCEITO, LIMITE_CREDITO"
                                              " from FAT_CLIENTE where CLIENTE = :Cliente"),
                      mCliente);
  // A customer or group with no row gets an empty block. Like a "0", that passes over the whole
  // credit part below, limit and overdue titles included, and leaves only the absence rule.
  const QString sSituacao = credito ? credito->at(0).toString().trimmed() : QString();
  const QString sBloqueio = credito ? credito->at(1).toString().trimmed() : QString();
  const double dLimite = credito ? credito->at(3).toDouble() : 0;

  if (!sBloqueio.isEmpty() && sBloqueio != u"0") {
    // A "1" has no code here: it enters the branch with the result still 0 and leaves the decision
    // to the rules that follow, whereas a "3" starts with 11.
    static const std::map<QChar, int> mCodigos{{u'2', 10}, {u'3', 11}, {u'4', 12}, {u'5', 13}};
    if (const auto it = mCodigos.find(sBloqueio.front()); it != mCodigos.end())
      iResultado = it->second;

    const QString sCondicaoCredito = QStringLiteral(" and CP.EMPRESA = FP.EMPRESA and CP.CONDICAO = FP.CONDICAO"
                                                    " and CP.TIPO_PAGTO in ('P', 'F', 'N')");
    // An entry in either table is enough, but its condition counts only when TIPO_PAGTO is P, F or
    // N. Without one, neither the situation nor the limit is checked. The second query runs only
    // when the first finds nothing.
    const bool bPagamentoCredito =
        q.Numero(QStringLiteral("select count(*) from OFI_FORMA_PAGAMENTO FP, FAT_CONDICAO_PAGAMENTO CP"
                                " where FP.EMPRESA = :Empresa and FP.REVENDA = :Revenda and FP.CONTATO = :Contato"
                                " and FP.CONTADOR = :Contador") +
                     sCondicaoCredito,
                 mVisita) > 0 ||
        q.Numero(QStringLiteral("select count(*) from OFI_FORMA_PAGAMENTO_OS FP, FAT_CONDICAO_PAGAMENTO CP"
                                " where FP.EMPRESA = :Empresa and FP.REVENDA = :Revenda and FP.NRO_OS = :NroOS"
                                " and FP.TIPO_SERVICO_OS = :TipoServicoOS") +
                     sCondicaoCredito,
                 mVisita) > 0;

    // These replace the block's own code: block "3" with situation "0" goes from 11 to 1.
    // Situation "1" adds no code when the block is "1".
    if (bPagamentoCredito && sSituacao == u"0")
      iResultado = 1;
    else if (bPagamentoCredito && sSituacao == u"1" && sBloqueio != u"1")
      iResultado = 2;

    if (bPagamentoCredito) {
      TLimiteCredito limite(q, par, bGrupo, mCliente);
      if (par.bLimiteMensal && !pParcelas.trimmed().isEmpty()) {
        const std::vector<TParcela> vParcelas = LeParcelas(pParcelas, true);
        for (const TParcela& parcela : vParcelas) {
          const QDate dVencimento = dProcessamento.addDays(parcela.iDias);
          const QDate dInicio = PrimeiroDiaTdt(dVencimento);
          const QDate dFim = UltimoDiaTdt(dVencimento);
          // The instalments planned for the same month join its exposure.
          double dPlanejado = 0;
          // The instalment under test is part of this loop, so its value is not added apart. From
          // 1 March, instalments of 300 at 10 and 20 days fall on 11 and 21 March and give 600 for
          // either.
          for (const TParcela& outra : vParcelas)
            if (const QDate d = dProcessamento.addDays(outra.iDias); d >= dInicio && d <= dFim)
              dPlanejado += outra.dValor;
          // Reaching the limit exactly still passes. One month above it is enough, so the
          // remaining instalments are not looked at.
          if (limite.ExposicaoDoMes(dInicio, dFim) + dPlanejado > dLimite) {
            iResultado = 3;
            break;
          }
        }
      } else {
        // The plan value: the visit's entries and the order's entries, added.
        const double dPlano =
            q.Numero(QStringLiteral("select sum(VALOR) from OFI_FORMA_PAGAMENTO where EMPRESA = :Empresa"
                                    " and REVENDA = :Revenda and CONTATO = :Contato and CONTADOR = :Contador"
                                    " and ORIGEM   = 'P'"),
                     mVisita) +
            q.Numero(QStringLiteral("select sum(VALOR) from OFI_FORMA_PAGAMENTO_OS where EMPRESA = :Empresa"
                                    " and REVENDA = :Revenda and NRO_OS = :NroOS and TIPO_SERVICO_OS = :TipoServicoOS"
                                    " and ORIGEM   = 'G'"),
                     mVisita);
        // With a limit of 5000 and an exposure of 4200, a plan of 800 passes and one of 801 gives
        // 3, in place of any earlier code.
        if (limite.ExposicaoTotal() + dPlano > dLimite)
          iResultado = 3;
      }
    }

    // Status 1 and 4 look at the titles whatever the payment, 2 and 3 only when there is an entry
    // paid on credit; any other status skips the check.
    if (Status == 1 || Status == 4 || ((Status == 2 || Status == 3) && bPagamentoCredito)) {
      int iDias = -1;
      if (par.bTemDias)
        iDias = (sDepartamento == u"O" ? par.bDiasOficina : par.bDiasBalcao) ? par.iDiasBloqueio : -1;
      QVariantMap m = mCliente;
      m.insert(QStringLiteral("Data"), dProcessamento);
      // An aggregate without "group by" gives one row even when no title matches, so at(0) can be
      // taken directly and a null means nothing is overdue. The comparison is strict: a title due
      // on the processing date is not yet late.
      const QVariant vVencimento =
          q.PrimeiraLinha(QStringLiteral("select min(FTI.DTA_VENCIMENTO) from FIN_TITULO FTI where ") +
                              FiltroClienteOuGrupo(QStringLiteral("FTI.CLIENTE"), bGrupo) +
                              QStringLiteral(" and FTI.STATUS in ('EM', 'PP', 'CD') and FTI.TIPO ") +
                              par.listaB.Condicao() + QStringLiteral(" and FTI.DTA_VENCIMENTO < :Data"),
                          m)
              ->at(0);
      // The oldest unpaid title decides. Due on 1 March and processed on 11 March, it is 10 days
      // late, which blocks with a setting of 10 and passes with 11. An iDias of -1 means the age
      // test is off.
      if (!vVencimento.isNull() && iDias >= 0 &&
          std::max<qint64>(0, vVencimento.toDate().daysTo(dProcessamento)) >= iDias)
        iResultado = 4;
      // A title with STATUS 'CD' stops the customer whatever its due date. The age block keeps
      // precedence, but 8 does replace the codes of the block, the situation and the limit.
      if (iResultado != 4 &&
          q.Numero(QStringLiteral("select count(*) from FIN_TITULO FTI where ") +
                       FiltroClienteOuGrupo(QStringLiteral("FTI.CLIENTE"), bGrupo) +
                       QStringLiteral(" and FTI.STATUS = 'CD' and FTI.TIPO ") + par.listaB.Condicao(),
                   mCliente) > 0)
        iResultado = 8;
    }
  }

  // A workshop visit of a customer that has not come for too long.
  const auto oficina =
      q.PrimeiraLinha(QStringLiteral("select BLOQUEAR_CLIENTE_SEM_CREDITO, BLOQUEAR_SEM_ORCAMENTO,"
                                     " BLOQUEAR_PF_SEM_PASSAGEM, BLOQUEAR_PJ_SEM_PASSAGEM"
                                     " from OFI_PARAMETRO where EMPRESA = :Empresa and REVENDA = :Revenda"),
                      mEmpRev);
  int iDiasPessoa = 0;
  int iDiasEmpresa = 0;
  if (oficina && (MarcadoSim(oficina->at(0)) || MarcadoSim(oficina->at(1)))) {
    iDiasPessoa = oficina->at(2).toInt();
    iDiasEmpresa = oficina->at(3).toInt();
  }
  if (sDepartamento == u"O") {
    // Asks by the customer with a map of its own, because mCliente may by now hold only the
    // group's key.
    const auto cliente =
        q.PrimeiraLinha(QStringLiteral("select DTA_ULTIMO_MOVIMENTO, FISJUR from FAT_CLIENTE where CLIENTE = :Cliente"),
                        {{QStringLiteral("Cliente"), Cliente}});
    if (cliente) {
      // A customer that never moved counts from the zero date.
      const QDate dUltimo = cliente->at(0).isNull() ? Utilitarios::DataZero() : cliente->at(0).toDate();
      const QString sFisJur = cliente->at(1).toString().trimmed();
      const int iDias = sFisJur == u"F" ? iDiasPessoa : sFisJur == u"J" ? iDiasEmpresa : 0;
      // The setting itself still passes: with 180 days, an absence of 180 is accepted and one of
      // 181 gives 9. A FISJUR other than F or J has 0 days and is not checked. As the last rule, 9
      // replaces any other code.
      if (iDias > 0 && dUltimo.daysTo(dProcessamento) > iDias)
        iResultado = 9;
    }
  }
  return iResultado;
}
