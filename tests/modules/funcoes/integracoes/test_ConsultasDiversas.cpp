/*
 * Exercises the small lookups of the general functions against a test database: menu permissions,
 * dealership parameters, attributes of transactions and sources, job descriptions, the purchase
 * cost of used vehicles, and rental forms. The fixture seeds users and menu grants; each test then
 * inserts the other rows it needs, calls a function through Funcoes() and compares the result.
 * Where a function reports to the user, the text is read from Mensagens(), which accumulates
 * during a test, so the counts depend on the order of the calls.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

namespace {

// User 7 (group 3) has menu 50 in companies 1 and 3 (dealership 1) and in dealership 2 of
// company 1; user 8 has no group.
class ConsultasDiversas : public FuncoesGeraisTeste
{
protected:
  // Menu 60 is the only grant in dealership 1 of company 1; menu 50 is granted elsewhere, which
  // lets the tests tell the dealerships apart.
  void SetUp() override
  {
    Executa({u"insert into GER_USUARIO (USUARIO, LOGIN, GRUPO) values (7, 'ANA', 3)"_qs,
             u"insert into GER_USUARIO (USUARIO, LOGIN) values (8, 'BIA')"_qs,
             u"insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) values (7, 1, 2, 50)"_qs,
             u"insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) values (7, 3, 1, 50)"_qs,
             u"insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) values (7, 1, 1, 60)"_qs});
    geral.CreateCallback();
  }
};

} // namespace

TEST_F(ConsultasDiversas, EmpresasERevendasLiberadasAoUsuario)
{
  struct TCaso
  {
    const char* sLista;
    const char* sModo;
    int iUsuario;
    const char* sEsperado;
  };
  // Mode "E" joins what it keeps with a comma and a space, while "ER" uses a bare comma and strips
  // the blanks inside a pair: " 1 . 2 " becomes "1.2". The pair 1.1 is dropped because its only
  // grant there is menu 60.
  const TCaso casos[] = {
      {"1,2,3", "E", 8, "1,2,3"},  // no group: the list unchanged
      {"1,2,3", "E", 0, "1,2,3"},  // no user
      {"1,2,3", "E", 7, "1, 3"},   // companies with the menu
      {"1.1,1.2", "ER", 7, "1.2"}, // company.dealership pairs
      {" 1 . 2 ,3.1", "ER", 7, "1.2,3.1"},
      {"1,2", "R", 7, "2"},        // dealerships of the current company
      {"2,,3", "E", 7, ""},        // stops at the empty item: 3 is never examined
      {"1,2,3", "X", 7, ""},       // unknown mode keeps nothing
      {"1 or 1=1,3", "E", 7, "3"}, // an item that is no number is not kept
  };
  for (const TCaso& c : casos)
    EXPECT_EQ(Funcoes().VerificaEmpresaRevenda(QString::fromUtf8(c.sLista), QString::fromUtf8(c.sModo), 50, c.iUsuario),
              QString::fromUtf8(c.sEsperado))
        << c.sLista << " " << c.sModo << " " << c.iUsuario;
}

TEST_F(ConsultasDiversas, MenuLiberado)
{
  // User 0 without a group may use every menu.
  EXPECT_TRUE(Funcoes().BuscaMenuLiberado(999, 0));
  EXPECT_TRUE(Funcoes().BuscaMenuLiberado(60, 7));
  EXPECT_FALSE(Funcoes().BuscaMenuLiberado(50, 7)); // granted in dealership 2 only
  // Giving user 0 a group ends the exemption: the same call on menu 999 now looks for a grant and
  // finds none.
  Executa({u"insert into GER_USUARIO (USUARIO, LOGIN, GRUPO) values (0, 'SISTEMA', 1)"_qs});
  EXPECT_FALSE(Funcoes().BuscaMenuLiberado(999, 0));
}

TEST_F(ConsultasDiversas, ChavesDeParametroDaRevenda)
{
  // With no parameter row the answer is no, and the third argument asks for the message to be
  // shown.
  EXPECT_FALSE(Funcoes().PartwellLiberado(-1, -1, true));
  ASSERT_EQ(Mensagens(), QStringList{u"Partwell não liberado para uso nesta revenda."_qs});
  Executa({u"insert into QVB_PARAMETRO (EMPRESA, REVENDA, PARTWELL) values (1, 1, 'N')"_qs,
           u"insert into QVB_PARAMETRO (EMPRESA, REVENDA, PARTWELL) values (2, 1, 'S')"_qs});
  // With the third argument false the refusal is silent, so the count stays at the one message
  // from before.
  EXPECT_FALSE(Funcoes().PartwellLiberado(-1, -1, false));
  EXPECT_EQ(Mensagens().size(), 1);
  EXPECT_TRUE(Funcoes().PartwellLiberado(2, 1, true));
  EXPECT_EQ(Mensagens().size(), 1);

  EXPECT_FALSE(Funcoes().UsaIntegracaoSimova(1, 1));
  Executa({u"insert into SIM_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO) values (1, 1, 'S')"_qs});
  EXPECT_TRUE(Funcoes().UsaIntegracaoSimova(1, 1));
  // Dealership 2 has no row of its own and does not inherit the setting of dealership 1.
  EXPECT_FALSE(Funcoes().UsaIntegracaoSimova(1, 2));
}

TEST_F(ConsultasDiversas, AtributoDeTransacaoEFonte)
{
  Executa({u"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO, TIPO) values ('V21', 'VENDA', 'S')"_qs,
           u"insert into FAT_FONTE (FONTE, DES_FONTE) values (4, 'FABRICA')"_qs});
  // The column name is accepted in lower case.
  EXPECT_EQ(Funcoes().BuscaAtributoTransacao(u"V21"_qs, u"des_tipo_transacao"_qs, true), u"VENDA"_qs);
  // An unknown code gives an empty text and no message; only a bad column is reported.
  EXPECT_EQ(Funcoes().BuscaAtributoTransacao(u"X99"_qs, u"TIPO"_qs, true), QString());
  EXPECT_EQ(Funcoes().BuscaAtributoFonteFornecedora(4.0, u"DES_FONTE"_qs, true), u"FABRICA"_qs);
  EXPECT_TRUE(Mensagens().isEmpty());

  // A column the table does not have, or anything that is not a column name, builds no
  // statement and is reported with the code as the statement would quote it.
  EXPECT_EQ(Funcoes().BuscaAtributoTransacao(u"V'21"_qs, u"nao_existe"_qs, true), QString());
  // Reporting is off in this call, which is why three refusals leave two messages below.
  EXPECT_EQ(Funcoes().BuscaAtributoTransacao(u"V21"_qs, u"TIPO from RDB$DATABASE --"_qs, false), QString());
  EXPECT_EQ(Funcoes().BuscaAtributoFonteFornecedora(4.0, u"(select 1 from rdb$database)"_qs, true), QString());
  // The column appears in capitals, the quote inside V'21 is doubled, and the source 4.0 is shown
  // as 4.
  EXPECT_EQ(Mensagens(),
            (QStringList{u"[Erro 2368] Não foi possível obter o campo [NAO_EXISTE] da transação ['V''21']."_qs,
                         u"[Erro 2369] Não foi possível obter o campo [(SELECT 1 FROM RDB$DATABASE)] da fonte"
                         " fornecedora [4]."_qs}));
}

TEST_F(ConsultasDiversas, DescricaoDeFuncaoECustoDoUsado)
{
  Executa({u"insert into GER_FUNCAO (FUNCAO, DES_FUNCAO) values (12, 'GERENTE')"_qs});
  EXPECT_EQ(Funcoes().BuscaDescricaoFuncao(12), u"GERENTE"_qs);
  EXPECT_EQ(Funcoes().BuscaDescricaoFuncao(13), u"FUNÇÃO NÃO ENCONTRADA"_qs);

  // Vehicle 500 of company 1 came in on invoice 77/U/E01/1 of dealership 2.
  Executa({u"insert into VEI_VEICULO (EMPRESA, VEICULO, EMPRESA_NFENTRADA, REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA,"
           " SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA, CONTADOR_NFENTRADA) values (1, 500, 1, 2, 77, 'U', 'E01',"
           " 1)"_qs,
           u"insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, ORDEM, VAL_CUSTO) values (1, 2, 77, 'U', 'E01', 1, 1, 45300.50)"_qs,
           u"insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
           " TIPO_TRANSACAO, CONTADOR, ORDEM, VAL_CUSTO) values (1, 2, 77, 'U', 'E02', 1, 1, 1)"_qs});
  EXPECT_DOUBLE_EQ(Funcoes().BuscaValorCompraVeicUsado(u"1"_qs, u"500"_qs), 45300.50);
  // Company 2 has no vehicle 500, and a vehicle that is not found costs 0.
  EXPECT_DOUBLE_EQ(Funcoes().BuscaValorCompraVeicUsado(u"2"_qs, u"500"_qs), 0.0);
  // The codes arrive as text, and one that is not a number raises an error instead of giving 0.
  EXPECT_THROW(Funcoes().BuscaValorCompraVeicUsado(u"1 or 1=1"_qs, u"500"_qs), EDatabaseError);
}

TEST_F(ConsultasDiversas, FormulariosDeLocacao)
{
  auto nota = [](int iNumero, int iContato, const char* sModalidade) {
    return u"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
           " CONTADOR, CONTATO, MODALIDADE) values (1, 1, %1, '1', 'L01', 1, %2, '%3')"_qs.arg(iNumero)
               .arg(iContato)
               .arg(QLatin1String(sModalidade));
  };
  // Contact 10 has only "O" invoices, contact 20 has one "O" and one "N", and contact 30 has only
  // "N". A form number is returned only for the first.
  Executa({nota(1, 10, "O"), nota(2, 10, "O"), nota(3, 20, "O"), nota(4, 20, "N"), nota(5, 30, "N"),
           u"insert into LOC_PARAMETRO (EMPRESA, REVENDA, MODELO_NFLOCACAO, MODELO_BLOQUETO) values (1, 1, 5, 9)"_qs});
  // The invoice form comes from MODELO_NFLOCACAO, 5, and the payment slip form from
  // MODELO_BLOQUETO, 9.
  EXPECT_EQ(Funcoes().BuscaFormularioNotaLocacao(u"L01"_qs, 10), 5);
  EXPECT_EQ(Funcoes().BuscaFormularioBloquetoLocacao(u"L01"_qs, 10), 9);
  EXPECT_EQ(Funcoes().BuscaFormularioNotaLocacao(u"L01"_qs, 20), 0); // rental and other invoices
  EXPECT_EQ(Funcoes().BuscaFormularioNotaLocacao(u"L01"_qs, 30), 0);
  EXPECT_EQ(Funcoes().BuscaFormularioNotaLocacao(u"L01"_qs, 40), 0); // no invoice
  Executa({u"delete from LOC_PARAMETRO"_qs});
  // Contact 10 still qualifies, but without the parameter row there is no form to name, so the
  // result is 0.
  EXPECT_EQ(Funcoes().BuscaFormularioBloquetoLocacao(u"L01"_qs, 10), 0);
}
