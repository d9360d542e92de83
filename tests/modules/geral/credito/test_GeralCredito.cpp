// The general module's credit check: the exposure of a customer against its limit (code 14) and
// the integration module's codes; the invoicing-customer test and the discount block. Processing
// date 15/03/2024, company 1, dealership 1.
#include "tests/modules/geral/GeralTeste.h"

#include "tests/modules/geral/credito/DadosCredito.h"

namespace {

// Fixture that gives each test a parameter row and a row builder; tests change the parameters by
// updating that row, then read code and amounts through Verifica.
class GeralCredito : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    // Fixes the day that separates titles to fall due from overdue ones, so the dates in the tests
    // keep their meaning whenever they run.
    Apl().SetDataProcessamento(QDate(2024, 3, 15));
    // Starting point: cheques and receivables count, the group limit is used, the monthly limit
    // and unbilled sales are off, and the overdue tolerance is 10 days.
    d.Executa({"insert into FIN_PARAMETRO (EMPRESA, REVENDA, CONS_LIMITECRED_CHEQUE, CONS_LIMITECRED_CTARECEBER,"
               " UTILIZAR_LIMITE_GRUPO, LIMITE_CREDITO_MENSAL, SOMAR_VENDAS_NAOREALIZADAS, DIAS_BLOQUEIO_CREDITO,"
               " DIAS_BLOQUEIO_CREDITO_BALCAO) values (1, 1, 'S', 'S', 'S', 'N', 'N', 10, 'S')"});
  }

  // The titles of the exposure tests: to fall due 800 (and a vehicle sale's 500), overdue 70 and
  // a CD cheque 30, a return of 100, a partially paid 400 with 150 paid.
  void TitulosDeExposicao(int iCliente)
  {
    const int iAberto = d.Titulo(iCliente, "CR", "EM", "2024-04-01", 800);
    // Leaves 700 of the 800.
    d.LinhaDoTitulo("FIN_DEVOLUCAO", iAberto, iCliente, "CR", 100);
    // The customer number doubles as operation number, so several customers can be prepared in one
    // test without two invoices sharing a number.
    d.VendaVeiculo(iCliente, iCliente);
    // Carries the operation of the sale above, and that link is what takes its 500 out of the
    // exposure.
    d.Titulo(iCliente, "CR", "EM", "2024-04-01", 500, iCliente);
    d.Titulo(iCliente, "CR", "EM", "2024-03-01", 70);
    // Due on 1 February, so it joins the 70 above in the overdue amount: 100.
    d.Titulo(iCliente, "CH", "CD", "2024-02-01", 30);
    const int iParcial = d.Titulo(iCliente, "CR", "PP", "2024-04-10", 400);
    // Leaves 250 of the 400; with the 700 above the exposure is 950.
    d.LinhaDoTitulo("FIN_TITULO_PAGAMENTO", iParcial, iCliente, "CR", 150);
  }

  // The code with the two amounts the check hands back: to fall due and overdue.
  struct TResultado
  {
    int iCodigo;
    double dPrazo;
    double dVencido;
  };
  TResultado Verifica(int iCliente, int iStatus, const QString& sParcelas = QString())
  {
    // Zeroed first, so an amount the check did not set would read as 0 rather than as garbage.
    TResultado r{};
    // dPrazo and dVencido are filled by the call. iStatus decides whether the integration module's
    // codes take part, and sParcelas matters for the monthly limit.
    r.iCodigo = dm->VerificaCreditoCliente(1, 1, 0, 0, 0, iCliente, iStatus, QString(), QDateTime(), QString(),
                                           r.dPrazo, r.dVencido, sParcelas, false);
    return r;
  }

  // Built anew with the fixture of each test, so title numbers start at 1 again.
  TDadosCredito d{Banco()};
};

TEST_F(GeralCredito, ExposicaoContraOLimite)
{
  // Exposure 800 + 500 − 500 − 100 + (400 − 150) = 950; overdue 70 + 30.
  const struct
  {
    const char* sCaso;
    int iCliente;
    const char* sBloqueio;
    double dLimite;
    int iCodigo;
  } Casos[] = {
      {"exposure equal to the limit", 300, "9", 950, 0},
      {"one cent above the limit", 301, "9", 949.99, 14},
      {"block code 0 is never 14", 302, "0", 0, 0},
  };
  // The rows of earlier cases stay in the database, hence a different customer in each case.
  for (const auto& c : Casos) {
    d.Cliente(c.iCliente, "1", c.sBloqueio, c.dLimite);
    TitulosDeExposicao(c.iCliente);
    // Customer 300 has 100 overdue and is still expected to give 0: with status 2 that overdue
    // amount alone raises no code here.
    const TResultado r = Verifica(c.iCliente, 2);
    // The limit must be exceeded, not just reached: 950 against 950 gives 0, against 949.99 gives
    // 14. Customer 302 has a limit of 0 and still gives 0 because of its block code.
    EXPECT_EQ(r.iCodigo, c.iCodigo) << c.sCaso;
    EXPECT_DOUBLE_EQ(r.dPrazo, 950) << c.sCaso;
    EXPECT_DOUBLE_EQ(r.dVencido, 100) << c.sCaso;
  }
  // Without a customer row: limit 0 and an empty block code.
  d.Titulo(303, "CR", "EM", "2024-04-01", 10);
  // 10 is above 0, and an empty block code does not exempt the customer as "0" does.
  EXPECT_EQ(Verifica(303, 2).iCodigo, 14);
}

TEST_F(GeralCredito, CodigoDoModuloDeIntegracao)
{
  // Over the limit (14) and overdue 43 days (the module's 4); a vehicle sale's overdue title.
  d.Cliente(310, "1", "9", 0);
  // Any amount to fall due exceeds the limit of 0, so this title alone is enough for code 14.
  d.Titulo(310, "CR", "EM", "2024-04-01", 100);
  // From 1 February to 15 March 2024 there are 43 days, 29 February included, against the 10
  // tolerated.
  d.Titulo(310, "CR", "EM", "2024-02-01", 50);
  d.VendaVeiculo(310, 310);
  // Overdue like the 50 above, but tied to the vehicle sale; it shows when such titles are added.
  d.Titulo(310, "CR", "EM", "2024-02-01", 20, 310);
  // Within the limit, blocked "2" by the module (10).
  d.Cliente(311, "1", "2", 1000);

  TResultado r = Verifica(310, 4);
  // Both codes apply to this customer, and the module's 4 replaces the 14.
  EXPECT_EQ(r.iCodigo, 4);
  EXPECT_DOUBLE_EQ(r.dVencido, 70) << "the vehicle sale's overdue title joins with code 4 and status 4";
  r = Verifica(310, 1);
  EXPECT_EQ(r.iCodigo, 14) << "the module is not consulted";
  // The sale's 20 stays out here, so the same customer shows 50 instead of 70.
  EXPECT_DOUBLE_EQ(r.dVencido, 50);
  EXPECT_EQ(Verifica(311, 2).iCodigo, 10);
  // The form without the two amounts, with a date and a database name given, must reach the same
  // code.
  EXPECT_EQ(dm->VerificaCreditoCliente(1, 1, 0, 0, 0, 311, 2, QString(), QDateTime(QDate(2024, 3, 15), QTime()),
                                       u"INTERBASE"_qs, QString()),
            10);
}

TEST_F(GeralCredito, LimiteMensal)
{
  // Switches the monthly rule on in the row written by SetUp.
  d.Executa({"update FIN_PARAMETRO set LIMITE_CREDITO_MENSAL = 'S'"});
  d.Cliente(320, "1", "9", 500);
  d.Titulo(320, "CR", "EM", "2024-04-20", 300);
  d.Titulo(320, "CR", "EM", "2024-05-20", 600);
  const int iParcial = d.Titulo(320, "CR", "PP", "2024-06-10", 200);
  // Leaves 150 of the 200 due in June.
  d.LinhaDoTitulo("FIN_TITULO_PAGAMENTO", iParcial, 320, "CR", 50);

  // April 300, May 600 stops the loop (June is not reached), then the whole partial balance 150.
  TResultado r = Verifica(320, 2, u"30||1\r\n60||abc\r\n90||"_qs);
  EXPECT_EQ(r.iCodigo, 14);
  // April's 300 fits in the limit of 500 and is not carried on; May's 600 exceeds it. The result
  // is 600 + 150 = 750, not 300 + 600 + 150.
  EXPECT_DOUBLE_EQ(r.dPrazo, 750);
  // Without instalments: every open title to fall due and the partial balance.
  r = Verifica(320, 2);
  // 300 + 600 + 150, with no month set apart.
  EXPECT_DOUBLE_EQ(r.dPrazo, 1050);
  // The days must be a number; text there is an exception and not an instalment of 0 days.
  EXPECT_THROW(Verifica(320, 2, u"trinta||1"_qs), std::invalid_argument);
}

TEST_F(GeralCredito, FiltroDeTipos)
{
  d.Cliente(330, "1", "0", 1000);
  // Six types get 1 each, so the sum tells how many were counted. BC and CX get 1000, so counting
  // either by mistake could not be confused with a right total.
  for (const char* sTipo : {"CR", "CH", "CP", "CF", "CT", "AD", "BC", "CX"})
    d.Titulo(330, sTipo, "EM", "2024-04-01", (sTipo[0] == 'B' || (sTipo[0] == 'C' && sTipo[1] == 'X')) ? 1000 : 1);
  const struct
  {
    const char* sCaso;
    const char* sParametros;
    double dPrazo;
  } Casos[] = {
      {"cheques only: CF, CP and CH", "update FIN_PARAMETRO set CONS_LIMITECRED_CTARECEBER = 'N'", 3},
      {"card, cheques, receivables, advances",
       "update FIN_PARAMETRO set CONS_LIMITECRED_CTARECEBER = 'S',"
       " CONS_LIMITECRED_CARTAO = 'S', CONS_AD_RECEB_COMPRA_PRAZO = 'S'",
       6},
      {"no switch: no filter, BC and CX never",
       "update FIN_PARAMETRO set CONS_LIMITECRED_CTARECEBER = 'N',"
       " CONS_LIMITECRED_CARTAO = 'N', CONS_LIMITECRED_CHEQUE = 'N',"
       " CONS_AD_RECEB_COMPRA_PRAZO = 'N'",
       6},
      {"no parameter row", "delete from FIN_PARAMETRO", 6},
  };
  // The order of the cases matters: each changes the row left by the one before. The first relies
  // on the cheque switch from SetUp, and the last deletes the row, after which an update would
  // have nothing to change.
  for (const auto& c : Casos) {
    d.Executa({QString::fromLatin1(c.sParametros)});
    EXPECT_DOUBLE_EQ(Verifica(330, 2).dPrazo, c.dPrazo) << c.sCaso;
  }
}

TEST_F(GeralCredito, GrupoEValoresNaoFaturados)
{
  // The group has the limit 100 and block code 9, while its customers get 100000 and code 0 below.
  // A code 14 can therefore come from the group's row alone.
  d.Executa({"insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, LIMITE_CREDITO, BLOQUEIO_CREDITO) values (8, 100, '9')",
             "update FIN_PARAMETRO set SOMAR_VENDAS_NAOREALIZADAS = 'S', SOMAR_VENDAS_BALCAO = 'S'",
             "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, BLOQUEIA_CREDITO) values (1, 4, 'S')",
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
             " values (1, 1, 3400, 341, 'P', 0)",
             "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, SEQUENCIA, ORIGEM, CONDICAO, VALOR)"
             " values (1, 1, 3400, 1, 'P', 4, 70)"});
  d.Cliente(340, "1", "0", 100000, "F", "null", 8);
  d.Cliente(341, "1", "0", 100000, "F", "null", 8);
  // Together with the counter entry of 70 on condition 4, which blocks credit, this makes the 130.
  d.Titulo(341, "CR", "EM", "2024-04-01", 60);
  // The group's titles and the unbilled attendance of the group's other customer: 130 > 100.
  TResultado r = Verifica(340, 2);
  EXPECT_DOUBLE_EQ(r.dPrazo, 130);
  EXPECT_EQ(r.iCodigo, 14);
  // With the group limit off: the customer alone.
  d.Executa({"update FIN_PARAMETRO set UTILIZAR_LIMITE_GRUPO = 'N'"});
  r = Verifica(340, 2);
  // Customer 340 has nothing open, and its own limit and block code apply again.
  EXPECT_DOUBLE_EQ(r.dPrazo, 0);
  EXPECT_EQ(r.iCodigo, 0);
}

TEST_F(GeralCredito, ClienteDeFaturamento)
{
  // Two situations: counter attendance 700 of customer 40, paid by condition 5 of kind V, and
  // contact 701 of customer 42, whose order 801 has an entry of service kind E with condition 3 of
  // kind A.
  d.Executa({
      "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, SEQUENCIA, CLIENTE_ATENDIMENTO)"
      " values (1, 1, 700, 1, 40)",
      "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 701, 42)",
      "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 3, 'A')",
      "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 5, 'V')",
      "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, SEQUENCIA, CONDICAO) values (1, 1, 700, 1, 5)",
      "insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, SEQUENCIA, CONDICAO)"
      " values (1, 1, 801, 'E', 1, 3)",
  });
  EXPECT_EQ(dm->ValidaClienteFaturamento(1, 1, 700, 0, 40, QString()), 0) << "the attendance's customer";
  // Customer 41 is not the attendance's, but condition 5 is of kind V, so no approval is asked
  // for.
  EXPECT_EQ(dm->ValidaClienteFaturamento(1, 1, 700, 0, 41, QString()), 0) << "no condition of kind A";
  // Condition 3 is of kind A, yet customer 42 is the contact's own and the result is still 0.
  EXPECT_EQ(dm->ValidaClienteFaturamento(1, 1, 701, 801, 42, u"E"_qs), 0);
  // Another customer, but the entry of order 801 is of kind E, not R.
  EXPECT_EQ(dm->ValidaClienteFaturamento(1, 1, 701, 801, 43, u"R"_qs), 0) << "no entry of the service kind";

  const struct
  {
    const char* sAprovado;
    // 1 no request yet, 2 a request without an answer, 3 refused, 4 approved.
    int iResultado;
  } Casos[] = {{nullptr, 1}, {"null", 2}, {"'N'", 3}, {"'S'", 4}};
  int iAprovacao = 0;
  for (const auto& c : Casos) {
    // The first case adds no row. Later requests pile up under rising numbers, and the expected
    // result follows the one just added: after null and 'N', an 'S' gives 4.
    if (c.sAprovado)
      d.Executa({QStringLiteral("insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO)"
                                " values (1, 1, %1, 701, 368, %2)")
                     .arg(++iAprovacao)
                     .arg(QString::fromLatin1(c.sAprovado))});
    EXPECT_EQ(dm->ValidaClienteFaturamento(1, 1, 701, 801, 43, u"E"_qs), c.iResultado)
        << (c.sAprovado ? c.sAprovado : "no request");
  }
}

TEST_F(GeralCredito, BloqueioParaDesconto)
{
  d.Executa({"insert into FAT_CLIENTE (CLIENTE, BLOQUEADO_PARA_DESCONTO) values (50, 'S')",
             "insert into FAT_CLIENTE (CLIENTE, BLOQUEADO_PARA_DESCONTO) values (51, 'N')"});
  EXPECT_TRUE(dm->ValidaClienteBloqueadoParaDesconto(50));
  EXPECT_FALSE(dm->ValidaClienteBloqueadoParaDesconto(51));
  // Customer 0 has no row and counts as not blocked.
  EXPECT_FALSE(dm->ValidaClienteBloqueadoParaDesconto(0));
  dm->ValidaClienteBloqueadoParaDescontoAviso(51);
  // Checked before customer 50 is tried, so a message for the unblocked customer 51 cannot hide
  // behind the expected one.
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  dm->ValidaClienteBloqueadoParaDescontoAviso(50);
  // ASSERT, because the checks below read the first message.
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtWarning);
  // fromUtf8 keeps the accents of the literal; \r is the line break inside the message.
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QString::fromUtf8("Cliente Bloqueado Para Desconto!\rFaturamento > "
                                                               "Manutenção de Clientes > Cadastro de Clientes, aba "
                                                               "Crédito"));
}

} // namespace
