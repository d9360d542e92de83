// Statements of the stock reports run on a test database over rows made here: vehicle cost and
// profit formulas, the batch share of item values, the parts of and with third parties and of
// fulfilment, and the vehicle stock position now and at past dates.
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/support/CapturaComandos.h"

#include "app/Datas.h"
#include "db/ConverteSQL.h"

#include <QSqlError>

#include <stdexcept>

namespace {

// An invoice header of company 1 with the columns the stock statements read.
struct TNota
{
  int iNumero;
  QString sTransacao;
  QString sData; // yyyy-mm-dd
  // Customer 100 is the one both seeded fixtures below create.
  int iCliente = 100;
  // Zero makes InsereNota use the invoice number. A test gives its own value when another invoice
  // has to refer back to this one.
  int iFatOperacao = 0;
  // Starts with a comma, as in ", CONTATO", because it is appended to the column list;
  // sExtraValores must bring as many values, as in ", 600".
  QString sExtraColunas;
  QString sExtraValores;
  int iRevenda = 1;
};

QString InsereNota(const TNota& n)
{
  // Each arg call fills the lowest-numbered marker left, so the calls follow the marker numbers
  // and not their place in the text, where %7 comes before %1. Invoice 2 gets OPERACAO 2, and
  // FATOPERACAO 2 as well unless iFatOperacao is set.
  return QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                        " TIPO_TRANSACAO, CONTADOR, STATUS, DTA_ENTRADA_SAIDA, CLIENTE, OPERACAO, FATOPERACAO,"
                        " INTEGRACAO_LIVRO_FISCAL, MODALIDADE%6) VALUES (1, %7, %1, '1', '%2', 1, 'F', '%3', %4, %1,"
                        " %5, 'S', 'N'%8)")
      .arg(n.iNumero)
      .arg(n.sTransacao, n.sData)
      .arg(n.iCliente)
      .arg(n.iFatOperacao ? n.iFatOperacao : n.iNumero)
      .arg(n.sExtraColunas)
      .arg(n.iRevenda)
      .arg(n.sExtraValores);
}

QString InsereItem(int iNumero, const QString& sTransacao, int iPeca, double dQtd, int iCfop, double dValor)
{
  // The item hangs on its header by company, dealership, number, series '1', transaction and
  // counter 1, so number and transaction must repeat those given to InsereNota. ORDEM is fixed at
  // 1, which gives one item per invoice.
  return QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                        " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, CODFISCAL_OPERACAO,"
                        " VAL_TOTAL_NOTA_ITEM) VALUES (1, 1, %1, '1', '%2', 1, 1, %3, %4, %5, %6)")
      .arg(iNumero)
      .arg(sTransacao)
      .arg(iPeca)
      .arg(dQtd)
      .arg(iCfop)
      .arg(dValor);
}

// Runs generated statements on the test database and turns their rows into comparable text. The
// fixtures for parts and vehicles build on it and add their own rows.
class SqlEstoque : public FuncoesGeraisTeste
{
protected:
  QString Data(int a, int m, int d) const { return DataPSql(u"INTERBASE"_qs, QDate(a, m, d)); }
  // The named columns (the first of each name: the statements repeat some) of every row, joined
  // by "|", the rows sorted.
  QStringList Colunas(const QString& sSQL, const QStringList& lNomes)
  {
    QSqlQuery q(con.Banco().Conexao());
    // A statement the database rejects is reported with its error and full text. The empty list
    // returned then fails the caller's comparison too.
    if (!q.exec(sSQL)) {
      ADD_FAILURE() << q.lastError().text().toStdString() << "\n" << sSQL.toStdString();
      return {};
    }
    QStringList l;
    while (q.next()) {
      QStringList lValores;
      for (const QString& sNome : lNomes) {
        const int i = q.record().indexOf(sNome);
        // Reports a missing column by its name, which a bare mismatch of the joined rows would not
        // show.
        EXPECT_GE(i, 0) << sNome.toStdString();
        // NULL becomes an empty text, so it stays distinct from 0, and trimming removes the
        // padding of fixed-width columns.
        lValores << (q.isNull(i) ? QString() : q.value(i).toString().trimmed());
      }
      l << lValores.join(u'|');
    }
    // The sort is on text, so a row starting with "10|" comes before one starting with "2|".
    // Expected lists have to be written in that order.
    l.sort();
    return l;
  }
};

// ---- cost formula

TEST_F(SqlEstoque, CustoELucroPelaFormula)
{
  // The formula builders take table aliases, so a small table with just the proposal columns they
  // read is enough to run them.
  Executa({
      "CREATE TABLE TESTE_PROPOSTA (PROPOSTA INTEGER, EMPRESA_VEICULO INTEGER, VEICULO INTEGER, REVENDA INTEGER,"
      " DTA_CALCULO_CUSTEIO DATE, VAL_PRESENTE_VENDA NUMERIC(15,2))",
  });
  Executa({
      // Line 1 adds to cost and gross profit, 2 subtracts, 3 is a base line between parentheses,
      // 4 is inactive (margin only), 5 of kind C never enters the margin.
      "INSERT INTO VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, STATUS, TIPO, INCIDENCIA, CUSTO_TOTAL,"
      " LUCRO_BRUTO, MARGEM_CONTRIBUICAO) VALUES (1, 1, 1, 'A', 'N', 'N', '+', '+', 'N')",
      "INSERT INTO VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, STATUS, TIPO, INCIDENCIA, CUSTO_TOTAL,"
      " LUCRO_BRUTO, MARGEM_CONTRIBUICAO) VALUES (1, 1, 2, 'A', 'N', 'N', '-', '-', '-')",
      "INSERT INTO VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, STATUS, TIPO, INCIDENCIA, CUSTO_TOTAL,"
      " LUCRO_BRUTO, MARGEM_CONTRIBUICAO) VALUES (1, 1, 3, 'A', 'B', '(', 'N', 'N', 'N')",
      "INSERT INTO VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, STATUS, TIPO, INCIDENCIA, CUSTO_TOTAL,"
      " LUCRO_BRUTO, MARGEM_CONTRIBUICAO) VALUES (1, 1, 4, 'I', 'N', 'N', '+', '+', '+')",
      "INSERT INTO VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, STATUS, TIPO, INCIDENCIA, CUSTO_TOTAL,"
      " LUCRO_BRUTO, MARGEM_CONTRIBUICAO) VALUES (1, 1, 5, 'A', 'C', 'N', 'N', 'N', '+')",
      "INSERT INTO VEI_VEICULO (EMPRESA, VEICULO, VAL_PRESENTE_VENDA) VALUES (1, 1, 900)",
      "INSERT INTO VEI_VEICULO (EMPRESA, VEICULO, VAL_PRESENTE_VENDA) VALUES (1, 2, NULL)",
      "INSERT INTO VEI_VEICULO_CUSTEIO VALUES (1, 1, 1, 1, 110, 100)",
      "INSERT INTO VEI_VEICULO_CUSTEIO VALUES (1, 1, 1, 2, 33, 30)",
      "INSERT INTO VEI_VEICULO_CUSTEIO VALUES (1, 1, 1, 3, 6, 5)",
      "INSERT INTO VEI_VEICULO_CUSTEIO VALUES (1, 1, 1, 4, 1000, 1000)",
      "INSERT INTO VEI_VEICULO_CUSTEIO VALUES (1, 1, 1, 5, 7, 7)",
      // Proposal 2 froze the costing when line 1 was 80; the vehicle's current costing changed since.
      "INSERT INTO VEI_VEICULO_CUSTEIO_HISTORICO VALUES (1, 1, 2, 1, 1, 1, 88, 80)",
      "INSERT INTO TESTE_PROPOSTA VALUES (1, 1, 1, 1, NULL, NULL)",
      "INSERT INTO TESTE_PROPOSTA VALUES (2, 1, 1, 1, '2024-01-10', 950)",
      "INSERT INTO TESTE_PROPOSTA VALUES (3, 1, 2, 1, NULL, NULL)",
  });
  TdmFuncoesGerais& f = Funcoes();
  const QString sSQL = u"SELECT "_qs + f.MontaSQLValorCustoHistorico("P", "V") + u", "_qs +
                       f.MontaSQLValorCustoPresente("P", "V") + u", "_qs + f.MontaSQLValorLucroBruto("P", "V") +
                       u", "_qs + f.MontaSQLValorLucroGerencial("P", "V") + u", "_qs +
                       f.MontaSQLValorPresenteVenda("P", "V") +
                       u" FROM TESTE_PROPOSTA P, VEI_VEICULO V WHERE V.EMPRESA = P.EMPRESA_VEICULO AND V.VEICULO ="
                       u" P.VEICULO ORDER BY P.PROPOSTA"_qs;
  EXPECT_EQ(Linhas(sSQL), QStringList({"83|75|70|970|900", "88|80|80|0|950", "0|0|0|0|0"}));
  // The alias is pasted into the statement, so one that is not a plain name is refused.
  EXPECT_THROW(f.MontaSQLValorCustoPresente("P) OR (1=1", "V"), std::invalid_argument);
}

// ---- batch share

TEST_F(SqlEstoque, ParteDoLoteEmTextoComPonto)
{
  // The batch takes 4 of the 10 units moved, so values are scaled by 0.4 while rates are not. The
  // ICMS of 25 becomes 10.00 and the base of 3086.25 becomes 1234.50, but the rate stays at 18.00.
  TValoresItemLote v;
  v.pQuantidadeMovto = 10;
  v.pQtdPecPecaDuasTributacoes = 4;
  v.pValorICMS = 25;
  v.pBaseICMS = 1234.5 * 10 / 4;
  v.pValorPis = -3;
  v.pAliqICMS = 18;
  v.pCustoSemICMSret = 0.01;
  TCamposTabelaDetalhe c = Funcoes().GeraCamposParaTabelaDetalhe(v);
  EXPECT_EQ(c.pValorICMS_str, "10.00");
  EXPECT_EQ(c.pBaseICMS_str, "1234.50");
  // The share of -3 would be -1.20; negative values come out as zero.
  EXPECT_EQ(c.pValorPis_str, "0.00");
  EXPECT_EQ(c.pAliqICMS_str, "18.00");
  EXPECT_EQ(c.pAliqICMS_Outros_str, "0.00");
  // 0.01 x 0.4 = 0.004, which rounds to 0.00 at two decimals.
  EXPECT_EQ(c.pCustoSemICMSret_str, "0.00");

  // A zero quantity would divide by zero. The values become 0.00, while the rate, which needs no
  // share, is still given.
  v.pQuantidadeMovto = 0; // no share can be told: nothing falls on the batch
  c = Funcoes().GeraCamposParaTabelaDetalhe(v);
  EXPECT_EQ(c.pValorICMS_str, "0.00");
  EXPECT_EQ(c.pAliqICMS_str, "18.00");
}

// ---- parts of and with third parties

class SqlPecasTerceiros : public SqlEstoque
{
protected:
  void SetUp() override
  {
    // Part 10 is in group 5 and has a fiscal position, through which it gets CEST 0100100; part 11
    // is in group 6 and has none. CFOP 5949 is marked as a plain shipment and 5102 is not. The two
    // spaces in 'SFORA  SVEN' matter: the list of transactions that do not move stock ends there,
    // so SVEN is not part of it.
    Executa({
        "INSERT INTO GER_REVENDA (EMPRESA, REVENDA, MARCA) VALUES (1, 1, 'VW')",
        "INSERT INTO FAT_CLIENTE (CLIENTE, NOME) VALUES (100, 'OFICINA PARCEIRA')",
        "INSERT INTO FAT_CLIENTE (CLIENTE, NOME) VALUES (200, 'ARMAZEM GERAL')",
        "INSERT INTO GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST, SUBSTITUICAO, OPERACAO_FISCAL,"
        " ORIGEM) VALUES (1, 1, '00', 'N', '1', 0)",
        "INSERT INTO PEC_GRUPO (MARCA, GRUPO, DES_GRUPO) VALUES ('VW', 5, 'MOTOR')",
        "INSERT INTO PEC_GRUPO (MARCA, GRUPO, DES_GRUPO) VALUES ('VW', 6, 'FREIO')",
        "INSERT INTO PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, MARCA, GRUPO,"
        " CODIGO_TRIBUTACAO_S, POSICAO_FISCAL) VALUES (1, 10, 'P-10', 'FILTRO', 'VW', 5, 1, '84212300')",
        "INSERT INTO PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, MARCA, GRUPO,"
        " CODIGO_TRIBUTACAO_S) VALUES (1, 11, 'P-11', 'PASTILHA', 'VW', 6, 1)",
        "INSERT INTO PEC_CLASS_FISCAL (CLASSIFICACAO, COD_SEGMENTO_NCM, CEST) VALUES ('84212300', 1, '0100100')",
        "INSERT INTO PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, BASE_ICMS_RETIDO, VAL_ICMS_RETIDO, VAL_ESTOQUE)"
        " VALUES (1, 1, 11, 50, 9, 70)",
        "INSERT INTO FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, SIMPLES_REMESSA_FCA)"
        " VALUES (1, 1, 1917, 'N')",
        "INSERT INTO FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, SIMPLES_REMESSA_FCA)"
        " VALUES (1, 1, 5949, 'S')",
        "INSERT INTO FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, SIMPLES_REMESSA_FCA)"
        " VALUES (1, 1, 5102, 'N')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('ECONS', "
        "'Entrada em consignação', 'E', 'P')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('SCONS', "
        "'Devolução de consignação', 'S', 'P')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('SREM', "
        "'Remessa', 'S', 'N')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('SVEN', "
        "'Venda', 'S', 'N')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('SFORA', "
        "'Saída sem estoque', 'S', 'N')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('STRF', "
        "'Transferência a terceiros', 'S', 'S')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('XFUL', "
        "'Fulfillment', 'S', 'X')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('NFFUL', "
        "'Nota do fulfillment', 'S', 'N')",
        "INSERT INTO PEC_PARAMETRO (EMPRESA, REVENDA, TRANSACOES_NAO_MOVIMENTA, TIPO_TRANSACAO_NFFULFILL)"
        " VALUES (1, 1, 'SFORA  SVEN', 'NFFUL')",
        // Consignment entry of 5, 2 returned; a sale and a plain shipment of part 11.
        InsereNota({1, "ECONS", "2024-01-10", 100, 1000}),
        InsereItem(1, "ECONS", 10, 5, 1917, 50),
        InsereNota({2, "SCONS", "2024-01-20", 100, 0, ", FATOPERACAO_ORIGINAL_PT", ", 1000"}),
        InsereItem(2, "SCONS", 10, 2, 1917, 20),
        InsereNota({3, "SVEN", "2024-01-11"}),
        InsereItem(3, "SVEN", 10, 1, 5102, 10),
        InsereNota({4, "SREM", "2024-01-12"}),
        InsereItem(4, "SREM", 11, 3, 5949, 30),
    });
  }

  TFiltroPecasSQL Filtro() const
  {
    TFiltroPecasSQL f;
    f.pEmpresa = 1;
    f.pRevenda = u"1"_qs;
    return f;
  }
  // Returned by reference because building a statement leaves results in the object, such as
  // sPvTransacoes_Fora, which a test reads afterwards.
  TMontaSQLPecasTerceiros& Montador() { return Funcoes().SqlPecasTerceiros(); }
};

TEST_F(SqlPecasTerceiros, PecasDeTerceirosNaRevenda)
{
  // Columns: date, invoice, part, signed quantity, second quantity, kind.
  const auto linhas = [this](const QString& sSQL) {
    return Colunas(sSQL, {"DTA_ENTRADA_SAIDA", "NUMERO_NOTA_FISCAL", "ITEM_ESTOQUE", "QUANTIDADE_TOTAL", "TIPO"});
  };
  TFiltroPecasSQL f = Filtro();
  // Entries count as positive and exits as negative. Invoice 3, the ordinary sale of part 10, is
  // absent: its CFOP is not a plain shipment and its transaction is not a consignment.
  EXPECT_EQ(linhas(Montador().MontaSQLQtdPecasPertenceTerceiros(f, "", false)),
            QStringList({"2024-01-10|1|10|5|E", "2024-01-12|4|11|-3|S", "2024-01-20|2|10|-2|S"}));

  // Pending entries: 5 entered, 2 returned.
  // The second QUANTIDADE column is the pending quantity; the first is the signed one.
  const QString sPendentes = Montador().MontaSQLQtdPecasPertenceTerceiros(f, "P", false);
  // The pending mode lists just the entry. Its return, invoice 2, is tied to it by
  // FATOPERACAO_ORIGINAL_PT = 1000, the entry's FATOPERACAO, and is subtracted instead of getting
  // a row.
  EXPECT_EQ(Colunas(sPendentes, {"NUMERO_NOTA_FISCAL", "QUANTIDADE_TOTAL", "CEST"}), QStringList({"1|5|0100100"}));
  // Read by position because Colunas takes the first column of a repeated name and would give the
  // signed quantity.
  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.exec(sPendentes) && q.next());
  // 5 entered less 2 returned.
  EXPECT_EQ(q.value(13).toDouble(), 3);

  // Only the final date counts, and only with both dates.
  f.pDataInicial = Data(2024, 1, 11);
  // The return of the 20th drops out, while the entry of the 10th stays although it is before the
  // initial date of the 11th.
  f.pDataFinal = Data(2024, 1, 15);
  EXPECT_EQ(linhas(Montador().MontaSQLQtdPecasPertenceTerceiros(f, "", false)),
            QStringList({"2024-01-10|1|10|5|E", "2024-01-12|4|11|-3|S"}));
  f.pDataInicial.clear();
  // With the initial date empty, the final date is ignored as well, and the return of the 20th is
  // back.
  EXPECT_EQ(linhas(Montador().MontaSQLQtdPecasPertenceTerceiros(f, "", false)).size(), 3);

  // Groups and the range count only for pending entries.
  f = Filtro();
  // Group 6 holds part 11 alone. The full list still shows its three rows, but the one pending
  // entry is of part 10 and disappears.
  f.PGrupos = u"6"_qs;
  f.PMarcas = u"'VW'"_qs;
  EXPECT_EQ(linhas(Montador().MontaSQLQtdPecasPertenceTerceiros(f, "", false)).size(), 3);
  EXPECT_TRUE(linhas(Montador().MontaSQLQtdPecasPertenceTerceiros(f, "P", false)).isEmpty());

  // Counter lines of plain shipments, by the part's public code.
  Executa({"INSERT INTO FAT_MOVIMENTO_DESC_LIVRE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, ORDEM, CODIGO_ITEM, QUANTIDADE, CODFISCAL_OPERACAO, VAL_TOTAL_NOTA_ITEM)"
           " VALUES (1, 1, 4, '1', 'SREM', 1, 2, 'P-11', 1, 5949, 10)"});
  // The added row is the free-text line: its quantity of 1 comes out as -1 against part 11, found
  // through the code 'P-11'. The last argument, true, brings these lines in.
  EXPECT_EQ(
      linhas(Montador().MontaSQLQtdPecasPertenceTerceiros(Filtro(), "", true)),
      QStringList({"2024-01-10|1|10|5|E", "2024-01-12|4|11|-1|S", "2024-01-12|4|11|-3|S", "2024-01-20|2|10|-2|S"}));
}

TEST_F(SqlPecasTerceiros, PecasDaRevendaComTerceiros)
{
  // Invoice 5 has no item row: its part, quantity and price come from the workshop order, joined
  // through contact 600. Invoices 7 and 8 are joined by 700, FATOPERACAO on one side and
  // FATOPERACAO_ORIGINAL on the other.
  Executa({
      // Workshop order 77 shipped part 10 on invoice 5 (contact 600); not back.
      "INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (1, 1, 500, 100)",
      "INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO) VALUES (1, 1, 500)",
      "INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) VALUES (1, 1, 77, 500)",
      "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, ITEM_ESTOQUE, CONTATO, QUANTIDADE, VAL_UNITARIO,"
      " SITUACAO, CONTATO_NF_REMESSA) VALUES (1, 1, 77, 1, 10, 500, 2, 10, 'T', 600)",
      InsereNota({5, "SREM", "2024-01-05", 100, 0, ", CONTATO", ", 600"}),
      // Exits of a transaction that does not move stock: 6 stays out, 7 was followed by invoice 8.
      InsereNota({6, "SFORA", "2024-01-12"}),
      InsereItem(6, "SFORA", 11, 4, 5102, 40),
      InsereNota({7, "SFORA", "2024-01-13", 100, 700}),
      InsereItem(7, "SFORA", 11, 1, 5102, 10),
      InsereNota({8, "SVEN", "2024-01-14", 100, 0, ", FATOPERACAO_ORIGINAL", ", 700"}),
      InsereNota({9, "STRF", "2024-01-15"}),
      InsereItem(9, "STRF", 10, 1, 5102, 10),
      "INSERT INTO PEC_ITEM_ARMAZEM VALUES (1, 1, 2024, 1, 200, 11, 7)",
  });
  // Columns: part, order, transaction, quantity, customer, invoice, value, invoice customer.
  const auto linhas = [this](const QString& sSQL) {
    return Colunas(sSQL, {"ITEM_ESTOQUE", "NRO_OS", "TIPO_TRANSACAO", "QUANTIDADE", "CLIENTE", "NUMERO_NOTA_FISCAL",
                          "VAL_TOTAL_NOTA_ITEM", "CLIENTE_NF"});
  };
  TFiltroPecasSQL f = Filtro();
  // Three sources meet here. The workshop part is worth 2 x 10 = 20; invoice 6 is the exit still
  // out, 7 being closed by invoice 8; and the warehouse row of customer 200 has no order,
  // transaction or invoice.
  EXPECT_EQ(linhas(Montador().MontaSQLQtdPecasTerceiros(f, 2024, 1, false)),
            QStringList({"10|77|SREM|2|100|5|20|100", "11||SFORA|4|100|6|40|0", "11|||7|200|0|70|200"}));
  // Filled while the statement was built: the stored 'SFORA  SVEN' gives one transaction, because
  // the list stops at the double space.
  EXPECT_EQ(Montador().sPvTransacoes_Fora, "'SFORA'");

  f.pDataInicial = Data(2024, 1, 1);
  f.pDataFinal = Data(2024, 1, 31);
  // The last argument, true, adds the transfers to third parties, here invoice 9 of transaction
  // STRF.
  EXPECT_EQ(linhas(Montador().MontaSQLQtdPecasTerceiros(f, 2024, 1, true)),
            QStringList({"10|77|SREM|2|100|5|20|100", "10||STRF|1|100|9|10|0", "11||SFORA|4|100|6|40|0",
                         "11|||7|200|0|70|200"}));
  // Returned before the end date: the workshop part is no longer out.
  Executa({InsereNota({10, "ECONS", "2024-01-20", 100, 0, ", CONTATO", ", 601"}),
           "UPDATE OFI_PECA_OS SET CONTATO_NF_RETORNO = 601"});
  // Of the three rows listed without transfers, the workshop one is gone: invoice 10 of the 20th
  // carries contact 601, now the part's return contact.
  EXPECT_EQ(linhas(Montador().MontaSQLQtdPecasTerceiros(f, 2024, 1, false)).size(), 2);

  // The table and the period condition go into the statement as text, so unbalanced parentheses
  // and a semicolon are refused.
  f.PTabela = u"PEC_ITEM_REVENDA PIR) OR (1=1"_qs;
  EXPECT_THROW(Montador().MontaSQLQtdPecasTerceiros(f, 2024, 1, false), std::invalid_argument);
  // The table is made valid again first, so the next exception can come only from the condition.
  f.PTabela = u"PEC_ITEM_REVENDA PIR"_qs;
  f.PAnoeMesTabela = u" AND PIR.REVENDA = 1; DELETE FROM FAT_CLIENTE"_qs;
  EXPECT_THROW(Montador().MontaSQLQtdPecasTerceiros(f, 2024, 1, false), std::invalid_argument);
  f.PAnoeMesTabela = u" AND PIR.REVENDA = 1"_qs;
  // An ordinary condition still passes, so the check does not reject the legitimate use of the
  // field.
  EXPECT_NO_THROW(Montador().MontaSQLQtdPecasTerceiros(f, 2024, 1, false));
}

TEST_F(SqlPecasTerceiros, ListaDeTransacoesQueNaoMovimentam)
{
  EXPECT_EQ(ListaTransacoesNaoConsiderar("T1 T2"), "'T1','T2'");
  // The empty entry between the two spaces ends the list, so T2 is lost. The parts fixture relies
  // on this rule.
  EXPECT_EQ(ListaTransacoesNaoConsiderar("T1  T2"), "'T1'");
  EXPECT_EQ(ListaTransacoesNaoConsiderar(""), "");
  // A quote inside a name is doubled, which keeps the name within its SQL literal.
  EXPECT_EQ(ListaTransacoesNaoConsiderar("O'X"), "'O''X'");
}

TEST_F(SqlPecasTerceiros, Fulfillment)
{
  Executa({
      InsereNota({11, "XFUL", "2024-01-16"}),
      InsereItem(11, "XFUL", 10, 9, 5102, 90),
      InsereNota({12, "NFFUL", "2024-01-17"}),
      InsereItem(12, "NFFUL", 11, 1, 5102, 10),
  });
  const QStringList lColunas = {"TIP", "NUMERO_NOTA_FISCAL", "QUANTIDADE_TOTAL", "TIPO"};
  // TIP tells the two sources apart: X is the movement of subtype X, and S is the invoice of the
  // transaction named in TIPO_TRANSACAO_NFFULFILL, which does not depend on the subtype asked for.
  EXPECT_EQ(Colunas(Montador().MontaSQLQtdFulfillment(Filtro(), "X"), lColunas), QStringList({"S|12|1|S", "X|11|9|S"}));
  // The subtype is one literal: only the fulfilment invoice of its transaction is left.
  EXPECT_EQ(Colunas(Montador().MontaSQLQtdFulfillment(Filtro(), "X' OR 'A'='A"), lColunas), QStringList({"S|12|1|S"}));
}

// ---- vehicle stock position

QString InsereLinhaVeiculo(int iNumero, const QString& sTransacao, int iVeiculo, double dCusto, double dTotal)
{
  // CFOP 1102 is fixed for these lines and is the value the tests expect in CFOP_ENTRADA. Cost and
  // total are separate because a cost adjustment has cost 0 and its amount in the total.
  return QStringLiteral("INSERT INTO FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                        " TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_CUSTO, VAL_TOTAL, CODFISCAL_OPERACAO,"
                        " CODTRIBUTACAO_VEICULO) VALUES (1, 1, %1, '1', '%2', 1, 1, %3, %4, %5, 1102, 1)")
      .arg(iNumero)
      .arg(sTransacao)
      .arg(iVeiculo)
      .arg(dCusto)
      .arg(dTotal);
}

QString InsereVeiculo(int iVeiculo, const QString& sModelo, const QString& sNovoUsado, double dCusto, int iNota,
                      const QString& sEntrada)
{
  // The chassis is built from the number, CH1 for vehicle 1, and the workshop and follow-up rows
  // refer to it. The entry transaction is fixed as EVN, so tests needing another one update the
  // row afterwards.
  return QStringLiteral("INSERT INTO VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, NOVO_USADO, SITUACAO,"
                        " CATEGORIA_VEICULO, REVENDA_ORIGEM, VAL_CUSTO_CONTABIL, DTA_ENTRADA, EMPRESA_NFENTRADA,"
                        " REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA,"
                        " CONTADOR_NFENTRADA, POSICAO_FISCAL, COD_SEGMENTO_NCM, FORMULA) VALUES (1, %1, 'CH%1', '%2',"
                        " '%3', 1, 1, 1, %4, '%6', 1, 1, %5, '1', 'EVN', 1, '87032100', 1, 1)")
      .arg(iVeiculo)
      .arg(sModelo, sNovoUsado)
      .arg(dCusto)
      .arg(iNota)
      .arg(sEntrada);
}

class SqlVeiculos : public SqlEstoque
{
protected:
  void SetUp() override
  {
    // The vehicles are set apart for the filters: 1 is new and of the dealership's own brand VW, 2
    // is used and a FORD, 3 is new and a PEUG. Vehicle 2 has a book cost of 30500 against 30000 on
    // its invoice line, which shows which of the two a statement used.
    Executa({
        "INSERT INTO GER_REVENDA (EMPRESA, REVENDA, MARCA) VALUES (1, 1, 'VW')",
        "INSERT INTO FAT_CLIENTE (CLIENTE, NOME) VALUES (100, 'FABRICA')",
        "INSERT INTO GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, CODIGO_CST, OPERACAO_FISCAL, ORIGEM)"
        " VALUES (1, 1, '10', '1', 0)",
        "INSERT INTO PEC_CLASS_FISCAL (CLASSIFICACAO, COD_SEGMENTO_NCM, CEST) VALUES ('87032100', 1, '0101000')",
        "INSERT INTO VEI_FAMILIA (EMPRESA, FAMILIA, DES_FAMILIA, MARCA) VALUES (1, 1, 'GOL', 'VW')",
        "INSERT INTO VEI_FAMILIA (EMPRESA, FAMILIA, DES_FAMILIA, MARCA) VALUES (1, 2, 'KA', 'FORD')",
        "INSERT INTO VEI_FAMILIA (EMPRESA, FAMILIA, DES_FAMILIA, MARCA) VALUES (1, 3, '208', 'PEUG')",
        "INSERT INTO VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) VALUES (1, 'GOL1', 'GOL 1.0', 1)",
        "INSERT INTO VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) VALUES (1, 'KA1', 'KA SE', 2)",
        "INSERT INTO VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) VALUES (1, 'P208', '208 ACTIVE', 3)",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('EVN', "
        "'Compra', 'E', 'N')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('SVN', "
        "'Venda', 'S', 'N')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('AJV', "
        "'Ajuste de custo', 'S', 'A')",
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('ECSG', "
        "'Entrada em consignação', 'E', 'P')",
        // Vehicle 1 bought on the 5th for 50,000 (cost adjusted by 1,000 on the 15th), sold on Feb 10th;
        // vehicle 2 (used) bought on the 20th; vehicle 3 (another brand) on the 25th.
        InsereVeiculo(1, "GOL1", "N", 50000, 101, "2024-01-05"),
        InsereVeiculo(2, "KA1", "U", 30500, 102, "2024-01-20"),
        InsereVeiculo(3, "P208", "N", 40000, 103, "2024-01-25"),
        InsereNota({101, "EVN", "2024-01-05"}),
        InsereLinhaVeiculo(101, "EVN", 1, 50000, 50000),
        InsereNota({102, "EVN", "2024-01-20"}),
        InsereLinhaVeiculo(102, "EVN", 2, 30000, 30000),
        InsereNota({103, "EVN", "2024-01-25"}),
        InsereLinhaVeiculo(103, "EVN", 3, 40000, 40000),
        InsereNota({201, "SVN", "2024-02-10"}),
        InsereLinhaVeiculo(201, "SVN", 1, 50000, 60000),
        InsereNota({301, "AJV", "2024-01-15"}),
        InsereLinhaVeiculo(301, "AJV", 1, 0, 1000),
        "INSERT INTO OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, COMBUSTIVEL, IDENTIFICACAO) VALUES (1, 'CH1', 1, "
        "'ABC1D23')",
        "INSERT INTO OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, COMBUSTIVEL) VALUES (1, 'CH2', 2)",
        "INSERT INTO OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, COMBUSTIVEL) VALUES (1, 'CH3', 1)",
        // The purchase of vehicle 1: 50,000 in titles, 20,000 paid on the 20th.
        "INSERT INTO FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, OPERACAO)"
        " VALUES (1, 1, 1, 'A', 100, 'DP', 50000, 101)",
        "INSERT INTO FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, SEQUENCIA,"
        " VAL_PAGAMENTO, DTA_PAGAMENTO) VALUES (1, 1, 1, 'A', 100, 'DP', 1, 20000, '2024-01-20')",
        // An internal workshop service of 3 x 100 on vehicle 1 after its entry.
        "INSERT INTO VEI_PARAMETRO (EMPRESA, REVENDA, DTA_INVENTARIO_VEICULO) VALUES (1, 1, 'E')",
        "INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) VALUES (1, 1, 3, 'I')",
        "INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) VALUES (1, 1, 900, 'CH1')",
        "INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO) VALUES (1, 1, 90, 900,"
        " '2024-01-08')",
        "INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, TIPO_SERVICO, CONTATO, SITUACAO,"
        " VAL_SERVICO, QUANTIDADE, TIPO_REQUISICAO) VALUES (1, 1, 90, 1, 3, 900, 'N', 100, 3, 1)",
    });
  }

  // The common starting point: company 1, dealership 1, ordered, at January 31st, with the other
  // options at their defaults. Tests take a fresh copy so that one filter does not carry over into
  // the next check.
  TParametrosMontaSQL Parametros() const
  {
    TParametrosMontaSQL p;
    p.iPfEmpresa = 1;
    p.sPfRevendas = u"1"_qs;
    p.bPfOrdenar = true;
    p.tPfDataInventario = QDate(2024, 1, 31);
    return p;
  }
};

TEST_F(SqlVeiculos, EstoqueAtual)
{
  TParametrosMontaSQL p = Parametros();
  p.bPfSituacaoPagar = true;
  p.bPfIdentificacao = true;
  p.bPfDesconsideraServicos = true;
  const QStringList lColunas = {
      "VEICULO", "VAL_CUSTO_CONTABIL", "CFOP_ENTRADA", "SITUACAO_PAGAR", "IDENTIFICACAO", "CEST", "DADOS", "TIPO"};
  // Vehicle 1 costs 50000 less the 3 x 100 service, 49700, and is "Pend." because 20000 of its
  // 50000 in titles is paid; the others have no titles and show nothing. DADOS joins the entry
  // date, E and the invoice number padded to ten digits, so comparing it as text ranks by date
  // first.
  EXPECT_EQ(Colunas(Funcoes().MontaSQL(p), lColunas),
            QStringList({"1|49700|1102|Pend.|ABC1D23|0101000|2024-01-05E0000000101|E",
                         "2|30500|1102|||0101000|2024-01-20E0000000102|E",
                         "3|40000|1102|||0101000|2024-01-25E0000000103|E"}));

  // Brand filters against the dealership's brand and of two-brand dealerships.
  const auto veiculos = [this](const TParametrosMontaSQL& q) {
    QStringList l;
    for (const QString& s : Colunas(Funcoes().MontaSQL(q), {"VEICULO"}))
      l << s;
    return l.join(u',');
  };
  p = Parametros();
  // N keeps the dealership's brand, VW, and S keeps the others.
  p.sPfOutrasMarcas = u"N"_qs;
  EXPECT_EQ(veiculos(p), "1");
  p.sPfOutrasMarcas = u"S"_qs;
  EXPECT_EQ(veiculos(p), "2,3");
  p = Parametros();
  p.bPfRevendaBiMarca = true;
  // CITR_OUTROS returns the vehicles whose brand is not PEUG, here the VW and the FORD.
  p.sPfMarca = u"CITR_OUTROS"_qs;
  EXPECT_EQ(veiculos(p), "1,2");
  p.sPfMarca = u"PEUG"_qs;
  EXPECT_EQ(veiculos(p), "3");
  p = Parametros();
  // Type 1 selects the used vehicles, of which vehicle 2 is the one seeded.
  p.iPfTipoVeiculo = 1;
  EXPECT_EQ(veiculos(p), "2");
  p = Parametros();
  // Fuel 1 matches vehicles 1 and 3 and the list allows 1 and 2, so the two filters together leave
  // vehicle 1.
  p.sPfComb = u"1"_qs;
  p.sPfVeiculos = u"1,2"_qs;
  EXPECT_EQ(veiculos(p), "1");
  p.sPfVeiculos = u"1) OR (1=1"_qs;
  EXPECT_THROW(Funcoes().MontaSQL(p), std::invalid_argument);
  // Starts again from clean parameters; otherwise the vehicle list refused above would throw
  // before the situations were looked at.
  p = Parametros();
  p.sPfSituacoes = u"1) OR (1=1"_qs;
  EXPECT_THROW(Funcoes().MontaSQL(p), std::invalid_argument);
}

TEST_F(SqlVeiculos, EstoqueEmDataPassada)
{
  // At Jan 31st: vehicle 1 in stock (its cost plus the adjustment, less the service), 2 and 3
  // entered; at Feb 29th vehicle 1 left.
  TParametrosMontaSQL p = Parametros();
  p.bPfDatasPassadas = true;
  p.bPfDesconsideraServicos = true;
  p.bPfSituacaoPagar = true;
  p.bPfSituacaoPagarReferencia = true;
  const QStringList lColunas = {"VEICULO", "VAL_CUSTO_CONTABIL", "CFOP_ENTRADA", "SITUACAO_PAGAR", "TIPO"};
  // Vehicle 1 costs 50000 + 1000 - 300 = 50700. Vehicle 2 shows its invoice line's 30000 and not
  // the book cost of 30500 seen in the current stock.
  EXPECT_EQ(Colunas(Funcoes().MontaSQL(p), lColunas),
            QStringList({"1|50700|1102|Pend.|E", "2|30000|1102||E", "3|40000|1102||E"}));
  p.tPfDataInventario = QDate(2024, 2, 29);
  p.bPfDesconsideraServicos = false;
  // Vehicle 1 is still listed, but its latest movement is the sale of February 10th, so TIPO is S.
  // With the service deduction off, its cost is 50000 + 1000 = 51000.
  EXPECT_EQ(Colunas(Funcoes().MontaSQL(p), lColunas),
            QStringList({"1|51000|1102|Pend.|S", "2|30000|1102||E", "3|40000|1102||E"}));

  // Stock at the start of the 20th leaves out what entered that day.
  p.tPfDataInventario = QDate(2024, 1, 20);
  // With bCat42 the movement date must be before the inventory date; without it, the day itself
  // counts. Vehicle 2 entered on the 20th and so separates the two cases.
  p.bCat42 = true;
  EXPECT_EQ(Colunas(Funcoes().MontaSQL(p), {"VEICULO"}), QStringList({"1"}));
  p.bCat42 = false;
  EXPECT_EQ(Colunas(Funcoes().MontaSQL(p), {"VEICULO"}), QStringList({"1", "2"}));

  // A book cost different from the line's cost takes the line's, and the expenses on request.
  Executa({
      "INSERT INTO VEI_DESPESA (EMPRESA, DESPESA, SINAL, COMPOE_CUSTO_CONTABIL) VALUES (1, 1, '-', 'S')",
      "INSERT INTO VEI_DESPESA_VEICULO (EMPRESA, VEICULO, SEQUENCIA, DESPESA, DTA_DESPESA_VEICULO,"
      " VAL_DESPESA_VEICULO) VALUES (1, 2, 1, 1, '2024-01-21', 700)",
      "INSERT INTO VEI_VEICULO_CUSTEIO VALUES (1, 2, 1, 1, 0, 0)",
      "INSERT INTO VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, STATUS, INCIDENCIA, CUSTO_CONTABIL)"
      " VALUES (1, 1, 1, 'A', 'O', '+')",
  });
  p.tPfDataInventario = QDate(2024, 1, 31);
  p.bPfConsideraDespesas = true;
  p.sPfVeiculos = u"2"_qs;
  // The line's 30000 plus the expense of 700 dated the 21st. The expense's '-' sign adds to the
  // cost here.
  EXPECT_EQ(Colunas(Funcoes().MontaSQL(p), {"VEICULO", "VAL_CUSTO_CONTABIL"}), QStringList({"2|30700"}));
}

TEST_F(SqlVeiculos, VeiculosDeTerceirosNaData)
{
  Executa({
      InsereVeiculo(4, "GOL1", "U", 20000, 104, "2024-01-22"),
      "UPDATE VEI_VEICULO SET TIPO_TRANSACAO_NFENTRADA = 'ECSG' WHERE VEICULO = 4",
      InsereNota({104, "ECSG", "2024-01-22"}),
      InsereLinhaVeiculo(104, "ECSG", 4, 20000, 20000),
  });
  TdmFuncoesGerais& f = Funcoes();
  TParametrosMontaSQL p = Parametros();
  f.MontaSQL(p);
  const QString sSQL =
      f.MontaSQLQtdVeicTerceiros(1, "1", "'ECSG'", Data(2024, 1, 31), QString(), QString(), QString(), "1", QString());
  // Vehicles 1 to 3 entered by EVN, which is not in the transaction list given. INDICA_PROPRIEDADE
  // repeats the "1" passed in the call.
  EXPECT_EQ(Colunas(sSQL, {"INDICA_PROPRIEDADE", "VEICULO", "TIPO_TRANSACAO", "VAL_CUSTO_CONTABIL", "ORIGEM_CST"}),
            QStringList({"1|4|ECSG|20000|0"}));
  // Two movements of a vehicle on the same day: the latest is operation 100, not 99.
  Executa({
      InsereVeiculo(5, "GOL1", "U", 20000, 99, "2024-01-23"),
      "UPDATE VEI_VEICULO SET TIPO_TRANSACAO_NFENTRADA = 'ECSG' WHERE VEICULO = 5",
      InsereNota({99, "ECSG", "2024-01-23"}),
      InsereLinhaVeiculo(99, "ECSG", 5, 20000, 20000),
      InsereNota({100, "ECSG", "2024-01-23"}),
      InsereLinhaVeiculo(100, "ECSG", 5, 21000, 21000),
  });
  // As plain text "99" ranks above "100"; padded to ten digits, 0000000100 is the greater. The
  // vehicle's own entry invoice is 99, so the answer of 100 has to come from the movements.
  EXPECT_EQ(Colunas(f.MontaSQLQtdVeicTerceiros(1, "1", "'ECSG'", Data(2024, 1, 31), QString(), QString(), QString(),
                                               "1", u"5"_qs),
                    {"VEICULO", "NUMERO_NOTA_FISCAL"}),
            QStringList({"5|100"}));
  // The date goes into the statement as text, so an expression that is not a date literal is
  // refused.
  EXPECT_THROW(f.MontaSQLQtdVeicTerceiros(1, "1", "'ECSG'", "CURRENT_DATE", {}, {}, {}, "1", {}),
               std::invalid_argument);
}

// A vehicle whose entry invoice is not in the movements takes the key of its latest transfer:
// of two on the same day, invoice 100, not 99.
TEST_F(SqlVeiculos, ChaveDaUltimaTransferencia)
{
  // Vehicle 6 names entry invoice 98, which is not inserted here, and that is what forces the
  // fallback to its transfers.
  Executa({
      "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('ETR', "
      "'Transferência', 'E', 'T')",
      InsereVeiculo(6, "GOL1", "U", 20000, 98, "2024-01-23"),
      "INSERT INTO OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, COMBUSTIVEL) VALUES (1, 'CH6', 1)",
      InsereNota({99, "ETR", "2024-01-24"}),
      InsereLinhaVeiculo(99, "ETR", 6, 20000, 20000),
      InsereNota({100, "ETR", "2024-01-24"}),
      InsereLinhaVeiculo(100, "ETR", 6, 20000, 20000),
  });
  TParametrosMontaSQL p = Parametros();
  p.sPfVeiculos = u"6"_qs;
  // The date in the key is the transfer's, the 24th, and not the 23rd stored as the vehicle's
  // entry date.
  EXPECT_EQ(Colunas(Funcoes().MontaSQL(p), {"VEICULO", "DADOS"}), QStringList({"6|2024-01-24E0000000100"}));
}

// The text of s from the first sInicio found after sApos (both left out) up to the next sFim.
QString Entre(const QString& s, const QString& sApos, const QString& sInicio, const QString& sFim)
{
  const qsizetype iApos = s.indexOf(sApos);
  // A failed search gives -1, which is handed down to the next one, so a later text is not looked
  // for from a wrong position.
  const qsizetype iInicio = iApos < 0 ? -1 : s.indexOf(sInicio, iApos + sApos.size());
  const qsizetype iFim = iInicio < 0 ? -1 : s.indexOf(sFim, iInicio + sInicio.size());
  // The marker text cannot equal an expected clause, so a changed anchor shows up as a failure.
  // With "a[b]c", after "a", between "[" and "]", the result is "b".
  return iFim < 0 ? u"(not found)"_qs : s.mid(iInicio + sInicio.size(), iFim - iInicio - sInicio.size());
}

TEST_F(SqlVeiculos, DialetosDosOutrosBancos)
{
  // Per kind: the inventory date (31/01/2024) as a literal, then the whole dialect-dependent
  // clauses written from the kinds' expressions: the DADOS and TIPO columns of the history, the
  // DADOS of the current stock (entry invoice, else transfer), and the movement key of the
  // third-party query compared with its greatest value.
  const struct
  {
    const char* sBanco;
    const char* sData;
    const char* sHistorico;
    const char* sAtual;
    // Oracle differs from the others: with the property indicator "1" its key uses the processing
    // date with hours and minutes, where they use the movement date.
    const char* sChave;
  } casos[] = {
      {"ORACLE", "TO_DATE('31/01/2024', 'DD/MM/YYYY')",
       "MAX(TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||TT.TIPO||LPAD(MC.NUMERO_NOTA_FISCAL, 10, '0')) DADOS, TT.TIPO ",
       "TO_CHAR(VV.DTA_ENTRADA,'YYYY/MM/DD')||'E'||LPAD(VV.NUMERO_NOTA_NFENTRADA, 10, '0') ELSE (SELECT "
       "MAX(TO_CHAR(MC3.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||'E'||LPAD(MC3.NUMERO_NOTA_FISCAL, 10, '0'))",
       "TO_CHAR(MC.DTA_PROCESSAMENTO,'YYYY/MM/DD HH24:MI')||TT.TIPO||to_char(MC.OPERACAO,'0000000000') = (SELECT "
       "MAX(TO_CHAR(FMC1.DTA_PROCESSAMENTO,'YYYY/MM/DD HH24:MI')||TT1.TIPO||to_char(FMC1.OPERACAO,'0000000000') )"},
      {"INTERBASE", "CAST('2024-01-31' AS DATE)",
       "MAX(CAST(MC.DTA_ENTRADA_SAIDA AS DATE)||TT.TIPO||LPAD(MC.NUMERO_NOTA_FISCAL, 10, '0')) DADOS, TT.TIPO ",
       "CAST(VV.DTA_ENTRADA AS DATE)||'E'||LPAD(VV.NUMERO_NOTA_NFENTRADA, 10, '0') ELSE (SELECT "
       "MAX(CAST(MC3.DTA_ENTRADA_SAIDA AS DATE)||'E'||LPAD(MC3.NUMERO_NOTA_FISCAL, 10, '0'))",
       "CAST(MC.DTA_ENTRADA_SAIDA AS DATE)||TT.TIPO||LPAD(MC.OPERACAO, 10, '0') = (SELECT "
       "MAX(CAST(FMC1.DTA_ENTRADA_SAIDA AS DATE)||TT1.TIPO||LPAD(FMC1.OPERACAO, 10, '0') )"},
      {"SQLSERVER", "CONVERT(DATETIME, '20240131', 112)",
       "MAX(convert(varchar, MC.DTA_ENTRADA_SAIDA, 111)+TT.TIPO+RIGHT('0000000000' + CAST(MC.NUMERO_NOTA_FISCAL AS "
       "VARCHAR(10)), 10)) DADOS, TT.TIPO ",
       "convert(varchar, VV.DTA_ENTRADA, 111)+'E'+RIGHT('0000000000' + CAST(VV.NUMERO_NOTA_NFENTRADA AS VARCHAR(10)), "
       "10) ELSE (SELECT MAX(convert(varchar, MC3.DTA_ENTRADA_SAIDA, 111)+'E'+RIGHT('0000000000' + "
       "CAST(MC3.NUMERO_NOTA_FISCAL AS VARCHAR(10)), 10))",
       "convert(varchar, MC.DTA_ENTRADA_SAIDA, 111)+TT.TIPO+RIGHT('0000000000' + CAST(MC.OPERACAO AS "
       "VARCHAR(10)), 10) = (SELECT MAX(convert(varchar, FMC1.DTA_ENTRADA_SAIDA, 111)+TT1.TIPO+"
       "RIGHT('0000000000' + CAST(FMC1.OPERACAO AS VARCHAR(10)), 10) )"},
      {"DB2", "DATE('2024-01-31')",
       "MAX(VARCHAR_FORMAT(MC.DTA_ENTRADA_SAIDA, 'YYYY/MM/DD')||TT.TIPO||DIGITS(MC.NUMERO_NOTA_FISCAL)) DADOS, "
       "TT.TIPO ",
       "VARCHAR_FORMAT(VV.DTA_ENTRADA, 'YYYY/MM/DD')||'E'||DIGITS(VV.NUMERO_NOTA_NFENTRADA) ELSE (SELECT "
       "MAX(VARCHAR_FORMAT(MC3.DTA_ENTRADA_SAIDA, 'YYYY/MM/DD')||'E'||DIGITS(MC3.NUMERO_NOTA_FISCAL))",
       // The numbers with their leading zeros (DIGITS of an INTEGER: ten digits), so 100 ranks above 99.
       "VARCHAR_FORMAT(MC.DTA_ENTRADA_SAIDA, 'YYYY/MM/DD')||TT.TIPO||DIGITS(MC.OPERACAO) = (SELECT "
       "MAX(VARCHAR_FORMAT(FMC1.DTA_ENTRADA_SAIDA, 'YYYY/MM/DD')||TT1.TIPO||DIGITS(FMC1.OPERACAO) )"},
  };
  TdmFuncoesGerais& f = Funcoes();
  for (const auto& c : casos) {
    // Adds the kind to failure messages, which otherwise would not tell the passes of the loop
    // apart.
    SCOPED_TRACE(c.sBanco);
    // Changes the dialect the texts are written in. The statements of this test are compared as
    // text and not run, since the connection still belongs to the test database.
    con.Apl().SetBancoDados(QLatin1String(c.sBanco));
    const QString sData = QLatin1String(c.sData);
    TParametrosMontaSQL p = Parametros();
    p.bPfDatasPassadas = true;
    p.bCat42 = true;
    // The texts of the other kinds go to their dialect check.
    const auto Captura = [&](const QString& sTexto) {
      // INTERBASE is left out because its statements are run for real by the other tests. The
      // string_view makes this a comparison of contents; two char pointers would compare
      // addresses.
      if (c.sBanco != std::string_view("INTERBASE"))
        CapturaConsultaDoTipo(QLatin1String(c.sBanco), sTexto);
    };
    QString s = f.MontaSQL(p);
    Captura(s);
    // bCat42 is set, so the comparison must be a strict "<" followed by the kind's date literal.
    EXPECT_EQ(Entre(s, u"INNER JOIN FAT_MOVIMENTO_CAPA MC ON"_qs, u" MC.MODALIDADE <> 'C' AND "_qs, u" INNER JOIN"_qs),
              u"MC.DTA_ENTRADA_SAIDA < "_qs + sData);
    EXPECT_EQ(Entre(s, u") CFOP_ENTRADA"_qs, u", "_qs, u" FROM VEI_VEICULO VV"_qs), QString::fromLatin1(c.sHistorico));

    // Fresh parameters without past dates, which takes the current-stock statement and its
    // entry-or-transfer CASE.
    s = f.MontaSQL(Parametros());
    Captura(s);
    EXPECT_EQ(Entre(s, u"FROM FAT_MOVIMENTO_CAPA MCX WHERE"_qs, u") THEN "_qs, u" FROM FAT_MOVIMENTO_VEICULO MV3"_qs),
              QString::fromLatin1(c.sAtual));

    s = f.MontaSQLQtdVeicTerceiros(1, "1", "'ECSG'", sData, {}, {}, {}, "1", {});
    Captura(s);
    // The date is part of the anchor, so a match also shows that the literal was put in unchanged.
    EXPECT_EQ(Entre(s, u" AND MC.DTA_ENTRADA_SAIDA <= "_qs + sData, u" AND "_qs, u" FROM FAT_MOVIMENTO_VEICULO MV1"_qs),
              QString::fromLatin1(c.sChave));
  }
  // Oracle's key without the property indicator 1: the movement date and the operation to ten digits.
  con.Apl().SetBancoDados(u"ORACLE"_qs);
  // The property argument is "0" here. Compared with the loop's Oracle case, the date changes to
  // DTA_ENTRADA_SAIDA and the number is padded with LPAD instead of to_char.
  EXPECT_EQ(
      Entre(f.MontaSQLQtdVeicTerceiros(1, "1", "'ECSG'", "TO_DATE('31/01/2024', 'DD/MM/YYYY')", {}, {}, {}, "0", {}),
            u" AND MC.DTA_ENTRADA_SAIDA <= TO_DATE('31/01/2024', 'DD/MM/YYYY')"_qs, u" AND "_qs,
            u" FROM FAT_MOVIMENTO_VEICULO MV1"_qs),
      u"TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||TT.TIPO||LPAD(MC.OPERACAO, 10, '0') = (SELECT "
      "MAX(TO_CHAR(FMC1.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||TT1.TIPO||LPAD(FMC1.OPERACAO, 10, '0') )"_qs);

  // The dialect is still ORACLE, which accepts at most 1000 values in one IN list.
  TParametrosMontaSQL p = Parametros();
  // A thousand vehicles make two groups of the IN list.
  QStringList lVeiculos;
  for (int i = 1; i <= 1000; ++i)
    lVeiculos << QString::number(i);
  p.sPfVeiculos = lVeiculos.join(u',');
  // Exactly 1000 values already give two lists, so the split happens before the limit is reached.
  EXPECT_EQ(f.MontaSQL(p).count("VV.VEICULO in ("), 2);
}

} // namespace
