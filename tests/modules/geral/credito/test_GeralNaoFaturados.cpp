// Unbilled attendances of a customer and the monthly list of its open titles. Processing date
// 15/03/2024, company 1, dealership 1.
#include "tests/modules/geral/GeralTeste.h"

#include "tests/modules/geral/credito/DadosCredito.h"

namespace {

// Fixture with the fixed processing date and a row builder. It writes no parameter row, so a test
// that depends on the switches inserts its own.
class GeralNaoFaturados : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    // Budgets are judged against this day: one valid to 20 March counts, one that ended on 14
    // March does not.
    Apl().SetDataProcessamento(QDate(2024, 3, 15));
  }
  TDadosCredito d{Banco()};
};

TEST_F(GeralNaoFaturados, SomaDosAtendimentosAbertos)
{
  // Most amounts differ, so a wrong total points to the row that was counted or missed. Customer
  // 400 owns the attendances except 4400, which belongs to 401 of the same group 9.
  d.Executa({
      "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
      "insert into FOR_PARAMETRO (EMPRESA, REVENDA, INTEGRA_AUTO_BUSCA) values (1, 1, 'S')",
      "insert into FAT_CLIENTE (CLIENTE, GRUPO_CLIENTE) values (400, 9)",
      "insert into FAT_CLIENTE (CLIENTE, GRUPO_CLIENTE) values (401, 9)",
      "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, BLOQUEIA_CREDITO) values (1, 1, 'S')",
      "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, BLOQUEIA_CREDITO) values (1, 2, 'N')",
      // Counter: an open attendance (entries 100 blocking credit, parts 50), one in state 1 (10,
      // its parts do not count), a closed one, one of the group's other customer.
      "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
      " values (1, 1, 4000, 400, 'P', 0)",
      "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
      " values (1, 1, 4001, 400, 'P', 1)",
      "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
      " values (1, 1, 4002, 400, 'P', 2)",
      "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
      " values (1, 1, 4400, 401, 'P', 0)",
      "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, SEQUENCIA, VAL_TOTAL) values (1, 1, 4000, 1, 30)",
      "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, SEQUENCIA, VAL_TOTAL) values (1, 1, 4000, 2, 20)",
      "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, SEQUENCIA, VAL_TOTAL) values (1, 1, 4001, 1, 7)",
      // Workshop: an order with an external service (entry E 200 counted once per service kind
      // of the requests without budget: twice), a periodic service off (R) and no franchise (F).
      "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
      " values (1, 1, 4100, 400, 'O', 0)",
      "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SERVICO_EXTERNO, SERVICO_REVISAO)"
      " values (1, 1, 900, 4100, 1, 9)",
      "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS) values (1, 1, 4100, "
      "1, 'E')",
      "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS) values (1, 1, 4100, "
      "2, 'R')",
      "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS, NRO_ORCAMENTO)"
      " values (1, 1, 4100, 3, 'E', 77)",
      "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, DTA_VALIDADE) values (1, 1, 4100, 77, "
      "'2024-04-01')",
      "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, QUANTIDADE,"
      " VAL_UNITARIO, VAL_DESCONTO) values (1, 1, 4100, 1, 1, 2, 10, 1)",
      "insert into OFI_SERVICO_SOLICITADO (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, QUANTIDADE,"
      " VAL_UNITARIO) values (1, 1, 4100, 1, 2, 1, 50)",
      "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, QUANTIDADE,"
      " VAL_UNITARIO) values (1, 1, 4100, 2, 3, 1, 100)",
      "insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, SEQUENCIA, ORIGEM, CONDICAO,"
      " VALOR) values (1, 1, 900, 'E', 1, 'P', 1, 200)",
      "insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, SEQUENCIA, ORIGEM, CONDICAO,"
      " VALOR) values (1, 1, 900, 'R', 1, 'P', 1, 300)",
      "insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, SEQUENCIA, ORIGEM, CONDICAO,"
      " VALOR) values (1, 1, 900, 'F', 1, 'P', 1, 400)",
      // A valid budget without order (entries 500, requested items 40 + 60) and an expired one.
      "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
      " values (1, 1, 4200, 400, 'O', 0)",
      "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, DTA_VALIDADE) values (1, 1, 4200, 78, "
      "'2024-03-20')",
      "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS, NRO_ORCAMENTO)"
      " values (1, 1, 4200, 1, 'R', 78)",
      "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS, NRO_ORCAMENTO)"
      " values (1, 1, 4200, 2, 'E', 78)",
      "insert into OFI_SERVICO_SOLICITADO (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, QUANTIDADE,"
      " VAL_UNITARIO) values (1, 1, 4200, 1, 1, 1, 40)",
      "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO, NRO_SOLICITACAO, QUANTIDADE,"
      " VAL_UNITARIO) values (1, 1, 4200, 1, 2, 1, 60)",
      "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_FATURAMENTO, ORIGEM, SITUACAO)"
      " values (1, 1, 4300, 400, 'O', 0)",
      "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, DTA_VALIDADE) values (1, 1, 4300, 79, "
      "'2024-03-14')",
      // The auto-search order of the first counter attendance.
      "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORDER_ID_AUTO_BUSCA) values (1, 1, 4000, 55)",
      "insert into FOR_AUTO_BUSCA_PEDIDO (EMPRESA, REVENDA, ORDER_ID, PAYMENT_CODE) values (1, 1, 55, 'PIX')",
  });
  // The one entry of attendance 4000 that counts: origin P and condition 1, which blocks credit.
  d.Entrada(4000, 1, 100);
  // Stays out, since condition 2 does not block credit.
  d.Entrada(4000, 2, 1000);
  // Stays out because of its origin, although the condition blocks credit.
  d.Entrada(4000, 1, 1000, "X");
  // An attendance in state 1 still counts by its entries: 100 + 10 = 110.
  d.Entrada(4001, 1, 10);
  // State 2 is closed, so 5000 must not appear in any total.
  d.Entrada(4002, 1, 5000);
  // Customer 401's; it enters when the group is given and turns 110 into 111.
  d.Entrada(4400, 1, 1);
  // Budget 78 is valid until 20 March. Its 500 and the 200 of order 900, which has a request under
  // the valid budget 77, make the 700 of the budget entries.
  d.Entrada(4200, 1, 500);
  // Budget 79 ended the day before the processing date, so this amount stays out.
  d.Entrada(4300, 1, 9000);

  const struct
  {
    const char* sCaso;
    const char* sParametros;
    // 0 in iGrupo means the customer alone, and 0 in iContato means that there is no current
    // attendance.
    int iGrupo, iContato;
    // Matters together with iContato: false leaves that attendance out, so 110 - 100 = 10; true
    // counts it again.
    bool bConsidera;
    // With SOMAR_TODO_ATENDIMENTO the items replace the entries. Counter: 30 + 20 = 50, without
    // the 7 of the attendance in state 1. Workshop: 2 x 10 - 1 = 19 for the part plus 50 for the
    // service, 69; the part under budget 77 is not among them. Budgets: 40 + 60 from attendance
    // 4200 plus that part's 100, 200.
    double dValor;
  } Casos[] = {
      {"every switch off", "", 0, 0, false, 0},
      {"counter entries", "SOMAR_VENDAS_BALCAO = 'S'", 0, 0, false, 110},
      {"counter entries of the group", "SOMAR_VENDAS_BALCAO = 'S'", 9, 0, false, 111},
      {"counter entries, the current attendance left out", "SOMAR_VENDAS_BALCAO = 'S'", 0, 4000, false, 10},
      {"counter entries, the current attendance considered", "SOMAR_VENDAS_BALCAO = 'S'", 0, 4000, true, 110},
      {"counter items", "SOMAR_VENDAS_BALCAO = 'S', SOMAR_TODO_ATENDIMENTO = 'S'", 0, 0, false, 50},
      {"workshop entries", "SOMAR_VENDAS_OFICINA = 'S'", 0, 0, false, 400},
      {"workshop items", "SOMAR_VENDAS_OFICINA = 'S', SOMAR_TODO_ATENDIMENTO = 'S'", 0, 0, false, 69},
      {"budget entries", "SOMAR_VENDAS_ORCAMENTOS = 'S'", 0, 0, false, 700},
      {"budget items", "SOMAR_VENDAS_ORCAMENTOS = 'S', SOMAR_TODO_ATENDIMENTO = 'S'", 0, 0, false, 200},
  };
  // The workshop entries give 400 although the entry is 200: the requests without budget have two
  // service kinds, E and R, and the entry is counted for each.
  for (const auto& c : Casos) {
    // Clears the four switches first, so a case depends on its own text and not on the cases
    // before it.
    d.Executa({QStringLiteral("update FIN_PARAMETRO set SOMAR_VENDAS_BALCAO = null, SOMAR_VENDAS_OFICINA = null,"
                              " SOMAR_VENDAS_ORCAMENTOS = null, SOMAR_TODO_ATENDIMENTO = null")});
    // The first case has no switch to set, and an update with nothing after "set" would not be
    // valid SQL.
    if (*c.sParametros)
      d.Executa({QStringLiteral("update FIN_PARAMETRO set ") + QString::fromLatin1(c.sParametros)});
    EXPECT_DOUBLE_EQ(dm->BuscaValoresNaoFaturados(400, c.iGrupo, c.iContato, c.bConsidera), c.dValor) << c.sCaso;
  }

  // A FORD dealership with the auto-search integration counts the counter without its switch,
  // leaving out the orders the dealer does not give credit for.
  d.Executa({"update FIN_PARAMETRO set SOMAR_VENDAS_BALCAO = 'N', SOMAR_VENDAS_ORCAMENTOS = 'N', "
             "SOMAR_TODO_ATENDIMENTO = 'N'"});
  // The auto-search integration is already on in FOR_PARAMETRO; without the brand it does not open
  // the counter.
  EXPECT_DOUBLE_EQ(dm->BuscaValoresNaoFaturados(400, 0, 0, false), 0);
  Apl().SetMarca(u"FORD"_qs);
  // Attendance 4000 is tied to order 55, paid by PIX, so its 100 is left out. Attendance 4001 has
  // no such order and keeps its 10.
  EXPECT_DOUBLE_EQ(dm->BuscaValoresNaoFaturados(400, 0, 0, false), 10);
  d.Executa({"update FOR_AUTO_BUSCA_PEDIDO set PAYMENT_CODE = 'DEALER_CREDIT'"});
  // With this payment code the order counts as dealer credit and the 100 returns.
  EXPECT_DOUBLE_EQ(dm->BuscaValoresNaoFaturados(400, 0, 0, false), 110);
}

TEST_F(GeralNaoFaturados, TitulosAbertosPorMes)
{
  // Group 6 gets no customer, for the last check of the test.
  d.Executa({"insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, LIMITE_CREDITO) values (5, 1000)",
             "insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, LIMITE_CREDITO) values (6, 1000)"});
  // The two null texts leave situation and block code empty; the list needs the limit and the
  // group.
  d.Cliente(500, nullptr, nullptr, 1000, "F", "null", 5);
  d.Cliente(501, nullptr, nullptr, 1000, "F", "null", 5);
  d.Cliente(502, nullptr, nullptr, 300);
  // Three March titles (one partly paid, one of the group's other customer) and one of February;
  // a cheque, a cancelled title and a vehicle sale's title stay out.
  d.Titulo(500, "CR", "EM", "2024-03-05", 100);
  const int iParcial = d.Titulo(500, "CR", "PP", "2024-03-20", 200);
  // Leaves 150 of the 200, the amount that enters the month.
  d.LinhaDoTitulo("FIN_TITULO_PAGAMENTO", iParcial, 500, "CR", 50);
  d.Titulo(501, "CR", "EM", "2024-03-25", 30);
  // Written after the March titles, yet expected first: the list is in order of month.
  d.Titulo(500, "CR", "EM", "2024-02-10", 70);
  // Small amounts on this and the next title: had they been counted, February would read 71 or 72
  // instead of 70.
  d.Titulo(500, "CH", "EM", "2024-02-10", 1);
  d.Titulo(500, "CR", "CA", "2024-02-10", 1);
  d.VendaVeiculo(500, 500);
  // Alone in January, so if it were counted it would add a whole row 01/2024 to the list.
  d.Titulo(500, "CR", "EM", "2024-01-10", 999, 500);
  d.Titulo(502, "CR", "EM", "2024-04-30", 12.5);

  // Runs the query and turns each row into one text "month value balance", so a whole result can
  // be compared at once. The numbers are written without the locale, with a point: 12.5.
  auto lista = [this](int iCliente, int iGrupo) {
    // The call sets this pointer. It is used below even when the result is false, so a data set
    // must be handed over in that case as well.
    TClientDataSet* cds = nullptr;
    const bool bOk = dm->ValorTitulosAbertoMensal(cds, iCliente, iGrupo);
    QStringList l;
    if (bOk)
      for (cds->First(); !cds->Eof(); cds->Next())
        l << QStringLiteral("%1 %2 %3")
                 .arg(cds->FieldByName(u"MES"_qs)->AsString())
                 .arg(cds->FieldByName(u"VALOR"_qs)->AsFloat())
                 .arg(cds->FieldByName(u"SALDO"_qs)->AsFloat());
    // The data set is a child of the data module, which would keep it until its own end if the
    // caller did not delete it.
    EXPECT_EQ(cds->parent(), dm.get());
    // Done after the rows were copied into the list. Deleting a child also removes it from its
    // parent, so the module does not delete it a second time.
    delete cds;
    return std::pair{bOk, l};
  };
  // March is 100 + 150 + 30 = 280. The balance is taken from the full limit in each month and not
  // carried over: 1000 - 280 = 720, not 930 - 280.
  EXPECT_EQ(lista(500, 5), std::pair(true, QStringList{u"02/2024 70 930"_qs, u"03/2024 280 720"_qs}));
  // Group 0 leaves out the 30 of customer 501, so March is 250.
  EXPECT_EQ(lista(500, 0), std::pair(true, QStringList{u"02/2024 70 930"_qs, u"03/2024 250 750"_qs}));
  // Limit 300 less 12.5; this customer belongs to no group.
  EXPECT_EQ(lista(502, 0), std::pair(true, QStringList{u"04/2024 12.5 287.5"_qs}));
  // Customer 503 has neither row nor title: false and an empty list.
  EXPECT_EQ(lista(503, 0), std::pair(false, QStringList{}));
  EXPECT_EQ(lista(0, 6), std::pair(false, QStringList{})) << "a group without customers";
}

} // namespace
