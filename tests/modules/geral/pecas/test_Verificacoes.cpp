// Checks of the parts, workshop and vehicle screens: packing-list printer, stored goods,
// warranty completion, reconditioned-part days, parts report block, orders closed per request,
// open internal orders of a vehicle and the connected service.
#include "PecasTeste.h"

#include "app/Aplicacao.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Runs the checks behind the parts, workshop and vehicle screens on inserted rows and compares
// what they hand back: a printer number, a query text the test itself executes, a count of days, a
// message or a yes or no. Where the answer is a message, an empty string means nothing was found
// to object to. Brand, dealership and the user's printer come from the session in Apl, so several
// tests change one of these between calls to show that the same rows then give another answer.
// Only the warranty tests share a fixture, with one order and its recorded hours.
TEST_F(PecasTeste, ImpressoraDoRomaneioPelaLocacao)
{
  // The user's own printer is the fallback when the part has no location.
  Apl().SetImpressoraUsuarioRomaneio(9);
  EXPECT_EQ(dm->ImpressoraRomaneio(10), 9); // no location row
  Executa({"insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, LOCACAO_ZONA, LOCACAO_PRATELEIRA, "
           "LOCACAO_RUA, LOCACAO_NUMERO, LOCACAO_ESTANTE) values (1, 1, 10, 'B', 'P2', 3, 4, 5)",
           "insert into PEC_CONFIG_IMP values (1, 1, 1, 'A', 'C', 'P1', 'P3', 1, 5, 1, 5, 1, 5, 3)",
           "insert into PEC_CONFIG_IMP values (1, 1, 2, 'C', 'D', 'P1', 'P3', 1, 5, 1, 5, 1, 5, 4)",
           "insert into PEC_CONFIG_IMP values (1, 1, 3, 'B', 'B', 'P2', 'P2', 3, 3, 4, 4, 5, 5, 5)"});
  // The part lies in zone B, shelf P2. Configuration 1 (zones A to C, printer 3) and configuration
  // 3 (exactly this place, printer 5) both match, while configuration 2 starts at zone C. The
  // later match replaces the earlier one.
  EXPECT_EQ(dm->ImpressoraRomaneio(10), 5); // the last matching configuration
  Executa({"insert into PEC_CONFIG_IMP values (1, 1, 0, 'A', 'Z', 'P', 'Q', 0, 9, 0, 9, 0, 9, 9)"});
  // Shelves are compared as text, so 'P2' lies between 'P' and 'Q' and configuration 0 matches.
  // Configuration 3 still matches as well, so 9 can only result if the search stops at the user's
  // printer.
  EXPECT_EQ(dm->ImpressoraRomaneio(10), 9); // the user's own printer matches: at once
}

TEST_F(PecasTeste, ArmazenagemDisponivelDaPeca)
{
  // The ARMAZENAGEM flag decides which entries count as stored goods: those of 'AR1' do, those of
  // 'VE1' do not.
  Executa({"insert into FAT_CLIENTE (CLIENTE) values (7)",
           "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, ARMAZENAGEM) values ('AR1', 'S')",
           "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, ARMAZENAGEM) values ('VE1', 'N')"});
  // Entry 100 stored 10 of part 10; 2 went back over the counter, 3 were invoiced (and 4 more on
  // an invoice not yet issued), 1 went to a workshop order.
  QSqlQuery q(Banco().Conexao());
  // The rows that use up an entry point back to it through the REFERENCIAL_ARMAZ columns, which
  // together repeat the entry's whole key. A wrong value in one of them would leave the quantity
  // undeducted. A failing statement ends the test and is printed.
  for (const char* s :
       {"insert into PEC_ARMAZENAGEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ITEM_ESTOQUE, CLIENTE, DTA_VENDA, QTDE_VENDIDA) values (1, 1, 100, '1', 'AR1', 1, 10, 7, "
        "'2024-03-01', 10)",
        "insert into PEC_ARMAZENAGEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ITEM_ESTOQUE, CLIENTE, DTA_VENDA, QTDE_VENDIDA) values (1, 1, 101, '1', 'VE1', 1, 10, 7, "
        "'2024-03-01', 10)",
        "insert into PEC_ARMAZENAGEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ITEM_ESTOQUE, CLIENTE, DTA_VENDA, QTDE_VENDIDA) values (1, 1, 102, '1', 'AR1', 1, 10, 7, "
        "'2024-03-02', 2)",
        "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, SEQUENCIA, ITEM_ESTOQUE, QUANTIDADE, "
        "EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, NOTA_FISCAL_REFERENCIAL_ARMAZ, SERIE_REFERENCIAL_ARMAZ, "
        "TRANSACAO_REFERENCIAL_ARMAZ, CONTADOR_REFERENCIAL_ARMAZ) values (1, 1, 1, 1, 10, 2, 1, 1, 100, '1', 'AR1', 1)",
        "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, SEQUENCIA, ITEM_ESTOQUE, QUANTIDADE, "
        "EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, NOTA_FISCAL_REFERENCIAL_ARMAZ, SERIE_REFERENCIAL_ARMAZ, "
        "TRANSACAO_REFERENCIAL_ARMAZ, CONTADOR_REFERENCIAL_ARMAZ) values (1, 1, 2, 1, 10, 2, 1, 1, 102, '1', 'AR1', 1)",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, STATUS) values (1, 1, 500, '1', 'VE1', 1, 'F')",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, STATUS) values (1, 1, 501, '1', 'VE1', 1, 'A')",
        "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, "
        "NOTA_FISCAL_REFERENCIAL_ARMAZ, SERIE_REFERENCIAL_ARMAZ, TRANSACAO_REFERENCIAL_ARMAZ, "
        "CONTADOR_REFERENCIAL_ARMAZ) values (1, 1, 500, '1', 'VE1', 1, 1, 10, 3, 1, 1, 100, '1', 'AR1', 1)",
        "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, "
        "NOTA_FISCAL_REFERENCIAL_ARMAZ, SERIE_REFERENCIAL_ARMAZ, TRANSACAO_REFERENCIAL_ARMAZ, "
        "CONTADOR_REFERENCIAL_ARMAZ) values (1, 1, 501, '1', 'VE1', 1, 1, 10, 4, 1, 1, 100, '1', 'AR1', 1)",
        "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, ITEM_ESTOQUE, QUANTIDADE, TIPO_LANCAMENTO, "
        "SITUACAO, EMPRESA_REFERENCIAL_ARMAZ, REVENDA_REFERENCIAL_ARMAZ, NOTA_FISCAL_REFERENCIAL_ARMAZ, "
        "SERIE_REFERENCIAL_ARMAZ, TRANSACAO_REFERENCIAL_ARMAZ, CONTADOR_REFERENCIAL_ARMAZ) values (1, 1, 50, 1, 10, 1, "
        "1, 'R', 1, 1, 100, '1', 'AR1', 1)"})
    ASSERT_TRUE(q.exec(QString::fromLatin1(s))) << s;
  // The method only builds the query text. Running it here also proves that the database accepts
  // it.
  ASSERT_TRUE(q.exec(dm->VerificaArmazem(30, 10, QStringLiteral("O")))) << q.lastError().text().toStdString();
  QStringList l;
  // Each row becomes one string, so a single comparison checks the number of rows, their order and
  // their fields. If the 4 on the invoice not yet issued were deducted as well, the balance would
  // be 0 instead of 4.
  while (q.next())
    l << QStringLiteral("%1|%2|%3|%4")
             .arg(q.value("NUMERO_NOTA_FISCAL").toInt())
             .arg(q.value("DTA_ENTRADA_SAIDA").toDate().toString(Qt::ISODate))
             .arg(q.value("QUANTIDADE").toDouble())
             .arg(q.value("QUANTIDADE_DISP").toDouble());
  // 10 - (2 + 3 + 1); entry 102 is used up, entry 101 is no stored-goods transaction.
  EXPECT_EQ(l, QStringList({"100|2024-03-01|10|4"}));
}

// Service 7 of order 50 has 0.6 and 0.4 hours recorded, 1 hour in all, and the minimum is 80 %.
// Service types 1, 2 and 3 map to the kinds 'G', 'C' and 'E', which decide whether the minimum
// applies.
class Garantia : public PecasTeste
{
protected:
  void SetUp() override
  {
    PecasTeste::SetUp();
    Executa(
        {"insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 1, 1, 'G')",
         "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 1, 2, 'C')",
         "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 1, 3, 'E')",
         "insert into OFI_PARAMETRO_CDT (EMPRESA, REVENDA, PERC_MIN_TRAB_OS_GAR) values (1, 1, 80)",
         "insert into OFI_CDT (EMPRESA, REVENDA, NRO_OS, SERVICO, SEQUENCIA, HORA_REAL) values (1, 1, 50, 7, 1, 0.6)",
         "insert into OFI_CDT (EMPRESA, REVENDA, NRO_OS, SERVICO, SEQUENCIA, HORA_REAL) values (1, 1, 50, 7, 2, 0.4)"});
  }
  // Order, service and labour code stay fixed. dTPR is the standard time and dAtual the time being
  // recorded now, which is added to the hours already in the table.
  QString Verifica(const char* sTipo, double dTPR, double dAtual, bool bMsg = false, const char* sModelo = "")
  {
    return dm->VerificaTempoServicoGarantia(1, 1, 50, 7, dTPR, dAtual, QString::fromLatin1(sTipo), bMsg,
                                            QString::fromLatin1(sModelo), QStringLiteral("MO1"));
  }
  // Builds the full refusal text for a percentage reached, with the minimum fixed at the fixture's
  // 80.
  static QString Esperada(double dFeito)
  {
    // The default locale sets the decimal sign, so the expected text follows the machine's setting
    // instead of assuming a comma or a point.
    const QLocale local;
    return QStringLiteral("Percentual mínimo de conclusão do serviço em garantia não foi atingido. Parametrizado [%1] "
                          "- Concluído [%2].\r\nApontamento não pode ser encerrado.")
        .arg(local.toString(80.0, 'f', 2), local.toString(dFeito, 'f', 2));
  }
};

TEST_F(Garantia, PercentualMinimoDeConclusao)
{
  // 0.5 h now plus 1 h recorded of a standard 2 h: 75 %.
  EXPECT_EQ(Verifica("1", 2, 0.5), Esperada(75));
  // The refusal is only returned: without bMsg no dialog is shown.
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  // 0.6 now plus 1 recorded is 1.6 of 2 hours, exactly the minimum, and that is enough.
  EXPECT_EQ(Verifica("1", 2, 0.6), QString()); // 80 %
  EXPECT_EQ(Verifica("3", 2, 0.5), QString()); // no warranty service
  EXPECT_EQ(Verifica("2", 2, 0.5), QString()); // maker's campaign outside the "SCA" brand
  Apl().SetMarca(QStringLiteral("SCA"));
  // Same hours and service type as two lines above. Only the brand has changed, and now the
  // minimum applies.
  EXPECT_EQ(Verifica("2", 2, 0.5), Esperada(75));
  // No standard time: nothing to measure, the service is not held.
  EXPECT_EQ(Verifica("1", 0, 0.5), QString());
  Executa({"update OFI_PARAMETRO_CDT set PERC_MIN_TRAB_OS_GAR = 0"});
  // A minimum of 0 turns the check off: the 75 % refused at the start now passes.
  EXPECT_EQ(Verifica("1", 2, 0.5), QString());
}

TEST_F(Garantia, AvisoComModelo)
{
  // The returned text stays as it is without a dialog. The model, the labour code and the extra
  // line break appear only in the message shown.
  EXPECT_EQ(Verifica("1", 2, 0.5, true, "M-10"), Esperada(75));
  // Must stop the test on failure, because the lines below read the first message.
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  QString sAviso = Esperada(75);
  // Turns the space after the first sentence into a line break. The first full stop is the one
  // after "atingido", ahead of both numbers, so a decimal point in them cannot be mistaken for it.
  sAviso.replace(sAviso.indexOf(u' ', sAviso.indexOf(u'.')), 1, QStringLiteral("\r\n"));
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QStringLiteral("Modelo [M-10] Mão-de-obra [MO1]\r\n\r\n") + sAviso);
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtWarning);
}

// The dealership allows 30 days for invoicing and 20 for the warning, and customer 8 has 45 of its
// own. The result 999 stands for no reconditioned part, as with contact 30, whose only part is
// marked 'N'.
TEST_F(PecasTeste, DiasDoRecon)
{
  Executa(
      {"insert into PEC_PARAMETRO (EMPRESA, REVENDA, DIASFAT_RECON, DIASAVISO_RECON) values (1, 1, 30, 20)",
       "insert into FAT_CLIENTE (CLIENTE) values (7)",
       "insert into FAT_CLIENTE (CLIENTE, DIASFAT_RECON) values (8, 45)",
       "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, CONTATO, ITEM_RECON) values (1, 1, 50, 1, 30, "
       "'N')",
       "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, CONTATO, ITEM_RECON) values (1, 1, 51, 1, 31, "
       "'S')"});
  EXPECT_EQ(dm->VerificaRecon(1, 1, 7, 30, "O"), 999);
  EXPECT_EQ(dm->VerificaRecon(1, 1, 7, 31, "O"), 30);
  // The customer's own days take precedence over the dealership's 30.
  EXPECT_EQ(dm->VerificaRecon(1, 1, 8, 31, "O"), 45);
  // Kinds "A" and "F" return the warning and invoicing days without looking at the parts: contact
  // 30 has no reconditioned one and would otherwise give 999.
  EXPECT_EQ(dm->VerificaRecon(1, 1, 7, 30, "A"), 20);
  EXPECT_EQ(dm->VerificaRecon(1, 1, 7, 30, "F"), 30);
  EXPECT_EQ(dm->VerificaRecon(1, 1, 7, 30, "B"), 999);
  EXPECT_EQ(dm->VerificaRecon(1, 1, 7, 30, "P"), 999);
  EXPECT_EQ(dm->VerificaRecon(1, 1, 7, 30, "X"), 30); // any other kind counts as recon
}

TEST_F(PecasTeste, BloqueioDoRelatorioDePecas)
{
  // The date asked about is 15 March. Dealership 1.1 is closed up to 31 March and covers it, while
  // 1.2 stops in February and 2.1 in January, so those two are the ones to be reported.
  Executa({"insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (1, 1, '2024-03-31')",
           "insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (1, 2, '2024-02-29')",
           "insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (2, 1, '2024-01-31')"});
  const QString sInicio = QStringLiteral("A classificação de itens referente ao período informado não foi realizada "
                                         "na(s) revenda(s) [");
  const QString sFim = QStringLiteral("]. Esse processo deve ser realizado em Peças > Gerenciamento do Estoque > "
                                      "Planejamento > Classificação por Freqüencia e Valor.");
  // Spaces around the comma make no difference. A number without a company belongs to the current
  // one, so 2 is reported as 1.2.
  EXPECT_EQ(dm->BloqueiaRelPecas(QDate(2024, 3, 15), "1 , 2", "X"), sInicio + "1.2" + sFim);
  EXPECT_EQ(dm->BloqueiaRelPecas(QDate(2024, 3, 15), "1,2", "X"), sInicio + "1.2" + sFim);
  EXPECT_EQ(dm->BloqueiaRelPecas(QDate(2024, 3, 15), "1", "X"), QString());
  // A blank list names no dealership, so there is nothing to report.
  EXPECT_EQ(dm->BloqueiaRelPecas(QDate(2024, 3, 15), " ", "X"), QString());
  // The company.dealership form reaches other companies: 2.1 is reported, while 1.1 is closed late
  // enough.
  EXPECT_EQ(dm->BloqueiaRelPecas(QDate(2024, 3, 15), "1.1,2.1", "X"), sInicio + "2.1" + sFim);
  // "A": every dealership of the current company.
  EXPECT_EQ(dm->BloqueiaRelPecas(QDate(2024, 3, 15), "1", "A"), sInicio + "1.2" + sFim);
  // "B": the month after the end date.
  EXPECT_EQ(dm->BloqueiaRelPecas(QDate(2024, 3, 15), "1", "B"),
            sInicio + "1.1" + sFim + " É necessário a classificação do período 4/2024.");
  // Typed text is no part of the query.
  EXPECT_EQ(dm->BloqueiaRelPecas(QDate(2024, 3, 15), "1) or (1=1", "X"), QString());
}

TEST_F(PecasTeste, OSPorSolicitacaoScania)
{
  // Only dealership 1 has the switch on.
  Executa({"insert into OFI_PARAMETRO (EMPRESA, REVENDA, ENCERRAR_OS_POR_SOLICITACAO) values (1, 1, 'S')"});
  // The switch alone is not enough: the brand must be "SCA" too.
  EXPECT_FALSE(dm->EncerrarOSPorSolicitacaoScania());
  Apl().SetMarca(QStringLiteral("SCA"));
  EXPECT_TRUE(dm->EncerrarOSPorSolicitacaoScania());
  Apl().SetRevenda(2);
  // The brand is still "SCA", but dealership 2 has no parameter row, which counts as off.
  EXPECT_FALSE(dm->EncerrarOSPorSolicitacaoScania());
}

TEST_F(PecasTeste, VeiculoComOSInternaAberta)
{
  // The same chassis has orders in two dealerships. Orders 55 and 56 have situations 1 and 0 and
  // count as open. Order 57 has situation 2 and must stay out of the list.
  Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, BLOQUEAR_TRAN_OS_INT_ABERTA) values ('V01', 'S')",
           "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO) values ('V02')",
           "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 30, '9BW123')",
           "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 2, 31, '9BW123')",
           "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, SERVICO_INTERNO) "
           "values (1, 1, 55, 30, 1, 8)",
           "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, SERVICO_INTERNO) "
           "values (1, 2, 56, 31, 0, 1)",
           "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, SERVICO_INTERNO) "
           "values (1, 1, 57, 30, 2, 1)"});
  // Filled beforehand to show that the method replaces the text instead of adding to it.
  QString sMsg = QStringLiteral("x");
  EXPECT_TRUE(dm->VeiculoPossuiOSInternaAberta("V01", "9BW123", sMsg));
  // The list goes beyond the current dealership: 1.2 appears too, on a line of its own below the
  // heading.
  EXPECT_EQ(sMsg, "\r\rEmp.Rev. | O.S.\r1.1 | 55\r1.2 | 56");
  // 'V02' has no value in the blocking flag, so the open orders do not matter and the earlier text
  // is cleared.
  EXPECT_FALSE(dm->VeiculoPossuiOSInternaAberta("V02", "9BW123", sMsg));
  EXPECT_EQ(sMsg, QString());
  sMsg = QStringLiteral("x");
  // A chassis of spaces counts as none given, and the message is cleared here too.
  EXPECT_FALSE(dm->VeiculoPossuiOSInternaAberta("V01", "  ", sMsg));
  EXPECT_EQ(sMsg, QString());
  // The quotes remain part of the chassis searched for. If they ended the text in the query, the
  // condition would be true for other vehicles and orders would be found.
  EXPECT_FALSE(dm->VeiculoPossuiOSInternaAberta("V01", "X' or '1'='1", sMsg));
  EXPECT_EQ(sMsg, QString());
}

TEST_F(PecasTeste, ServicoConectado)
{
  Executa({"insert into VEI_PARAMETRO (EMPRESA, REVENDA, SN_UTILIZA_SERVICO_CONECTADO) values (1, 1, 'S')",
           "insert into VEI_PARAMETRO (EMPRESA, REVENDA) values (1, 2)"});
  // The parameter is already 'S', so the refusal comes from the brand, which is not yet "RENA".
  EXPECT_FALSE(dm->UtilizaServicoAutomatico(1, 1, true));
  Apl().SetMarca(QStringLiteral("RENA"));
  EXPECT_TRUE(dm->UtilizaServicoAutomatico(1, 1, true));
  // Brand and parameter are both met here, so a false third argument is enough to refuse.
  EXPECT_FALSE(dm->UtilizaServicoAutomatico(1, 1, false));
  // Dealership 2 has a row but no value in the switch, which counts as not used.
  EXPECT_FALSE(dm->UtilizaServicoAutomatico(1, 2, true));
}

} // namespace
