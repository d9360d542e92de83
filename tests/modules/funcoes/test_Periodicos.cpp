#include "modules/funcoes/ComandosPeriodicos.h"
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/support/CapturaComandos.h"

#include <QRegularExpression>

namespace {

// A Ford KA 2024 sold on 01/01/2025, on a cycle whose table 5 resets the count at each revision:
// type 1 at 10000 km or 12 months (labour R10), type 2 at 20000 km or 24 months (labour R20),
// type 3 at 5000 km only. Types 1 to 3 follow whichever comes first.
class Periodicos : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    Executa(
        {u"insert into VEI_FAMILIA (EMPRESA, FAMILIA, DES_FAMILIA, MARCA) values (1, 10, 'KA', 'FORD')"_qs,
         u"insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA) values (1, 'KA', 'KA SE', 10)"_qs,
         u"insert into OFI_CICLO_MODELO (CICLO, ID, MARCA, MODELO, DES_FAMILIA)"
         " values (1, 1, 'FORD', 'KA', 'PASSEIO')"_qs,
         u"insert into OFI_CICLO_MODELO_ANO (CICLO, SEQUENCIA, ID_CICLO_MODELO, ANO_INI, ANO_FIM, ID_PERIODICO)"
         " values (1, 1, 1, 2020, 2026, 5)"_qs,
         u"insert into OFI_CICLO_TAB_PERIODICOS (ID, REVISAO_RESETA_DATA) values (5, 'S')"_qs,
         u"insert into OFI_CICLO_TAB_PERIODICOS_ITENS (TABELA_PERIODICOS, ITEM, ID_CICLO_TAB_PERIODICO,"
         " GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO, KM, QTD_MESES, MAODEOBRA) values (5, 1, 5, 2, '1', 10000, 12,"
         " 'R10')"_qs,
         u"insert into OFI_CICLO_TAB_PERIODICOS_ITENS (TABELA_PERIODICOS, ITEM, ID_CICLO_TAB_PERIODICO,"
         " GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO, KM, QTD_MESES, MAODEOBRA) values (5, 2, 5, 2, '2', 20000, 24,"
         " 'R20')"_qs,
         u"insert into OFI_CICLO_TAB_PERIODICOS_ITENS (TABELA_PERIODICOS, ITEM, ID_CICLO_TAB_PERIODICO,"
         " GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO, KM, QTD_MESES, MAODEOBRA) values (5, 3, 5, 2, '3', 5000, null,"
         " 'R05')"_qs,
         u"insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, CONSIDERA_CLASSIFICAO_VEICULO) values (1, 'S')"_qs,
         u"insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, CONSIDERA_CLASSIFICAO_VEICULO) values (2, 'S')"_qs,
         u"insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, CONSIDERA_CLASSIFICAO_VEICULO) values (3, 'S')"_qs,
         u"insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO, DTA_VENDA)"
         " values (1, 'CH1', 'KA', 2024, '2025-01-01')"_qs});
    con.Apl().SetDataProcessamento(QDate(2025, 2, 15));
    geral.CreateCallback();
  }

  void Calcula(const QString& sChassi, int iKM, bool bRecalcular = false, const QString& sMarca = QString(),
               const QString& sTabela = QString())
  {
    Funcoes().CalculaPeriodicos(con.Conexao().SQLConnection(), sChassi, iKM, false, sMarca, QString(), QString(),
                                sTabela, bRecalcular, false);
  }
  QStringList Agenda()
  {
    return Linhas(u"select TIPO_REVISAO, STATUS, TIPO_LCTO, KILOMETRAGEM, QTD_MESES, DTA_PREVISTA, CONTATO"
                  " from OFI_FICHA_PERIODICOS order by TIPO_REVISAO"_qs);
  }
};

} // namespace

TEST_F(Periodicos, AgendaRefeitaEmVoltaDasLinhasFeitas)
{
  // Rows of revision types outside the cycle: a pending automatic one goes; a done one and one
  // entered by hand stay.
  Executa({u"insert into OFI_FICHA_PERIODICOS (CHASSI, TIPO_REVISAO, STATUS, TIPO_LCTO, CONTATO)"
           " values ('CH1', '8', 'P', 'A', 77)"_qs,
           u"insert into OFI_FICHA_PERIODICOS (CHASSI, TIPO_REVISAO, STATUS, TIPO_LCTO, DTA_PREVISTA)"
           " values ('CH1', '7', 'R', 'A', '2024-12-01')"_qs,
           u"insert into OFI_FICHA_PERIODICOS (CHASSI, TIPO_REVISAO, STATUS, TIPO_LCTO, DTA_PREVISTA)"
           " values ('CH1', '9', 'P', 'M', '2024-12-02')"_qs});
  // 3000 km 45 days after the sale: 2000 km a month.
  Calcula(u"CH1"_qs, 3000);
  EXPECT_EQ(Linhas(u"select KM_ATUAL, KM_MEDIA, TIPO_PERIODICO from OFI_FICHA_SEGUIMENTO"_qs),
            QStringList{u"3000|2000|K"_qs});
  EXPECT_FALSE(Valor(u"select DTA_ATUALIZACAO_KM from OFI_FICHA_SEGUIMENTO"_qs).isNull());
  // By kilometres first: 10000 km at 2000 a month are 150 days after the sale, 20000 are 300;
  // the kilometre-only item 75 days.
  EXPECT_EQ(Agenda(),
            (QStringList{u"1|P|A|10000|12|2025-05-31|"_qs, u"2|P|A|20000|24|2025-10-28|"_qs,
                         u"3|P|A|5000||2025-03-17|"_qs, u"7|R|A|||2024-12-01|"_qs, u"9|P|M|||2024-12-02|"_qs}));

  // The same reading again leaves the average alone.
  Executa({u"update OFI_FICHA_SEGUIMENTO set KM_MEDIA = 1234"_qs});
  Calcula(u"CH1"_qs, 3000);
  EXPECT_EQ(Valor(u"select KM_MEDIA from OFI_FICHA_SEGUIMENTO"_qs).toInt(), 1234);
  // Sold 10 days before: one month is assumed.
  con.Apl().SetDataProcessamento(QDate(2025, 1, 11));
  Calcula(u"CH1"_qs, 3001);
  EXPECT_EQ(Valor(u"select KM_MEDIA from OFI_FICHA_SEGUIMENTO"_qs).toInt(), 3001);
  // A run for one chassis says nothing.
  EXPECT_EQ(Mensagens(), QStringList());
}

TEST_F(Periodicos, RevisaoFeitaReiniciaAContagem)
{
  Executa({u"update OFI_FICHA_SEGUIMENTO set KM_MEDIA = 2000, KM_ATUAL = 3000"_qs,
           u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CHASSI, TIPO_REVISAO_SERVICO)"
           " values (1, 1, 50, 'CH1', '1')"_qs,
           u"insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO, KILOMETRAGEM)"
           " values (1, 1, 900, 50, '2025-05-20', 11000)"_qs,
           u"insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA) values (1, 'S1', 'R10')"_qs,
           u"insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, SERVICO, CONTATO, SITUACAO)"
           " values (1, 1, 900, 1, 'S1', 50, 'N')"_qs});
  Calcula(u"CH1"_qs, 0);
  // Type 1 done by contact 50 at 11000 km: 1000 km late, so type 2 falls at 21000 km, and by
  // time 12 months after that revision (20/05/2026), unless 21000 km come first (315 days
  // after the sale).
  EXPECT_EQ(Linhas(u"select DIF_KM_REVISAO, DTA_ULTIMA_REVISAO, QTD_MESES_ULTIMA_REVISAO from OFI_FICHA_SEGUIMENTO"_qs),
            QStringList{u"1000|2025-05-20|12"_qs});
  EXPECT_EQ(Agenda(), (QStringList{u"1|R|A|11000|12|2025-05-20|50"_qs, u"2|P|A|21000|24|2025-11-12|"_qs,
                                   u"3|P|A|5000||2025-03-17|"_qs}));
  EXPECT_EQ(Valor(u"select DTA_REALIZACAO from OFI_FICHA_PERIODICOS where TIPO_REVISAO = '1'"_qs).toDate(),
            QDate(2025, 5, 20));

  // Without recomputing, the done row and the last revision survive a changed cycle; with it,
  // they are made again from the contact.
  const QStringList lAntes = Agenda();
  Calcula(u"CH1"_qs, 0);
  EXPECT_EQ(Agenda(), lAntes);
  Calcula(u"CH1"_qs, 0, true);
  EXPECT_EQ(Agenda(), lAntes);

  // A done row entered by hand keeps its dates and has no contact written into it.
  Executa({u"update OFI_FICHA_PERIODICOS set TIPO_LCTO = 'M', DTA_PREVISTA = '2025-01-02', CONTATO = null"
           " where TIPO_REVISAO = '1'"_qs});
  Calcula(u"CH1"_qs, 0, true);
  EXPECT_EQ(Agenda().value(0), u"1|R|M|11000|12|2025-01-02|"_qs);
}

TEST_F(Periodicos, FiltrosSaoValoresENaoTextoDeSQL)
{
  Executa({u"insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, MODELO, ANO_MODELO, DTA_VENDA, KM_MEDIA)"
           " values (1, 'CH2', 'KA', 2019, '2025-01-01', 1000)"_qs});
  // A brand that tries to widen the filter matches nothing.
  Calcula(QString(), 0, false, u"' or 1=1--"_qs);
  EXPECT_EQ(Valor(u"select count(*) from OFI_FICHA_PERIODICOS"_qs).toInt(), 0);
  EXPECT_EQ(Mensagens(), QStringList{u"Atualização Efetuada com Sucesso."_qs});
  // The table number must be a number.
  EXPECT_THROW(Calcula(QString(), 0, false, QString(), u"5 or 1=1"_qs), EDatabaseError);
  // By brand and table: only the vehicle whose model year lies in the cycle.
  Calcula(QString(), 0, false, u"FORD"_qs, u"5"_qs);
  EXPECT_EQ(Linhas(u"select distinct CHASSI from OFI_FICHA_PERIODICOS"_qs), QStringList{u"CH1"_qs});
  EXPECT_EQ(Valor(u"select count(*) from OFI_FICHA_PERIODICOS"_qs).toInt(), 3);
}

TEST_F(Periodicos, ContatosLigadosARevisaoPelaMaoDeObra)
{
  Executa({u"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 60, 'CH1')"_qs,
           u"insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA) values (1, 'S2', 'R20')"_qs,
           u"insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, SERVICO, CONTATO, SITUACAO)"
           " values (1, 1, 901, 1, 'S2', 60, 'N')"_qs});
  Calcula(u"CH1"_qs, 0);
  EXPECT_THROW(Funcoes().AtualizaTipoRevisaoContatos(con.Conexao().SQLConnection(), u"5)"_qs), EDatabaseError);
  Funcoes().AtualizaTipoRevisaoContatos(con.Conexao().SQLConnection(), u"5"_qs);
  EXPECT_EQ(Valor(u"select TIPO_REVISAO_SERVICO from CAC_CONTATO where CONTATO = 60"_qs).toString().trimmed(), u"2"_qs);
  EXPECT_EQ(Linhas(u"select TIPO_REVISAO, EMPRESA_CONTATO, REVENDA_CONTATO, CONTATO from OFI_FICHA_PERIODICOS"
                   " where CONTATO is not null"_qs),
            QStringList{u"2|1|1|60"_qs});
}

TEST_F(Periodicos, QuilometragemDaNovaOrdem)
{
  const auto Valida = [&](int iKM, int iVirada, const QString& sData = QString()) {
    return Funcoes().KmValida(con.Conexao().SQLConnection(), u"CH1"_qs, iKM, iVirada, sData);
  };
  EXPECT_FALSE(Funcoes().KmValida(con.Conexao().SQLConnection(), QString(), 100, 0, QString()));
  // Without orders any reading with a turnover count of 0 or more (or -1) is valid; brand MBB
  // only above 0.
  EXPECT_TRUE(Valida(0, 0));
  EXPECT_TRUE(Valida(0, -1));
  con.Apl().SetMarca(u"MBB"_qs);
  EXPECT_FALSE(Valida(0, 0));
  EXPECT_TRUE(Valida(1, -1));
  con.Apl().SetMarca(u"FORD"_qs);

  Executa({u"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 2, 70, 'CH1')"_qs,
           u"insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO, KILOMETRAGEM,"
           " NRO_VIRADA, SITUACAO_OS) values (1, 2, 900, 70, '2025-05-20', 50000, 0, 1)"_qs,
           // A later cancelled order does not count.
           u"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 2, 71, 'CH1')"_qs,
           u"insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO, KILOMETRAGEM,"
           " NRO_VIRADA, SITUACAO_OS) values (1, 2, 950, 71, '2025-06-01', 90000, 0, 7)"_qs});
  struct TCaso
  {
    const char* sMarca;
    int iKM, iVirada;
    const char* sData;
    bool bValida;
  };
  const TCaso Casos[] = {
      {"FORD", 50000, 0, "", true},          {"FORD", 49999, 0, "", false},          {"FORD", 49999, 1, "", true},
      {"FORD", 60000, -1, "", true},         {"MBB", 50000, 0, "", false},           {"MBB", 50001, -1, "", true},
      {"MBB", 50000, 0, "20/05/2025", true}, {"MBB", 50000, 0, "21/05/2025", false},
  };
  for (const TCaso& c : Casos) {
    SCOPED_TRACE(std::string(c.sMarca) + ' ' + std::to_string(c.iKM) + ' ' + c.sData);
    con.Apl().SetMarca(QLatin1String(c.sMarca));
    dialogo.Mensagens.clear();
    EXPECT_EQ(Valida(c.iKM, c.iVirada, QLatin1String(c.sData)), c.bValida);
    EXPECT_EQ(Mensagens().size(), c.bValida ? 0 : 1);
  }
  con.Apl().SetMarca(u"FORD"_qs);
  dialogo.Mensagens.clear();
  Valida(49999, 0);
  EXPECT_EQ(Mensagens(), QStringList{u"Quilometragem do veículo inferior a quilometragem da O.S. anterior. "
                                     "Revenda [2] O.S. [900] KM [0][50000]"_qs});
}

TEST_F(Periodicos, FalhaDesfazARecomposicaoInteira)
{
  // A schedule row whose revision type the revision table cannot compare stops the run after the
  // average and the new rows were written: all of it is undone.
  Executa(
      {u"insert into OFI_FICHA_PERIODICOS (CHASSI, TIPO_REVISAO, STATUS, TIPO_LCTO) values ('CH1', 'X', 'P', 'M')"_qs});
  EXPECT_THROW(Calcula(u"CH1"_qs, 3000), EDatabaseError);
  EXPECT_EQ(Linhas(u"select KM_ATUAL, KM_MEDIA from OFI_FICHA_SEGUIMENTO"_qs), QStringList{u"|"_qs});
  EXPECT_EQ(Agenda(), QStringList{u"X|P|M||||"_qs});
  EXPECT_FALSE(con.Conexao().EmTransacao());
}

TEST(DialetoPeriodicos, ExpressoesDeCadaBanco)
{
  struct TCaso
  {
    const char* sBanco;
    const char* sVenda;
    const char* sMaisMeses;
    const char* sEstimativa;
  };
  const TCaso Casos[] = {
      {"ORACLE", "coalesce(F.DTA_PRIMEIRA_VENDA, F.DTA_VENDA)", "add_months(D, 3)",
       "case when F.KM_MEDIA > 0 and P.KILOMETRAGEM * 30.0 / F.KM_MEDIA < 10000 then "
       "to_date(coalesce(F.DTA_PRIMEIRA_VENDA, F.DTA_VENDA) + (P.KILOMETRAGEM * 30.0 / F.KM_MEDIA), 'dd-mm-yy') end"},
      {"SQLSERVER", "coalesce(F.DTA_PRIMEIRA_VENDA, F.DTA_VENDA)", "dateadd(month, 3, D)",
       "case when F.KM_MEDIA > 0 and P.KILOMETRAGEM * 30.0 / F.KM_MEDIA < 10000 then "
       "cast(coalesce(F.DTA_PRIMEIRA_VENDA, F.DTA_VENDA) + (round(P.KILOMETRAGEM * 30.0 / F.KM_MEDIA,0,1)) as "
       "DATETIME) end"},
      {"INTERBASE", "coalesce(F.DTA_PRIMEIRA_VENDA, cast(F.DTA_VENDA as date))", "dateadd(month, 3, D)",
       "case when F.KM_MEDIA > 0 and P.KILOMETRAGEM * 30.0 / F.KM_MEDIA < 10000 then "
       "cast(coalesce(F.DTA_PRIMEIRA_VENDA, cast(F.DTA_VENDA as date)) + trunc(P.KILOMETRAGEM * 30.0 / F.KM_MEDIA) as "
       "DATE) end"},
      // DB2 refuses dateadd and a number added to a date.
      {"DB2", "coalesce(F.DTA_PRIMEIRA_VENDA, F.DTA_VENDA)", "ADD_MONTHS(D, 3)",
       "case when F.KM_MEDIA > 0 and P.KILOMETRAGEM * 30.0 / F.KM_MEDIA < 10000 then "
       "cast(coalesce(F.DTA_PRIMEIRA_VENDA, F.DTA_VENDA) + (P.KILOMETRAGEM * 30.0 / F.KM_MEDIA) DAYS as DATE) end"},
  };
  for (const TCaso& c : Casos) {
    SCOPED_TRACE(c.sBanco);
    const TDialetoPeriodicos d{QLatin1String(c.sBanco)};
    EXPECT_EQ(d.Venda(u"F"_qs), QLatin1String(c.sVenda));
    EXPECT_EQ(d.MaisMeses(u"D"_qs, u"3"_qs), QLatin1String(c.sMaisMeses));
    EXPECT_EQ(d.Estimativa(u"F"_qs, u"P"_qs), QLatin1String(c.sEstimativa));
  }
}

// The days each kind adds to the sale date in both steps by kilometres, and whether there is an
// estimate at all, worked out on the kind's own arithmetic: its day count and its limit evaluated by
// the test database over operands of the kind's types (INTEGER columns, which SQL Server and DB2
// divide as integers as Firebird does; Oracle's NUMBER, a decimal), then the days the kind keeps:
// Oracle's date without its time and DB2's labelled duration take the whole days, SQL Server's
// round(x,0,1) truncates and its DATETIME keeps whatever fraction is left (4.29 days: 4 days and
// 06:51).
TEST_F(Periodicos, DiasPorQuilometragemEmCadaBanco)
{
  struct TCaso
  {
    int iKm, iMedia;
    int iDias; // -1: no estimate
  };
  const TCaso Casos[] = {
      {1000, 2000, 15},     // half a month
      {1000, 3000, 10},     // a third of a month: exactly 10, not 9.99...
      {1000, 7000, 4},      // 4.29
      {6999, 7000, 29},     // 29.996
      {666600, 2000, 9999}, // the last day counted
      {666700, 2000, -1},   // 10000.5 days
      {700000, 2100, -1},   // exactly 10000
  };
  struct TTipo
  {
    const char* sBanco;
    const char* sTipoColuna;
    const char* sAntes; // the days added lie between these two texts of the estimate
    const char* sDepois;
    const char* sGuardados; // the days the kind keeps of them
  };
  const TTipo Tipos[] = {
      {"ORACLE", "numeric(18,4)", "VENDA) + (", "), 'dd-mm-yy')", "trunc(%1)"},
      {"SQLSERVER", "integer", "VENDA) + (", ") as DATETIME)", "%1"},
      {"DB2", "integer", "VENDA) + (", ") DAYS as DATE)", "trunc(%1)"},
      {"INTERBASE", "integer", "as date)) + ", " as DATE)", "%1"},
  };
  static const QRegularExpression reEstimativa(u"case when F\\.KM_MEDIA > 0 .*? end"_qs);
  static const QRegularExpression reRoundTrunca(u"round\\((.*),0,1\\)"_qs);
  for (const TTipo& t : Tipos) {
    const TComandosPeriodicos Comandos(QLatin1String(t.sBanco), u"CH1"_qs, QString(), QString(), QString(), QVariant());
    QStringList lEstimativas;
    for (const QString& sComando : {Comandos.DatasPorKm(), Comandos.DatasSoPorKm()})
      for (const QRegularExpressionMatch& m : reEstimativa.globalMatch(sComando))
        lEstimativas << m.captured().replace(u"OFI_FICHA_PERIODICOS."_qs, u"P."_qs);
    lEstimativas.removeDuplicates();
    ASSERT_FALSE(lEstimativas.isEmpty()) << t.sBanco;
    for (const QString& sEstimativa : lEstimativas) {
      const QString sLimite = sEstimativa.section(u"F.KM_MEDIA > 0 and "_qs, 1).section(u" then "_qs, 0, 0);
      const qsizetype iInicio = sEstimativa.indexOf(QLatin1String(t.sAntes)) + qsizetype(strlen(t.sAntes));
      // SQL Server's round with a third argument other than 0 truncates.
      const QString sDias = QLatin1String(t.sGuardados)
                                .arg(sEstimativa.mid(iInicio, sEstimativa.indexOf(QLatin1String(t.sDepois)) - iInicio)
                                         .replace(reRoundTrunca, u"trunc(\\1)"_qs));
      for (const TCaso& c : Casos) {
        SCOPED_TRACE(std::string(t.sBanco) + " " + std::to_string(c.iKm) + " km at " + std::to_string(c.iMedia));
        const QStringList l = Linhas(
            u"select case when %1 then cast(%2 as double precision) else -1 end from (select cast(%3 as %5)"
            " KILOMETRAGEM from RDB$DATABASE) P cross join (select cast(%4 as %5) KM_MEDIA from RDB$DATABASE) F"_qs
                .arg(sLimite, sDias)
                .arg(c.iKm)
                .arg(c.iMedia)
                .arg(QLatin1String(t.sTipoColuna)));
        ASSERT_EQ(l.size(), 1) << sEstimativa.toStdString();
        EXPECT_EQ(l[0].toDouble(), c.iDias) << sEstimativa.toStdString();
      }
    }
  }
  // Firebird's whole text in the rebuild: whole days, never rounded up (at 9000 km a month,
  // 10000 km are 33.3 days, 20000 km 66.7 and 5000 km 16.7).
  Executa({u"update OFI_FICHA_SEGUIMENTO set KM_MEDIA = 9000"_qs});
  Calcula(u"CH1"_qs, 0);
  EXPECT_EQ(Agenda(), (QStringList{u"1|P|A|10000|12|2025-02-03|"_qs, u"2|P|A|20000|24|2025-03-08|"_qs,
                                   u"3|P|A|5000||2025-01-17|"_qs}));
}

// The rebuild's statements as each other kind receives them, by one chassis and by the filters: none of Oracle's or
// DB2's adds months with dateadd (the rebuild's own run covers Firebird). They go to the dialect check of the kinds.
TEST(ComandosPeriodicos, TextosDeCadaBanco)
{
  for (const char* sBanco : {"ORACLE", "SQLSERVER", "DB2"}) {
    SCOPED_TRACE(sBanco);
    const QString sTipo = QLatin1String(sBanco);
    for (const TComandosPeriodicos& c :
         {TComandosPeriodicos(sTipo, u"9BFZZZ"_qs, QString(), QString(), QString(), QVariant()),
          TComandosPeriodicos(sTipo, QString(), u"FORD"_qs, u"PASSEIO"_qs, u"KA"_qs, 5)}) {
      const QStringList lComandos{c.ApagaPendentesSemContato(),
                                  c.ApagaTiposForaDoCiclo(),
                                  c.ApagaRealizadosAutomaticos(),
                                  c.LimpaUltimaRevisao(),
                                  c.InsereFaltantes(),
                                  c.KmDoCiclo(),
                                  c.RevisoesFeitas(),
                                  c.DatasPorTempo(),
                                  c.DatasDaVenda(),
                                  c.DiferencaKm(),
                                  c.DatasPorKm(),
                                  c.DatasSoPorKm(),
                                  c.Classificacao(u"K"_qs),
                                  c.Classificacao(u"T"_qs),
                                  c.ContatosDaTabela(),
                                  c.LeituraKm()};
      for (const QString& sComando : lComandos) {
        if (sTipo != u"SQLSERVER"_qs)
          EXPECT_FALSE(sComando.contains(u"dateadd"_qs, Qt::CaseInsensitive)) << sComando.toStdString();
        CapturaConsultaDoTipo(sTipo, sComando);
      }
    }
  }
}
