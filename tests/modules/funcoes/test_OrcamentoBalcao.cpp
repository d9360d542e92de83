/*
 * Runs two routines of the shared functions object against a test database: the search for a
 * budget with enough value left, and the return of pending counter parts to their stock batches.
 * Each test inserts its rows by SQL, calls the routine, then checks the return value, the
 * by-reference budget number or the tables as read back. The fixtures keep this short by fixing
 * company 1, dealership 1 and department 9 unless a test varies them. Rows must exist before the
 * call, and in the counter tests it matters whether a transaction is already open when the routine
 * starts.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

#include "modules/geral/MsgErro.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {

// Fixture for the budget search. Its helpers write budgets, entries and requests, and Disponivel
// asks for the value left.
class Orcamento : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    // The two origins differ only in the automatic balance flag, so a request under origin 4 can
    // show that the flag decides whether it is deducted.
    Executa({u"INSERT INTO FIN_ORIGEM (EMPRESA, ORIGEM, PROCESSO_AUTOMATICO_SALDO) VALUES (1, 3, 'S')"_qs,
             u"INSERT INTO FIN_ORIGEM (EMPRESA, ORIGEM, PROCESSO_AUTOMATICO_SALDO) VALUES (1, 4, 'N')"_qs});
  }
  // Writes the budget header and one value row together. A second value row for the same budget
  // therefore has to be inserted separately, as OrcamentoPorFornecedor does. A default vFornecedor
  // is an invalid QVariant and becomes NULL, a row tied to no supplier.
  void Orcamento_(int iOrcamento, const QString& sStatus, double dValor, int iOrigem = 3, QVariant vFornecedor = {})
  {
    Executa(
        {u"INSERT INTO GMA_ORCAMENTO (EMPRESA, REVENDA, ORCAMENTO, STATUS) VALUES (1, 1, %1, '%2')"_qs.arg(iOrcamento)
             .arg(sStatus),
         u"INSERT INTO GMA_ORCAMENTO_VALORES (EMPRESA, REVENDA, ORCAMENTO, ORIGEM, DEPARTAMENTO, FORNECEDOR, VALOR)"
         " VALUES (1, 1, %1, %2, 9, %3, %4)"_qs.arg(iOrcamento)
             .arg(iOrigem)
             .arg(vFornecedor.isValid() ? vFornecedor.toString() : u"NULL"_qs)
             .arg(dValor, 0, 'f', 2)});
  }
  // The sign lives in sNatureza, "-" lowering and "+" raising the budget, so dValor is passed as a
  // positive amount.
  void Lancamento(int iOrcamento, int iLancamento, const QString& sNatureza, double dValor, int iOrigem = 3)
  {
    Executa({u"INSERT INTO GMA_ORCAMENTO_LCTOS (EMPRESA, REVENDA, ORCAMENTO, LANCAMENTO, ORIGEM, DEPARTAMENTO, "
             "NATUREZA, VALOR) VALUES (1, 1, %1, %2, %3, 9, '%4', %5)"_qs.arg(iOrcamento)
                 .arg(iLancamento)
                 .arg(iOrigem)
                 .arg(sNatureza)
                 .arg(dValor, 0, 'f', 2)});
  }
  // A request item of value x quantity, approved or not.
  void Solicitacao(int iSolicitacao, QVariant vOrcamento, QVariant vOrcamentoEmp, int iSituacao, double dUnitario,
                   double dQuantidade, bool bAprovada, int iOrigem = 3, int iFornecedor = 0)
  {
    // Yields the bare word NULL for an invalid QVariant, so that {} in a call means no budget in
    // that column.
    auto nulo = [](const QVariant& v) { return v.isValid() ? v.toString() : u"NULL"_qs; };
    // A request can point to its budget in two places: ORCAMENTO on the header or ORCAMENTO_EMP on
    // the item. Material 500 and entry 1 are fixed, so each request has a single item.
    Executa({u"INSERT INTO GMA_SOLICITACAO (EMPRESA, REVENDA, SOLICITACAO, ORCAMENTO, ORIGEM, DEPARTAMENTO, "
             "FORNECEDOR) VALUES (1, 1, %1, %2, %3, 9, %4)"_qs.arg(iSolicitacao)
                 .arg(nulo(vOrcamento))
                 .arg(iOrigem)
                 .arg(iFornecedor),
             u"INSERT INTO GMA_SOLICITACAO_MATERIAL (EMPRESA, REVENDA, SOLICITACAO, MATERIAL, LANCAMENTO, "
             "VALOR_UNITARIO, QTD_SOLICITADA, SITUACAO, ORCAMENTO_EMP) VALUES (1, 1, %1, 500, 1, %2, %3, %4, %5)"_qs
                 .arg(iSolicitacao)
                 .arg(dUnitario, 0, 'f', 2)
                 .arg(dQuantidade, 0, 'f', 3)
                 .arg(iSituacao)
                 .arg(nulo(vOrcamentoEmp))});
    // Approval is the existence of this row, not a flag on the item. Its key must repeat the
    // item's material 500 and entry 1.
    if (bAprovada)
      Executa({u"INSERT INTO GMA_SOLICITACAO_MATERIAL_APROV (EMPRESA, REVENDA, SOLICITACAO, MATERIAL, LANCAMENTO, "
               "USUARIO) VALUES (1, 1, %1, 500, 1, 1)"_qs.arg(iSolicitacao)});
  }
  // iOrcamento goes in and out: 0 searches the budgets and receives the number of the one chosen,
  // while another number confines the search to that budget. The result is the whole value left in
  // the budget, not the amount asked for.
  double Disponivel(double dValor, int& iOrcamento, int iFornecedor = 0)
  {
    return Funcoes().VerificarValorDisponivelEmpenho(3, 9, iFornecedor, 1, 1, dValor, iOrcamento);
  }
};

class Balcao : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    // Records each notice as "form title|text" so that tests can compare both parts in one string.
    geral.ExibeAvisoErro = [this](TfrmMsgErro& frm) {
      lAvisos << frm.labFormulario->text() + u'|' + frm.memoLog->toPlainText();
    };
    // The contacts sit around the limits of 15 March: 900 has a time of day, so comparing with the
    // bare date would miss it; 901 falls on the very midnight that ends the day; 902 is on the day
    // but in dealership 2.
    Executa(
        {u"INSERT INTO FAT_FRENTE_CAIXA (EMPRESA, REVENDA, CAIXA) VALUES (1, 1, 5)"_qs,
         u"INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO) VALUES (1, 1, 900, '2024-03-15 10:30:00')"_qs,
         u"INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO) VALUES (1, 1, 901, '2024-03-16 00:00:00')"_qs,
         u"INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO) VALUES (1, 2, 902, '2024-03-15 09:00:00')"_qs});
    // Three batches that differ only in ORDEM_ITEM_NF, each starting at 10, so any change in a
    // balance names the batch that was touched.
    for (int iOrdem : {1, 2, 3})
      Executa({u"INSERT INTO PEC_PECA_DUAS_TRIBUTACOES (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
               "TIPO_TRANSACAO, CONTADOR, ORDEM_ITEM_NF, QTDE_SALDO) VALUES (1, 1, 777, '1', 'E11', 1, %1, 10)"_qs.arg(
                   iOrdem)});
  }
  // A counter part of the attendance drawn from batch iOrdem (none: NULL invoice).
  void Peca(int iContato, int iSequencia, double dQuantidade, const QString& sSituacao, int iOrdem, int iRevenda = 1)
  {
    // Only the invoice number turns NULL when iOrdem is 0; the other batch columns stay filled.
    // The quantity keeps three decimals so that a value such as 1.004 reaches the table unrounded.
    Executa({u"INSERT INTO PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, SEQUENCIA, QUANTIDADE, SITUACAO, "
             "EMPRESA_NOTA_FISCAL_E, REVENDA_NOTA_FISCAL_E, NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, "
             "TIPO_TRANSACAO_E, CONTADOR_E, ORDEM_ITEM_NF_E) VALUES (1, %1, %2, %3, %4, '%5', 1, 1, %6, '1', 'E11', "
             "1, %7)"_qs.arg(iRevenda)
                 .arg(iContato)
                 .arg(iSequencia)
                 .arg(dQuantidade, 0, 'f', 3)
                 .arg(sSituacao)
                 .arg(iOrdem > 0 ? u"777"_qs : u"NULL"_qs)
                 .arg(iOrdem)});
  }
  // The ordering is needed because the tests compare whole lists, one "batch|balance" text per
  // row.
  QStringList Saldos()
  {
    return Linhas(u"select ORDEM_ITEM_NF, QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES order by ORDEM_ITEM_NF"_qs);
  }
  QStringList PecasBalcao()
  {
    return Linhas(u"select REVENDA, ATENDE_BALCAO, SEQUENCIA from PEC_PECA_BALCAO order by REVENDA, ATENDE_BALCAO, "
                  "SEQUENCIA"_qs);
  }
  // Filled by the hook set in SetUp. GoogleTest builds a new fixture for each test, so it starts
  // empty every time.
  QStringList lAvisos;
};

} // namespace

TEST_F(Orcamento, ValorDisponivel)
{
  // Budget 1: 1000.00 - 100.00 + 50.00 - the approved requests of automatic origins in the
  // states that commit value (2 x 100.00 by the request's budget, 1 x 40.00 by the item's).
  Orcamento_(1, u"P"_qs, 1000);
  Lancamento(1, 1, u"-"_qs, 100);
  Lancamento(1, 2, u"+"_qs, 50);
  Lancamento(1, 3, u"-"_qs, 999, 4); // another origin
  Solicitacao(10, 1, {}, 2, 100, 2, true);
  // Has no budget on the header, so its 40.00 is found only through the item's ORCAMENTO_EMP.
  Solicitacao(11, {}, 1, 12, 40, 1, true);
  // The rows from here on must not count. Deducting just one of the 300.00 requests would leave
  // 410 and make the 700 case fail.
  Solicitacao(12, 1, {}, 2, 300, 1, false); // not approved
  Solicitacao(13, 1, {}, 1, 300, 1, true);  // state that commits nothing
  Solicitacao(14, 1, {}, 13, 300, 1, true);
  Solicitacao(15, 1, {}, 5, 300, 1, true, 4); // origin without automatic balance
  // Comes to 710.00.
  const double dDisponivel = 1000 - 100 + 50 - 200 - 40;

  struct TCaso
  {
    double dSolicitado;
    int iOrcamentoAntes;
    double dEsperado;
    int iOrcamentoDepois;
  };
  // The limit is strict: 709.99 is below 710 and selects budget 1, while 710 itself gets 0 and
  // leaves the number alone.
  const TCaso aCasos[] = {
      {700, 0, dDisponivel, 1},
      {dDisponivel, 0, 0, 0}, // exactly the available value: not chosen
      {dDisponivel - 0.01, 0, dDisponivel, 1},
      {dDisponivel, 8, 0, 8}, // none: the number given stays
      {100, 1, dDisponivel, 1},
      {100, 2, 0, 2}, // only the budget given
  };
  for (const TCaso& c : aCasos) {
    // A fresh copy per case, because the call may overwrite it.
    int iOrcamento = c.iOrcamentoAntes;
    EXPECT_NEAR(Disponivel(c.dSolicitado, iOrcamento), c.dEsperado, 0.001) << c.dSolicitado << " " << c.iOrcamentoAntes;
    EXPECT_EQ(iOrcamento, c.iOrcamentoDepois) << c.dSolicitado << " " << c.iOrcamentoAntes;
  }
}

TEST_F(Orcamento, PrimeiroOrcamentoQueComporta)
{
  Orcamento_(1, u"P"_qs, 500);
  Orcamento_(2, u"P"_qs, 2000);
  Orcamento_(3, u"P"_qs, 9000);
  // Its 90000 would cover the request for 10000 below, so the 0 expected there shows that status
  // "F" keeps it out.
  Orcamento_(4, u"F"_qs, 90000); // not in force
  int iOrcamento = 0;
  // Budget 1 with 500 is too small and budget 3 with 9000 would also do, but the first that fits
  // wins.
  EXPECT_DOUBLE_EQ(Disponivel(1000, iOrcamento), 2000);
  EXPECT_EQ(iOrcamento, 2);
  // The reset matters: the last call left 2 here, which would confine the next search to budget 2
  // and return 2000 instead of 500.
  iOrcamento = 0;
  EXPECT_DOUBLE_EQ(Disponivel(100, iOrcamento), 500);
  EXPECT_EQ(iOrcamento, 1);
  iOrcamento = 0;
  EXPECT_DOUBLE_EQ(Disponivel(10000, iOrcamento), 0);
  EXPECT_EQ(iOrcamento, 0);
  // Another department, dealership or origin has no budget.
  iOrcamento = 0;
  // Each of these calls changes one argument against Disponivel and asks for just 1, so the amount
  // cannot be the reason for the 0.
  EXPECT_DOUBLE_EQ(Funcoes().VerificarValorDisponivelEmpenho(3, 8, 0, 1, 1, 1, iOrcamento), 0);
  EXPECT_DOUBLE_EQ(Funcoes().VerificarValorDisponivelEmpenho(3, 9, 0, 1, 2, 1, iOrcamento), 0);
  EXPECT_DOUBLE_EQ(Funcoes().VerificarValorDisponivelEmpenho(4, 9, 0, 1, 1, 1, iOrcamento), 0);
}

TEST_F(Orcamento, OrcamentoPorFornecedor)
{
  // Budget 5 holds 800.00 for supplier 77 and 5000.00 for everybody else.
  Orcamento_(5, u"P"_qs, 800, 3, 77);
  Executa({u"INSERT INTO GMA_ORCAMENTO_VALORES (EMPRESA, REVENDA, ORCAMENTO, ORIGEM, DEPARTAMENTO, FORNECEDOR, VALOR)"
           " VALUES (1, 1, 5, 3, 9, NULL, 5000)"_qs});
  // Both requests are approved and in state 2; they differ in supplier and amount, so the expected
  // totals show which were deducted.
  Solicitacao(20, 5, {}, 2, 100, 1, true, 3, 77);
  Solicitacao(21, 5, {}, 2, 300, 1, true, 3, 88);
  int iOrcamento = 0;
  // Supplier 77: its own value less its own requests.
  EXPECT_DOUBLE_EQ(Disponivel(600, iOrcamento, 77), 700);
  EXPECT_EQ(iOrcamento, 5);
  iOrcamento = 0;
  // 800 - 100 leaves exactly 700, and a request equal to what is left is refused. The 5000 row is
  // not used as a fallback for supplier 77.
  EXPECT_DOUBLE_EQ(Disponivel(700, iOrcamento, 77), 0);
  // Supplier 88 has no value of its own: every row of the budget, all requests.
  iOrcamento = 0;
  // 4600 is 5000 - 100 - 300: both suppliers' requests are deducted, and the 800 held for supplier
  // 77 is not added.
  EXPECT_DOUBLE_EQ(Disponivel(4000, iOrcamento, 88), 4600);
  EXPECT_EQ(iOrcamento, 5);
}

TEST_F(Balcao, PecasPendentesVoltamAoLote)
{
  Peca(900, 1, 2.5, u"N"_qs, 1);   // pending: back to batch 1
  Peca(900, 2, 1, u"S"_qs, 2);     // sent to the cash desk
  Peca(900, 3, 4, u"N"_qs, 0);     // not from a batch
  Peca(900, 4, 1.004, u"N"_qs, 3); // two decimals: 1.00
  // This row, the next one and the part already sent all point to batch 2, so a balance still at
  // 10 there proves that none of them was taken.
  Peca(901, 1, 3, u"N"_qs, 2);     // another day
  Peca(902, 1, 3, u"N"_qs, 2, 2);  // another dealership
  EXPECT_FALSE(con.Conexao().EmTransacao());
  EXPECT_TRUE(Funcoes().VerificaAtendemintosBalcaoPendentes(u"5"_qs, u"15/03/2024"_qs));
  // With no transaction open beforehand, the routine must close whatever it opens itself.
  EXPECT_FALSE(con.Conexao().EmTransacao());
  EXPECT_EQ(Saldos(), QStringList({u"1|12.5"_qs, u"2|10"_qs, u"3|11"_qs}));
  // Only sequences 1 and 4 are gone. Sequence 3 is pending too, but having no batch to return to
  // it keeps its row.
  EXPECT_EQ(PecasBalcao(), QStringList({u"1|900|2"_qs, u"1|900|3"_qs, u"1|901|1"_qs, u"2|902|1"_qs}));
  EXPECT_TRUE(lAvisos.isEmpty());

  // Nothing pending any more: nothing changes.
  EXPECT_TRUE(Funcoes().VerificaAtendemintosBalcaoPendentes(u"5"_qs, u"15/03/2024"_qs));
  // Deleting the returned rows is what makes a second run harmless; otherwise batch 1 would go on
  // to 15.
  EXPECT_EQ(Saldos(), QStringList({u"1|12.5"_qs, u"2|10"_qs, u"3|11"_qs}));
}

// An unknown cash desk counts as success with nothing to do, whereas text that is not a number or
// a real date returns false. Either way the pending part of 2 stays, and batch 1 remains at 10
// instead of 12.
TEST_F(Balcao, CaixaEDiaConferidos)
{
  Peca(900, 1, 2, u"N"_qs, 1);
  // A cash desk the dealership does not have, texts that are no cash desk or no day.
  EXPECT_TRUE(Funcoes().VerificaAtendemintosBalcaoPendentes(u"6"_qs, u"15/03/2024"_qs));
  EXPECT_FALSE(Funcoes().VerificaAtendemintosBalcaoPendentes(u"5 or 1=1"_qs, u"15/03/2024"_qs));
  EXPECT_FALSE(Funcoes().VerificaAtendemintosBalcaoPendentes(u"5"_qs, u"'15/03/2024' or 1=1"_qs));
  // Well formed, but February has no 31st day, so checking the pattern alone would not be enough.
  EXPECT_FALSE(Funcoes().VerificaAtendemintosBalcaoPendentes(u"5"_qs, u"31/02/2024"_qs));
  EXPECT_EQ(Saldos().first(), u"1|10"_qs);
  EXPECT_EQ(PecasBalcao(), QStringList({u"1|900|1"_qs}));
}

TEST_F(Balcao, SaldoQueFalhaGuardaAsPecas)
{
  // The exception has to be created first because the trigger refers to it. Only batch 2 is
  // refused, which leaves the other batches free to be updated and then rolled back.
  Executa({u"CREATE EXCEPTION E_SALDO_BLOQUEADO 'lote bloqueado'"_qs,
           u"CREATE TRIGGER TR_SALDO_BLOQUEADO FOR PEC_PECA_DUAS_TRIBUTACOES BEFORE UPDATE AS BEGIN "
           "IF (NEW.ORDEM_ITEM_NF = 2) THEN EXCEPTION E_SALDO_BLOQUEADO; END"_qs});
  Peca(900, 1, 2, u"N"_qs, 1);
  Peca(900, 2, 3, u"N"_qs, 2); // its batch refuses the balance
  Peca(900, 3, 1, u"N"_qs, 3);
  EXPECT_FALSE(Funcoes().VerificaAtendemintosBalcaoPendentes(u"5"_qs, u"15/03/2024"_qs));
  EXPECT_FALSE(con.Conexao().EmTransacao());
  // Everything as it was: no balance given back, no row deleted.
  EXPECT_EQ(Saldos(), QStringList({u"1|10"_qs, u"2|10"_qs, u"3|10"_qs}));
  EXPECT_EQ(PecasBalcao(), QStringList({u"1|900|1"_qs, u"1|900|2"_qs, u"1|900|3"_qs}));
  // An ASSERT, since the next check indexes the list and must not run if it is empty.
  ASSERT_EQ(lAvisos.size(), 1);
  EXPECT_EQ(lAvisos[0],
            u"Encerramento do Caixa|Erro ao atualizar a quantidade de saldo da tabela PEC_PECA_DUAS_TRIBUTACOES"_qs);
  // The notice's error row stays after the rollback.
  EXPECT_EQ(Linhas(u"select FORMULARIO, MENSAGEM, EMPRESA, REVENDA from GER_LOG_ERRO where FORMULARIO = "
                   "'Encerramento do Caixa'"_qs),
            QStringList({u"Encerramento do Caixa|Erro ao atualizar a quantidade de saldo da tabela "
                         "PEC_PECA_DUAS_TRIBUTACOES|1|1"_qs}));
  // Joins the database message and the logged statement so the checks below can search one text
  // for the cause, the update and the batch value that failed.
  const QString sLog = Valor(u"select EMESSAGE || ' / ' || SQL from GER_LOG_ERRO where FORMULARIO = "
                             "'Encerramento do Caixa'"_qs)
                           .toString();
  EXPECT_TRUE(sLog.contains(u"lote bloqueado"_qs)) << sLog.toStdString();
  EXPECT_TRUE(sLog.contains(u"update PEC_PECA_DUAS_TRIBUTACOES"_qs)) << sLog.toStdString();
  EXPECT_TRUE(sLog.contains(u"ORDEM=2"_qs)) << sLog.toStdString();
}

TEST_F(Balcao, ExclusaoQueFalhaDesfazOSaldo)
{
  // Here the balance updates succeed and the delete of sequence 2 is refused, so balances back at
  // 10 show that both steps share one transaction.
  Executa({u"CREATE EXCEPTION E_PECA_PRESA 'peca presa'"_qs,
           u"CREATE TRIGGER TR_PECA_PRESA FOR PEC_PECA_BALCAO BEFORE DELETE AS BEGIN "
           "IF (OLD.SEQUENCIA = 2) THEN EXCEPTION E_PECA_PRESA; END"_qs});
  Peca(900, 1, 2, u"N"_qs, 1);
  Peca(900, 2, 3, u"N"_qs, 2);
  EXPECT_FALSE(Funcoes().VerificaAtendemintosBalcaoPendentes(u"5"_qs, u"15/03/2024"_qs));
  EXPECT_EQ(Saldos(), QStringList({u"1|10"_qs, u"2|10"_qs, u"3|10"_qs}));
  EXPECT_EQ(PecasBalcao(), QStringList({u"1|900|1"_qs, u"1|900|2"_qs}));
  EXPECT_EQ(lAvisos, QStringList({u"Encerramento do Caixa|Erro deletar os Atendimentos de Balcão, da tabela "
                                  "PEC_PECA_BALCAO, que não foram enviados ao Frente de Caixa!"_qs}));
}

// When the caller already has a transaction open, the routine works inside it and neither commits
// nor rolls back, on success or on failure.
TEST_F(Balcao, NaTransacaoDoChamador)
{
  Executa({u"CREATE EXCEPTION E_SALDO_BLOQUEADO 'lote bloqueado'"_qs,
           u"CREATE TRIGGER TR_SALDO_BLOQUEADO FOR PEC_PECA_DUAS_TRIBUTACOES BEFORE UPDATE AS BEGIN "
           "IF (NEW.ORDEM_ITEM_NF = 2) THEN EXCEPTION E_SALDO_BLOQUEADO; END"_qs});
  // Inserted before the transaction starts, so the rollback below restores this row rather than
  // removing it.
  Peca(900, 1, 2, u"N"_qs, 1);
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  EXPECT_TRUE(Funcoes().VerificaAtendemintosBalcaoPendentes(u"5"_qs, u"15/03/2024"_qs));
  // The caller's transaction stays open: its rollback takes the clean-up back.
  EXPECT_TRUE(con.Conexao().EmTransacao());
  ASSERT_TRUE(con.Conexao().RollbackTransacao());
  EXPECT_EQ(Saldos().first(), u"1|10"_qs);
  EXPECT_EQ(PecasBalcao(), QStringList({u"1|900|1"_qs}));

  // A failure stops the clean-up and leaves the transaction to the caller.
  Peca(900, 2, 3, u"N"_qs, 2);
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  EXPECT_FALSE(Funcoes().VerificaAtendemintosBalcaoPendentes(u"5"_qs, u"15/03/2024"_qs));
  EXPECT_TRUE(con.Conexao().EmTransacao());
  EXPECT_EQ(lAvisos.size(), 1);
  // Committing instead of rolling back makes the partial work visible: batch 1 went from 10 to 12
  // and lost its part, while part 2 and batch 2 are unchanged.
  ASSERT_TRUE(con.Conexao().ComitaTransacao());
  // What was done before the failure is whole: the first part's balance and row go together.
  EXPECT_EQ(Saldos(), QStringList({u"1|12"_qs, u"2|10"_qs, u"3|10"_qs}));
  EXPECT_EQ(PecasBalcao(), QStringList({u"1|900|2"_qs}));
}
