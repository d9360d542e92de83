/*
 * Checks the rules for the salespeople linked to an invoice and the update of a customer's BOLSAO.
 * The invoice tests go through ManutencaoVendedorNota and ExisteVendedorTipo, then compare the
 * rows of FAT_NOTAS_VENDEDOR with the messages shown to the user. An invoice has one normal
 * salesperson ("N"), and those added later are aggregated ("A"). The BOLSAO test follows the
 * transaction as well, both when the method opens its own and when the caller already has one.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

namespace {

// Invoice 100/1/V21/1 of company 1, dealership 1.
class VendedoresNota : public FuncoesGeraisTeste
{
protected:
  void SetUp() override { geral.CreateCallback(); }

  // Fixes the invoice key so that a test names just the operation and the salesperson. iNovo
  // matters for an update, and -1 means that no replacement was given.
  bool Manutencao(const char* sOperacao, int iVendedor, const char* sTipo = "", int iNovo = -1)
  {
    return Funcoes().ManutencaoVendedorNota(QString::fromLatin1(sOperacao), 1, 1, 100, u"1"_qs, u"V21"_qs, 1, iVendedor,
                                            QString::fromLatin1(sTipo), iNovo);
  }
  // An empty sTipo accepts any type, and -1 as iVendedor accepts any salesperson.
  bool Existe(const char* sTipo, int iVendedor)
  {
    return Funcoes().ExisteVendedorTipo(1, 1, 100, u"1"_qs, u"V21"_qs, 1, QString::fromLatin1(sTipo), iVendedor);
  }
  // Ordered by salesperson so that lists compare reliably. A null type shows as nothing after the
  // bar, as in "10|".
  QStringList Vendedores()
  {
    return Linhas(u"select VENDEDOR, TIPO_VENDEDOR from FAT_NOTAS_VENDEDOR order by VENDEDOR"_qs);
  }
  // Inserts the row directly, past the rules under test. A null sTipo is written as SQL null,
  // without quotes, which Manutencao cannot produce.
  void Vendedor(int iVendedor, const char* sTipo)
  {
    Executa({u"insert into FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
             " TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) values (1, 1, 100, '1', 'V21', 1, %1, %2)"_qs
                 .arg(iVendedor)
                 .arg(sTipo ? u"'%1'"_qs.arg(QLatin1String(sTipo)) : u"null"_qs)});
  }

  const QString sJaAssociado = u"[Erro 2353] O vendedor selecionado já está associado a esta nota fiscal."_qs;
};

} // namespace

TEST_F(VendedoresNota, IncluiNormalDepoisAgregadosSemRepetir)
{
  EXPECT_TRUE(Manutencao("insert", 10, "A")); // the first one is normal whatever is asked
  EXPECT_TRUE(Manutencao("INSERT", 11, "N")); // later ones are aggregated
  // Salesperson 10 is already on the invoice: the call returns false, adds a message and leaves
  // the rows alone.
  EXPECT_FALSE(Manutencao("INSERT", 10));
  EXPECT_EQ(Vendedores(), (QStringList{u"10|N"_qs, u"11|A"_qs}));
  EXPECT_EQ(Mensagens(), QStringList{sJaAssociado});
  // Another invoice is apart.
  EXPECT_TRUE(Funcoes().ManutencaoVendedorNota(u"INSERT"_qs, 1, 1, 101, u"1"_qs, u"V21"_qs, 1, 10, QString(), -1));
  EXPECT_EQ(
      Valor(u"select TIPO_VENDEDOR from FAT_NOTAS_VENDEDOR where NUMERO_NOTA_FISCAL = 101"_qs).toString().trimmed(),
      u"N"_qs);
}

TEST_F(VendedoresNota, TipoNuloContaComoNormal)
{
  Vendedor(10, nullptr);
  EXPECT_TRUE(Existe("N", -1));
  EXPECT_TRUE(Existe("n", 10));
  EXPECT_FALSE(Existe("A", -1));
  EXPECT_TRUE(Existe("", 10)); // any type
  EXPECT_FALSE(Existe("", 12));
  // The null row already fills the normal place, so 11 enters as aggregated.
  EXPECT_TRUE(Manutencao("INSERT", 11));
  EXPECT_EQ(Vendedores(), (QStringList{u"10|"_qs, u"11|A"_qs}));
}

TEST_F(VendedoresNota, Alteracao)
{
  Vendedor(10, "N");
  Vendedor(11, "A");
  // The replacement is already on the invoice, so neither row changes.
  EXPECT_FALSE(Manutencao("UPDATE", 10, "N", 11));
  EXPECT_EQ(Mensagens(), QStringList{sJaAssociado});
  // An update without a replacement is refused.
  EXPECT_FALSE(Manutencao("UPDATE", 10, "N", -1));
  // The new salesperson takes over the type of the old one: 10|N becomes 12|N.
  EXPECT_TRUE(Manutencao("update", 10, "N", 12));
  EXPECT_EQ(Vendedores(), (QStringList{u"11|A"_qs, u"12|N"_qs}));
  // An unknown operation returns false.
  EXPECT_FALSE(Manutencao("TROCA", 12));
}

TEST_F(VendedoresNota, Exclusao)
{
  Vendedor(10, "N");
  Vendedor(11, "A");
  // The normal salesperson stays while aggregated ones exist.
  EXPECT_FALSE(Manutencao("DELETE", 10, "N"));
  EXPECT_FALSE(Manutencao("DELETE", 10, "")); // an empty type is normal
  EXPECT_EQ(Vendedores(), (QStringList{u"10|N"_qs, u"11|A"_qs}));
  // Type "A" with aggregated ones deletes only an aggregated row of that salesperson.
  EXPECT_TRUE(Manutencao("DELETE", 10, "A"));
  EXPECT_EQ(Vendedores(), (QStringList{u"10|N"_qs, u"11|A"_qs}));
  EXPECT_TRUE(Manutencao("DELETE", 11, "A"));
  EXPECT_EQ(Vendedores(), QStringList{u"10|N"_qs});
  // Without aggregated ones, type "A" deletes the salesperson whatever the type; the last one
  // leaves a warning.
  EXPECT_TRUE(Manutencao("DELETE", 10, "A"));
  EXPECT_TRUE(Vendedores().isEmpty());
  const QString sNormalComAgregados =
      u"[Erro 2354] O vendedor normal não pode ser excluído se existirem vendedores agregados"_qs;
  // Two refused deletions give the first message twice; the deletion of 11 adds none, and the last
  // row brings the warning.
  EXPECT_EQ(Mensagens(), (QStringList{sNormalComAgregados, sNormalComAgregados,
                                      u"[Erro 2355] Observe que a nota fiscal não possui mais nenhum vendedor. \r\n"
                                      "Notas fiscais sem vendedor podem afetar a emissão de vários relatórios!"_qs}));
}

TEST_F(VendedoresNota, BolsaoDoCliente)
{
  Executa({u"insert into FAT_CLIENTE (CLIENTE, BOLSAO) values (5, 'A')"_qs});
  // A null text leaves the stored value as it is instead of clearing it.
  Funcoes().AtualizaClienteBolsao(5, QString());
  EXPECT_EQ(Valor(u"select BOLSAO from FAT_CLIENTE where CLIENTE = 5"_qs).toString(), u"A"_qs);
  // The quote has to reach the column as data and not end the SQL text.
  Funcoes().AtualizaClienteBolsao(5, u"O'B"_qs);
  EXPECT_EQ(Valor(u"select BOLSAO from FAT_CLIENTE where CLIENTE = 5"_qs).toString(), u"O'B"_qs);
  EXPECT_FALSE(con.Conexao().EmTransacao());
  EXPECT_TRUE(Mensagens().isEmpty());

  // Inside the caller's transaction the change joins it: the caller's rollback undoes it.
  ASSERT_TRUE(con.Conexao().IniciaTransacao());
  Funcoes().AtualizaClienteBolsao(5, u"C"_qs);
  // The method must not commit here: the transaction belongs to the caller and stays open.
  EXPECT_TRUE(con.Conexao().EmTransacao());
  con.Conexao().RollbackTransacao();
  EXPECT_EQ(Valor(u"select BOLSAO from FAT_CLIENTE where CLIENTE = 5"_qs).toString(), u"O'B"_qs);

  // A value too long for the column fails, is rolled back and reported.
  Funcoes().AtualizaClienteBolsao(5, QString(80, u'X'));
  EXPECT_FALSE(con.Conexao().EmTransacao());
  EXPECT_EQ(Mensagens(), QStringList{u"[Erro 2479] Erro ao atualizar [Campo \"Bolsão\" do Cadastro de Clientes]."_qs});
  EXPECT_EQ(Valor(u"select BOLSAO from FAT_CLIENTE where CLIENTE = 5"_qs).toString(), u"O'B"_qs);
}
