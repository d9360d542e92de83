// The general database module pair: binding, field preparation, every dataset on the schema,
// and the change log of the editable datasets.
#include "GeralBDTeste.h"

#include "app/Aplicacao.h"
#include "db/DataSetProvider.h"
#include "db/SQLDataSetTrov.h"

namespace {

TEST_F(GeralBDTeste, ProvedoresPelaRegraDeNomes)
{
  // The replacement keeps the rest of the name's case; the look-up ignores it.
  ASSERT_NE(Cds("cdscustoRentabilidade")->Provider(), nullptr);
  EXPECT_EQ(Cds("cdscustoRentabilidade")->Provider()->Name(), "dspCustoRentabilidade");
  EXPECT_EQ(Cds("cdsSelPeca")->Provider()->Name(), "dspSelPeca");
  EXPECT_EQ(bd.SdsTrov("sdsAux")->Provider()->Name(), "dspAux");
  EXPECT_EQ(bd.SdsTrov("sdsAux")->Tecnologia(), tClientServer);
  // No counterpart on the server: no provider, and opening fails.
  EXPECT_EQ(Cds("cdsPrecoRegiao")->Provider(), nullptr);
  EXPECT_ANY_THROW(Cds("cdsPrecoRegiao")->Open());
  EXPECT_EQ(dmGeralBD, &bd);
  EXPECT_EQ(dmGeralBDServer, bd.Servidor());
}

TEST_F(GeralBDTeste, CamposPreparadosUmaVez)
{
  EXPECT_FALSE(bd.CamposPreparados());
  TClientDataSet* cds = Cds("cdsMensagemRec");
  Param(cds, "DataIni", QDateTime(QDate(2024, 1, 1), QTime()), ftTimeStamp);
  Param(cds, "Usuario", 1);
  cds->Open();
  EXPECT_TRUE(bd.CamposPreparados());
  const int nCampos = cds->FieldCount();
  for (const char* s : {"LIDA", "ENVIADOPOR"})
    EXPECT_NE(cds->FindField(QString::fromLatin1(s)), nullptr) << s;
  EXPECT_NE(Cds("cdsMensagemEnv")->FindField("ENVIADOPARA"), nullptr);
  for (const char* s : {"PRECO_REAL", "PRC_CUSTO", "GIRO_IDEAL", "PRAZO_ENTREGA", "CL_ABC123", "DRT_MBB", "ORIGEM_PECA",
                        "ITEM_PUB_REFERENCIADO", "QT_PEDIDO_MINIMO"})
    EXPECT_NE(Cds("cdsSelPeca")->FindField(QString::fromLatin1(s)), nullptr) << s;
  EXPECT_NE(Cds("cdsAlternativa")->FindField("DISPONIVEL"), nullptr);
  cds->Close();
  cds->Open();
  bd.PreparaCampos();
  EXPECT_EQ(cds->FieldCount(), nCampos);
}

TEST_F(GeralBDTeste, MensagensComLidaERemetente)
{
  Executa({"insert into GER_USUARIO (USUARIO, LOGIN) values (1, 'ANA')",
           "insert into GER_USUARIO (USUARIO, LOGIN) values (2, 'RUI')",
           "insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, SITUACAO) values (2, 1, "
           "'2024-03-01 10:00:00', 'Oi', 'N')",
           "insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, SITUACAO) values (2, 1, "
           "'2024-03-02 10:00:00', 'Ok', 'L')"});
  geral.Cds(QStringLiteral("cdsUsuarioCon"))->Open();
  TClientDataSet* cds = Cds("cdsMensagemRec");
  Param(cds, "DataIni", QDateTime(QDate(2024, 1, 1), QTime()), ftTimeStamp);
  Param(cds, "Usuario", 1);
  cds->Open();
  ASSERT_EQ(cds->RecordCount(), 2);
  QStringList l;
  for (cds->First(); !cds->Eof(); cds->Next())
    l << cds->FieldByName("ASSUNTO")->AsString() + u'|' + cds->FieldByName("LIDA")->AsString() + u'|' +
             cds->FieldByName("ENVIADOPOR")->AsString();
  l.sort();
  EXPECT_EQ(l, QStringList({"Oi|N|RUI", "Ok|S|RUI"}));
  EXPECT_EQ(cds->FieldByName("ASSUNTO")->DisplayLabel(), "Assunto");
  EXPECT_EQ(cds->FieldByName("DTA_MENSAGEM")->DisplayLabel(), "Data/Hora");

  // A change stays pending until the screen applies it, and is logged by its key once the
  // database took it: an apply a trigger refuses leaves no log row.
  Executa({"create exception E_MENSAGEM 'mensagem recusada'",
           "create trigger T_MENSAGEM for GER_MENSAGEM before update as "
           "begin if (new.SITUACAO = 'X') then exception E_MENSAGEM; end"});
  ASSERT_TRUE(cds->Locate("ASSUNTO", "Oi"));
  cds->Edit();
  cds->FieldByName("SITUACAO")->SetAsString("X");
  cds->Post();
  EXPECT_GT(cds->ApplyUpdates(-1), 0);
  EXPECT_TRUE(Logs().isEmpty()) << Logs().join(u' ').toStdString();
  cds->CancelUpdates();

  ASSERT_TRUE(cds->Locate("ASSUNTO", "Oi"));
  cds->Edit();
  cds->FieldByName("SITUACAO")->SetAsString("L");
  cds->Post();
  EXPECT_EQ(cds->ChangeCount(), 1);
  EXPECT_TRUE(Logs().isEmpty());
  EXPECT_EQ(cds->ApplyUpdates(0), 0);
  EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM where SITUACAO = 'L'").toInt(), 2);
  ASSERT_EQ(Logs().size(), 1);
  EXPECT_EQ(Logs()[0], "A|GER_MENSAGEM|01/03/2024 10:00:00-2-1");
  EXPECT_EQ(Itens(0), QStringList{"SITUACAO|N|L"});
}

TEST_F(GeralBDTeste, CadaDataSetAbreNoEsquema)
{
  const struct
  {
    const char* sDataSet;
    QList<std::pair<const char*, QVariant>> lParametros;
  } casos[] = {
      {"cdsRevenda", {{"Empresa", 1}, {"Item_Estoque", 10}}},
      {"cdsDetPeca", {{"Empresa", 1}, {"Revenda", 1}, {"Item_Estoque", 10}}},
      {"cdsKitCon", {{"Empresa", 1}, {"Kit", 5}}},
      {"cdsMensagemEnv", {{"DataIni", QDateTime(QDate(2024, 1, 1), QTime())}, {"Usuario", 1}}},
      {"cdsObjetivoDepartamento", {}},
      {"cdscustoRentabilidade", {}},
      {"cdsCustoRentabilidadeLote", {}},
      {"sdsMensagemRec2", {}},
      {"sdsSelPeca2", {}},
  };
  // The management datasets format their columns after opening: the screens send the full column list.
  Cds("cdsObjetivoDepartamento")->SetCommandText("select * from GER_OBJETIVO_DEPARTAMENTO where EMPRESA = -1");
  Cds("cdscustoRentabilidade")->SetCommandText("select * from GER_CUSTO_RENTABILIDADE where EMPRESA = -1");
  Cds("cdsCustoRentabilidadeLote")->SetCommandText("select * from GER_CUSTO_RENTABILIDADE_LOTE where EMPRESA = -1");
  for (const auto& c : casos) {
    TClientDataSet* cds = bd.Cds(QString::fromLatin1(c.sDataSet));
    for (const auto& [sNome, v] : c.lParametros)
      Param(cds, sNome, v, v.typeId() == QMetaType::QDateTime ? ftTimeStamp : ftInteger);
    try {
      cds->Open();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.sDataSet << ": " << e.what();
    }
    EXPECT_TRUE(cds->Active()) << c.sDataSet;
    cds->Close();
  }
  // The alternatives and the part selection take the screens' texts on the prepared fields.
  bd.PreparaCampos();
  TClientDataSet* cdsAlternativa = Cds("cdsAlternativa");
  cdsAlternativa->SetCommandText(
      "select PIA.EMPRESA, PIA.ITEM_ESTOQUE, PIA.ITEM_ESTOQUE_REFERENCIADO, PIA.COD_REFERENCIA_MBB, "
      "PIE.ITEM_ESTOQUE_PUB, PIR.REVENDA, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_ALTERNATIVO from PEC_ITEM_ESTOQUE "
      "PIE, "
      "PEC_ITEM_ALTERNATIVO PIA left join PEC_ITEM_REVENDA PIR ON (PIA.EMPRESA = PIR.EMPRESA AND "
      "PIA.ITEM_ESTOQUE_REFERENCIADO = PIR.ITEM_ESTOQUE) where PIA.EMPRESA = PIE.EMPRESA and "
      "PIA.ITEM_ESTOQUE_REFERENCIADO = PIE.ITEM_ESTOQUE and PIA.EMPRESA = 1 and PIA.ITEM_ESTOQUE = 10");
  EXPECT_NO_THROW(cdsAlternativa->Open());
}

class Gestao : public GeralBDTeste
{
protected:
  void SetUp() override
  {
    Executa({"insert into GER_OBJETIVO_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES, QTD_VENDEDORES) "
             "values (1, 1, 3, 202403, 4)"});
    cds = Cds("cdsObjetivoDepartamento");
    cds->SetCommandText("select * from GER_OBJETIVO_DEPARTAMENTO where EMPRESA = 1");
    cds->Open();
  }
  TClientDataSet* cds = nullptr;
};

TEST_F(Gestao, FormatosEGravacaoImediataComLog)
{
  EXPECT_EQ(cds->FieldByName("ANO_MES")->DisplayFormat(), "0000/00");
  EXPECT_EQ(cds->FieldByName("QTD_VENDEDORES")->DisplayFormat(), "##,##0");
  EXPECT_EQ(cds->FieldByName("VAL_ISC")->DisplayFormat(), "###,###,##0.00");
  cds->Edit();
  cds->FieldByName("QTD_VENDEDORES")->SetAsInteger(6);
  cds->Post();
  EXPECT_EQ(cds->ChangeCount(), 0);
  EXPECT_EQ(Valor("select QTD_VENDEDORES from GER_OBJETIVO_DEPARTAMENTO").toInt(), 6);
  cds->Append();
  for (const auto& [s, v] :
       {std::pair<const char*, int>{"EMPRESA", 1}, {"REVENDA", 1}, {"DEPARTAMENTO", 4}, {"ANO_MES", 202404}})
    cds->FieldByName(QString::fromLatin1(s))->SetAsInteger(v);
  cds->Post();
  EXPECT_EQ(Valor("select count(*) from GER_OBJETIVO_DEPARTAMENTO").toInt(), 2);
  cds->Delete();
  EXPECT_EQ(Valor("select count(*) from GER_OBJETIVO_DEPARTAMENTO").toInt(), 1);
  EXPECT_EQ(Logs(), QStringList({"A|GER_OBJETIVO_DEPARTAMENTO|1-1-3-202403", "I|GER_OBJETIVO_DEPARTAMENTO|1-1-4-202404",
                                 "E|GER_OBJETIVO_DEPARTAMENTO|1-1-4-202404"}));
  EXPECT_EQ(Itens(0), QStringList({"QTD_VENDEDORES|4|6"}));
  EXPECT_EQ(Itens(1), QStringList({"EMPRESA||1"}));
}

// A change the database refuses stays in edit and is not logged; once it is written, it is
// logged with the values before and after.
TEST_F(Gestao, AlteracaoRecusadaNaoERegistrada)
{
  Executa({"create exception E_OBJETIVO 'objetivo recusado'",
           "create trigger T_OBJETIVO for GER_OBJETIVO_DEPARTAMENTO before update as "
           "begin if (new.QTD_VENDEDORES > 10) then exception E_OBJETIVO; end"});
  cds->Edit();
  cds->FieldByName("QTD_VENDEDORES")->SetAsInteger(12);
  cds->Post();
  EXPECT_EQ(cds->State(), dsEdit);
  EXPECT_EQ(Valor("select QTD_VENDEDORES from GER_OBJETIVO_DEPARTAMENTO").toInt(), 4);
  EXPECT_TRUE(Logs().isEmpty()) << Logs().join(u' ').toStdString();

  cds->FieldByName("QTD_VENDEDORES")->SetAsInteger(7);
  cds->Post();
  EXPECT_EQ(Valor("select QTD_VENDEDORES from GER_OBJETIVO_DEPARTAMENTO").toInt(), 7);
  EXPECT_EQ(Logs(), QStringList({"A|GER_OBJETIVO_DEPARTAMENTO|1-1-3-202403"}));
  EXPECT_EQ(Itens(0), QStringList({"QTD_VENDEDORES|4|7"}));
}

TEST_F(Gestao, ChaveNulaNaoGravaNemRegistra)
{
  TClientDataSet* cdsCusto = Cds("cdscustoRentabilidade");
  cdsCusto->SetCommandText("select * from GER_CUSTO_RENTABILIDADE where EMPRESA = 1");
  cdsCusto->Open();
  EXPECT_EQ(cdsCusto->FieldByName("PERCENTUAL")->DisplayFormat(), "##,##0");
  cdsCusto->Append();
  for (const char* s : {"EMPRESA", "REVENDA", "DEPARTAMENTO"})
    cdsCusto->FieldByName(QString::fromLatin1(s))->SetAsInteger(1);
  EXPECT_THROW(cdsCusto->Post(), EOperacaoCancelada);
  EXPECT_EQ(cdsCusto->State(), dsInsert);
  EXPECT_TRUE(Logs().isEmpty());
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  EXPECT_EQ(Valor("select count(*) from GER_CUSTO_RENTABILIDADE").toInt(), 0);
}

TEST_F(Gestao, ExclusaoRecusadaVoltaORegistroSemLog)
{
  // Another user deleted the row meanwhile: the delete cannot be written.
  Executa({"delete from GER_OBJETIVO_DEPARTAMENTO"});
  cds->Delete();
  EXPECT_EQ(cds->RecordCount(), 1);
  EXPECT_EQ(cds->ChangeCount(), 0);
  EXPECT_TRUE(Logs().isEmpty());
}

// A deletion written inside the caller's transaction is logged when the caller commits, never
// when it rolls back.
TEST_F(Gestao, ExclusaoDesfeitaPeloChamadorNaoRegistra)
{
  for (const bool bConfirma : {false, true}) {
    SCOPED_TRACE(bConfirma);
    cds->Close();
    cds->Open();
    ASSERT_TRUE(con.Conexao().IniciaTransacao());
    cds->Delete();
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_TRUE(Logs().isEmpty()) << Logs().join(u' ').toStdString();
    ASSERT_TRUE(bConfirma ? con.Conexao().ComitaTransacao() : con.Conexao().RollbackTransacao());
  }
  EXPECT_EQ(Valor("select count(*) from GER_OBJETIVO_DEPARTAMENTO").toInt(), 0);
  EXPECT_EQ(Logs(), QStringList({"E|GER_OBJETIVO_DEPARTAMENTO|1-1-3-202403"}));
  EXPECT_EQ(Itens(0).value(0), "EMPRESA|1|");
}

// A message dataset's posts wait for the screen's apply, so a deletion applies them too. The
// database's answer to each change decides: a deletion it took is logged and stays deleted
// whatever it did with the pending edit; a deletion it refused is not logged and its record is
// back. Any refusal cancels the pending changes.
struct TCasoExclusaoMensagem
{
  const char* sDataSet;
  const char* sSituacao; // the pending edit of "Oi" ("X" is refused)
  const char* sExcluida; // the deleted message ("Fixa" is refused)
  QStringList lLogs;
  QStringList lNoBanco; // ASSUNTO|SITUACAO of the table after the apply
};

class ExclusaoMensagem : public GeralBDTeste, public ::testing::WithParamInterface<TCasoExclusaoMensagem>
{};

TEST_P(ExclusaoMensagem, RegistradaSeOBancoATomou)
{
  const TCasoExclusaoMensagem& c = GetParam();
  Executa({"insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, SITUACAO) values (1, 1, "
           "'2024-03-01 10:00:00', 'Oi', 'N')",
           "insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, SITUACAO) values (1, 1, "
           "'2024-03-02 10:00:00', 'Ok', 'N')",
           "insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, SITUACAO) values (1, 1, "
           "'2024-03-03 10:00:00', 'Fixa', 'N')",
           "create exception E_MENSAGEM 'mensagem recusada'",
           "create trigger T_MENSAGEM_ALTERACAO for GER_MENSAGEM before update as "
           "begin if (new.SITUACAO = 'X') then exception E_MENSAGEM; end",
           "create trigger T_MENSAGEM_EXCLUSAO for GER_MENSAGEM before delete as "
           "begin if (old.ASSUNTO = 'Fixa') then exception E_MENSAGEM; end"});
  TClientDataSet* cds = Cds(c.sDataSet);
  Param(cds, "DataIni", QDateTime(QDate(2024, 1, 1), QTime()), ftTimeStamp);
  Param(cds, "Usuario", 1);
  cds->Open();
  ASSERT_TRUE(cds->Locate("ASSUNTO", "Oi"));
  cds->Edit();
  cds->FieldByName("SITUACAO")->SetAsString(QString::fromLatin1(c.sSituacao));
  cds->Post();
  ASSERT_EQ(cds->ChangeCount(), 1);
  ASSERT_TRUE(cds->Locate("ASSUNTO", QString::fromLatin1(c.sExcluida)));
  cds->Delete();

  EXPECT_EQ(Logs(), c.lLogs);
  QStringList lNoBanco;
  QSqlQuery q(con.Banco().Conexao());
  q.exec("select ASSUNTO, SITUACAO from GER_MENSAGEM order by DTA_MENSAGEM");
  while (q.next())
    lNoBanco << q.value(0).toString() + u'|' + q.value(1).toString().trimmed();
  EXPECT_EQ(lNoBanco, c.lNoBanco);
  // The dataset holds what the table holds, nothing pending.
  EXPECT_EQ(cds->ChangeCount(), 0);
  QStringList lNoDataSet;
  for (cds->First(); !cds->Eof(); cds->Next())
    lNoDataSet << cds->FieldByName("ASSUNTO")->AsString() + u'|' + cds->FieldByName("SITUACAO")->AsString();
  lNoDataSet.sort();
  QStringList lEsperado = c.lNoBanco;
  lEsperado.sort();
  EXPECT_EQ(lNoDataSet, lEsperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ExclusaoMensagem,
    ::testing::Values(
        // The edit refused, the deletion taken: the deletion logged, the edit cancelled.
        TCasoExclusaoMensagem{"cdsMensagemRec", "X", "Ok", {"E|GER_MENSAGEM|02/03/2024 10:00:00-1-1"},
                              {"Oi|N", "Fixa|N"}},
        TCasoExclusaoMensagem{"cdsMensagemEnv", "X", "Ok", {"E|GER_MENSAGEM|02/03/2024 10:00:00-1-1"},
                              {"Oi|N", "Fixa|N"}},
        // The edit taken, the deletion refused: the edit logged, the deleted record back.
        TCasoExclusaoMensagem{"cdsMensagemRec", "L", "Fixa", {"A|GER_MENSAGEM|01/03/2024 10:00:00-1-1"},
                              {"Oi|L", "Ok|N", "Fixa|N"}},
        TCasoExclusaoMensagem{"cdsMensagemEnv", "L", "Fixa", {"A|GER_MENSAGEM|01/03/2024 10:00:00-1-1"},
                              {"Oi|L", "Ok|N", "Fixa|N"}}),
    [](const ::testing::TestParamInfo<TCasoExclusaoMensagem>& info) {
      return std::string(info.param.sDataSet) + (info.param.sSituacao[0] == 'X' ? "_AlteracaoRecusada"
                                                                                  : "_ExclusaoRecusada");
    });

} // namespace
