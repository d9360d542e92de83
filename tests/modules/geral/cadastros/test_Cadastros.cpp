// Master-data datasets on a real database: change log of insertions, alterations and
// deletions, the copy a deletion is logged from, defaults of single datasets.
#include "tests/modules/geral/cadastros/CadastrosTeste.h"

#include "app/FiltrosSql.h"

namespace {

// Fixture for the single-dataset tests. Its rows go in by plain SQL, not through a dataset, so the
// change log is still empty when a test begins. The unaccented "Sao Paulo" and the printer names
// are the old values the log is later expected to show.
class Cadastros : public CadastrosTeste
{
protected:
  void SetUp() override
  {
    Executa({"insert into GER_ESTADO (UF, DES_ESTADO) values ('SP', 'Sao Paulo')",
             "insert into GER_ESTADO (UF, DES_ESTADO) values ('PR', 'Parana')",
             "insert into GER_IMPRESSORA (EMPRESA, REVENDA, IMPRESSORA, DES_IMPRESSORA) values (1, 2, 3, 'Balcao')",
             "insert into GER_IMPRESSORA (EMPRESA, REVENDA, IMPRESSORA, DES_IMPRESSORA) values (1, 2, 4, 'Oficina')"});
  }

  // The parameters are set before Open because they choose the rows: company 1 and dealership 2
  // bring exactly the two seeded printers. The same two values begin the printers' log key, as in
  // "1-2-3".
  TClientDataSet* AbreImpressoras()
  {
    TClientDataSet* cds = Cds("cdsImpressora");
    cds->Params().CreateParam(ftInteger, QStringLiteral("Empresa")).SetValue(1);
    cds->Params().CreateParam(ftInteger, QStringLiteral("Revenda")).SetValue(2);
    cds->Open();
    return cds;
  }
};

// Post alone carries the change through: the test makes no separate call to apply it, yet expects
// both the table and the log to be written.
TEST_F(Cadastros, AlteracaoRegistraChaveETipoAEGrava)
{
  TClientDataSet* cds = Cds("cdsEstado");
  cds->Open();
  ASSERT_TRUE(cds->Locate(QStringLiteral("UF"), QStringLiteral("SP")));
  cds->Edit();
  cds->FieldByName(QStringLiteral("DES_ESTADO"))->SetAsString(QStringLiteral("São Paulo"));
  cds->Post();
  EXPECT_EQ(Logs(), QStringList{QStringLiteral("A|GER_ESTADO")});
  // One field changed, so one item is expected: field, old value, new value and the key of the
  // record, here SP.
  EXPECT_EQ(ItensUltimoLog(), QStringList{QStringLiteral("DES_ESTADO|Sao Paulo|São Paulo|SP")});
  // The alteration reached the database (rows are located by their key field).
  EXPECT_EQ(Valor("select DES_ESTADO from GER_ESTADO where UF = 'SP'").toString(), QStringLiteral("São Paulo"));
  // The other state must keep its name, which shows that the update was limited to the record
  // edited.
  EXPECT_EQ(Valor("select DES_ESTADO from GER_ESTADO where UF = 'PR'").toString(), QStringLiteral("Parana"));
}

// A change a trigger refuses is back in edit and leaves no change-log row; once the database
// takes it, it is logged with the values before and after.
TEST_F(Cadastros, AlteracaoRecusadaPeloBancoNaoRegistra)
{
  // Both triggers refuse only the description X, so the same record can first be refused and then
  // accepted with Y. The menu row is added here because SetUp seeds only states and printers.
  Executa({"insert into GER_MENU (MENU, DES_MENU, ATIVO) values (7, 'Notas', 'S')",
           "create exception E_RECUSA 'alteração recusada'",
           "create trigger TR_ESTADO for GER_ESTADO before update as "
           "begin if (new.DES_ESTADO = 'X') then exception E_RECUSA; end",
           "create trigger TR_MENU for GER_MENU before update as "
           "begin if (new.DES_MENU = 'X') then exception E_RECUSA; end"});
  // One case has a text key and the other a numeric one. The number 7 must appear in the log as
  // the text "7".
  const struct
  {
    const char *sDataSet, *sCampoChave, *sCampo, *sTabela;
    QVariant vChave;
    const char *sAnterior, *sChave;
  } casos[] = {{"cdsEstado", "UF", "DES_ESTADO", "GER_ESTADO", QStringLiteral("SP"), "Sao Paulo", "SP"},
               {"cdsMenu", "MENU", "DES_MENU", "GER_MENU", 7, "Notas", "7"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sDataSet);
    TClientDataSet* cds = Cds(c.sDataSet);
    cds->Open();
    ASSERT_TRUE(cds->Locate(QString::fromLatin1(c.sCampoChave), c.vChave));
    cds->Edit();
    cds->FieldByName(QString::fromLatin1(c.sCampo))->SetAsString(QStringLiteral("X"));
    cds->Post();
    // The refused Post raises nothing here; it leaves the record in edit. Cancel must then drop
    // the X before the second attempt, whose log item has to show the original description as the
    // old value. Had the X remained, the item would read X to Y instead of, for example, Sao Paulo
    // to Y.
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_TRUE(Logs().isEmpty()) << Logs().join(u' ').toStdString();
    cds->Cancel();

    cds->Edit();
    cds->FieldByName(QString::fromLatin1(c.sCampo))->SetAsString(QStringLiteral("Y"));
    cds->Post();
    EXPECT_EQ(Logs(), QStringList{QStringLiteral("A|") + QString::fromLatin1(c.sTabela)});
    EXPECT_EQ(ItensUltimoLog(), QStringList{QStringLiteral("%1|%2|Y|%3")
                                                .arg(QString::fromLatin1(c.sCampo), QString::fromLatin1(c.sAnterior),
                                                     QString::fromLatin1(c.sChave))});
    // The log readers look at the whole table, so the rows of this case must go before the next
    // one expects an empty log and then a single header.
    Executa({"delete from GER_LOG_CADASTROS_ITENS", "delete from GER_LOG_CADASTROS"});
  }
}

// A change written inside the caller's transaction is logged when the caller commits, never
// when it rolls back.
TEST_F(Cadastros, AlteracaoDesfeitaPeloChamadorNaoRegistra)
{
  TClientDataSet* cds = Cds("cdsEstado");
  // The rollback pass must come first. It leaves "Sao Paulo" in the table, so the second pass
  // makes the same change again and commits it. In the opposite order the second pass would find
  // the accented name already there and have nothing to change.
  for (const bool bConfirma : {false, true}) {
    SCOPED_TRACE(bConfirma);
    // After the rollback the dataset no longer counts its edit as pending, though the table has
    // gone back. Reopening makes it read the table's value again.
    cds->Close();
    cds->Open();
    ASSERT_TRUE(con.Conexao().IniciaTransacao());
    ASSERT_TRUE(cds->Locate(QStringLiteral("UF"), QStringLiteral("SP")));
    cds->Edit();
    cds->FieldByName(QStringLiteral("DES_ESTADO"))->SetAsString(QStringLiteral("São Paulo"));
    cds->Post();
    // No pending change means that Post already sent the update within the open transaction. The
    // log must still be empty at this point in both passes, as the outcome is not yet known.
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_TRUE(Logs().isEmpty());
    ASSERT_TRUE(bConfirma ? con.Conexao().ComitaTransacao() : con.Conexao().RollbackTransacao());
  }
  EXPECT_EQ(Valor("select DES_ESTADO from GER_ESTADO where UF = 'SP'").toString(), QStringLiteral("São Paulo"));
  // Two passes made the same change, but only one header may exist. A second would mean that the
  // rolled-back pass had been logged too, or that its entry had been kept and written at the later
  // commit.
  EXPECT_EQ(Logs(), QStringList{QStringLiteral("A|GER_ESTADO")});
  EXPECT_EQ(ItensUltimoLog(), QStringList{QStringLiteral("DES_ESTADO|Sao Paulo|São Paulo|SP")});
}

TEST_F(Cadastros, PostSemAlteracaoPendenteNaoRegistra)
{
  TClientDataSet* cds = Cds("cdsEstado");
  cds->Open();
  // The handler is called directly, with the table and its key field, while the dataset is merely
  // open. With no edited value to compare there is nothing to log, not even a header without
  // items.
  geral.LogCadastroBeforePost(cds, QStringLiteral("GER_ESTADO"), QStringLiteral("UF"));
  EXPECT_TRUE(Logs().isEmpty());
}

TEST_F(Cadastros, InclusaoRegistraTipoIComOPrimeiroCampo)
{
  TClientDataSet* cds = Cds("cdsMarca");
  cds->Open();
  cds->Append();
  cds->FieldByName(QStringLiteral("MARCA"))->SetAsString(QStringLiteral("FORD"));
  cds->FieldByName(QStringLiteral("DES_MARCA"))->SetAsString(QStringLiteral("Ford"));
  cds->Post();
  EXPECT_EQ(Logs(), QStringList{QStringLiteral("I|GER_MARCA")});
  // Two fields were filled but a single item is expected, for the first one: empty old value, new
  // value FORD, key FORD. The description reaches the table without an item of its own.
  EXPECT_EQ(ItensUltimoLog(), QStringList{QStringLiteral("MARCA||FORD|FORD")});
  EXPECT_EQ(Valor("select DES_MARCA from GER_MARCA where MARCA = 'FORD'").toString(), QStringLiteral("Ford"));
}

TEST_F(Cadastros, ExclusaoRegistraAChaveDaCopiaFeitaAntes)
{
  TClientDataSet* cds = AbreImpressoras();
  ASSERT_TRUE(cds->Locate(QStringLiteral("IMPRESSORA"), 3));
  cds->Delete();
  EXPECT_EQ(Logs(), QStringList{QStringLiteral("E|GER_IMPRESSORA")});
  // Unlike an insertion, a deletion logs all four fields of this record, with the old value filled
  // and the new one empty. The items come sorted by field name, and the key joins company 1,
  // dealership 2 and printer 3 into "1-2-3".
  EXPECT_EQ(ItensUltimoLog(),
            QStringList({QStringLiteral("DES_IMPRESSORA|Balcao||1-2-3"), QStringLiteral("EMPRESA|1||1-2-3"),
                         QStringLiteral("IMPRESSORA|3||1-2-3"), QStringLiteral("REVENDA|2||1-2-3")}));
  EXPECT_EQ(Linhas("select IMPRESSORA from GER_IMPRESSORA order by IMPRESSORA"), QStringList{QStringLiteral("4")});
  // The deleted record has left the dataset, so its values are read from this copy. It still holds
  // printer 3 after the deletion has been applied and logged.
  ASSERT_TRUE(geral.cdsLcDelete);
  EXPECT_EQ(geral.cdsLcDelete->FieldByName(QStringLiteral("IMPRESSORA"))->AsInteger(), 3);
}

// A deletion written inside the caller's transaction is logged when the caller commits, never
// when it rolls back.
TEST_F(Cadastros, ExclusaoDesfeitaPeloChamadorNaoRegistra)
{
  TClientDataSet* cds = AbreImpressoras();
  // Rollback comes first here too, since it brings printer 3 back for the second pass. After a
  // commit the record would be gone and the second Locate would fail.
  for (const bool bConfirma : {false, true}) {
    SCOPED_TRACE(bConfirma);
    cds->Close();
    cds->Open();
    ASSERT_TRUE(con.Conexao().IniciaTransacao());
    ASSERT_TRUE(cds->Locate(QStringLiteral("IMPRESSORA"), 3));
    cds->Delete();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_TRUE(Logs().isEmpty());
    ASSERT_TRUE(bConfirma ? con.Conexao().ComitaTransacao() : con.Conexao().RollbackTransacao());
  }
  EXPECT_EQ(Linhas("select IMPRESSORA from GER_IMPRESSORA order by IMPRESSORA"), QStringList{QStringLiteral("4")});
  // One header, with one set of four items, must remain from the two deletions: that of the
  // committed pass.
  EXPECT_EQ(Logs(), QStringList{QStringLiteral("E|GER_IMPRESSORA")});
  EXPECT_EQ(ItensUltimoLog(),
            QStringList({QStringLiteral("DES_IMPRESSORA|Balcao||1-2-3"), QStringLiteral("EMPRESA|1||1-2-3"),
                         QStringLiteral("IMPRESSORA|3||1-2-3"), QStringLiteral("REVENDA|2||1-2-3")}));
}

TEST_F(Cadastros, ExclusaoRecusadaVoltaORegistroSemRegistrarLog)
{
  // The trigger has no condition, so the database refuses every deletion from this table.
  Executa({"create exception E_RECUSA 'exclusão recusada'",
           "create trigger TR_RECUSA for GER_IMPRESSORA before delete as begin exception E_RECUSA; end"});
  TClientDataSet* cds = AbreImpressoras();
  ASSERT_TRUE(cds->Locate(QStringLiteral("IMPRESSORA"), 3));
  cds->Delete();
  EXPECT_TRUE(Logs().isEmpty());
  // Both printers must be back in the dataset with nothing pending. A deletion still pending would
  // be sent again the next time changes were applied.
  EXPECT_EQ(cds->RecordCount(), 2);
  EXPECT_EQ(cds->ChangeCount(), 0);
  EXPECT_TRUE(cds->Locate(QStringLiteral("IMPRESSORA"), 3));
  EXPECT_EQ(Valor("select count(*) from GER_IMPRESSORA").toInt(), 2);
}

// A deletion applies the dataset's other pending changes too (here an edit a screen posted to
// apply later). The database's answer to each change decides: a deletion it took is logged and
// stays deleted whatever it did with the edit; a deletion it refused is not logged and its record
// is back. Any refusal cancels the pending changes. Printers and menus (the access-rights
// maintenance) share the handler; rows 3 "Balcao", 4 "Oficina" and 5 "Fixa" in both.
struct TCasoExclusaoPendente
{
  const char* sDataSet;
  const char* sTabela;
  const char* sChave;      // the key field whose value numbers the rows
  const char* sDescricao;  // the field the edit changes ("X" is refused)
  const char* sPrefixo;    // the key text's fields before sChave
  const char* sAlteracao;  // the pending edit of row 4
  int iExcluida;           // the deleted row (5 is refused)
  const char* sTipoLog;    // the change logged
  int iChaveLog;           // and its row
  QStringList lNoBanco;    // key|description of the table after the apply
};

class ExclusaoComAlteracaoPendente : public CadastrosTeste,
                                     public ::testing::WithParamInterface<TCasoExclusaoPendente>
{};

TEST_P(ExclusaoComAlteracaoPendente, RegistradaSeOBancoATomou)
{
  const TCasoExclusaoPendente& c = GetParam();
  const QString sTabela = QString::fromLatin1(c.sTabela), sChave = QString::fromLatin1(c.sChave),
                sDescricao = QString::fromLatin1(c.sDescricao);
  TClientDataSet* cds = Cds(c.sDataSet);
  // The printers' dataset needs its company and dealership before it opens, while the menus' is
  // opened without parameters. Otherwise both tables get the same keys and descriptions, so the
  // checks below serve for either.
  if (sTabela == u"GER_IMPRESSORA") {
    cds->Params().CreateParam(ftInteger, QStringLiteral("Empresa")).SetValue(1);
    cds->Params().CreateParam(ftInteger, QStringLiteral("Revenda")).SetValue(2);
    Executa({"insert into GER_IMPRESSORA (EMPRESA, REVENDA, IMPRESSORA, DES_IMPRESSORA) values (1, 2, 3, 'Balcao')",
             "insert into GER_IMPRESSORA (EMPRESA, REVENDA, IMPRESSORA, DES_IMPRESSORA) values (1, 2, 4, 'Oficina')",
             "insert into GER_IMPRESSORA (EMPRESA, REVENDA, IMPRESSORA, DES_IMPRESSORA) values (1, 2, 5, 'Fixa')"});
  } else {
    Executa({"insert into GER_MENU (MENU, DES_MENU, ATIVO) values (3, 'Balcao', 'S')",
             "insert into GER_MENU (MENU, DES_MENU, ATIVO) values (4, 'Oficina', 'S')",
             "insert into GER_MENU (MENU, DES_MENU, ATIVO) values (5, 'Fixa', 'S')"});
  }
  // Both triggers exist in all cases, and the case's data decides which one acts. Writing X in row
  // 4 makes the edit fail, and deleting row 5, "Fixa", makes the deletion fail. Deleting row 3 or
  // writing "Nova" passes both.
  Executa({"create exception E_RECUSA 'recusada'",
           QStringLiteral("create trigger TR_ALTERACAO for %1 before update as "
                          "begin if (new.%2 = 'X') then exception E_RECUSA; end")
               .arg(sTabela, sDescricao),
           QStringLiteral("create trigger TR_EXCLUSAO for %1 before delete as "
                          "begin if (old.%2 = 'Fixa') then exception E_RECUSA; end")
               .arg(sTabela, sDescricao)});
  cds->Open();
  // A screen that posts its edits and applies them later.
  cds->AfterPost = nullptr;
  ASSERT_TRUE(cds->Locate(sChave, 4));
  cds->Edit();
  cds->FieldByName(sDescricao)->SetAsString(QString::fromLatin1(c.sAlteracao));
  cds->Post();
  // One pending change confirms that, with the handler removed, Post kept the edit in the dataset.
  // If it had been applied already, the deletion below would travel alone and the case would test
  // nothing about mixed results.
  ASSERT_EQ(cds->ChangeCount(), 1);
  ASSERT_TRUE(cds->Locate(sChave, c.iExcluida));
  cds->Delete();

  // Exactly one header is expected although two changes were sent: that of the change the database
  // took.
  EXPECT_EQ(Logs(), QStringList{QString::fromLatin1(c.sTipoLog) + u'|' + sTabela});
  // A deletion writes several items and an alteration one, but the items of a single record share
  // its key. Distinct reduces them to one line, such as "1-2-3" for printer 3 or "4" for menu 4.
  EXPECT_EQ(Linhas("select distinct CONTEUDO_CHAVE from GER_LOG_CADASTROS_ITENS"),
            QStringList{QString::fromLatin1(c.sPrefixo) + QString::number(c.iChaveLog)});
  EXPECT_EQ(Linhas(QStringLiteral("select %1, %2 from %3 order by %1").arg(sChave, sDescricao, sTabela)), c.lNoBanco);
  // The dataset holds what the table holds, nothing pending.
  EXPECT_EQ(cds->ChangeCount(), 0);
  QStringList lNoDataSet;
  for (cds->First(); !cds->Eof(); cds->Next())
    lNoDataSet << cds->FieldByName(sChave)->AsString() + u'|' + cds->FieldByName(sDescricao)->AsString();
  // A restored record need not return to its old position, so only the content is compared. The
  // keys have one digit, which makes the text order equal to the query's numeric order.
  lNoDataSet.sort();
  EXPECT_EQ(lNoDataSet, c.lNoBanco);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ExclusaoComAlteracaoPendente,
    ::testing::Values(
        // The edit refused, the deletion taken: the deletion logged, the edit cancelled.
        TCasoExclusaoPendente{"cdsImpressora", "GER_IMPRESSORA", "IMPRESSORA", "DES_IMPRESSORA", "1-2-", "X", 3, "E",
                              3, {"4|Oficina", "5|Fixa"}},
        TCasoExclusaoPendente{"cdsMenu", "GER_MENU", "MENU", "DES_MENU", "", "X", 3, "E", 3, {"4|Oficina", "5|Fixa"}},
        // The edit taken, the deletion refused: the edit logged, the deleted record back.
        TCasoExclusaoPendente{"cdsImpressora", "GER_IMPRESSORA", "IMPRESSORA", "DES_IMPRESSORA", "1-2-", "Nova", 5,
                              "A", 4, {"3|Balcao", "4|Nova", "5|Fixa"}},
        TCasoExclusaoPendente{"cdsMenu", "GER_MENU", "MENU", "DES_MENU", "", "Nova", 5, "A", 4,
                              {"3|Balcao", "4|Nova", "5|Fixa"}}),
    [](const ::testing::TestParamInfo<TCasoExclusaoPendente>& info) {
      // Test names must be unique and may hold only letters, digits and underscores. The dataset
      // plus the change refused gives four distinct names, such as cdsMenu_ExclusaoRecusada.
      return std::string(info.param.sDataSet) + (info.param.iExcluida == 5 ? "_ExclusaoRecusada"
                                                                             : "_AlteracaoRecusada");
    });

TEST_F(Cadastros, DepartamentoNovoSegueOEnvioDePdfDaRevenda)
{
  // The first text is pasted into the insert as an SQL literal, with its own quotes, so that null
  // can be a case as well. Only a capital S turns the sending on; null and the small s both give
  // N.
  struct TCaso
  {
    const char* sEnviaPdf;
    const char* sEsperado;
  } casos[] = {{"null", "N"}, {"'N'", "N"}, {"'S'", "S"}, {"'s'", "N"}};
  for (const TCaso& c : casos) {
    Executa({"delete from GER_REVENDA",
             QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NFE_ENVIA_PDF) values (1, 1, %1)")
                 .arg(QLatin1String(c.sEnviaPdf))});
    for (const char* sNome : {"cdsDepartamento", "cdsCadDepartamento", "cdsConDepartamento"}) {
      TClientDataSet* cds = Cds(sNome);
      // The dataset is still open from the previous case, so it is closed before its parameters
      // are set and it is opened again.
      cds->Close();
      cds->Params().CreateParam(ftInteger, QStringLiteral("EMPRESA")).SetValue(1);
      cds->Params().CreateParam(ftInteger, QStringLiteral("REVENDA")).SetValue(1);
      cds->Open();
      cds->Append();
      // The defaults must be there right after Append, before any Post. Cancel then discards the
      // new record, so this test adds no department to the table.
      EXPECT_EQ(cds->FieldByName(QStringLiteral("COBRA_TAXA"))->AsString(), QStringLiteral("N")) << sNome;
      EXPECT_EQ(cds->FieldByName(QStringLiteral("NFE_ENVIA_PDF"))->AsString(), QLatin1String(c.sEsperado))
          << sNome << " " << c.sEnviaPdf;
      cds->Cancel();
    }
  }
  // Without the dealership's row: 'N'.
  Executa({"delete from GER_REVENDA"});
  EXPECT_EQ(geral.PadraoEnviaPdfNFe(), QStringLiteral("N"));
}

TEST_F(Cadastros, DepartamentoDoCadastroGanhaModalidadeVSemRegistrarLog)
{
  TClientDataSet* cds = Cds("cdsCadDepartamento");
  cds->Params().CreateParam(ftInteger, QStringLiteral("EMPRESA")).SetValue(1);
  cds->Params().CreateParam(ftInteger, QStringLiteral("REVENDA")).SetValue(1);
  cds->Open();
  // The first department leaves MODALIDADE empty and the second fills it with O. Together they
  // show that V is only a default: 7 is stored with V, and 8 keeps its O.
  cds->Append();
  cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(1);
  cds->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(1);
  cds->FieldByName(QStringLiteral("DEPARTAMENTO"))->SetAsInteger(7);
  cds->Post();
  cds->Append();
  cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(1);
  cds->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(1);
  cds->FieldByName(QStringLiteral("DEPARTAMENTO"))->SetAsInteger(8);
  cds->FieldByName(QStringLiteral("MODALIDADE"))->SetAsString(QStringLiteral("O"));
  cds->Post();
  EXPECT_EQ(Linhas("select DEPARTAMENTO, MODALIDADE, COBRA_TAXA from GER_DEPARTAMENTO order by DEPARTAMENTO"),
            QStringList({QStringLiteral("7|V|N"), QStringLiteral("8|O|N")}));
  // Two insertions were stored, yet this dataset must leave no header, unlike the brands' dataset,
  // whose insertion is logged.
  EXPECT_TRUE(Logs().isEmpty());
}

TEST_F(Cadastros, DefaultsDeDocumentoMotivoEServidor)
{
  // The application's company and the dataset's parameter are both 4, so the default checked below
  // agrees with either of them.
  Apl().SetEmpresa(4);
  TClientDataSet* cdsDocumento = Cds("cdsDocumento");
  cdsDocumento->Params().CreateParam(ftInteger, QStringLiteral("Empresa")).SetValue(4);
  cdsDocumento->Open();
  cdsDocumento->Append();
  EXPECT_EQ(cdsDocumento->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(), 4);
  EXPECT_EQ(cdsDocumento->FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("C"));
  cdsDocumento->FieldByName(QStringLiteral("DOCUMENTO"))->SetAsString(QStringLiteral("DUP"));
  cdsDocumento->Post();
  EXPECT_EQ(Logs(), QStringList{QStringLiteral("I|GER_DOCUMENTO")});
  // Only the first field gets an item, but the key is complete: company 4 and document DUP, joined
  // as "4-DUP".
  EXPECT_EQ(ItensUltimoLog(), QStringList{QStringLiteral("EMPRESA||4|4-DUP")});

  for (const char* sNome : {"cdsMotivo", "cdsMotivo1"}) {
    TClientDataSet* cds = Cds(sNome);
    cds->Params().CreateParam(ftInteger, QStringLiteral("Empresa")).SetValue(1);
    cds->Params().CreateParam(ftInteger, QStringLiteral("Revenda")).SetValue(1);
    cds->Open();
    cds->Append();
    EXPECT_EQ(cds->FieldByName(QStringLiteral("TIPO_MOTIVO"))->AsString(), QStringLiteral("T")) << sNome;
    cds->Cancel();
  }

  TClientDataSet* cdsServidor = Cds("cdsServidorNFe");
  cdsServidor->Open();
  cdsServidor->Append();
  EXPECT_EQ(cdsServidor->FieldByName(QStringLiteral("CRIADO"))->AsString(), QStringLiteral("N"));
  EXPECT_EQ(cdsServidor->FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("N"));
  cdsServidor->Cancel();
}

TEST_F(Cadastros, RomaneioDoUsuarioCompletaAChaveComOsParametros)
{
  TClientDataSet* cds = Cds("cdsRomaneioUsuario");
  cds->Params().CreateParam(ftInteger, QStringLiteral("Empresa")).SetValue(1);
  cds->Params().CreateParam(ftInteger, QStringLiteral("Revenda")).SetValue(2);
  cds->Params().CreateParam(ftInteger, QStringLiteral("Usuario")).SetValue(9);
  cds->Open();
  cds->Append();
  // Only the printer is filled. Company 1, dealership 2 and user 9 must come from the parameters
  // by the time the record is stored.
  cds->FieldByName(QStringLiteral("IMPRESSORA"))->SetAsInteger(3);
  cds->Post();
  // A key field already filled keeps its value.
  cds->Append();
  // The parameter still says user 9, but the 10 given here must win; the company and dealership
  // left empty are completed as before.
  cds->FieldByName(QStringLiteral("USUARIO"))->SetAsInteger(10);
  cds->FieldByName(QStringLiteral("IMPRESSORA"))->SetAsInteger(4);
  cds->Post();
  EXPECT_EQ(Linhas("select EMPRESA, REVENDA, USUARIO, IMPRESSORA from GER_USUARIO_ROMANEIO order by USUARIO"),
            QStringList({QStringLiteral("1|2|9|3"), QStringLiteral("1|2|10|4")}));
}

TEST_F(Cadastros, CodigoTributacaoComCheckPedeOScriptComplementar)
{
  // The seeded base of 100 is the highest value the constraint accepts, so the row can be
  // inserted, while the 150 written below is refused.
  Executa({"alter table GER_CODIGO_TRIBUTACAO add constraint CK_BASE_ICM check (BASE_ICM <= 100)",
           "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM) values (1, 10, 100)"});
  for (const char* sNome : {"cdsCodigoTributacao", "cdsCodigoTributacaoSai", "cdsCodigoTributacaoBonif"}) {
    // The scripted dialogs accumulate their messages, so the list is emptied for each dataset to
    // be held to exactly one.
    dialogo.Mensagens.clear();
    TClientDataSet* cds = Cds(sNome);
    cds->Params().CreateParam(ftInteger, QStringLiteral("EMPRESA")).SetValue(1);
    cds->Open();
    cds->Edit();
    cds->FieldByName(QStringLiteral("BASE_ICM"))->SetAsFloat(150);
    cds->Post();
    // The text is compared letter by letter, including its spelling, so a change to the program's
    // message must be made here as well.
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("Execute o scrip complementar da versão 2.07.")}) << sNome;
    ASSERT_FALSE(dialogo.Mensagens.isEmpty());
    EXPECT_EQ(dialogo.Mensagens.first().Tipo, mtError);
    cds->Cancel();
    cds->Close();
  }
  // After three refused attempts, one through each dataset, the row must still hold its first
  // value.
  EXPECT_EQ(Valor("select BASE_ICM from GER_CODIGO_TRIBUTACAO").toDouble(), 100.0);

  // Another error goes to the reconcile question (no answer installed: abort), no message.
  dialogo.Mensagens.clear();
  // The handler is called directly with an error about a duplicate key. Its text is the only
  // detail supplied, the rest being empty or null, so it alone can set this case apart from the
  // refused check above.
  const EReconcileError erro{QStringLiteral("violation of PRIMARY or UNIQUE KEY"), QString(), nullptr, nullptr};
  EXPECT_EQ(geral.cdsCodigoTributacaoReconcileError(Cds("cdsCodigoTributacao"), ukInsert, erro, nullptr), raAbort);
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
}

TEST_F(Cadastros, RolarEmpresasAbreAsRevendasDaEmpresaSemTrocarAAplicacao)
{
  Executa({"insert into GER_EMPRESA (EMPRESA) values (1)", "insert into GER_EMPRESA (EMPRESA) values (2)",
           "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (1, 1, 'Um')",
           "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (2, 1, 'Dois A')",
           "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (2, 2, 'Dois B')"});
  TClientDataSet* cdsEmpresa = Cds("cdsEmpresa");
  cdsEmpresa->Open();
  TClientDataSet* cdsRevenda = Cds("cdsRevenda");
  // The test does not open the dealerships itself: opening the companies, which starts on company
  // 1, must already have brought that company's single dealership.
  EXPECT_EQ(cdsRevenda->RecordCount(), 1);
  // Moving to company 2 must reload the dealerships: two records now, positioned on the first,
  // "Dois A".
  ASSERT_TRUE(cdsEmpresa->Locate(QStringLiteral("EMPRESA"), 2));
  EXPECT_EQ(cdsRevenda->RecordCount(), 2);
  EXPECT_EQ(cdsRevenda->FieldByName(QStringLiteral("NOME_FANTASIA"))->AsString(), QStringLiteral("Dois A"));
  // Browsing the companies must not change the one the application works with, which stays 1
  // although the dataset is on 2.
  EXPECT_EQ(Apl().Empresa(), 1);
}

TEST_F(Cadastros, AuxiliaresDeFiltroEListagg)
{
  // The module's method must give the same text as the free function for the same arguments. The
  // comparison fixes no particular SQL, so the filter's format can change in one place without
  // touching this test.
  EXPECT_EQ(geral.SQLEmpresaRevenda(QStringLiteral("1.1,1.2"), QStringLiteral("E"), QStringLiteral("R"), 0),
            SQLEmpresaRevenda(QStringLiteral("1.1,1.2"), QStringLiteral("E"), QStringLiteral("R"), 0));
  // listagg is Oracle's: any other kind answers False without asking the database.
  EXPECT_FALSE(geral.UsaListag());
}

} // namespace
