/*
 * Checks the queries and small calculations of TdmFuncoesGerais against test tables that SetUp
 * fills with three dealerships, two brands and two users. The selector tests take the SQL text a
 * method returns, compare it or run it through Linhas, and expect each row as its columns joined
 * by "|". Other tests add rows with Executa and set the brand, dealership, state or date on
 * con.Apl() before the call. Messages shown meanwhile land in dialogo, so their text or absence
 * can be checked. Steps inside a test depend on order, since later expectations build on rows and
 * settings made earlier.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"
#include "tests/support/FusoDoProcesso.h"

#include <stdexcept>

namespace {

class Consultas : public FuncoesGeraisTeste
{
protected:
  void SetUp() override
  {
    // Company 1 has two dealerships, so a list of companies has to fold them into one row. FORD is
    // sold in 1.1 and 2.1, so a brand filter has to reach across companies. For user 5, menu 400
    // exists in 1.1 alone, and VISUALIZAR_VENDEDORES is 'S' in 2.1, 'N' in 1.2 and has no row for
    // 1.1. These differences let each selector give a distinct answer, so changing a row here
    // shifts expectations in several tests.
    Executa({u"INSERT INTO GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, MARCA)"
             " VALUES (1, 1, 'Matriz', 'Grupo Um', 'FORD')"_qs,
             u"INSERT INTO GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, MARCA)"
             " VALUES (1, 2, 'Filial', 'Grupo Um', 'FIAT')"_qs,
             u"INSERT INTO GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, RAZAO_SOCIAL, MARCA)"
             " VALUES (2, 1, 'Outra', 'Grupo Dois', 'FORD')"_qs,
             u"INSERT INTO GER_MARCA (MARCA, NOME_MARCA) VALUES ('FORD', 'Ford')"_qs,
             u"INSERT INTO GER_MARCA (MARCA, NOME_MARCA) VALUES ('FIAT', 'Fiat')"_qs,
             // User 5 has a group and menu 300 in 1.2 and 2.1; user 6 has no group.
             u"INSERT INTO GER_USUARIO (USUARIO, LOGIN, GRUPO) VALUES (5, 'RESTRITO', 3)"_qs,
             u"INSERT INTO GER_USUARIO (USUARIO, LOGIN, GRUPO) VALUES (6, 'LIVRE', NULL)"_qs,
             u"INSERT INTO GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) VALUES (5, 1, 2, 300)"_qs,
             u"INSERT INTO GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) VALUES (5, 2, 1, 300)"_qs,
             u"INSERT INTO GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) VALUES (5, 1, 1, 400)"_qs,
             u"INSERT INTO GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, VISUALIZAR_VENDEDORES)"
             " VALUES (5, 2, 1, 'S')"_qs,
             u"INSERT INTO GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, VISUALIZAR_VENDEDORES)"
             " VALUES (5, 1, 2, 'N')"_qs});
  }
};

} // namespace

TEST_F(Consultas, TextosDosSeletoresSemRestricao)
{
  TdmFuncoesGerais& f = Funcoes();
  // User 0 has no row in GER_USUARIO and user 6 has one with a NULL group. Both get the
  // unrestricted text, in which menu 300 leaves no trace. The comparison is exact, down to the
  // runs of spaces.
  for (int iUsuario : {0, 6}) {
    EXPECT_EQ(f.BuscaEmpresaUsuario(300, iUsuario),
              u"select distinct EMPRESA, RAZAO_SOCIAL from GER_REVENDA order by EMPRESA"_qs);
    EXPECT_EQ(f.BuscaEmpresaRevendaUsuario(300, iUsuario),
              u"select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA"_qs);
    EXPECT_EQ(f.BuscaEmpresaRevendaUsuarioVendedorPadrao(300, iUsuario),
              u"select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA"_qs);
    // The company is not an argument, yet the text filters on EMPRESA = 1. That is why dealership
    // 2.1 is absent when this selector is run below.
    EXPECT_EQ(f.BuscaRevendaUsuario(300, iUsuario),
              u"select REVENDA, NOME_FANTASIA from GER_REVENDA    where EMPRESA = 1 order by EMPRESA, REVENDA"_qs);
    EXPECT_EQ(f.BuscaMarcaUsuario(300, iUsuario),
              u"SELECT distinct GR.MARCA, M.NOME_MARCA   FROM GER_REVENDA GR inner join GER_MARCA M on  (M.MARCA = "
              "GR.MARCA)  order by GR.MARCA"_qs);
    EXPECT_EQ(f.BuscaRevendaMarcaUsuario(300, iUsuario, u"FORD"_qs, u"S"_qs),
              u"select EMPRESA, REVENDA, NOME_FANTASIA   from GER_REVENDA where MARCA = 'FORD' order by EMPRESA, "
              "REVENDA"_qs);
  }
  EXPECT_EQ(Linhas(f.BuscaEmpresaUsuario(300, 0)), QStringList({u"1|Grupo Um"_qs, u"2|Grupo Dois"_qs}));
  EXPECT_EQ(Linhas(f.BuscaRevendaUsuario(300, 0)), QStringList({u"1|Matriz"_qs, u"2|Filial"_qs}));
  EXPECT_EQ(Linhas(f.BuscaMarcaUsuario(300, 0)), QStringList({u"FIAT|Fiat"_qs, u"FORD|Ford"_qs}));
  // With user 0 the brand is the only filter left: FORD keeps 1.1 and 2.1 and drops the FIAT
  // dealership 1.2.
  EXPECT_EQ(Linhas(f.BuscaRevendaMarcaUsuario(300, 0, u"FORD"_qs, u"S"_qs)),
            QStringList({u"1|1|Matriz"_qs, u"2|1|Outra"_qs}));
}

TEST_F(Consultas, SeletoresDoUsuarioComGrupoNoBanco)
{
  TdmFuncoesGerais& f = Funcoes();
  // 1.1 is missing because user 5 has only menu 400 there, and a right to another menu does not
  // count.
  EXPECT_EQ(Linhas(f.BuscaEmpresaRevendaUsuario(300, 5)), QStringList({u"1|2|Filial"_qs, u"2|1|Outra"_qs}));
  // This selector also wants VISUALIZAR_VENDEDORES = 'S'. Of the two dealerships with menu 300,
  // 1.2 has 'N' and drops out, leaving 2.1.
  EXPECT_EQ(Linhas(f.BuscaEmpresaRevendaUsuarioVendedorPadrao(300, 5)), QStringList({u"2|1|Outra"_qs}));
  EXPECT_EQ(Linhas(f.BuscaRevendaUsuario(300, 5)), QStringList({u"2|Filial"_qs}));
  EXPECT_EQ(Linhas(f.BuscaEmpresaUsuario(300, 5)), QStringList({u"1|Grupo Um"_qs, u"2|Grupo Dois"_qs}));
  // The menu number decides the result: 400 is granted in 1.1 alone, so company 2 disappears from
  // the list.
  EXPECT_EQ(Linhas(f.BuscaEmpresaUsuario(400, 5)), QStringList({u"1|Grupo Um"_qs}));
  // Brands come from the permitted dealerships: FIAT through 1.2 and FORD through 2.1. With menu
  // 400 only 1.1 counts, which leaves FORD.
  EXPECT_EQ(Linhas(f.BuscaMarcaUsuario(300, 5)), QStringList({u"FIAT|Fiat"_qs, u"FORD|Ford"_qs}));
  EXPECT_EQ(Linhas(f.BuscaMarcaUsuario(400, 5)), QStringList({u"FORD|Ford"_qs}));
  EXPECT_EQ(Linhas(f.BuscaRevendaMarcaUsuario(300, 5, u"FORD"_qs, u"S"_qs)), QStringList({u"2|1|Outra"_qs}));
  // A restricted user without any row for the menu gets an empty list, not the unrestricted one.
  EXPECT_TRUE(Linhas(f.BuscaEmpresaRevendaUsuario(999, 5)).isEmpty());
}

TEST_F(Consultas, MarcasDigitadasNuncaMudamOComando)
{
  TdmFuncoesGerais& f = Funcoes();
  // A comma list of brands, the user not considered.
  EXPECT_EQ(Linhas(f.BuscaRevendaMarcaUsuario(300, 5, u"FIAT,FORD"_qs, u"N"_qs)),
            QStringList({u"1|1|Matriz"_qs, u"1|2|Filial"_qs, u"2|1|Outra"_qs}));
  EXPECT_EQ(Linhas(f.BuscaRevendaMarcaUsuario(300, 5, u"FIAT"_qs, u"N"_qs)), QStringList({u"1|2|Filial"_qs}));
  // A brand holding quotes stays one text value on every road.
  const QString sMarca = u"X' or '1'='1"_qs;
  // User 0 takes the unrestricted text and user 5 the restricted one, and both must double the
  // quotes. X' or '1'='1 becomes the single literal 'X'' or ''1''=''1', which equals no brand.
  // Left undoubled, the "or" would become part of the condition and bring rows back.
  for (int iUsuario : {0, 5}) {
    const QString sComando = f.BuscaRevendaMarcaUsuario(300, iUsuario, sMarca, u"S"_qs);
    EXPECT_TRUE(sComando.contains(u"'X'' or ''1''=''1'"_qs)) << sComando.toStdString();
    EXPECT_TRUE(Linhas(sComando).isEmpty());
  }
  // With "N" the text is a comma list, so each item needs its own quoting. The second item is the
  // whole text FIAT'-- and not the brand FIAT, hence no row for 1.2.
  EXPECT_TRUE(Linhas(f.BuscaRevendaMarcaUsuario(300, 0, sMarca + u",FIAT'--"_qs, u"N"_qs)).isEmpty());
}

TEST_F(Consultas, EmpresasDeDuplicacao)
{
  Executa({u"INSERT INTO GER_EMPRESA (EMPRESA, EMPRESA_MASTER, EMPRESAS_DESTINO) VALUES (1, 'S', '2,3,x')"_qs,
           u"INSERT INTO GER_EMPRESA (EMPRESA, EMPRESA_MASTER, EMPRESAS_DESTINO) VALUES (2, 'N', '1')"_qs,
           u"INSERT INTO GER_EMPRESA (EMPRESA, EMPRESA_MASTER, EMPRESAS_DESTINO) VALUES (3, 'S', NULL)"_qs});
  // Destinations keep their order, and an item that is not a number stays in the list as 0:
  // '2,3,x' gives 2, 3, 0.
  EXPECT_EQ(Funcoes().EmpresasDuplicacao(1), QList<int>({2, 3, 0}));
  // Company 2 does have a destination, but its EMPRESA_MASTER is 'N', so the list is ignored.
  // Company 3 is a master with a NULL list and company 4 has no row; both also give an empty list.
  EXPECT_TRUE(Funcoes().EmpresasDuplicacao(2).isEmpty());
  EXPECT_TRUE(Funcoes().EmpresasDuplicacao(3).isEmpty());
  EXPECT_TRUE(Funcoes().EmpresasDuplicacao(4).isEmpty());
}

TEST_F(Consultas, ProgramasDasMarcas)
{
  TdmFuncoesGerais& f = Funcoes();
  // Every switch is 'S' for 1.1, the dealership used first, so a false answer there comes from the
  // brand and not from the parameters.
  Executa({u"INSERT INTO FOR_PARAMETRO (EMPRESA, REVENDA, UTILIZA_SALES_FORCE) VALUES (1, 1, 'S')"_qs,
           u"INSERT INTO FOR_PARAMETRO (EMPRESA, REVENDA, UTILIZA_SALES_FORCE) VALUES (1, 2, 'N')"_qs,
           u"INSERT INTO FCA_PARAMETRO (EMPRESA, REVENDA, UTILIZA_AGENDAMENTO_ONLINE_FCA) VALUES (1, 1, 'S')"_qs,
           u"INSERT INTO VEI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_WEBMOTORS) VALUES (1, 1, 'S')"_qs});
  con.Apl().SetMarca(u"FIAT"_qs);
  // This false comes from the brand and must not be kept as the answer for the run, because the
  // same call under FORD below has to give true.
  EXPECT_FALSE(f.UtilizaSalesForceFord());
  EXPECT_TRUE(f.UtilizaAgendaOnlineFCA());
  EXPECT_TRUE(f.UtilizaWebVeiculos());
  for (const char16_t* pMarca : {u"LEAP", u"CHRY", u"JEEP"}) {
    con.Apl().SetMarca(QString::fromUtf16(pMarca));
    EXPECT_TRUE(f.UtilizaAgendaOnlineFCA());
  }

  con.Apl().SetMarca(u"FORD"_qs);
  EXPECT_FALSE(f.UtilizaAgendaOnlineFCA());
  EXPECT_TRUE(f.UtilizaSalesForceFord());
  // Read once per run: another dealership and a changed row change nothing.
  con.Apl().SetRevenda(2);
  // The update has no WHERE, so both dealerships now hold 'N'. A fresh read would give false for
  // either one; only the kept answer can still be true.
  Executa({u"UPDATE FOR_PARAMETRO SET UTILIZA_SALES_FORCE = 'N'"_qs});
  EXPECT_TRUE(f.UtilizaSalesForceFord());
  // This answer was true earlier in the test, so it is not kept like the sales force one.
  // VEI_PARAMETRO has no row for 1.2.
  EXPECT_FALSE(f.UtilizaWebVeiculos());
  EXPECT_FALSE(f.UtilizaAgendaOnlineFCA());
}

TEST_F(Consultas, SalesForceSemLinhaLidoDeNovo)
{
  TdmFuncoesGerais& f = Funcoes();
  con.Apl().SetMarca(u"FORD"_qs);
  // Without a parameter row the answer is false but is not kept. The row inserted next is
  // therefore seen by the second call.
  EXPECT_FALSE(f.UtilizaSalesForceFord());
  Executa({u"INSERT INTO FOR_PARAMETRO (EMPRESA, REVENDA, UTILIZA_SALES_FORCE) VALUES (1, 1, 'S')"_qs});
  EXPECT_TRUE(f.UtilizaSalesForceFord());
}

TEST_F(Consultas, CodigoMD5DoPAFECF)
{
  con.Apl().SetUFRevenda(u"RS"_qs);
  EXPECT_EQ(Funcoes().RetornaCodigoMD5(), QString());
  Executa({u"INSERT INTO GER_DADOS_PAF_ECF (UF, CODIGO_MD5) VALUES ('SP', 'MD5-SP')"_qs});
  // RS has no row yet, so the SP row answers. Once RS has its own row, that one wins although SP's
  // is still there.
  EXPECT_EQ(Funcoes().RetornaCodigoMD5(), u"MD5-SP"_qs);
  Executa({u"INSERT INTO GER_DADOS_PAF_ECF (UF, CODIGO_MD5) VALUES ('RS', 'MD5-RS')"_qs});
  EXPECT_EQ(Funcoes().RetornaCodigoMD5(), u"MD5-RS"_qs);
}

TEST_F(Consultas, ProximoLancamentoDePecasSolicitadas)
{
  TdmFuncoesGerais& f = Funcoes();
  EXPECT_EQ(f.BuscaProximoNroLancamento(70), 1);
  Executa({u"INSERT INTO OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO) VALUES (1, 1, 70, 1)"_qs,
           u"INSERT INTO OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO) VALUES (1, 1, 70, 5)"_qs,
           u"INSERT INTO OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO) VALUES (1, 2, 70, 9)"_qs,
           u"INSERT INTO OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_LANCAMENTO) VALUES (1, 1, 71, 8)"_qs});
  // The result is the highest number plus one, so the gap between 1 and 5 is not filled. The 9 of
  // dealership 1.2 and the 8 of contact 71 must not count; they would give 10 or 9.
  EXPECT_EQ(f.BuscaProximoNroLancamento(70), 6);
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());

  // A failing query: its error shown, 1.
  Executa({u"DROP TABLE OFI_PECA_SOLICITADA"_qs});
  // A failed query returns the same 1 as a contact without entries. The caller can tell them apart
  // only by the message.
  EXPECT_EQ(f.BuscaProximoNroLancamento(70), 1);
  ASSERT_EQ(dialogo.Mensagens.size(), 1);
  EXPECT_EQ(dialogo.Mensagens[0].Tipo, mtError);
  EXPECT_TRUE(dialogo.Mensagens[0].sMensagem.contains(u"OFI_PECA_SOLICITADA"_qs))
      << dialogo.Mensagens[0].sMensagem.toStdString();
}

TEST_F(Consultas, PermissaoDeLancamentos)
{
  // The calls below name no user. The right they find is the one of user 1, granted for menu 3050
  // in 1.2 only.
  Executa({u"INSERT INTO GER_USUARIO (USUARIO, LOGIN, GRUPO) VALUES (1, 'EU', 3)"_qs,
           u"INSERT INTO GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) VALUES (1, 1, 2, 3050)"_qs});
  con.Apl().SetGrupoUsu(3);
  EXPECT_TRUE(Funcoes().PermissaoMenuLancamentos(3050, 1, 2, 123456789012LL, u"1/3"_qs, u"título"_qs,
                                                 u"Contas a Receber"_qs, u"recebimento"_qs));
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
  // The number 123456789012 does not fit in 32 bits, and the message has to print it whole. The
  // four texts passed in are used only to build this message, as the permitted call above shows
  // nothing.
  EXPECT_FALSE(Funcoes().PermissaoMenuLancamentos(3050, 1, 1, 123456789012LL, u"1/3"_qs, u"título"_qs,
                                                  u"Contas a Receber"_qs, u"recebimento"_qs));
  EXPECT_EQ(Mensagens(), QStringList({u"Para consultar o título [123456789012-1/3] da revenda 1.1 é necessário ter "
                                      "permissão no menu Financeiro > Lançamentos > Contas a Receber na revenda do "
                                      "recebimento."_qs}));
  EXPECT_EQ(dialogo.Mensagens[0].Tipo, mtWarning);
}

TEST_F(Consultas, CategoriasECamposDeLinha)
{
  TdmFuncoesGerais& f = Funcoes();
  // The code is compared whole and with its case: "PX" is a code of its own, while "p", the
  // unknown "X" and the empty text fall to "Item".
  const std::pair<const char*, const char*> aCategorias[] = {
      {"A", "Acessórios"}, {"C", "Combustíveis"}, {"L", "Lubrificantes"}, {"O", "Outros"},
      {"P", "Peças"},      {"S", "Serviços"},     {"V", "Veículos"},      {"PX", "Peças"},
      {"X", "Item"},       {"", "Item"},          {"p", "Item"}};
  for (const auto& [pCodigo, pDescricao] : aCategorias)
    EXPECT_EQ(f.PegaDescricaoCategoria(QString::fromLatin1(pCodigo)), QString::fromUtf8(pDescricao)) << pCodigo;

  // Fields count from 1, and points are taken out of the value: "1.234" gives "1234". A position
  // past the last field gives an empty text.
  EXPECT_EQ(f.BuscaValorCampo(u"1.234;X"_qs, u";"_qs, 1), u"1234"_qs);
  EXPECT_EQ(f.BuscaValorCampo(u"1.234;X"_qs, u";"_qs, 2), u"X"_qs);
  EXPECT_EQ(f.BuscaValorCampo(u"1.234;X"_qs, u";"_qs, 3), QString());
  // The points go from any text, not only from numbers: "b.c.d" becomes "bcd".
  EXPECT_EQ(f.BuscaValorCampo(u"a|b.c.d|"_qs, u"|"_qs, 2), u"bcd"_qs);
}

TEST_F(Consultas, QuilometragemMediaETempo)
{
  TdmFuncoesGerais& f = Funcoes();
  con.Apl().SetDataProcessamento(QDate(2024, 4, 30));
  // The processing date ends the period. From 31 January to 30 April 2024 there are 29 + 31 + 30 =
  // 90 days, or three months of 30, and 3000 / 3 = 1000.
  EXPECT_EQ(f.CalculaKmMedia(3000, QDate(2024, 1, 31)), 1000); // 90 days
  EXPECT_EQ(f.CalculaKmMedia(500, QDate(2024, 4, 20)), 500);   // less than a month counts as one
  EXPECT_EQ(f.CalculaKmMedia(0, QDate(2024, 1, 31)), 0);

  // One elapsed time with the kind, quantity and end date expected for it.
  struct TCaso
  {
    qint64 iSegundos;
    const char* pTipo;
    const char* pQuantidade;
    QDateTime dtFim;
  };
  const QDateTime dtInicio(QDate(2024, 1, 15), QTime(8, 0));
  // Less than 24 hours counts in hours, up to 30 days in days, and the cases beyond that in whole
  // months of 30 days. The remainder is dropped: 1800 seconds are 0 hours, 45 days are 1 month.
  // The end is worked out from the start and that quantity, not copied from the end given: 45 days
  // after 15 January 2024 is 29 February, but the result is 15 February.
  const TCaso aCasos[] = {
      {12 * 3600, "H", "12", dtInicio.addSecs(720 * 60)},
      {24 * 3600, "D", "1", dtInicio.addDays(1)}, // 24 hours become one day
      {5 * 86400 + 3600, "D", "5", dtInicio.addDays(5)},
      {30 * 86400, "D", "30", dtInicio.addDays(30)},
      {45 * 86400, "M", "1", dtInicio.addMonths(1)},
      {95 * 86400, "M", "3", dtInicio.addMonths(3)},
      {1800, "H", "0", dtInicio},
  };
  for (const TCaso& c : aCasos) {
    QString sTipo, sQuantidade;
    QDateTime dtFim;
    // With true, the kind and quantity are outputs, so they go in empty.
    f.CalculaTempo(dtInicio, dtInicio.addSecs(c.iSegundos), true, sTipo, sQuantidade, dtFim);
    EXPECT_EQ(sTipo, QString::fromLatin1(c.pTipo)) << c.iSegundos;
    EXPECT_EQ(sQuantidade, QString::fromLatin1(c.pQuantidade)) << c.iSegundos;
    EXPECT_EQ(dtFim, c.dtFim) << c.iSegundos;
  }

  // Switch off: the kind and quantity given are used as they are.
  QString sTipo = u"D"_qs, sQuantidade = u"3"_qs;
  QDateTime dtFim;
  // The second date equals the start here and does not affect the result; only the kind and
  // quantity do.
  f.CalculaTempo(dtInicio, dtInicio, false, sTipo, sQuantidade, dtFim);
  EXPECT_EQ(dtFim, dtInicio.addDays(3));
  sTipo = u"M"_qs;
  sQuantidade = u"2"_qs;
  // Both months are added at once: 31 January gives 31 March. Adding them one by one would pass
  // through 29 February and end on 29 March.
  f.CalculaTempo(QDateTime(QDate(2024, 1, 31), QTime(0, 0)), dtInicio, false, sTipo, sQuantidade, dtFim);
  EXPECT_EQ(dtFim, QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
  sQuantidade = u"dois"_qs;
  // A quantity that is not a number throws instead of counting as 0.
  EXPECT_THROW(f.CalculaTempo(dtInicio, dtInicio, false, sTipo, sQuantidade, dtFim), std::invalid_argument);
}

// Ten days across the start of São Paulo's summer time (4 Nov 2018) are ten days, and end at the
// same hour of the clock.
TEST_F(Consultas, TempoAtravesDoHorarioDeVerao)
{
  // Set before any date is built, because local QDateTime values follow the process's time zone.
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  QString sTipo, sQuantidade;
  QDateTime dtFim;
  const QDateTime dtInclusao(QDate(2018, 11, 1), QTime(8, 0));
  // The clock skips an hour in this period, so only 239 hours really pass. Dividing those by 24
  // would give 9 days, not 10.
  Funcoes().CalculaTempo(dtInclusao, QDateTime(QDate(2018, 11, 11), QTime(8, 0)), true, sTipo, sQuantidade, dtFim);
  EXPECT_EQ(sTipo, u"D"_qs);
  EXPECT_EQ(sQuantidade, u"10"_qs);
  EXPECT_EQ(dtFim, QDateTime(QDate(2018, 11, 11), QTime(8, 0)));
  sTipo = u"H"_qs;
  sQuantidade = u"72"_qs;
  Funcoes().CalculaTempo(dtInclusao, dtInclusao, false, sTipo, sQuantidade, dtFim);
  // Hours also follow the clock: 72 hours end at 8:00 three days later. Counted as real time they
  // would end at 9:00.
  EXPECT_EQ(dtFim, QDateTime(QDate(2018, 11, 4), QTime(8, 0)));
}
