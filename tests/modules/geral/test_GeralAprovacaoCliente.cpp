// Approval requests of GER_APROVACAO on a real database: approval for the amounts asked, the
// covered value, the approver and the keys of new rows.
#include "tests/modules/geral/GeralTeste.h"

#include "app/Aplicacao.h"

namespace {

// Each test starts from the users and payment conditions SetUp adds, writes its requests with
// Pedido and then asks dm about them, so the answers come from rows of GER_APROVACAO. What dm
// would tell the user is read back from dialogos.Mensagens; an empty list there means the call
// answered silently.
class GeralAprovacao : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    // Besides their names, users 8 and 9 differ only in the request screen, "L" against "M", which
    // is what the screen check is tested with. User 8 is also the approver Pedido writes in every
    // request, and the text of condition 5 ends up in the warning about an uncovered value.
    Banco().Executa({"insert into GER_USUARIO (USUARIO, NOME, TIPO_TELA_SOLICITACAO) values (8, 'APROVADOR', 'L')",
                     "insert into GER_USUARIO (USUARIO, NOME, TIPO_TELA_SOLICITACAO) values (9, 'OUTRO', 'M')",
                     "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO) values (1, 5, 'A VISTA')",
                     "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO) values (1, 6, '30 DIAS')"});
  }
  // The text arguments are pasted into the SQL as they are: a string must bring its own quotes
  // ("'S'"), while null and numbers go without. Every request belongs to company 1, dealership 1.
  void Pedido(int iAprovacao, int iContato, int iFuncao, const char* sAprovado, const char* sCondicao = "null",
              const char* sValor = "null", const char* sAprovadoValor = "null", const char* sValorMO = "null",
              const char* sPercentual = "null")
  {
    // The six texts go in through one arg call, which fills %4 to %9 at once, so a percent sign
    // inside a value could not be taken for a later marker.
    Banco().Executa(
        {QStringLiteral("insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO, CONDICAO, "
                        "VAL_SOLICITADO, VAL_APROVADO, VAL_SOLICITADO_MO, PER_SOLICITADO, USUARIO_APROV) "
                        "values (1, 1, %1, %2, %3, %4, %5, %6, %7, %8, %9, 8)")
             .arg(iAprovacao)
             .arg(iContato)
             .arg(iFuncao)
             .arg(QString::fromLatin1(sAprovado), QString::fromLatin1(sCondicao), QString::fromLatin1(sValor),
                  QString::fromLatin1(sAprovadoValor), QString::fromLatin1(sValorMO),
                  QString::fromLatin1(sPercentual))});
  }
};

TEST_F(GeralAprovacao, AprovadoParaOsValoresPedidos)
{
  Pedido(1, 100, 300, "'S'", "null", "1000", "null", "200", "5");
  // An amount of zero or less is not compared: 1000 alone passes although the request also holds
  // 200 and 5, and -3 passes too. The others must match within a small tolerance: 1000.0004
  // against 1000 passes, 1000.01 against 1000 and 5.002 against 5 do not. One amount that differs
  // refuses the whole call, as 200.5 against 200 does.
  const struct
  {
    double dValor, dValorMO, dPer;
    bool bAprovado;
  } Casos[] = {
      {1000.00, 0, 0, true},   {1000.0004, 0, 0, true}, {1000.01, 0, 0, false}, {1000, 200, 5, true},
      {1000, 200.5, 5, false}, {0, 0, 5.002, false},    {0, 0, 0, true},        {-3, 0, 0, true},
  };
  for (const auto& c : Casos) {
    // Starts as true so that the check below proves the call itself clears it.
    bool bAguardando = true;
    EXPECT_EQ(dm->SolicitacaoAprovada(1, 1, 100, 300, 1, c.dValor, c.dValorMO, c.dPer, 0, false, bAguardando),
              c.bAprovado)
        << c.dValor << " " << c.dValorMO << " " << c.dPer;
    EXPECT_FALSE(bAguardando);
  }
  // No request: every positive amount differs, and nothing is approved.
  bool bAguardando = false;
  EXPECT_FALSE(dm->SolicitacaoAprovada(1, 1, 999, 300, 1, 1000, 0, 0, 0, false, bAguardando));
  // With no amount to compare, only the absence of a request can refuse this; the same zeros are
  // approved for contact 100 above.
  EXPECT_FALSE(dm->SolicitacaoAprovada(1, 1, 999, 300, 1, 0, 0, 0, 0, false, bAguardando));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

TEST_F(GeralAprovacao, TelaDeSolicitacaoEPedidoAguardando)
{
  Pedido(1, 100, 300, "'S'", "null", "1000");
  // Same contact and function as request 1, but unanswered. Being the later one it decides, so the
  // approval of request 1 no longer helps.
  Pedido(2, 100, 300, "null", "null", "1000");
  bool bAguardando = false;
  // A user without the request screen "L" is never answered.
  EXPECT_FALSE(dm->SolicitacaoAprovada(1, 1, 100, 300, 9, 1000, 0, 0, 0, true, bAguardando));
  EXPECT_FALSE(dm->SolicitacaoAprovada(1, 1, 100, 300, 77, 1000, 0, 0, 0, true, bAguardando));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  // The latest request still waits: told, with its approver.
  EXPECT_FALSE(dm->SolicitacaoAprovada(1, 1, 100, 300, 8, 1000, 0, 0, 0, true, bAguardando));
  EXPECT_TRUE(bAguardando);
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            QString::fromUtf8("Solicitação já enviada para o usuário:\r\n[APROVADOR].\r\nAguarde aprovação."));
  // Without the screen check the waiting request is simply not approved.
  bAguardando = false;
  EXPECT_FALSE(dm->SolicitacaoAprovada(1, 1, 100, 300, 8, 1000, 0, 0, 0, false, bAguardando));
  EXPECT_FALSE(bAguardando);
  // Only request 2 changes. The same call as before then succeeds, which shows that its missing
  // answer was what held the approval back.
  Banco().Executa({"update GER_APROVACAO set APROVADO = 'S' where APROVACAO = 2"});
  EXPECT_TRUE(dm->SolicitacaoAprovada(1, 1, 100, 300, 8, 1000, 0, 0, 0, true, bAguardando));
  EXPECT_FALSE(bAguardando);
}

TEST_F(GeralAprovacao, ValorCobertoPeloAprovado)
{
  // The requested 1000 and the approved 1500.50 differ on purpose: 1500.50 is accepted below, so
  // the limit is the approved value, and reaching it exactly is still covered.
  Pedido(1, 100, 300, "'S'", "5", "1000", "1500.50");
  EXPECT_TRUE(dm->AutorizacaoLiberada(1, 1, 1, 0, 1500.50));
  // Condition 6 is not the request's condition 5, yet a value within the limit is accepted.
  EXPECT_TRUE(dm->AutorizacaoLiberada(1, 1, 1, 6, 10));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  // One cent over the limit is refused with a warning. The call passes 0 for the condition, so the
  // 5 named in the text comes from the request.
  EXPECT_FALSE(dm->AutorizacaoLiberada(1, 1, 1, 0, 1500.51));
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            QString::fromUtf8("Valor selecionado [1.500,51] é maior que o último valor aprovado [1.500,50] para a "
                              "condição [5 - A VISTA]."));
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtWarning);
}

TEST_F(GeralAprovacao, Aprovador)
{
  Pedido(1, 100, 300, "'S'");
  // The function comes before the contact here, the reverse of Pedido's order; swapping them would
  // look for function 100 of contact 300 and find nobody.
  EXPECT_EQ(dm->BuscaUsuarioAprovacao(1, 1, 1, 300, 100), 8);
  // No matching request: user 0.
  EXPECT_EQ(dm->BuscaUsuarioAprovacao(1, 1, 1, 301, 100), 0);
  EXPECT_EQ(dm->BuscaUsuarioAprovacao(1, 1, 2, 300, 100), 0);
}

TEST_F(GeralAprovacao, ChavesDeUmPedidoNovo)
{
  // Both datasets must fill the keys of a new row from their parameters; they differ in the
  // inclusion date, which only cdsAprovacao sets.
  for (const char* sNome : {"cdsAprovacao", "cdsMntAprovacao"}) {
    // The second pass inserts the same key 33 and reads the table without a filter, so the rows of
    // the first pass must be gone.
    Banco().Executa({"delete from GER_APROVACAO"});
    TClientDataSet* cds = dm->Cds(QString::fromLatin1(sNome));
    cds->Close();
    cds->Params().Clear();
    cds->Params().CreateParam(ftInteger, "Empresa").SetValue(1);
    cds->Params().CreateParam(ftInteger, "Revenda").SetValue(2);
    cds->Params().CreateParam(ftInteger, "Aprovacao").SetValue(33);
    cds->Open();
    // Only the contact is set by hand. The 1, 2 and 33 read back below can therefore come only
    // from the parameters.
    cds->Append();
    cds->FieldByName("CONTATO")->SetAsInteger(100);
    cds->Post();
    // Read from the database and not from the dataset, so it also proves that Post alone stores
    // the row. A null key would make the whole concatenation null and fail the comparison.
    EXPECT_EQ(
        Valor("select EMPRESA || '|' || REVENDA || '|' || APROVACAO || '|' || CONTATO from GER_APROVACAO").toString(),
        "1|2|33|100")
        << sNome;
    const QVariant vData = Valor("select DTA_INCLUSAO from GER_APROVACAO");
    if (QLatin1String(sNome) == QLatin1String("cdsAprovacao"))
      EXPECT_EQ(vData.toDate(), QDate::currentDate());
    else
      EXPECT_TRUE(vData.isNull());
    // Keys already set are kept.
    cds->Append();
    cds->FieldByName("EMPRESA")->SetAsInteger(1);
    cds->FieldByName("REVENDA")->SetAsInteger(2);
    // 34 differs from the parameter's 33 on purpose: if the parameters overwrote keys already set,
    // no row 34 would be found.
    cds->FieldByName("APROVACAO")->SetAsInteger(34);
    cds->Post();
    EXPECT_EQ(Valor("select count(*) from GER_APROVACAO where APROVACAO = 34").toInt(), 1) << sNome;
    cds->Close();
  }
}

} // namespace
