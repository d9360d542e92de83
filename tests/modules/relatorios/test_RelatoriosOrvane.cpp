// The report module pair: binding of the client datasets to the server providers, the schedule
// dataset written back at once, and the generic query on a connection of its own.
#include "tests/modules/relatorios/RelatoriosTeste.h"

#include "db/SQLDataSetTrov.h"

namespace {

// The tests drive the report module dm against a real database, with Srv() giving the server's
// providers and datasets. Those that need rows insert them first through Banco(), then open a
// client dataset by name or load one with the packet RetornaDataOleVariant returns. What was
// stored is read back with con.Valor, past the client dataset, so a value held only in memory
// cannot pass for a written one. Parameters are set before Open, since they choose the rows that
// come.
class RelatoriosOrvane : public TRelatoriosTeste
{};

} // namespace

TEST_F(RelatoriosOrvane, ClientesLigadosAosProvedoresPeloNome)
{
  // Pointers are compared, so the dataset must hold the server's own provider object, not merely
  // one with the same name.
  EXPECT_EQ(dm->Cds("cdsAgenda")->Provider(), Srv().Dsp("dspAgenda"));
  // The cast fails with null for another class of dataset, and the ASSERT stops the test before
  // the pointer is used.
  auto* sdsAux3 = qobject_cast<TSQLDataSetTrov*>(dm->Cds("sdsAux3"));
  ASSERT_NE(sdsAux3, nullptr);
  EXPECT_EQ(sdsAux3->Provider(), Srv().Dsp("dspAux3"));
  EXPECT_EQ(dm->Cds("cdsPosicaoTitulos")->Provider(), Srv().Dsp("dspPosicaoTitulos"));
  // Datasets that the report windows fill with packets have no provider.
  for (const char* sNome : {"cdsRelGer1", "cdsRelGer10", "cdsCamposArquivo", "cdsFamo3"})
    EXPECT_EQ(dm->Cds(QLatin1String(sNome))->Provider(), nullptr) << sNome;
  // A name that writes the prefix in capitals still finds its provider.
  TClientDataSet cds(dm.get());
  // The name comes before the binding call, which has only the name to find the provider by.
  cds.SetName(QStringLiteral("CDSAgenda"));
  dm->VinculaProvedorDataset(&cds);
  EXPECT_EQ(cds.Provider(), Srv().Dsp("dspAgenda"));
}

TEST_F(RelatoriosOrvane, AgendaGravadaAoPostar)
{
  // Row 701 is a control: the write to 700 must leave its PROGRAMA as X.
  Banco().Executa({"insert into GER_AGENDAMENTO (MENU, CONTADOR, FREQUENCIA, PROGRAMA, HORA_GERACAO) values "
                   "(700, 1, 'D', 'REL', '08:30:00')",
                   "insert into GER_AGENDAMENTO (MENU, CONTADOR, FREQUENCIA, PROGRAMA) values (701, 1, 'D', 'X')"});
  TClientDataSet* cds = dm->Cds("cdsAgenda");
  cds->Params().ParamByName("Menu").SetValue(700);
  cds->Open();
  ASSERT_EQ(cds->RecordCount(), 1);
  // A backslash in the mask makes the next character a literal, so the seconds stand as 00 and are
  // not typed.
  EXPECT_EQ(cds->FieldByName("HORA_GERACAO")->EditMask(), u"!90:00:\\0\\0;1;_");
  cds->Edit();
  cds->FieldByName("PROGRAMA")->SetAsString("NOVO");
  // No ApplyUpdates follows: Post alone has to reach the database and leave no pending change.
  cds->Post();
  EXPECT_EQ(con.Valor("select PROGRAMA from GER_AGENDAMENTO where MENU = 700").toString(), u"NOVO");
  EXPECT_EQ(con.Valor("select PROGRAMA from GER_AGENDAMENTO where MENU = 701").toString(), u"X");
  EXPECT_EQ(cds->ChangeCount(), 0);

  // A change the database refuses (the row is gone) leaves the record in edit.
  Banco().Executa({"delete from GER_AGENDAMENTO where MENU = 700"});
  // The client dataset still holds the deleted row, so Edit works and the refusal comes only at
  // Post. An exception leaving Post would fail the test.
  cds->Edit();
  cds->FieldByName("PROGRAMA")->SetAsString("OUTRO");
  cds->Post();
  EXPECT_EQ(cds->State(), dsEdit);
}

TEST_F(RelatoriosOrvane, ConsultaGenericaNaoTocaATransacaoDaConexao)
{
  // Section 5 goes in before 2, so the order of the result comes from the query and not from the
  // insertion.
  Banco().Executa({"insert into OFI_SECAO (EMPRESA, REVENDA, SECAO_OFICINA, DES_SECAO) values (1, 1, 5, 'Funilaria')",
                   "insert into OFI_SECAO (EMPRESA, REVENDA, SECAO_OFICINA, DES_SECAO) values (1, 1, 2, 'Mecânica')"});
  TSQLConnection* pShared = con.Conexao().SQLConnection();
  pShared->BeginTransaction();
  // Left uncommitted on purpose: the query below runs while this change is pending.
  pShared->ExecuteDirect("update OFI_SECAO set DES_SECAO = 'Alterada' where SECAO_OFICINA = 5");

  auto cds = Abre(dm->RetornaDataOleVariant(
      "select SECAO_OFICINA, DES_SECAO from OFI_SECAO where EMPRESA = 1 order by SECAO_OFICINA"));
  ASSERT_EQ(cds->RecordCount(), 2);
  EXPECT_EQ(cds->FieldByName("DES_SECAO")->AsString(), u"Mecânica");
  cds->Next();
  // Its own connection does not see the shared transaction's pending change.
  EXPECT_EQ(cds->FieldByName("DES_SECAO")->AsString(), u"Funilaria");

  // The query must neither close the shared connection nor end its transaction; the commit then
  // shows that the pending update survived.
  EXPECT_TRUE(pShared->Connected());
  EXPECT_TRUE(pShared->InTransaction());
  pShared->Commit(0);
  EXPECT_EQ(con.Valor("select DES_SECAO from OFI_SECAO where SECAO_OFICINA = 5").toString(), u"Alterada");
  EXPECT_FALSE(Srv().Sds("sdsConsultaLoc")->Active());

  // A failed query has to reach the caller as an exception, not as an empty packet.
  EXPECT_THROW(dm->RetornaDataOleVariant("select NADA from TABELA_QUE_NAO_EXISTE"), EDatabaseError);
}

TEST_F(RelatoriosOrvane, TextosGuardadosComParametros)
{
  // The third row differs only in REVENDA, so a count of 2 proves that both parameters filter. A
  // comes first although B was inserted before it.
  Banco().Executa({"insert into OFI_SECAO (EMPRESA, REVENDA, SECAO_OFICINA, DES_SECAO) values (1, 1, 3, 'B')",
                   "insert into OFI_SECAO (EMPRESA, REVENDA, SECAO_OFICINA, DES_SECAO) values (1, 1, 1, 'A')",
                   "insert into OFI_SECAO (EMPRESA, REVENDA, SECAO_OFICINA, DES_SECAO) values (1, 2, 1, 'C')"});
  TClientDataSet* cds = dm->Cds("cdsSecao");
  cds->Params().ParamByName("Empresa").SetValue(1);
  cds->Params().ParamByName("Revenda").SetValue(1);
  cds->Open();
  ASSERT_EQ(cds->RecordCount(), 2);
  EXPECT_EQ(cds->FieldByName("DES_SECAO")->AsString(), u"A");
}

TEST_F(RelatoriosOrvane, FormatosDosRelatoriosAoAbrir)
{
  // This dataset has no provider, so its rows come from a packet and its formats must be set when
  // the data opens it.
  TClientDataSet* cds = dm->Cds("cdsRelGer1");
  cds->SetData(dm->RetornaDataOleVariant("select cast(1.5 as double precision) VLR_REALIZADO, cast(2 as double "
                                         "precision) PER_EFICIENCIA, 3 OUTRO from RDB$DATABASE"));
  EXPECT_EQ(cds->FieldByName("VLR_REALIZADO")->DisplayFormat(), u"###,###,##0.00");
  EXPECT_EQ(cds->FieldByName("PER_EFICIENCIA")->DisplayFormat(), u"##0.00");
  EXPECT_TRUE(cds->FieldByName("OUTRO")->DisplayFormat().isEmpty());

  TClientDataSet* vei = dm->Cds("cdsConVeiculo");
  // VAL_CUSTO is an integer here and still gets the money format, while QTD, an integer too, gets
  // none: the type alone does not decide.
  vei->SetData(dm->RetornaDataOleVariant("select 1 VAL_CUSTO, 2 QTD from RDB$DATABASE"));
  EXPECT_EQ(vei->FieldByName("VAL_CUSTO")->DisplayFormat(), u"###,###,##0.00");
  EXPECT_TRUE(vei->FieldByName("QTD")->DisplayFormat().isEmpty());
}
