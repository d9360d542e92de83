// Vehicle stock, tax burden by fiscal classification, the per-title sums and the salesperson
// users, on rows made by the test.
#include "tests/modules/relatorios/RelatoriosTeste.h"

namespace {

// Fills the test database with a few rows, calls the module's queries and per-title operations,
// and compares the outcome with figures worked out by hand. Stock and tax queries return a packet,
// which Abre opens, and report failures through sErro. The per-title operations work on a dataset
// built by Titulos: the sums write into its fields, while the history search fills a second
// dataset. In SomasPorTitulo the calls follow each other on the same dataset, so a check can
// depend on what an earlier call left. F moves the dataset to a row and leaves it there.
class RelatoriosConsultas : public TRelatoriosTeste
{
protected:
  // A title dataset as a report builds it: key fields and the fields the operations fill.
  static std::unique_ptr<TClientDataSet> Titulos(const QList<QVariantList>& lLinhas)
  {
    auto cds = std::make_unique<TClientDataSet>();
    // AppendRecord takes values by position, so this order is the order of the lists passed to
    // Titulos. A shorter list leaves the remaining fields null: seven values end at ENVIADO, and
    // the amounts stay null until an operation writes them. New fields belong at the end, or every
    // list in the tests shifts.
    const std::pair<const char*, TFieldType> Campos[] = {
        {"REVENDA", ftInteger},    {"TITULO", ftInteger},       {"DUPLICATA", ftString},   {"CLIENTE", ftInteger},
        {"TIPO", ftString},        {"STATUS", ftString},        {"ENVIADO", ftInteger},    {"OPERACAO", ftInteger},
        {"VAL_DESCONTO", ftFloat}, {"VAL_JUROS_MORA", ftFloat}, {"DEVOLUCAO_CH", ftFloat}, {"DEVOLUCAO", ftFloat},
        {"PAGAMENTO", ftFloat},    {"VAL_PAGO", ftFloat},       {"MULTA", ftFloat},        {"DESCONTO", ftFloat},
        {"ACRESCIMO", ftFloat},    {"FLOOR_PLAN", ftFloat},     {"HOLD_BACK", ftFloat},    {"CONTRIBUICAO", ftFloat},
        {"BONUS", ftFloat}};
    // A length is given for text fields alone; numbers take 0.
    for (const auto& [sNome, eTipo] : Campos)
      cds->FieldDefs().push_back(TFieldDef{QString::fromLatin1(sNome), eTipo, eTipo == ftString ? 20 : 0});
    cds->CreateDataSet();
    for (const QVariantList& l : lLinhas)
      cds->AppendRecord(l);
    // Turns the appended rows into plain data without pending inserts, as if they had been loaded.
    cds->MergeChangeLog();
    return cds;
  }
  static double F(TClientDataSet& cds, int iRecNo, const char* sCampo)
  {
    cds.SetRecNo(iRecNo);
    return cds.FieldByName(QLatin1String(sCampo))->AsFloat();
  }
};

} // namespace

// Rows are the same vehicle when company, dealership and chassis agree. The first two agree, so
// "Segundo" is dropped; the third differs in REVENDA and stays, which makes two rows.
TEST_F(RelatoriosConsultas, EstoqueGerencialPrimeiraLinhaDoChassiVence)
{
  // The first SELECT names the columns and sets their types by its casts; the other two only
  // supply values in the same order.
  const QString sComando =
      "select 1 EMPRESA, 1 REVENDA, cast('9BWZZZ1' as varchar(17)) CHASSI, cast('Primeiro' as varchar(40)) "
      "DES_MODELO, cast(1000.5 as double precision) PRECO_PUBLICO, 7 EMPRESA_FIN from RDB$DATABASE union all "
      "select 1, 1, '9BWZZZ1', 'Segundo', 2000, 8 from RDB$DATABASE union all "
      "select 1, 2, '9BWZZZ1', 'Outra revenda', 3000, 9 from RDB$DATABASE";
  QString sErro;
  auto cds = Abre(dm->EstoqueGerencialVei(sComando, QString(), sErro));
  EXPECT_TRUE(sErro.isEmpty());
  ASSERT_EQ(cds->RecordCount(), 2);
  EXPECT_EQ(cds->FieldByName("DES_MODELO")->AsString(), u"Primeiro");
  EXPECT_DOUBLE_EQ(cds->FieldByName("PRECO_PUBLICO")->AsFloat(), 1000.5);
  // The query delivers this column, yet it reaches the result only when the second argument is
  // "S", as in the next call.
  EXPECT_EQ(cds->FindField("EMPRESA_FIN"), nullptr);
  // The reverse case: the query has no PLACA, but the result still has the field, left null.
  EXPECT_TRUE(cds->FieldByName("PLACA")->IsNull());

  auto fin = Abre(dm->EstoqueGerencialVei(sComando, "S", sErro));
  EXPECT_EQ(fin->FieldByName("EMPRESA_FIN")->AsInteger(), 7);

  // A failing query: the message in pErro, the result empty.
  auto erro = Abre(dm->EstoqueGerencialVei("select * from NAO_EXISTE", QString(), sErro));
  EXPECT_FALSE(sErro.isEmpty());
  EXPECT_EQ(erro->RecordCount(), 0);
}

// Each item finds its rates by fiscal code and state, parts and vehicles under table 0 and
// services under table 1. The tax amounts are the price times each rate.
TEST_F(RelatoriosConsultas, CargaTributariaDePecasVeiculosEServicos)
{
  // The rows that test a choice are these: BRINDE has no price and is not listed; AMORT has an
  // import percentage above zero and counts as imported; vehicle 11 is in state 2, which the first
  // call does not ask for. The service has category code 105010001 and its rate is stored as
  // 10501000, the first eight digits. Its own price is 0, so the 120 comes from policy 3, which
  // OFI_PARAMETRO names as the default.
  Banco().Executa({
      "insert into FAT_IMPOSTO_NCM_NBS (TABELA_NCM_NBS, CODIGO_NCM_NBS, UF, PCT_ALIQ_NACIONAL, PCT_ALIQ_IMPORTA, "
      "PCT_ALIQ_ESTADUAL, PCT_ALIQ_MUNICIPAL) values (0, '87089990', 'SP', 13.45, 15.5, 18, 0)",
      "insert into FAT_IMPOSTO_NCM_NBS (TABELA_NCM_NBS, CODIGO_NCM_NBS, UF, PCT_ALIQ_NACIONAL, PCT_ALIQ_IMPORTA, "
      "PCT_ALIQ_ESTADUAL, PCT_ALIQ_MUNICIPAL) values (0, '87032310', 'SP', 20, 25, 12, 0)",
      "insert into FAT_IMPOSTO_NCM_NBS (TABELA_NCM_NBS, CODIGO_NCM_NBS, UF, PCT_ALIQ_NACIONAL, PCT_ALIQ_IMPORTA, "
      "PCT_ALIQ_ESTADUAL, PCT_ALIQ_MUNICIPAL) values (1, '10501000', 'SP', 10, 0, 0, 5)",
      "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, POSICAO_FISCAL, "
      "PRECO_PUBLICO_ATUAL, PCT_PIS_IMPORTA) values (1, 1, 'FILTRO', 'Filtro de oleo', '87089990', 33.33, 0)",
      "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, POSICAO_FISCAL, "
      "PRECO_PUBLICO_ATUAL, PCT_PIS_IMPORTA) values (1, 2, 'BRINDE', 'Brinde', '87089990', 0, 0)",
      "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE, POSICAO_FISCAL, "
      "PRECO_PUBLICO_ATUAL, PCT_PIS_IMPORTA) values (1, 3, 'AMORT', 'Amortecedor importado', '87089990', 200, 2.1)",
      "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, PRECO_PUBLICO) values (1, 'GOL', 'Gol 1.0', 80000)",
      "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, SITUACAO, MODELO, POSICAO_FISCAL) values (1, 10, 'C1', 1, "
      "'GOL', '87032310')",
      "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, SITUACAO, MODELO, POSICAO_FISCAL) values (1, 11, 'C2', 2, "
      "'GOL', '87032310')",
      "insert into OFI_CATEGORIA_SERVICO (EMPRESA, CATEGORIA_SERVICO, COD_NBS) values (1, 4, '105010001')",
      "insert into OFI_MAODEOBRA (EMPRESA, MAODEOBRA, DES_RESUMIDA, CATEGORIA_SERVICO) values (1, 'MO1', "
      "'Alinhamento', "
      "4)",
      "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA, VAL_SERVICO_UNITARIO) values (1, 'S1', 'MO1', 0)",
      "insert into OFI_POLITICA_PRECO (EMPRESA, POLITICA_PRECO, PRC_PUBLICO) values (1, 3, 120)",
      "insert into OFI_PARAMETRO (EMPRESA, REVENDA, POLITICA_PADRAO) values (1, 1, 3)",
  });
  // Old text in the variable shows that a successful call clears it.
  QString sErro = "antigo";
  auto cds = Abre(dm->ValImpostoIBPT("1", "SP", 3, sErro));
  EXPECT_TRUE(sErro.isEmpty()) << sErro.toStdString();
  // Ordered by description: Alinhamento, Amortecedor, Filtro, Gol; numbered parts, vehicles, services.
  ASSERT_EQ(cds->RecordCount(), 4);
  const struct
  {
    // A service is identified by its own code followed by the labour code, S1 and MO1; a vehicle
    // by its number, 10.
    const char* sCodigo;
    // The number is given before the sort by description, so read down the result it goes 4, 2, 1,
    // 3.
    int iSequencia;
    // Amounts are rounded to cents: for FILTRO, 15.5% of 33.33 is 5.16615 and becomes 5.17, and
    // 18% is 5.9994 and becomes 6.
    double dPreco, dNacional, dImporta, dEstadual, dMunicipal;
    const char* sImportado;
  } Esperado[] = {
      {"S1MO1", 4, 120, 12, 0, 0, 6, "N"}, // the default policy's price
      {"AMORT", 2, 200, 26.9, 31, 36, 0, "S"},
      {"FILTRO", 1, 33.33, 4.48, 5.17, 6, 0, "N"},  // 13.45% of 33.33 = 4.4829
      {"10", 3, 80000, 16000, 20000, 9600, 0, "N"}, // only the vehicle in state 1
  };
  for (const auto& e : Esperado) {
    EXPECT_EQ(cds->FieldByName("CODIGO")->AsString(), QLatin1String(e.sCodigo));
    EXPECT_EQ(cds->FieldByName("SEQUENCIA")->AsInteger(), e.iSequencia) << e.sCodigo;
    EXPECT_DOUBLE_EQ(cds->FieldByName("PRECO_PUBLICO")->AsFloat(), e.dPreco) << e.sCodigo;
    EXPECT_DOUBLE_EQ(cds->FieldByName("VAL_IMPOSTO_NACIONAL")->AsFloat(), e.dNacional) << e.sCodigo;
    EXPECT_DOUBLE_EQ(cds->FieldByName("VAL_IMPOSTO_IMPORTA")->AsFloat(), e.dImporta) << e.sCodigo;
    EXPECT_DOUBLE_EQ(cds->FieldByName("VAL_IMPOSTO_ESTADUAL")->AsFloat(), e.dEstadual) << e.sCodigo;
    EXPECT_DOUBLE_EQ(cds->FieldByName("VAL_IMPOSTO_MUNICIPAL")->AsFloat(), e.dMunicipal) << e.sCodigo;
    EXPECT_EQ(cds->FieldByName("EH_PROD_IMPORTADO")->AsString(), QLatin1String(e.sImportado));
    // Keeps the dataset in step with the table above; Abre left it on the first row.
    cds->Next();
  }

  // The states are values: quoted lists as the windows write them, and text that would change
  // the statement matches no vehicle.
  EXPECT_EQ(Abre(dm->ValImpostoIBPT("'1', '2'", "SP", 1, sErro))->RecordCount(), 2);
  // An empty list sets no limit on the state, so both vehicles come back. The 1 in the third place
  // leaves out parts and services, which the 3 above included.
  EXPECT_EQ(Abre(dm->ValImpostoIBPT("", "SP", 1, sErro))->RecordCount(), 2);
  EXPECT_EQ(Abre(dm->ValImpostoIBPT("1) or (1=1", "SP", 1, sErro))->RecordCount(), 0);
  // The rates stored are all for SP. An item without a rate for the state asked is left out, not
  // listed with zero tax.
  EXPECT_EQ(Abre(dm->ValImpostoIBPT("", "RJ", 3, sErro))->RecordCount(), 0);
}

// Cheque 10 has returns of 30 in March and 20 in January and one payment of 80. Title 11 has a
// reversal of 15 and payments of 100 and 50, the first with additions and deductions. Title 12 has
// no rows in these tables.
TEST_F(RelatoriosConsultas, SomasPorTitulo)
{
  Banco().Executa({
      "insert into FIN_DEVOLUCAO_CHEQUE (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, SEQUENCIA, "
      "VAL_DEVOLUCAO, DTA_DEVOLUCAO) values (1, 1, 10, 'A', 5, 'CH', 1, 30, '2025-03-01')",
      "insert into FIN_DEVOLUCAO_CHEQUE (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, SEQUENCIA, "
      "VAL_DEVOLUCAO, DTA_DEVOLUCAO) values (1, 1, 10, 'A', 5, 'CH', 2, 20, '2025-01-01')",
      "insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, SEQUENCIA, VAL_DEVOLUCAO, "
      "DTA_DEVOLUCAO) values (1, 1, 11, 'B', 5, 'DP', 1, 15, '2025-03-02')",
      "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, SEQUENCIA, "
      "VAL_PAGAMENTO, VAL_ACRESCIMO, VAL_MULTA, VAL_DESCONTO, VAL_BONUS, VAL_FLOOR_PLAN, DTA_PAGAMENTO) values "
      "(1, 1, 11, 'B', 5, 'DP', 1, 100, 5, 2, 10, 3, 7, '2025-03-03')",
      "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, SEQUENCIA, "
      "VAL_PAGAMENTO, VAL_ACRESCIMO, VAL_MULTA, VAL_DESCONTO, DTA_PAGAMENTO) values "
      "(1, 1, 11, 'B', 5, 'DP', 2, 50, 0, 0, 0, '2025-03-04')",
      "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, SEQUENCIA, "
      "VAL_PAGAMENTO, VAL_ACRESCIMO, VAL_MULTA, VAL_DESCONTO, DTA_PAGAMENTO) values "
      "(1, 1, 10, 'A', 5, 'CH', 1, 80, 0, 0, 0, '2025-03-04')",
  });
  // Cheque 10 (status LP), reversal title 11, a "CP" title sent to the bank.
  auto titulos =
      Titulos({{1, 10, "A", 5, "CH", "LP", 0}, {1, 11, "B", 5, "DP", "AB", 0}, {1, 12, "C", 5, "CP", "EM", 1}});

  // The period starts on 1 February, so the return of 1 January is outside it and 30 remains.
  dm->BuscaDevolucoesCheques(titulos, "01/02/2025", "31/03/2025");
  EXPECT_DOUBLE_EQ(F(*titulos, 1, "DEVOLUCAO_CH"), 30);
  EXPECT_DOUBLE_EQ(F(*titulos, 1, "DEVOLUCAO"), 30); // a cheque in "LP"
  EXPECT_DOUBLE_EQ(F(*titulos, 2, "DEVOLUCAO_CH"), 0);
  dm->BuscaDevolucoesCheques(titulos, "", ""); // dates that do not convert: no time limit
  // Both returns count now, 30 + 20. The new sum replaces the 30 of the first call; adding to it
  // would give 80.
  EXPECT_DOUBLE_EQ(F(*titulos, 1, "DEVOLUCAO_CH"), 50);

  dm->BuscaDevolucoesEfetuados(titulos, "", "");
  EXPECT_DOUBLE_EQ(F(*titulos, 2, "DEVOLUCAO"), 15);
  // The cheque call had put an amount here for the "LP" cheque. This operation reads the other
  // table, finds nothing for title 10 and sets the field back to 0, so the order of the two calls
  // decides what remains.
  EXPECT_DOUBLE_EQ(F(*titulos, 1, "DEVOLUCAO"), 0);

  dm->BuscaLancamentosEfetuados(titulos, true, true, false, false, "", "");
  // Title 11: (100+5+2-10) - 3 + 7 + (50) = 151; plain sums of the rest.
  EXPECT_DOUBLE_EQ(F(*titulos, 2, "PAGAMENTO"), 151);
  // The bare payments, 100 + 50, without the additions and deductions that go into PAGAMENTO.
  EXPECT_DOUBLE_EQ(F(*titulos, 2, "VAL_PAGO"), 150);
  EXPECT_DOUBLE_EQ(F(*titulos, 2, "MULTA"), 2);
  EXPECT_DOUBLE_EQ(F(*titulos, 2, "DESCONTO"), 10);
  EXPECT_DOUBLE_EQ(F(*titulos, 2, "FLOOR_PLAN"), 7);
  // The cheque: its payments minus its returned cheques (50).
  EXPECT_DOUBLE_EQ(F(*titulos, 1, "PAGAMENTO"), 30);
  // A "CP" title sent to the bank is left as it was.
  titulos->SetRecNo(3);
  // Null is what Titulos left there; a title that had been visited would hold a sum.
  EXPECT_TRUE(titulos->FieldByName("PAGAMENTO")->IsNull());

  // The first day of the period is included: the payment of 4 March counts and the one of 3 March
  // does not. The field is computed anew, so nothing of the 151 is left.
  dm->BuscaLancamentosEfetuados(titulos, false, false, false, false, "04/03/2025", "31/03/2025");
  EXPECT_DOUBLE_EQ(F(*titulos, 2, "PAGAMENTO"), 50);
}

// The amounts are reached in steps: OPERACAO 900 of the title leads to the invoice header, and
// number, series, transaction type and counter of that invoice lead to the vehicle that came in
// with it, which holds the four amounts. The history goes from the title to its contact and on to
// the actions of that contact.
TEST_F(RelatoriosConsultas, ValoresAdicionaisEHistorico)
{
  Banco().Executa({
      "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
      "CONTADOR, OPERACAO) values (1, 1, 500, '1', 'E21', 1, 900)",
      "insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, EMPRESA_NFENTRADA, REVENDA_NFENTRADA, "
      "NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA, CONTADOR_NFENTRADA, VAL_FLOOR_PLAN, "
      "VAL_HOLDBACK, VAL_CONTRIBUICAO, VAL_BONUS) values (1, 1, 'X', 1, 1, 500, '1', 'E21', 1, 100, 20, 5, 40)",
      "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, TITULO, DUPLICATA, TIPO_DUPLICATA) values (1, "
      "1, 70, 5, 12, 'C', 'CP')",
      "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DES_PROVIDENCIA) values (1, 1, 70, 1, "
      "'Cobrado por telefone')",
      "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DES_PROVIDENCIA) values (1, 1, 70, 2, "
      "'Prometeu pagar')",
  });
  // These lists go on to OPERACAO, VAL_DESCONTO and VAL_JUROS_MORA. Both titles have operation
  // 900, so the vehicle could be found for either and the status alone keeps the second one out.
  auto titulos = Titulos({{1, 12, "C", 5, "CP", "EM", 0, 900, 3.5, 1.25}, {1, 13, "D", 5, "CP", "AB", 0, 900, 0, 0}});
  dm->BuscaValoresAdicionais(titulos.get());
  EXPECT_DOUBLE_EQ(F(*titulos, 1, "FLOOR_PLAN"), 100);
  EXPECT_DOUBLE_EQ(F(*titulos, 1, "HOLD_BACK"), 20);
  EXPECT_DOUBLE_EQ(F(*titulos, 1, "CONTRIBUICAO"), 5);
  EXPECT_DOUBLE_EQ(F(*titulos, 1, "BONUS"), 40);
  // The title's own discount plus the vehicle's bonus: 3.5 + 40.
  EXPECT_DOUBLE_EQ(F(*titulos, 1, "DESCONTO"), 43.5);
  // Taken from VAL_JUROS_MORA of the title.
  EXPECT_DOUBLE_EQ(F(*titulos, 1, "ACRESCIMO"), 1.25);
  titulos->SetRecNo(2); // status other than "EM": untouched
  EXPECT_TRUE(titulos->FieldByName("FLOOR_PLAN")->IsNull());

  // The caller supplies the target dataset with its fields already created; the search only adds
  // rows to it.
  TClientDataSet his;
  for (const char* sCampo : {"EMPRESA", "REVENDA", "TITULO", "CONTATO", "CLIENTE"})
    his.FieldDefs().push_back(TFieldDef{sCampo, ftInteger, 0});
  for (const char* sCampo : {"DUPLICATA", "TIPO_DUPLICATA", "DES_PROVIDENCIA"})
    his.FieldDefs().push_back(TFieldDef{sCampo, ftString, 200});
  his.CreateDataSet();
  dm->BuscaHistoricoTitulos(titulos.get(), &his);
  // Contact 70 belongs to title 12 and has two actions, each giving a row. Title 13 has no contact
  // and adds none.
  ASSERT_EQ(his.RecordCount(), 2);
  QStringList l;
  for (his.First(); !his.Eof(); his.Next())
    l << his.FieldByName("DES_PROVIDENCIA")->AsString() + "/" + his.FieldByName("TIPO_DUPLICATA")->AsString() + "/" +
             his.FieldByName("CONTATO")->AsString();
  // Sorted because the test does not depend on the order in which the actions arrive.
  l.sort();
  EXPECT_EQ(l, QStringList({"Cobrado por telefone/CP/70", "Prometeu pagar/CP/70"}));
}

// Salesperson 4 belongs to dealership 2, so user 99 must not appear although 4 is in the list
// asked for.
TEST_F(RelatoriosConsultas, UsuariosDosVendedores)
{
  Banco().Executa({"insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO) values (1, 1, 1, 12)",
                   "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO) values (1, 1, 2, 15)",
                   "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO) values (1, 1, 3, 20)",
                   "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO) values (1, 2, 4, 99)"});
  // The spaces in the list are uneven on purpose of the check: "2,3" must be read like "1, 2". The
  // answer itself is always split here by a comma and one space.
  QStringList l = dm->BuscarVendedor("1, 2,3, 4", 1, 1).split(", ");
  l.sort();
  EXPECT_EQ(l, QStringList({"12", "15", "20"}));
  EXPECT_EQ(dm->BuscarVendedor("3", 1, 1), u"20");
  // Unlike the vehicle states above, text that is not a list of numbers raises an error here
  // instead of giving an empty result.
  EXPECT_THROW(dm->BuscarVendedor("1) or (1=1", 1, 1), EDatabaseError);
}
