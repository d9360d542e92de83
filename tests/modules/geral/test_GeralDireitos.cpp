// Access rights of the general module on a real database, with the Part's edge cases.
#include "tests/modules/geral/GeralTeste.h"

namespace {

// Gives the tests three users with different sources of rights. User 5 has a transaction list of
// its own, with a double blank in it; user 6 has none, but its group 3 has 'VD1'; user 7 has none,
// and neither has its group 4. Changing a row here changes the expected results of several tests.
class GeralDireitos : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    Banco().Executa({
        "insert into GER_GRUPO (GRUPO, DES_GRUPO, TRANSACOES_EMITIR_NOTA) values (3, 'Vendas', 'VD1')",
        "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (4, 'Oficina')",
        "insert into GER_USUARIO (USUARIO, LOGIN, GRUPO, TRANSACOES_EMITIR_NOTA) values (5, 'ANA', 4, 'VN1  VN2')",
        "insert into GER_USUARIO (USUARIO, LOGIN, GRUPO) values (6, 'BIA', 3)",
        "insert into GER_USUARIO (USUARIO, LOGIN, GRUPO) values (7, 'CAU', 4)",
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('VN3', 'VENDA DIRETA')",
        "insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) values (5, 2, 1, 70200)",
        "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (5, 1005)",
        "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (6, 30)",
    });
    // PermissaoMenu takes no user, so the menu tests depend on this current user and group.
    Apl().SetUsuario(5);
    Apl().SetGrupoUsu(4);
  }
};

TEST_F(GeralDireitos, MenusDoUsuario)
{
  EXPECT_TRUE(dm->PermissaoMenu(70200));
  // The three-argument form also compares company and dealership, here 2 and 1 as in the row
  // inserted by SetUp.
  EXPECT_TRUE(dm->PermissaoMenu(70200, 2, 1));
  // Held only in another company: the second form refuses it.
  EXPECT_FALSE(dm->PermissaoMenu(70200, 1, 1));
  EXPECT_FALSE(dm->PermissaoMenu(70300));
  // Always visible, without a row of the user.
  EXPECT_TRUE(dm->PermissaoMenu(980000));
  EXPECT_TRUE(dm->PermissaoMenu(999000, 1, 1));
  // Group 0 opens every menu.
  Apl().SetGrupoUsu(0);
  // The same user was refused 70300 above, so only the group makes the difference.
  EXPECT_TRUE(dm->PermissaoMenu(70300));
  // Another user reloads the cache.
  Apl().SetGrupoUsu(4);
  // The group has to be 4 again before this check, because group 0 would open the menu whatever
  // the cache held. User 7 has no menu rows, so a cache kept from user 5 would wrongly answer
  // true.
  Apl().SetUsuario(7);
  EXPECT_FALSE(dm->PermissaoMenu(70200));
  EXPECT_FALSE(dm->PermissaoMenu(70200, 2, 1));
}

TEST_F(GeralDireitos, FuncoesDoUsuario)
{
  // These calls name the user, so the result does not depend on the current one. User 0 holds
  // every function asked for, even 12345, which has no row.
  EXPECT_TRUE(dm->PermissaoFuncao(5, 1005));
  EXPECT_FALSE(dm->PermissaoFuncao(5, 1006));
  EXPECT_TRUE(dm->PermissaoFuncao(6, 30));
  EXPECT_FALSE(dm->PermissaoFuncao(6, 1005));
  EXPECT_TRUE(dm->PermissaoFuncao(0, 12345));
  EXPECT_TRUE(dm->Servidor()->PermissaoFuncao(0, 12345));
  EXPECT_TRUE(dm->Servidor()->PermissaoFuncao(5, 1005));
  EXPECT_FALSE(dm->Servidor()->PermissaoFuncao(5, 30));
  EXPECT_TRUE(dm->Servidor()->PermissaoFuncaoServer(6, 30));
  EXPECT_FALSE(dm->Servidor()->PermissaoFuncaoServer(5, 30));
  // ValidaFuncao: false for a holder; otherwise whether the user has financial origins.
  Banco().Executa({"insert into FIN_USUARIO_ORIGEM (USUARIO, ORIGEM) values (7, 1)"});
  // False has two different causes here: user 5 holds 1005, while user 6 neither holds it nor has
  // an origin. User 7 lacks the function but has origin 1, so it gets true.
  EXPECT_FALSE(dm->ValidaFuncao(1, 1, 5, 1005));
  EXPECT_FALSE(dm->ValidaFuncao(1, 1, 6, 1005));
  EXPECT_TRUE(dm->ValidaFuncao(1, 1, 7, 1005));
}

TEST_F(GeralDireitos, TransacoesDoUsuarioOuDoGrupo)
{
  // The user's own list comes first, and its double blank yields no empty code. The last argument
  // decides whether the condition starts with "and".
  EXPECT_EQ(dm->TransacoesPermitidasGrupoUsuario(5, "FMC.TIPO_TRANSACAO", true),
            QStringLiteral(" and FMC.TIPO_TRANSACAO in ('VN1','VN2')"));
  EXPECT_EQ(dm->TransacoesPermitidasGrupoUsuario(5, "TIPO_TRANSACAO", false),
            QStringLiteral(" TIPO_TRANSACAO in ('VN1','VN2')"));
  // User 6 has no list, so the one of group 3 applies.
  EXPECT_EQ(dm->TransacoesPermitidasGrupoUsuario(6, "T", false), QStringLiteral(" T in ('VD1')"));
  // Without a list in the user or the group there is no restriction, so the text is empty, without
  // even a stray "and".
  EXPECT_EQ(dm->TransacoesPermitidasGrupoUsuario(7, "T", true), QString());
  EXPECT_EQ(dm->TransacoesPermitidasGrupoUsuario(0, "T", true), QString());

  // Every code in the text must be in the list, wherever the refused one stands. Without a list
  // any code passes, as XX9 does for users 7 and 0, and a blank text passes too. Codes are
  // compared whole: 'VN' is refused although VN1 begins with it.
  struct TCaso
  {
    int iUsuario;
    const char* sTransacoes;
    bool bPermitido;
  } casos[] = {
      {5, "VN1", true}, {5, "VN2 VN1", true},  {5, "VN3 VN1", false}, {5, "VN1 VN3", false},
      {6, "VD1", true}, {6, "VN1", false},     {7, "XX9", true},      {0, "XX9", true},
      {5, "   ", true}, {5, "VN1  VN2", true}, {5, "VN", false},
  };
  for (const TCaso& c : casos)
    EXPECT_EQ(dm->ValidaTransacaoGrupoUsuario(c.iUsuario, c.sTransacoes, false, QString()), c.bPermitido)
        << c.iUsuario << " " << c.sTransacoes;
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());

  // With true a refusal also shows a dialog, naming the refused code and its description from
  // FAT_TIPO_TRANSACAO. VN1 is permitted, so only VN3 appears.
  EXPECT_FALSE(dm->ValidaTransacaoGrupoUsuario(5, "VN3 VN1", true, "Verifique o cadastro."));
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            QStringLiteral("Usuário não possui permissão para utilização da transação 'VN3' - VENDA DIRETA!\r\r"
                           "Verifique o cadastro."));
}

TEST_F(GeralDireitos, AlteracaoDeTituloPorTipoDeDocumento)
{
  // Starts true so that the false expected after the first call proves that the method wrote it.
  bool bComplementares = true;
  QString sMsg;
  // Not a guarded type: the button's state.
  EXPECT_TRUE(dm->PermiteAlterarPorTipoDocumento("NF", "R", true, true, true, 5, bComplementares, sMsg));
  EXPECT_FALSE(bComplementares);
  EXPECT_EQ(sMsg, QString());
  // A user holding none of the title functions keeps the button's state.
  EXPECT_FALSE(dm->PermiteAlterarPorTipoDocumento("CP", "P", false, true, false, 7, bComplementares, sMsg));
  EXPECT_TRUE(dm->PermiteAlterarPorTipoDocumento("CP", "P", true, true, false, 7, bComplementares, sMsg));
  EXPECT_FALSE(bComplementares);
  // Holding 1005 but not 1006: refused for CP with the line of 1006, allowed for CR.
  EXPECT_FALSE(dm->PermiteAlterarPorTipoDocumento("CP", "P", true, true, false, 5, bComplementares, sMsg));
  EXPECT_TRUE(bComplementares);
  EXPECT_EQ(sMsg, QStringLiteral("Não é possível prosseguir! Alteração do Título depende de permissão da função: \r\n"
                                 "[1006] MANUTENÇÃO DE TÍTULOS DO TIPO CP -> CONTAS A PAGAR\r\n\r\n"
                                 "Caso o Título tenha sido criado de forma indesejada, cancele este Título e refaça o "
                                 "processo."));
  // The button's state is passed as false here, yet the result is true: for a guarded type,
  // holding the function decides instead of the button.
  EXPECT_TRUE(dm->PermiteAlterarPorTipoDocumento("CR", "R", false, true, false, 5, bComplementares, sMsg));
  // An advance that is neither receivable nor payable is refused.
  EXPECT_FALSE(dm->PermiteAlterarPorTipoDocumento("AD", "X", true, true, false, 5, bComplementares, sMsg));
  // Another dealership: functions 996-1001, the number in four digits.
  Banco().Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (5, 999)"});
  // User 5 now holds 999, but CH in another dealership asks for 996, so the change is still
  // refused.
  EXPECT_FALSE(dm->PermiteAlterarPorTipoDocumento("CH", "R", true, false, true, 5, bComplementares, sMsg));
  EXPECT_TRUE(sMsg.contains("[0996] MANUTENÇÃO EM OUTRA REVENDA DE TÍTULOS DO TIPO CH -> CHEQUE PRÉ-DATADO"));
}

TEST_F(GeralDireitos, LogDeAcessoAoMenu)
{
  Apl().SetEmpresa(1);
  Apl().SetRevenda(1);
  dm->GravaLogAcessoMenu(70200);
  // Joining the columns checks all four values in one comparison.
  EXPECT_EQ(
      Valor("select USUARIO || '/' || EMPRESA || '/' || REVENDA || '/' || MENU from GER_LOG_ACESSO_MENU").toString(),
      QStringLiteral("5/1/1/70200"));
  // The logged day must be the processing date.
  EXPECT_EQ(Valor("select DATAHORA_ACESSO from GER_LOG_ACESSO_MENU").toDateTime().date(), Apl().DataProcessamento());
}

TEST_F(GeralDireitos, ExclusaoDeMenuComFilhosGruposOuUsuariosRecusada)
{
  // Each menu has one reason to be kept or let go: 100 has the child 110, 200 is granted to a
  // group, 300 is granted to a user, and 400 has none of these.
  Banco().Executa({
      "insert into GER_MENU (MENU, MENU_PAI, ATIVO) values (100, 0, 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, ATIVO) values (110, 100, 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, ATIVO) values (200, 0, 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, ATIVO) values (300, 0, 'S')",
      "insert into GER_MENU (MENU, MENU_PAI, ATIVO) values (400, 0, 'S')",
      "insert into GER_GRUPO_MENU (GRUPO, EMPRESA, REVENDA, MENU) values (3, 1, 1, 200)",
      "insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) values (5, 1, 1, 300)",
  });
  QStringList lAuditados;
  // Replaces the audit hook with one that records table/key/type/company/dealership as text, so
  // the test can tell which changes were audited.
  dm->GravaLogAlteracao = [&](TClientDataSet*, const QString& sTabela, const QString& sChave, const QString& sTipo,
                              int iEmpresa, int iRevenda) {
    lAuditados << QStringLiteral("%1/%2/%3/%4/%5").arg(sTabela, sChave, sTipo).arg(iEmpresa).arg(iRevenda);
  };
  TClientDataSet* cdsMenu = dm->Cds("cdsMenu");
  cdsMenu->Open();
  struct TCaso
  {
    int iMenu;
    const char* sAviso;
  } casos[] = {
      {100, "Este item de menu possui [1] sub-menus. Impossível excluir."},
      {200, "Este item de menu está liberado para [1] Grupos de Usuários. Impossível excluir."},
      {300, "Este item de menu está liberado para [1] Usuários. Impossível excluir."},
  };
  for (const TCaso& c : casos) {
    // Cleared on each turn, so that the count of one below covers this case's warning alone.
    dialogos.Mensagens.clear();
    ASSERT_TRUE(cdsMenu->Locate("MENU", c.iMenu));
    // The refusal leaves as an exception, which stops the deletion before the row is removed or
    // audited. The checks after the loop confirm both.
    EXPECT_THROW(cdsMenu->Delete(), EOperacaoCancelada);
    ASSERT_EQ(dialogos.Mensagens.size(), 1);
    EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QString::fromUtf8(c.sAviso));
    EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtWarning);
  }
  EXPECT_EQ(Valor("select count(*) from GER_MENU").toInt(), 5);
  EXPECT_TRUE(lAuditados.isEmpty());
  // A free menu is deleted and audited.
  ASSERT_TRUE(cdsMenu->Locate("MENU", 400));
  // Delete() itself carries the removal to the database; the count read back falls from 5 to 4
  // without a further call.
  cdsMenu->Delete();
  EXPECT_EQ(Valor("select count(*) from GER_MENU").toInt(), 4);
  EXPECT_EQ(lAuditados, QStringList{"GER_MENU/400/E/-1/-1"});
  // Deactivating a menu with active children is refused; another change is audited.
  ASSERT_TRUE(cdsMenu->Locate("MENU", 100));
  cdsMenu->Edit();
  cdsMenu->FieldByName("ATIVO")->SetAsString("N");
  // Child 110 is still active, so Post is refused and the stored ATIVO remains 'S'.
  EXPECT_THROW(cdsMenu->Post(), EOperacaoCancelada);
  EXPECT_EQ(dialogos.Mensagens.last().sMensagem,
            QStringLiteral("Este item de menu possui [1] sub-menus. Impossível Desativá-lo"));
  EXPECT_EQ(Valor("select ATIVO from GER_MENU where MENU = 100").toString().trimmed(), QStringLiteral("S"));
  ASSERT_TRUE(cdsMenu->Locate("MENU", 200));
  cdsMenu->Edit();
  cdsMenu->FieldByName("ATIVO")->SetAsString("N");
  // Menu 200 is still granted to a group, which blocked its deletion but does not block
  // deactivation. Only active children do that. The audit type is 'A' here and 'E' for a deletion.
  cdsMenu->Post();
  EXPECT_EQ(Valor("select ATIVO from GER_MENU where MENU = 200").toString().trimmed(), QStringLiteral("N"));
  EXPECT_EQ(lAuditados.last(), QStringLiteral("GER_MENU/200/A/-1/-1"));
}

TEST_F(GeralDireitos, MenusDoGrupoSeguemOGrupoSelecionado)
{
  // One menu for each group, so the single row shown tells which group the detail follows: 500 for
  // group 3, 600 for group 4.
  Banco().Executa({"insert into GER_GRUPO_MENU (GRUPO, EMPRESA, REVENDA, MENU) values (3, 1, 1, 500)",
                   "insert into GER_GRUPO_MENU (GRUPO, EMPRESA, REVENDA, MENU) values (4, 1, 1, 600)"});
  TClientDataSet* cdsGrupo = dm->Cds("cdsGrupo");
  TClientDataSet* cdsGrupoMenu = dm->Cds("cdsGrupoMenu");
  cdsGrupo->Open();
  cdsGrupoMenu->Open();
  ASSERT_EQ(cdsGrupoMenu->RecordCount(), 1);
  EXPECT_EQ(cdsGrupoMenu->FieldByName("MENU")->AsInteger(), 500);
  // Moving the group's cursor is enough to reload the menus; cdsGrupoMenu is not reopened.
  cdsGrupo->Next();
  ASSERT_EQ(cdsGrupoMenu->RecordCount(), 1);
  EXPECT_EQ(cdsGrupoMenu->FieldByName("MENU")->AsInteger(), 600);
  // A new row takes its GRUPO from the selected group. Cancel then drops the row, so nothing is
  // stored.
  cdsGrupoMenu->Append();
  EXPECT_EQ(cdsGrupoMenu->FieldByName("GRUPO")->AsInteger(), 4);
  cdsGrupoMenu->Cancel();
}

} // namespace
