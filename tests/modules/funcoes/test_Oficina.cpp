/*
 * Runs the workshop and sales-order calls of Funcoes() on a test database and checks what they
 * leave in tables, in-memory datasets and return values. The DTC tests follow a round trip: stored
 * rows are read into a source dataset, loaded into a grid of seven fixed rows, edited there, and
 * written back through the same source. Tests that read or write stored DTC rows must create their
 * table first, since the fixture does not do it on its own. The check list test reads one report
 * dataset again after each call, so every expectation also shows that earlier rows are gone.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

#include <QLineEdit>

namespace {

// Offers helpers rather than a SetUp of its own: each test inserts the rows it needs, and a grid
// built without a source needs no DTC table at all.
class Oficina : public FuncoesGeraisTeste
{
protected:
  // The stored DTC rows of the test, as the workshop order screen reads them.
  void CriaTabelaDTC()
  {
    // The primary key allows one row per order and type, so a grid row matches at most one stored
    // row. LINHA and SEQUENCIA accept null, which lets tests insert rows without them and see
    // whether a write filled them in.
    Executa({u"CREATE TABLE OFI_OS_DTC_TESTE (EMPRESA INTEGER NOT NULL, REVENDA INTEGER NOT NULL, NRO_OS INTEGER "
             "NOT NULL, TIPO_DTC INTEGER NOT NULL, LINHA INTEGER, SEQUENCIA INTEGER, COD_DTC_1 VARCHAR(10), "
             "COD_DTC_2 VARCHAR(10), COD_DTC_3 VARCHAR(10), COD_DTC_4 VARCHAR(10), COD_DTC_5 VARCHAR(10), "
             "COD_DTC_6 VARCHAR(10), PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, TIPO_DTC))"_qs});
  }
  // The caller owns the returned dataset. Rows come sorted by type, and the test that starts
  // loading at the second row depends on that order. The table name and key fields go along with
  // the query because AtualizaDTC is later handed this same dataset to store changes.
  std::unique_ptr<TClientDataSet> LeDTC(int iNroOS)
  {
    TClientDataSet* cds = nullptr;
    // EXPECT rather than ASSERT: the fatal form needs a function returning void. After a failure
    // the test goes on with whatever pointer was set, possibly null.
    EXPECT_TRUE(con.Conexao().RetornaDataset(
        cds,
        u"select * from OFI_OS_DTC_TESTE where EMPRESA = 1 and REVENDA = 1 and NRO_OS = %1 order by TIPO_DTC"_qs.arg(
            iNroOS),
        u"OFI_OS_DTC_TESTE"_qs, u"EMPRESA;REVENDA;NRO_OS;TIPO_DTC"_qs));
    return std::unique_ptr<TClientDataSet>(cds);
  }
  // Grid rows as "type:code1,code2..." of the rows holding codes.
  static void PreencheValores(TClientDataSet& cds, const std::vector<std::pair<QString, double>>& lValores)
  {
    // The field definitions have to be in place before CreateDataSet, which builds the columns
    // from them.
    cds.FieldDefs() = {{u"CODIGO"_qs, ftString, 20}, {u"VALOR"_qs, ftFloat}};
    cds.CreateDataSet();
    for (const auto& [sCodigo, dValor] : lValores)
      cds.AppendRecord({sCodigo, dValor});
    // Makes the appended rows the base data, so the dataset looks freshly read instead of holding
    // pending inserts.
    cds.MergeChangeLog();
  }
  // Walks the whole dataset, so the caller's cursor position is lost and the first row is current
  // afterwards. All six codes are joined even when blank, which keeps positions visible: codes in
  // DTC1 and DTC6 give "2:P0200,,,,,P0206".
  static QStringList Grade(TClientDataSet& cds)
  {
    QStringList l;
    for (cds.First(); !cds.Eof(); cds.Next()) {
      QStringList lCodigos;
      for (int i = 1; i <= 6; ++i)
        lCodigos << cds.FieldByName(u"DTC%1"_qs.arg(i))->AsString();
      if (!lCodigos.join(QString()).isEmpty())
        l << cds.FieldByName(u"TIPO_DTC"_qs)->AsString() + u':' + lCodigos.join(u',');
    }
    cds.First();
    return l;
  }
};

} // namespace

TEST_F(Oficina, GradeDeDTCCarregadaDasLinhasGravadas)
{
  CriaTabelaDTC();
  Executa(
      {u"INSERT INTO OFI_OS_DTC_TESTE (EMPRESA, REVENDA, NRO_OS, TIPO_DTC, COD_DTC_1) VALUES (1, 1, 5, 1, 'P0100')"_qs,
       u"INSERT INTO OFI_OS_DTC_TESTE (EMPRESA, REVENDA, NRO_OS, TIPO_DTC, COD_DTC_1, COD_DTC_6) "
       "VALUES (1, 1, 5, 2, 'P0200', 'P0206')"_qs,
       u"INSERT INTO OFI_OS_DTC_TESTE (EMPRESA, REVENDA, NRO_OS, TIPO_DTC, COD_DTC_1) VALUES (1, 1, 5, 6, 'U0001')"_qs,
       // A type outside 1 to 7 changes nothing.
       u"INSERT INTO OFI_OS_DTC_TESTE (EMPRESA, REVENDA, NRO_OS, TIPO_DTC, COD_DTC_1) VALUES (1, 1, 5, 9, 'X9')"_qs});
  TClientDataSet grade;
  std::unique_ptr<TClientDataSet> fonte = LeDTC(5);
  // The grid has no fields yet; passing true makes the call build it with its seven rows before
  // the codes are copied in.
  Funcoes().CarregaGridDTC(&grade, fonte.get(), true);

  // Seven rows from a source of four: types 3, 4, 5 and 7 exist without codes, and type 9 adds
  // none.
  ASSERT_EQ(grade.RecordCount(), 7);
  QStringList lDescricoes;
  // The description is read by position, so it must stay the second field of the grid.
  for (grade.First(); !grade.Eof(); grade.Next())
    lDescricoes << grade.FieldByName(u"TIPO_DTC"_qs)->AsString() + u' ' + grade.Fields(1)->AsString();
  EXPECT_EQ(lDescricoes, QStringList({u"1 Motor & Câmbio (PCM) - KOEO"_qs, u"2 Motor & Câmbio (PCM) - KOEC"_qs,
                                      u"3 Motor & Câmbio (PCM) - KOER"_qs, u"4 Carroceria"_qs, u"5 Chassis"_qs,
                                      u"6 Comunicação"_qs, u"7 Outros"_qs}));
  EXPECT_EQ(Grade(grade), QStringList({u"1:P0100,,,,,"_qs, u"2:P0200,,,,,P0206"_qs, u"6:U0001,,,,,"_qs}));
  EXPECT_EQ(grade.RecNo(), 1);

  // Loading goes from the source's current row on, onto the rows already there.
  TClientDataSet grade2;
  fonte->First();
  // Steps over type 1, which the sort order puts first; the new grid must then lack P0100.
  fonte->Next();
  Funcoes().CarregaGridDTC(&grade2, fonte.get(), true);
  EXPECT_EQ(Grade(grade2), QStringList({u"2:P0200,,,,,P0206"_qs, u"6:U0001,,,,,"_qs}));
  fonte->First();
  // With false the grid is kept. Types 2 and 6 are loaded a second time onto their own rows, so
  // the result has three lines with codes, not five.
  Funcoes().CarregaGridDTC(&grade2, fonte.get(), false);
  EXPECT_EQ(Grade(grade2), QStringList({u"1:P0100,,,,,"_qs, u"2:P0200,,,,,P0206"_qs, u"6:U0001,,,,,"_qs}));
}

// Covers the result of VerificaDTC and also where it leaves the cursor: on the row with the code
// when it answers true, on the first row when it answers false.
TEST_F(Oficina, DTCObrigatorioSoParaMotorEComunicacao)
{
  struct TCaso
  {
    int iTipo;
    bool bExigido;
  };
  for (const TCaso& c : {TCaso{1, true}, TCaso{2, true}, TCaso{3, true}, TCaso{4, false}, TCaso{5, false},
                         TCaso{6, true}, TCaso{7, false}}) {
    TClientDataSet grade;
    // A null source is accepted and gives the seven rows without codes.
    Funcoes().CarregaGridDTC(&grade, nullptr, true);
    grade.Locate(u"TIPO_DTC"_qs, c.iTipo);
    grade.Edit();
    // The fourth code column is used so that a check looking at DTC1 alone would fail.
    grade.FieldByName(u"DTC4"_qs)->SetAsString(u"C1234"_qs);
    grade.Post();
    // Moves away from the edited row, so for types 1 to 6 the position checked below can only come
    // from VerificaDTC.
    grade.Last();
    EXPECT_EQ(Funcoes().VerificaDTC(&grade), c.bExigido) << c.iTipo;
    if (!c.bExigido)
      EXPECT_EQ(grade.RecNo(), 1);
    else
      EXPECT_EQ(grade.FieldByName(u"TIPO_DTC"_qs)->AsInteger(), c.iTipo);
  }
  // Codes only in the body, chassis and other rows.
  TClientDataSet grade;
  Funcoes().CarregaGridDTC(&grade, nullptr, true);
  // Three filled rows together still demand nothing: the answer depends on the type of a row, not
  // on how many rows hold codes.
  for (int iTipo : {4, 5, 7}) {
    grade.Locate(u"TIPO_DTC"_qs, iTipo);
    grade.Edit();
    grade.FieldByName(u"DTC1"_qs)->SetAsString(u"B0001"_qs);
    grade.Post();
  }
  EXPECT_FALSE(Funcoes().VerificaDTC(&grade));
}

TEST_F(Oficina, DTCGravadoNaOrdem)
{
  CriaTabelaDTC();
  // Type 1 carries a line and sequence and is there to be deleted; order 6 is a control row that
  // must come through both writes unchanged.
  Executa(
      {u"INSERT INTO OFI_OS_DTC_TESTE (EMPRESA, REVENDA, NRO_OS, TIPO_DTC, LINHA, SEQUENCIA, COD_DTC_1) "
       "VALUES (1, 1, 5, 1, 2, 1, 'P0100')"_qs,
       u"INSERT INTO OFI_OS_DTC_TESTE (EMPRESA, REVENDA, NRO_OS, TIPO_DTC, COD_DTC_1) VALUES (1, 1, 5, 2, 'P0200')"_qs,
       u"INSERT INTO OFI_OS_DTC_TESTE (EMPRESA, REVENDA, NRO_OS, TIPO_DTC, COD_DTC_1) VALUES (1, 1, 6, 4, 'B6')"_qs});
  std::unique_ptr<TClientDataSet> destino = LeDTC(5);
  TClientDataSet grade;
  Funcoes().CarregaGridDTC(&grade, destino.get(), true);
  // Edits one code the way a user would in the grid. Locate has to come first, because Edit acts
  // on the current row.
  auto define = [&](int iTipo, int iCodigo, const QVariant& v) {
    grade.Locate(u"TIPO_DTC"_qs, iTipo);
    grade.Edit();
    grade.FieldByName(u"DTC%1"_qs.arg(iCodigo))->SetValue(v);
    grade.Post();
  };
  define(1, 1, QString());   // type 1 emptied: its row is deleted
  define(2, 3, u"P0203"_qs); // type 2 changed
  define(4, 2, u"B0042"_qs); // type 4 new
  define(5, 1, QVariant());  // type 5 still empty: nothing
  // With -1 as the line number, the new type 4 row is stored with null LINHA and SEQUENCIA, hence
  // the run of empty columns in "5|4||||B0042|".
  Funcoes().AtualizaDTC(&grade, destino.get(), 5, -1);
  EXPECT_EQ(grade.RecNo(), 1);

  // Reads the table and not the dataset, which proves that the changes reached the database. In
  // type 2 the untouched P0200 survives next to the new P0203.
  EXPECT_EQ(Linhas(u"select NRO_OS, TIPO_DTC, LINHA, SEQUENCIA, COD_DTC_1, COD_DTC_2, COD_DTC_3 from OFI_OS_DTC_TESTE "
                   "order by NRO_OS, TIPO_DTC"_qs),
            QStringList({u"5|2|||P0200||P0203"_qs, u"5|4||||B0042|"_qs, u"6|4|||B6||"_qs}));

  // A line number: the new row gets it, with sequence 1.
  define(7, 6, u"Z7"_qs);
  // Reuses the dataset of the first write, which by now must reflect the stored rows. Company and
  // dealership come out as 1 although the call does not receive them.
  Funcoes().AtualizaDTC(&grade, destino.get(), 5, 3);
  EXPECT_EQ(Linhas(u"select EMPRESA, REVENDA, NRO_OS, LINHA, SEQUENCIA, COD_DTC_6 from OFI_OS_DTC_TESTE "
                   "where TIPO_DTC = 7"_qs),
            QStringList({u"1|1|5|3|1|Z7"_qs}));
}

TEST_F(Oficina, CheckListDosKitsDaOrdem)
{
  Executa(
      {u"INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) VALUES (1, 1, 1, 'E')"_qs,
       u"INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) VALUES (1, 1, 2, 'G')"_qs,
       u"INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) VALUES (1, 1, 3, 'C')"_qs,
       u"INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) VALUES (1, 1, 4, 'X')"_qs,
       u"INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) VALUES (1, 1, 5, 'R')"_qs,
       u"INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) VALUES (1, 1, 6, 'I')"_qs,
       // Order 70: kit 10 on a part (external), 20 on a service (warranty), 30 on a part (maker's
       // warranty), 40 on a service (other), 50 on a revision service, a part without kit; order
       // 71 uses kit 60 internally.
       u"INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, TIPO_SERVICO, KIT) VALUES (1, 1, 70, 1, 1, 10)"_qs,
       u"INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, TIPO_SERVICO, KIT) VALUES (1, 1, 70, 1, 2, 20)"_qs,
       u"INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, TIPO_SERVICO, KIT) VALUES (1, 1, 70, 2, 3, 30)"_qs,
       u"INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, TIPO_SERVICO, KIT) VALUES (1, 1, 70, 2, 4, 40)"_qs,
       u"INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, TIPO_SERVICO, KIT) VALUES (1, 1, 70, 3, 5, 50)"_qs,
       u"INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, TIPO_SERVICO, KIT) VALUES (1, 1, 70, 3, 4, NULL)"_qs,
       u"INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, TIPO_SERVICO, KIT) VALUES (1, 1, 71, 1, 6, 60)"_qs});
  // Gives each kit two items whose type and order disagree. Kit 40 gets item 40 with type 40 / 10
  // % 5 = 4 and order 1, and item 41 with type 0 and order 2, so sorting by type first puts item
  // 41 ahead.
  for (int iKit : {10, 20, 30, 40, 50, 60}) {
    Executa(
        {u"INSERT INTO PEC_KIT (EMPRESA, KIT, DES_KIT, VERSAO_CHECKLIST) VALUES (1, %1, 'Kit %1', 'v2')"_qs.arg(iKit),
         u"INSERT INTO PEC_CHECKLIST (EMPRESA, CHECKLIST, DES_CHECKLIST, TIPO) VALUES (1, %1, 'Item %1', '%2')"_qs
             .arg(iKit)
             .arg(iKit / 10 % 5),
         u"INSERT INTO PEC_CHECKLIST (EMPRESA, CHECKLIST, DES_CHECKLIST, TIPO) VALUES (1, %1, 'Item %1', '0')"_qs.arg(
             iKit + 1),
         u"INSERT INTO PEC_KIT_CHECKLIST (EMPRESA, KIT, CHECKLIST, ORDEM) VALUES (1, %1, %2, 1)"_qs.arg(iKit).arg(iKit),
         u"INSERT INTO PEC_KIT_CHECKLIST (EMPRESA, KIT, CHECKLIST, ORDEM) VALUES (1, %1, %2, 2)"_qs.arg(iKit).arg(iKit +
                                                                                                                  1)});
  }
  // Fetched once and kept: the calls below refill this same dataset, so the pointer stays usable
  // throughout the test.
  TClientDataSet* cds = Funcoes().Cds(u"cdsRelCheckListInspecao"_qs);
  // Lists each kit once, in the order of its first row, since a kit has one row per check list
  // item.
  auto kits = [&] {
    QStringList l;
    for (cds->First(); !cds->Eof(); cds->Next())
      if (!l.contains(cds->FieldByName(u"KIT"_qs)->AsString()))
        l << cds->FieldByName(u"KIT"_qs)->AsString();
    return l;
  };
  struct TCaso
  {
    const char* pMarca;
    const char* pExterna;
    const char* pInterna;
    const char* pGarantia;
    const char* pRevisao;
    QStringList lKits;
  };
  // The four flags stand for external, internal, warranty and revision. Kit 60 is missing even
  // with all of them on, because it belongs to order 71.
  const TCaso aCasos[] = {
      {"FORD", "N", "N", "N", "N", {u"40"_qs}}, // kind X always
      {"FORD", "S", "S", "S", "S", {u"10"_qs, u"20"_qs, u"30"_qs, u"40"_qs, u"50"_qs}},
      {"FORD", "S", "N", "N", "N", {u"10"_qs, u"40"_qs}},
      {"FORD", "N", "N", "S", "N", {u"20"_qs, u"30"_qs, u"40"_qs}},
      {"SCA", "N", "N", "S", "N", {u"20"_qs, u"40"_qs}}, // SCA leaves the maker's warranty out
      {"FORD", "N", "N", "N", "", {u"40"_qs, u"50"_qs}}, // anything but "N" prints
  };
  for (const TCaso& c : aCasos) {
    con.Apl().SetMarca(QString::fromLatin1(c.pMarca));
    EXPECT_TRUE(Funcoes().GravaCheckListInspecao(70, QString::fromLatin1(c.pExterna), QString::fromLatin1(c.pInterna),
                                                 QString::fromLatin1(c.pGarantia), QString::fromLatin1(c.pRevisao)));
    EXPECT_EQ(kits(), c.lKits) << c.pMarca << c.pExterna << c.pInterna << c.pGarantia << c.pRevisao;
  }

  // The rows of one kit: ordered by type and order, with the type's name and the order number.
  con.Apl().SetMarca(u"FORD"_qs);
  Funcoes().GravaCheckListInspecao(70, u"N"_qs, u"N"_qs, u"N"_qs, u"N"_qs);
  QStringList lLinhas;
  for (cds->First(); !cds->Eof(); cds->Next())
    lLinhas << QStringList{cds->FieldByName(u"KIT"_qs)->AsString(),
                           cds->FieldByName(u"DES_KIT"_qs)->AsString(),
                           cds->FieldByName(u"TIPO"_qs)->AsString(),
                           cds->FieldByName(u"ORDEM"_qs)->AsString(),
                           cds->FieldByName(u"CHECKLIST"_qs)->AsString(),
                           cds->FieldByName(u"DES_CHECKLIST"_qs)->AsString(),
                           cds->FieldByName(u"VERSAO_CHECKLIST"_qs)->AsString(),
                           cds->FieldByName(u"DES_TIPO"_qs)->AsString().trimmed(),
                           cds->FieldByName(u"NRO_OS"_qs)->AsString()}
                   .join(u'|');
  // The type's name is trimmed before comparing, so padding from the database does not matter.
  EXPECT_EQ(lLinhas, QStringList({u"40|Kit 40|0|2|41|Item 41|v2|INSPEÇÃO INTERNA|70"_qs,
                                  u"40|Kit 40|4|1|40|Item 40|v2|VIAGEM DE TESTE|70"_qs}));

  // An order without kits.
  EXPECT_FALSE(Funcoes().GravaCheckListInspecao(99, u"S"_qs, u"S"_qs, u"S"_qs, u"S"_qs));
  // The answer is false, yet the dataset is open and empty: the rows of order 70 are cleared, and
  // a report can still be bound to it.
  EXPECT_TRUE(cds->Active());
  EXPECT_TRUE(cds->IsEmpty());
}

TEST_F(Oficina, PedidoDaPlataformaFord)
{
  // Dealership 1 maps to D1 and dealership 2 to D2. Proposal 55 exists under both and D1 also has
  // 56, so an update filtering by only one of the two keys would change a second row.
  Executa(
      {u"INSERT INTO FOR_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN, UTILIZA_SALES_FORCE) VALUES (1, 1, 'D1', 'S')"_qs,
       u"INSERT INTO FOR_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN, UTILIZA_SALES_FORCE) VALUES (1, 2, 'D2', 'N')"_qs,
       u"INSERT INTO VEI_AGENDA_ENTREGA (EMPRESA, REVENDA, PROPOSTA, DTA_ENTREGA_PREVISTA) "
       "VALUES (1, 1, 55, '2024-06-01 09:00:00')"_qs,
       // The same proposal number in another dealership.
       u"INSERT INTO VEI_AGENDA_ENTREGA (EMPRESA, REVENDA, PROPOSTA, DTA_ENTREGA_PREVISTA) "
       "VALUES (1, 2, 55, '2024-07-01 09:00:00')"_qs,
       u"INSERT INTO FOR_SALES_PEDIDO (NUMERO_DN, NUMERO_PEDIDO_DMS, STATUS, STATUS_ENVIO) VALUES ('D1', 55, 'Open', 'E')"_qs,
       u"INSERT INTO FOR_SALES_PEDIDO (NUMERO_DN, NUMERO_PEDIDO_DMS, STATUS, STATUS_ENVIO) VALUES ('D2', 55, 'Open', 'E')"_qs,
       u"INSERT INTO FOR_SALES_PEDIDO (NUMERO_DN, NUMERO_PEDIDO_DMS, STATUS, STATUS_ENVIO) VALUES ('D1', 56, 'Open', 'E')"_qs});
  const QString sPedidos =
      u"select NUMERO_DN, NUMERO_PEDIDO_DMS, STATUS, STATUS_ENVIO, DATA_ENTREGA from FOR_SALES_PEDIDO "
      "order by NUMERO_DN, NUMERO_PEDIDO_DMS"_qs;
  // "Entrega" is translated to "Billed", the sending status goes from E to A, and the delivery
  // date comes from the agenda of dealership 1 (June), not from the July entry with the same
  // proposal number.
  EXPECT_TRUE(Funcoes().AtualizaPedidoSalesFord(1, 1, 55, u"Entrega"_qs));
  EXPECT_EQ(Linhas(sPedidos),
            QStringList({u"D1|55|Billed|A|2024-06-01T09:00:00.000"_qs, u"D1|56|Open|E|"_qs, u"D2|55|Open|E|"_qs}));
  // Any other state is written as it is, quotes included.
  EXPECT_TRUE(Funcoes().AtualizaPedidoSalesFord(1, 1, 55, u"Em trânsito'; delete --"_qs));
  EXPECT_EQ(Linhas(sPedidos).first(), u"D1|55|Em trânsito'; delete --|A|2024-06-01T09:00:00.000"_qs);
  // All three orders are still there, so the quote and the delete in the text were stored as data
  // and not run.
  EXPECT_EQ(Linhas(sPedidos).size(), 3);
  // A state longer than the column: false, with the database's error kept.
  EXPECT_FALSE(Funcoes().AtualizaPedidoSalesFord(1, 1, 55, QString(40, u'x')));
  // A database failure is reported through the return value instead of an exception; the caller
  // has to fetch the message from the connection.
  EXPECT_FALSE(con.Conexao().GetMensagemErro().isEmpty());
}

TEST_F(Oficina, ValorNegativoDaConta)
{
  TClientDataSet valores, outros;
  PreencheValores(valores, {{u"3.1.01"_qs, 150.0}, {u"3.1.02"_qs, -20.0}});
  PreencheValores(outros, {{u"3.1.01"_qs, 75.5}});
  QLineEdit edt;
  // Passes the edit as the sender, with up to two datasets that can supply the value in its place.
  auto valor = [&](const QString& sTexto, TClientDataSet* dts, const QString& sConta, TClientDataSet* cds) {
    edt.setText(sTexto);
    return Funcoes().SnapOn_ObtemValorContaNegativa(&edt, dts, sConta, cds);
  };
  EXPECT_DOUBLE_EQ(valor(u"150"_qs, nullptr, QString(), nullptr), -150);
  // A value already negative keeps its sign; only a positive one is turned, so -20 does not become
  // 20.
  EXPECT_DOUBLE_EQ(valor(u"-20"_qs, nullptr, QString(), nullptr), -20);
  EXPECT_DOUBLE_EQ(valor(u"0"_qs, nullptr, QString(), nullptr), 0);
  EXPECT_DOUBLE_EQ(valor(u"abc"_qs, nullptr, QString(), nullptr), 0); // any error gives 0
  // Each source given replaces the one before.
  EXPECT_DOUBLE_EQ(valor(u"150"_qs, &valores, u"3.1.01"_qs, nullptr), -150);
  EXPECT_DOUBLE_EQ(valor(u"999"_qs, &valores, u"3.1.02"_qs, nullptr), -20);
  // An account absent from the dataset gives 0 and does not fall back to the 999 in the edit.
  EXPECT_DOUBLE_EQ(valor(u"999"_qs, &valores, u"9.9.99"_qs, nullptr), 0);
  // Both datasets know the account, with 150 and 75.5; the last one wins, giving -75.5.
  EXPECT_DOUBLE_EQ(valor(u"999"_qs, &valores, u"3.1.01"_qs, &outros), -75.5);
  // A null sender is fine when a dataset supplies the value.
  EXPECT_DOUBLE_EQ(Funcoes().SnapOn_ObtemValorContaNegativa(nullptr, nullptr, u"3.1.01"_qs, &outros), -75.5);
  // A sender that is no text edit gives nothing.
  QObject outro;
  EXPECT_DOUBLE_EQ(Funcoes().SnapOn_ObtemValorContaNegativa(&outro, nullptr, QString(), nullptr), 0);
}
