// The credit integration module's codes, each reached by customers, titles, visits and limits
// written on a fresh database; processing date 15/03/2024.
#include "modules/geral/credito/IntegracaoTrovDMSGeral.h"

#include "tests/modules/geral/credito/DadosCredito.h"
#include "tests/support/ConexaoTeste.h"

#include <gtest/gtest.h>

namespace {

// One data set serves both tests: SetUp writes customers whose situation, block code, limit,
// titles and visits are each tuned to lead to one result, and Verifica asks the module for the
// code of one of them. Customer numbers tie the two ends together, and a visit's contact is the
// customer number times ten, as in 1060 for customer 106, so a row in the case table can be traced
// back to its data here. The approval contacts 1011 and 1012 stand outside that pattern.
class IntegracaoTrovDMSGeral : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The writer is needed only while the data is laid down; the module later reads through the
    // connection of the same con.
    TDadosCredito d(con.Banco());
    // These rows fix the vocabulary of the cases: department 10 is the workshop and 20 the
    // counter, condition 1 is a credit payment and 2 a cash one. The visit rule allows a person 30
    // days and a company 60. Changing any of them shifts many expected codes at once.
    d.Executa({
        // Dealership 1: cheques and receivables count, group limit, 10 days at the counter only.
        "insert into FIN_PARAMETRO (EMPRESA, REVENDA, CONS_LIMITECRED_CHEQUE, CONS_LIMITECRED_CTARECEBER,"
        " UTILIZAR_LIMITE_GRUPO, LIMITE_CREDITO_MENSAL, DIAS_BLOQUEIO_CREDITO, DIAS_BLOQUEIO_CREDITO_BALCAO,"
        " DIAS_BLOQUEIO_CREDITO_OFICINA) values (1, 1, 'S', 'S', 'S', 'N', 10, 'S', 'N')",
        // Dealership 2: monthly limit, 0 days at the counter. Dealership 3 has no parameters.
        "insert into FIN_PARAMETRO (EMPRESA, REVENDA, CONS_LIMITECRED_CHEQUE, CONS_LIMITECRED_CTARECEBER,"
        " LIMITE_CREDITO_MENSAL, DIAS_BLOQUEIO_CREDITO, DIAS_BLOQUEIO_CREDITO_BALCAO)"
        " values (1, 2, 'S', 'S', 'S', 0, 'S')",
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 10, 'O')",
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 20, 'P')",
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 2, 20, 'P')",
        "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 1, 'P')",
        "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO) values (1, 2, 'V')",
        "insert into OFI_PARAMETRO (EMPRESA, REVENDA, BLOQUEAR_CLIENTE_SEM_CREDITO, BLOQUEAR_PF_SEM_PASSAGEM,"
        " BLOQUEAR_PJ_SEM_PASSAGEM) values (1, 1, 'S', 30, 60)",
    });

    // Nothing set; a blocked customer with approvals of its contacts and of an order's contact.
    d.Cliente(100, "1", "0", 1000);
    d.Visita(1000, 20, 100);
    d.Cliente(101, "1", "3", 1000);
    d.Visita(1010, 20, 101);
    // The approval with the highest number decides. Contact 1011 goes from 'N' to 'S' and passes,
    // 1012 goes from 'S' to 'N' and stays blocked. Contact 1011 is reached only through order 501.
    d.Executa({
        "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, APROVADO) values (1, 1, 1, 1010, 'S')",
        "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 501, 1011)",
        "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, APROVADO) values (1, 1, 2, 1011, 'N')",
        "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, APROVADO) values (1, 1, 3, 1011, 'S')",
        "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, APROVADO) values (1, 1, 4, 1012, 'S')",
        "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, APROVADO) values (1, 1, 5, 1012, 'N')",
    });

    // Credit situation with and without a credit payment.
    d.Cliente(102, "0", "9", 1000);
    d.Visita(1020, 20, 102);
    // Condition 1 makes this a credit payment, which turns situation 0 into code 1. Customer 103
    // differs only in paying by condition 2 and gets 0.
    d.Entrada(1020, 1, 100);
    d.Cliente(103, "0", "9", 1000);
    d.Visita(1030, 20, 103);
    d.Entrada(1030, 2, 100);
    d.Cliente(104, "1", "9", 1000);
    d.Visita(1040, 20, 104);
    d.Entrada(1040, 1, 100);
    // Same payment and situation as customer 104, but block code 1 lifts the result from 2 to 0.
    d.Cliente(105, "1", "1", 1000);
    d.Visita(1050, 20, 105);
    d.Entrada(1050, 1, 100);

    // Exposure 1500 − (600 + 100) + 50 + plan 100 = 950; vehicle-sale, cancelled and card titles
    // and the payment of the vehicle-sale title stay out.
    for (const auto& [iCliente, dLimite] : {std::pair{106, 950.0}, std::pair{107, 949.99}}) {
      // The two limits lie one cent apart around the exposure of 950, which pins the comparison as
      // strict: equal to the limit gives 2, above it gives 3.
      d.Cliente(iCliente, "1", "9", dLimite);
      d.Visita(iCliente * 10, 20, iCliente);
      d.Entrada(iCliente * 10, 1, 100);
      // The title numbers are kept because payments and returns are attached to a title by number,
      // customer and type.
      const int iCR = d.Titulo(iCliente, "CR", "EM", "2024-04-10", 1000);
      const int iCH = d.Titulo(iCliente, "CH", "EM", "2024-05-10", 500);
      d.LinhaDoTitulo("FIN_TITULO_PAGAMENTO", iCR, iCliente, "CR", 600);
      d.LinhaDoTitulo("FIN_DEVOLUCAO", iCR, iCliente, "CR", 100);
      d.LinhaDoTitulo("FIN_DEVOLUCAO_CHEQUE", iCH, iCliente, "CH", 50);
      d.VendaVeiculo(iCliente * 10, iCliente);
      const int iVeiculo = d.Titulo(iCliente, "CR", "EM", "2024-04-10", 2000, iCliente * 10);
      // Were this 400 deducted while its title stays out, the exposure would fall to 550 and
      // customer 107 would get 2 instead of 3.
      d.LinhaDoTitulo("FIN_TITULO_PAGAMENTO", iVeiculo, iCliente, "CR", 400);
      d.Titulo(iCliente, "CR", "CA", "2024-04-10", 5000);
      d.Titulo(iCliente, "CT", "EM", "2024-04-10", 5000);
    }
    // The visit's plan and the order's plan add up: 900 + 60 + 50.
    d.Cliente(109, "1", "9", 1000);
    d.Visita(1090, 20, 109);
    d.Entrada(1090, 1, 60);
    d.Titulo(109, "CR", "EM", "2024-04-10", 900);
    d.Executa({"insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, SEQUENCIA, ORIGEM,"
               " CONDICAO, NRO_DIAS, VALOR) values (1, 1, 601, 'E', 1, 'G', 1, 0, 50)"});

    // Monthly limit of dealership 2: April 300 + 100 planned, May 450 + 100 planned.
    for (const auto& [iCliente, dLimite] : {std::pair{110, 500.0}, std::pair{111, 600.0}, std::pair{112, 500.0}}) {
      // May reaches 550, above the 500 of customer 110 but within the 600 of customer 111. Adding
      // both months would give 850 and block 111 too, so its code 2 shows that each month is
      // measured alone.
      d.Cliente(iCliente, "1", "9", dLimite);
      d.Visita(iCliente * 10, 20, iCliente, 2);
      d.Entrada(iCliente * 10, 1, 100, "P", 2);
      // Customer 112 gets no April title, which leaves May as the one month that can pass the
      // limit.
      if (iCliente != 112)
        d.Titulo(iCliente, "CR", "EM", "2024-04-20", 300, 0, 2);
      d.Titulo(iCliente, "CR", "EM", "2024-05-20", 450, 0, 2);
    }
    // The payment of a vehicle-sale title due in May does not lower the month's exposure.
    d.VendaVeiculo(1120, 112, 2);
    const int iVeiculoMaio = d.Titulo(112, "CR", "EM", "2024-05-20", 300, 1120, 2);
    // May stands at 450 + 100 = 550 against a limit of 500. Deducting this 300 would bring it down
    // to 250 and the code from 3 to 2.
    d.LinhaDoTitulo("FIN_TITULO_PAGAMENTO", iVeiculoMaio, 112, "CR", 300, 2);

    // Overdue titles.
    d.Cliente(120, "1", "9", 100000);
    d.Visita(1200, 20, 120);
    d.Titulo(120, "CR", "EM", "2024-03-01", 10);
    d.Cliente(121, "1", "9", 100000);
    d.Visita(1210, 20, 121);
    d.Titulo(121, "CR", "EM", "2024-03-10", 10);
    d.Titulo(121, "CT", "CD", "2024-03-10", 10);
    // The last movement is 5 days before the processing date, well within a company's 60, so code
    // 9 cannot hide the 8 expected here.
    d.Cliente(122, "1", "9", 100000, "J", "'2024-03-10'");
    d.Visita(1220, 10, 122);
    // This title is 43 days overdue, yet gives no code 4 because dealership 1 does not apply the
    // blocking days at the workshop.
    d.Titulo(122, "CR", "EM", "2024-02-01", 10);
    d.Titulo(122, "CH", "CD", "2024-04-01", 10);
    d.Cliente(123, "1", "9", 100000);
    d.Visita(1230, 20, 123);
    // Same overdue title as customer 120; there is no payment entry, and the case asks with status
    // 2 instead of 1.
    d.Titulo(123, "CR", "EM", "2024-03-01", 10);
    d.Cliente(124, "1", "9", 100000);
    d.Visita(1240, 20, 124, 2);
    // Due the day before the processing date: one day overdue is already more than the 0 days of
    // dealership 2.
    d.Titulo(124, "CR", "EM", "2024-03-14", 10, 0, 2);
    // Without parameters every title type outside the known ones counts.
    d.Cliente(125, "1", "9", 100000);
    d.Titulo(125, "CR", "CD", "2024-04-01", 10, 0, 3);
    d.Cliente(126, "1", "9", 100000);
    d.Titulo(126, "DP", "CD", "2024-04-01", 10, 0, 3);

    // Workshop customers that have not come for long.
    d.Cliente(130, "0", "0", 0, "F");
    d.Visita(1300, 10, 130);
    // From 4 February to 15 March 2024 there are 40 days, and from 14 January, for customer 132,
    // 61. Both counts include 29 February.
    d.Cliente(131, "0", "0", 0, "J", "'2024-02-04'");
    d.Visita(1310, 10, 131);
    d.Cliente(132, "0", "0", 0, "J", "'2024-01-14'");
    d.Visita(1320, 10, 132);
    // Matches customer 130 except for the department, which shows that the visit rule depends on
    // the workshop.
    d.Cliente(133, "0", "0", 0, "F");
    d.Visita(1330, 20, 133);

    // Block codes.
    for (int i = 0; i < 4; ++i)
      d.Cliente(140 + i, "1", QByteArray::number(2 + i).constData(), 1000);
    // Both the visit rule and the block code apply here, so the expected 9 fixes their order.
    d.Cliente(144, "1", "3", 1000, "F");
    d.Visita(1440, 10, 144);

    // Groups: the group's block code; the group's titles against the group's limit.
    d.Executa({"insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, SITUACAO_CREDITO, BLOQUEIO_CREDITO, LIMITE_CREDITO)"
               " values (7, '1', '4', 0)",
               "insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, SITUACAO_CREDITO, BLOQUEIO_CREDITO, LIMITE_CREDITO)"
               " values (8, '1', '9', 1000)"});
    // The customer's own block code is 0, so the 12 can come only from group 7.
    d.Cliente(150, "1", "0", 1000, "F", "null", 7);
    d.Cliente(151, "1", "0", 1000, "F", "null", 8);
    d.Visita(1510, 20, 151);
    d.Entrada(1510, 1, 100);
    // This member's title of 1000 plus the 100 planned by customer 151 makes 1100, above the
    // group's 1000. Customer 151 alone would stay far below, and the own limit of 100000 here
    // plays no part.
    d.Cliente(152, "1", "0", 100000, "F", "null", 8);
    d.Titulo(152, "CR", "EM", "2024-04-01", 1000);
  }

  // The order number comes before the customer, unlike in most of the data helpers; a contact or
  // order of 0 means the case has none.
  int Verifica(int iRevenda, int iContato, int iNroOS, const char* sTipoOS, int iCliente, int iStatus,
               const QString& sParcelas = QString())
  {
    // A new module for each call keeps one case from leaving state to the next.
    TdmIntegracaoTrovDMSGeral credito;
    return credito.VerificaCreditoClienteA(con.Conexao().SQLConnection(), 1, iRevenda, iContato, 1, iNroOS, iCliente,
                                           iStatus, QString::fromLatin1(sTipoOS), QStringLiteral("15/03/2024"),
                                           QStringLiteral("INTERBASE"), sParcelas);
  }

  TConexaoTeste con;
};

TEST_F(IntegracaoTrovDMSGeral, CodigosDeCredito)
{
  // Each line is days||value, counted from the processing date: 30 days fall on 14 April and 60 on
  // 14 May, so 100 is added to each of the two months.
  const QString sParcelas = QStringLiteral("30||100\r\n60||100");
  const struct
  {
    const char* sCaso;
    int iRevenda, iContato, iNroOS;
    const char* sTipoOS;
    int iCliente, iStatus;
    QString sParcelas;
    int iCodigo;
  } Casos[] = {
      {"no rule fires", 1, 1000, 0, "", 100, 1, {}, 0},
      {"blocked 3, approved contact, status 3", 1, 1010, 0, "", 101, 3, {}, 0},
      {"blocked 3, approved contact, status 2", 1, 1010, 0, "", 101, 2, {}, 11},
      {"blocked 3, the order's contact approved last", 1, 0, 501, "", 101, 3, {}, 0},
      {"blocked 3, the contact refused last", 1, 1012, 0, "", 101, 3, {}, 11},
      {"situation 0 with a credit payment", 1, 1020, 0, "", 102, 2, {}, 1},
      {"situation 0, cash payment only", 1, 1030, 0, "", 103, 2, {}, 0},
      {"situation 1 with a credit payment", 1, 1040, 0, "", 104, 2, {}, 2},
      {"situation 1 with block code 1", 1, 1050, 0, "", 105, 2, {}, 0},
      {"exposure equal to the limit", 1, 1060, 0, "", 106, 2, {}, 2},
      {"exposure one cent above the limit", 1, 1070, 0, "", 107, 2, {}, 3},
      {"visit and order plans add up", 1, 1090, 601, "E", 109, 2, {}, 3},
      {"second month over the limit", 2, 1100, 0, "", 110, 2, sParcelas, 3},
      {"no month over the limit", 2, 1110, 0, "", 111, 2, sParcelas, 2},
      {"vehicle-sale payment left out of the month", 2, 1120, 0, "", 112, 2, sParcelas, 3},
      {"overdue 14 days, 10 blocking days", 1, 1200, 0, "", 120, 1, {}, 4},
      {"overdue 5 days; a card CD title does not count", 1, 1210, 0, "", 121, 1, {}, 0},
      {"workshop days off: no 4, the CD cheque gives 8", 1, 1220, 0, "", 122, 1, {}, 8},
      {"status 2 without credit payment skips overdue", 1, 1230, 0, "", 123, 2, {}, 0},
      {"0 blocking days and one day overdue", 2, 1240, 0, "", 124, 4, {}, 4},
      {"no parameters: a CD receivable is outside the list", 3, 0, 0, "", 125, 1, {}, 0},
      {"no parameters: a CD of another type counts", 3, 0, 0, "", 126, 1, {}, 8},
      {"person at the workshop without a last movement", 1, 1300, 0, "", 130, 1, {}, 9},
      {"company, 40 days of 60", 1, 1310, 0, "", 131, 1, {}, 0},
      {"company, 61 days of 60", 1, 1320, 0, "", 132, 1, {}, 9},
      {"person at the counter is never 9", 1, 1330, 0, "", 133, 1, {}, 0},
      {"block code 2", 1, 0, 0, "", 140, 2, {}, 10},
      {"block code 3", 1, 0, 0, "", 141, 2, {}, 11},
      {"block code 4", 1, 0, 0, "", 142, 2, {}, 12},
      {"block code 5", 1, 0, 0, "", 143, 2, {}, 13},
      {"block code 3 at the workshop: the visit rule wins", 1, 1440, 0, "", 144, 2, {}, 9},
      {"the group's block code", 1, 0, 0, "", 150, 2, {}, 12},
      {"the group's titles against the group's limit", 1, 1510, 0, "", 151, 2, {}, 3},
  };
  // EXPECT lets the remaining rows run after a failure, and the case text tells which one failed.
  for (const auto& c : Casos)
    EXPECT_EQ(Verifica(c.iRevenda, c.iContato, c.iNroOS, c.sTipoOS, c.iCliente, c.iStatus, c.sParcelas), c.iCodigo)
        << c.sCaso;
}

TEST_F(IntegracaoTrovDMSGeral, DataOuParcelaInvalidaEncerraComErro)
{
  // One module takes all the calls, so each instalment is tried on an object that has already
  // thrown.
  TdmIntegracaoTrovDMSGeral credito;
  TSQLConnection* pConexao = con.Conexao().SQLConnection();
  EXPECT_THROW(credito.VerificaCreditoClienteA(pConexao, 1, 1, 1040, 1, 0, 104, 2, QString(),
                                               QStringLiteral("32/13/2024"), QStringLiteral("INTERBASE"), QString()),
               std::invalid_argument);
  // The three texts fail differently: days that are no number, a value that is no number, and a
  // missing separator. They go to dealership 2, whose monthly limit makes use of the instalments.
  for (const char* sParcela : {"x||100", "30||cem", "30"})
    EXPECT_THROW(credito.VerificaCreditoClienteA(pConexao, 1, 2, 1100, 1, 0, 110, 2, QString(),
                                                 QStringLiteral("15/03/2024"), QStringLiteral("INTERBASE"),
                                                 QString::fromLatin1(sParcela)),
                 std::invalid_argument)
        << sParcela;
}

} // namespace
