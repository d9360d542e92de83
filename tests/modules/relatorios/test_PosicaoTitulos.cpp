// Title position report: detail rows split into overdue and to be due, report breaks, and the
// summary rows aged into day buckets, checked against hand-computed totals.
#include "tests/modules/relatorios/RelatoriosTeste.h"
#include "tests/support/FusoDoProcesso.h"

#include <cmath>

namespace {

// Describes titles as plain values, turns them into a SELECT made of literals, hands that to
// PosicaoTitulos as its command and checks the rows that come back. Executa runs the report and
// unpacks its packet into a dataset; Linhas then gives the record numbers of the detail or summary
// rows, and V moves the dataset to one of them before reading. Many checks read a field directly
// after a V call and depend on the row it left current, so the order of the expectations matters.
// Ages count from 10 March 2025, set in SetUp, unless a test gives another reference.
struct TTitulo
{
  // The defaults make an unpaid title due ten days after the fixture's processing date, so a test
  // sets only the fields it is about.
  int iTitulo = 1;
  QString sTipo = "DP";
  QString sStatus = "AB";
  double dValor = 100;
  double dPago = 0;
  QDate dVencimento = QDate(2025, 3, 20);
  QString sResumo = "R1";
  int iCliente = 10;
  double dDevolucaoCheque = 0;
  // The return date that belongs to the amount above. An invalid date stands for a cheque never
  // returned and reaches the query as null.
  QDate dDevolucaoCheque_ = QDate();
  QString sNegociado = "N";
  double dNegociado = 0;
  int iBanco = 7;
  double dDevolucao = 0;
};

// Writes a date as an SQL expression. The null is cast too, so that titles with and without a date
// can stand in one union with the same column type.
QString Data(const QDate& d)
{
  return d.isValid() ? QStringLiteral("cast('%1' as date)").arg(d.toString("yyyy-MM-dd"))
                     : QStringLiteral("cast(null as date)");
}

// One query row per title, as a report window's SELECT would deliver it.
QString Consulta(const QList<TTitulo>& lTitulos)
{
  QStringList l;
  // arg fills the lowest-numbered marker left, so the calls below must follow the numbers and not
  // the position in the text: VAL_DEVOLUCAO stands early in the SELECT but is %14 and gets its
  // value last. A repeated marker is filled everywhere at once: title 5 gives TITULO 5, D5, NN5,
  // ID5 and P5.
  for (const TTitulo& t : lTitulos)
    l << QStringLiteral(
             "select 1 EMPRESA, 1 REVENDA, %1 TITULO, cast('D%1' as varchar(20)) DUPLICATA, %2 CLIENTE, "
             "cast('%3' as varchar(2)) TIPO, cast('%4' as varchar(2)) STATUS, cast(%5 as double precision) "
             "VAL_TITULO, cast(%6 as double precision) VAL_PAGAMENTO, cast(%14 as double precision) VAL_DEVOLUCAO, "
             "cast(%7 as double precision) VAL_DEVOLUCAO_CHEQUE, %8 DTA_DEVOLUCAO_CHEQUE, cast('%9' as char(1)) "
             "USA_VALOR_NEGOCIADO, cast(%10 as double precision) VAL_PAGTO_NG, cast('2025-01-05' as date) "
             "DTA_EMISSAO, %11 DTA_VENCIMENTO, cast('2025-01-06' as date) DTA_CONTABIL, 3 DEPARTAMENTO, "
             "cast('Peças' as varchar(20)) NOME_DEPARTAMENTO, %12 BANCO, cast('Banco %12' as varchar(30)) DES_BANCO, "
             "1 AGENCIA, cast('Cliente %2' as varchar(70)) NOME_CLIENTE, cast(12345678901 as double precision) "
             "CGCCPF, 5 VENDEDOR, cast('Vendedor' as varchar(60)) NOME_VENDEDOR, 2 ORIGEM, cast('Origem' as "
             "varchar(20)) NOME_ORIGEM, cast('B' as varchar(1)) TIPO_COBRANCA, cast('Boleto' as varchar(30)) "
             "DES_TIPO_COBRANCA, cast('Revenda' as varchar(50)) NOME_REVENDA, cast('Duplicata' as varchar(30)) "
             "DES_TIPO, 4 CONDICAO, cast('30 dias' as varchar(30)) DES_CONDICAO, cast('NN%1' as varchar(16)) "
             "NOSSONUMERO, cast('ID%1' as varchar(16)) IDENTIFICACAO, cast('Local' as varchar(50)) DES_LOCAL, "
             "cast('Histórico %1' as varchar(200)) HISTORICO, cast('P%1' as varchar(20)) PLANO_CONTRATO, 9 "
             "OPERACAO, cast('N' as varchar(1)) PREVISAO, cast('%13' as varchar(10)) CODIGO_RESUMO, cast('Resumo "
             "%13' as varchar(20)) DESCRICAO_RESUMO from RDB$DATABASE")
             .arg(t.iTitulo)
             .arg(t.iCliente)
             .arg(t.sTipo, t.sStatus)
             .arg(t.dValor)
             .arg(t.dPago)
             .arg(t.dDevolucaoCheque)
             .arg(Data(t.dDevolucaoCheque_), t.sNegociado)
             .arg(t.dNegociado)
             .arg(Data(t.dVencimento))
             .arg(t.iBanco)
             .arg(t.sResumo)
             .arg(t.dDevolucao);
  // A plain union would merge equal rows and hide the case of a title delivered twice. The text
  // ends in a FROM clause, so a caller with one title can append a WHERE; with several it would
  // bind to the last SELECT alone.
  return l.join(" union all ");
}

class PosicaoTitulos : public TRelatoriosTeste
{
protected:
  // The result's rows by kind ("G" detail, "R" summary).
  std::unique_ptr<TClientDataSet> Executa(const QList<TTitulo>& lTitulos, TParamPosicaoTitulos p = {})
  {
    // Replaces any command already in p. As p is a copy, the caller's parameters stay unchanged
    // and can be used for another run.
    p.pComando = Consulta(lTitulos);
    QString sErro;
    auto cds = Abre(dm->PosicaoTitulos(p, sErro));
    // A value-returning function cannot use ASSERT, so an error marks the test as failed and the
    // dataset is still returned.
    EXPECT_TRUE(sErro.isEmpty()) << sErro.toStdString();
    return cds;
  }
  // Walks the whole dataset and leaves it at the end, so a caller must position it again before
  // reading a field. The numbers hold as long as rows are neither added, removed nor reordered.
  static std::vector<int> Linhas(TClientDataSet& cds, const char* sTipoRegistro)
  {
    std::vector<int> v;
    for (cds.First(); !cds.Eof(); cds.Next())
      if (cds.FieldByName("TIPO_REGISTRO")->AsString() == QLatin1String(sTipoRegistro))
        v.push_back(cds.RecNo());
    return v;
  }
  static double V(TClientDataSet& cds, int iRecNo, const char* sCampo)
  {
    cds.SetRecNo(iRecNo);
    return cds.FieldByName(QLatin1String(sCampo))->AsFloat();
  }
};

} // namespace

// Seven rows go in and five details come out: title 3 is dropped for its status and the second
// title 1 as a duplicate. The order of the query is kept, so indexes 0 to 3 are titles 1, 2, 4 and
// 5.
TEST_F(PosicaoTitulos, DetalheEResumoComTotaisCalculadosAMao)
{
  QList<TTitulo> l;
  // One variable is changed and copied into the list again and again, so each title inherits what
  // was set before it. Title 4 still has value 200, payment 200 and the due date of 1 January;
  // title 6 still has the negotiated 150, which must not count once sNegociado is back to "N".
  TTitulo t;
  t.iTitulo = 1; // to be due in 10 days: 100
  l << t;
  t.iTitulo = 2; // overdue 68 days: 200
  t.dValor = 200;
  t.dVencimento = QDate(2025, 1, 1);
  l << t;
  t.iTitulo = 3; // settled and "PT": left out
  t.sStatus = "PT";
  t.dPago = 200;
  l << t;
  t.iTitulo = 4; // settled under another status: kept with a zero balance
  t.sStatus = "AB";
  l << t;
  t.iTitulo = 5; // overdue 30 days with a negotiated value of 150 (balance 300)
  t.dValor = 300;
  t.dPago = 0;
  t.sNegociado = "S";
  t.dNegociado = 150;
  t.dVencimento = QDate(2025, 2, 8);
  l << t;
  t.iTitulo = 6; // overdue 31 days: 40
  t.dValor = 40;
  t.sNegociado = "N";
  t.dVencimento = QDate(2025, 2, 7);
  l << t;
  l << l.first(); // the same title twice

  auto cds = Executa(l);
  const std::vector<int> vDetalhe = Linhas(*cds, "G");
  ASSERT_EQ(vDetalhe.size(), 5u);
  EXPECT_DOUBLE_EQ(V(*cds, vDetalhe[0], "AVENCER"), 100);
  // Reads the row V has just made current. A title fills one of the two columns and leaves the
  // other null, not zero.
  EXPECT_TRUE(cds->FieldByName("VENCIDO")->IsNull());
  EXPECT_DOUBLE_EQ(V(*cds, vDetalhe[1], "VENCIDO"), 200);
  EXPECT_EQ(cds->FieldByName("TITULO")->AsInteger(), 2);
  // 200 less the 200 paid: the title is past due, so its zero balance goes to VENCIDO.
  EXPECT_DOUBLE_EQ(V(*cds, vDetalhe[2], "VENCIDO"), 0);
  EXPECT_EQ(cds->FieldByName("TITULO")->AsInteger(), 4);
  EXPECT_DOUBLE_EQ(V(*cds, vDetalhe[3], "VENCIDO"), 150);
  EXPECT_EQ(cds->FieldByName("NOME_BANCO")->AsString(), u"Banco 7");
  EXPECT_EQ(cds->FieldByName("NOSSONUMERO")->AsString(), u"NN5");
  EXPECT_EQ(cds->FieldByName("CLIENTE")->AsString(), u"10");
  EXPECT_EQ(cds->FieldByName("DTA_EMISSAO")->AsDateTime().date(), QDate(2025, 1, 5));
  // The query does deliver a history text, but it is passed on only when ImprimeHistorico is set,
  // as in the test of the breaks.
  EXPECT_EQ(cds->FieldByName("HISTORICO")->AsString(), u"");
  EXPECT_TRUE(cds->FieldByName("AVENCER30")->IsNull());

  const std::vector<int> vResumo = Linhas(*cds, "R");
  ASSERT_EQ(vResumo.size(), 1u);
  const int r = vResumo[0];
  EXPECT_DOUBLE_EQ(V(*cds, r, "AVENCER"), 100);
  EXPECT_DOUBLE_EQ(V(*cds, r, "AVENCER30"), 100);
  EXPECT_DOUBLE_EQ(V(*cds, r, "VENCIDO"), 200 + 0 + 150 + 40);
  EXPECT_DOUBLE_EQ(V(*cds, r, "VENCIDA30"), 150); // exactly 30 days
  EXPECT_DOUBLE_EQ(V(*cds, r, "VENCIDA60"), 40);  // 31 days
  EXPECT_DOUBLE_EQ(V(*cds, r, "VENCIDA90"), 200); // 68 days
  // The overdue buckets add up to the VENCIDO total: 150 + 40 + 200 = 390. The upper limit of a
  // bucket belongs to it, so day 30 and day 31 part ways.
  EXPECT_DOUBLE_EQ(V(*cds, r, "VENCIDA120"), 0);
  EXPECT_DOUBLE_EQ(V(*cds, r, "VENCIDAM120"), 0);
  EXPECT_EQ(cds->FieldByName("CODIGO_RESUMO")->AsString(), u"R1");
  EXPECT_EQ(cds->FieldByName("DESCRICAO_RESUMO")->AsString(), u"Resumo R1");

  // The module's own dataset takes the result with its declared fields.
  TClientDataSet* pos = dm->Cds("cdsPosicaoTitulos");
  pos->SetData(cds->Data());
  // Five detail rows and one summary row.
  EXPECT_EQ(pos->RecordCount(), 6);
}

// Both routes must give the same two summary rows, ordered by group code: A comes before B
// although the full route receives B first. Group C has 20 - 20 = 0 and loses its summary row,
// while its detail row stays among the three.
TEST_F(PosicaoTitulos, ResumoPorGrupoEGrupoZeradoDescartado)
{
  QList<TTitulo> l;
  TTitulo t;
  t.sResumo = "B";
  t.dValor = 10;
  l << t;
  t.iTitulo = 2;
  t.sResumo = "A";
  t.dValor = 20;
  t.dVencimento = QDate(2024, 1, 1); // more than 120 days overdue
  l << t;
  t.iTitulo = 3;
  t.sResumo = "C"; // a group whose only title is settled: no summary row
  t.dPago = 20;
  l << t;

  for (bool bSomenteRes : {false, true}) {
    TParamPosicaoTitulos p;
    p.pSomenteRes = bSomenteRes;
    // The summary-only route walks the query as ordered by the caller.
    QList<TTitulo> lOrdem = bSomenteRes ? QList<TTitulo>{l[1], l[0], l[2]} : l;
    auto cds = Executa(lOrdem, p);
    EXPECT_EQ(Linhas(*cds, "G").size(), bSomenteRes ? 0u : 3u);
    const std::vector<int> vResumo = Linhas(*cds, "R");
    ASSERT_EQ(vResumo.size(), 2u) << bSomenteRes;
    EXPECT_DOUBLE_EQ(V(*cds, vResumo[0], "VENCIDAM120"), 20);
    EXPECT_EQ(cds->FieldByName("CODIGO_RESUMO")->AsString(), u"A");
    EXPECT_DOUBLE_EQ(V(*cds, vResumo[1], "AVENCER30"), 10);
    EXPECT_EQ(cds->FieldByName("CODIGO_RESUMO")->AsString(), u"B");
  }
}

// With the weekend option a title due on Saturday the 8th still counts as to be due on Monday the
// 10th, while one due on Friday the 7th is overdue.
TEST_F(PosicaoTitulos, FimDeSemanaCheques)
{
  TTitulo sab, sex;
  sab.dVencimento = QDate(2025, 3, 8); // Saturday before the Monday reference
  sex.iTitulo = 2;
  sex.dVencimento = QDate(2025, 3, 7);
  TParamPosicaoTitulos p;
  p.ConsiderarTitulosFinalSemana = true;
  auto cds = Executa({sab, sex}, p);
  std::vector<int> v = Linhas(*cds, "G");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_DOUBLE_EQ(V(*cds, v[0], "AVENCER"), 100);
  EXPECT_DOUBLE_EQ(V(*cds, v[1], "VENCIDO"), 100);

  // Cheques: a returned one is left out with pTipo2; with pTipo5 only cheques returned by the
  // reference date stay.
  TTitulo devolvido, aberto;
  devolvido.sTipo = aberto.sTipo = "CH";
  devolvido.dDevolucaoCheque = 30;
  devolvido.dDevolucaoCheque_ = QDate(2025, 3, 1);
  devolvido.dPago = 30; // paid 30, returned 30: balance 100
  aberto.iTitulo = 2;
  // Starts again from the defaults, so the weekend option does not carry over to the cheque cases.
  p = {};
  p.pTipo2 = true;
  cds = Executa({devolvido, aberto}, p);
  v = Linhas(*cds, "G");
  ASSERT_EQ(v.size(), 1u);
  cds->SetRecNo(v[0]);
  EXPECT_EQ(cds->FieldByName("TITULO")->AsInteger(), 2);
  p = {};
  p.pTipo5 = true;
  cds = Executa({devolvido, aberto}, p);
  v = Linhas(*cds, "G");
  ASSERT_EQ(v.size(), 1u);
  cds->SetRecNo(v[0]);
  // Title 1 was returned on 1 March, before the reference of 10 March; title 2 has no return date
  // and drops out.
  EXPECT_EQ(cds->FieldByName("TITULO")->AsInteger(), 1);
  EXPECT_DOUBLE_EQ(cds->FieldByName("AVENCER")->AsFloat(), 100);
}

// Days are counted on the calendar, also across the night summer time skipped in
// America/Sao_Paulo (4 Nov 2018): 31 days, on either side of the reference, go to the 60 bucket.
TEST_F(PosicaoTitulos, DiasNoCalendarioAtravesDoInicioDoHorarioDeVerao)
{
  const TFusoDoProcesso fuso("America/Sao_Paulo");
  // Local midnight did not exist on 4 November, so from the start of that day to 5 December only
  // 30 days and 23 hours pass. Counting whole 24-hour periods would give 30 and pick the 30
  // bucket.
  const struct
  {
    QDate dProcessamento, dVencimento;
    const char* sFaixa;
  } casos[] = {{QDate(2018, 12, 5), QDate(2018, 11, 4), "VENCIDA60"},
               {QDate(2018, 11, 4), QDate(2018, 12, 5), "AVENCER60"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sFaixa);
    // Replaces the date set by the fixture, and must come before the report runs.
    Apl().SetDataProcessamento(c.dProcessamento);
    TTitulo t;
    t.dVencimento = c.dVencimento;
    auto cds = Executa({t});
    const std::vector<int> v = Linhas(*cds, "R");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_DOUBLE_EQ(V(*cds, v[0], c.sFaixa), 100);
  }
}

TEST_F(PosicaoTitulos, QuebrasDataDeReferenciaEHistorico)
{
  TTitulo t;
  t.iBanco = 41;
  TParamPosicaoTitulos p;
  // pQuebras holds two digits for each break, here 04 for the bank and 12 for the title type, and
  // pQuebraCont says how many to make. With a count of 0, the last case below, code 01 gives no
  // break.
  p.pQuebraCont = 2;
  p.pQuebras = "0412";
  p.pTipoData = 2;
  p.pIdentificacao = 1;
  p.ImprimeHistorico = true;
  // The reference date is the given end date: the title is overdue by then.
  p.pVencerVencido = 1;
  // The due date of 20 March is ten days after the processing date but five days before this one,
  // so the 100 is expected in VENCIDO.
  p.pDataFim = QDateTime(QDate(2025, 3, 25), QTime(0, 0));
  auto cds = Executa({t}, p);
  const std::vector<int> v = Linhas(*cds, "G");
  ASSERT_EQ(v.size(), 1u);
  cds->SetRecNo(v[0]);
  EXPECT_EQ(cds->FieldByName("QUEBRA1S")->AsString(), u"Banco : 41");
  // The break value is padded, bank 41 to three digits and title 1 to ten below, so that sorting
  // as text follows the numbers.
  EXPECT_EQ(cds->FieldByName("QUEBRA1")->AsString(), u"041");
  EXPECT_EQ(cds->FieldByName("DESCRICAO_QUEBRA1")->AsString(), u"Banco 41");
  EXPECT_EQ(cds->FieldByName("QUEBRA2S")->AsString(), u"Tipo do Título : DP");
  EXPECT_EQ(cds->FieldByName("DESCRICAO_QUEBRA2")->AsString(), u"Duplicata");
  EXPECT_EQ(cds->FieldByName("DTA_EMISSAO")->AsDateTime().date(), QDate(2025, 1, 6));
  EXPECT_EQ(cds->FieldByName("NOSSONUMERO")->AsString(), u"ID1");
  EXPECT_EQ(cds->FieldByName("HISTORICO")->AsString(), u"Histórico 1");
  EXPECT_DOUBLE_EQ(cds->FieldByName("VENCIDO")->AsFloat(), 100);

  // Dates, codes out of range and no breaks at all.
  const struct
  {
    const char* sQuebras;
    int iCont;
    const char* sTitulo;
    const char* sValor;
  } Casos[] = {{"01", 1, "Data de Emissao : 05-01-2025", "2025-01-05"},
               {"02", 1, "Data de Vencimento : 20-03-2025", "2025-03-20"},
               {"03", 1, "Titulo : 1", "0000000001"},
               {"11", 1, "Empresa/Revenda : 1.1", "1.1"},
               {"13", 1, "", ""},
               {"01", 0, "", ""}};
  for (const auto& c : Casos) {
    TParamPosicaoTitulos q;
    q.pQuebras = c.sQuebras;
    q.pQuebraCont = c.iCont;
    auto r = Executa({TTitulo()}, q);
    // at throws when there is no detail row, which ends the test as failed instead of reading past
    // the vector.
    r->SetRecNo(Linhas(*r, "G").at(0));
    EXPECT_EQ(r->FieldByName("QUEBRA1S")->AsString(), QString::fromUtf8(c.sTitulo)) << c.sQuebras;
    EXPECT_EQ(r->FieldByName("QUEBRA1")->AsString(), QString::fromUtf8(c.sValor)) << c.sQuebras;
  }
}

// The report runs on a connection where the caller already has a transaction open. It must neither
// commit nor roll it back: the row inserted before the report is still there after the caller's
// own commit.
TEST_F(PosicaoTitulos, TransacaoDoChamadorSobreviveEErroVaiParaPErro)
{
  TSQLConnection* pShared = con.Conexao().SQLConnection();
  pShared->BeginTransaction();
  pShared->ExecuteDirect("insert into OFI_SECAO (EMPRESA, REVENDA, SECAO_OFICINA) values (1, 1, 77)");
  auto cds = Executa({TTitulo()});
  // One detail row and its summary row.
  EXPECT_EQ(cds->RecordCount(), 2);
  EXPECT_TRUE(pShared->InTransaction());
  pShared->Commit(0);
  EXPECT_EQ(con.Valor("select count(*) from OFI_SECAO where SECAO_OFICINA = 77").toInt(), 1);

  TParamPosicaoTitulos p;
  p.pComando = "select * from TABELA_QUE_NAO_EXISTE";
  QString sErro;
  auto vazio = Abre(dm->PosicaoTitulos(p, sErro));
  EXPECT_FALSE(sErro.isEmpty());
  EXPECT_EQ(vazio->RecordCount(), 0);
  EXPECT_TRUE(pShared->Connected());

  // A query without rows gives an empty result.
  p.pComando = Consulta({TTitulo()}) + " where 1 = 0";
  // Drops the message of the failed query, so the last check shows that a result without rows is
  // no error.
  sErro.clear();
  EXPECT_EQ(Abre(dm->PosicaoTitulos(p, sErro))->RecordCount(), 0);
  EXPECT_TRUE(sErro.isEmpty());
}
