// Fields added to in-memory datasets at run time and the field-list test.
#include "tests/modules/geral/GeralTeste.h"

namespace {

using GeralCampos = TGeralTeste;

// Entries are compared whole and case-sensitively, after the blanks and quotes around them are
// dropped. In "1,2,10" the entry 10 is found but 0 is not, although it is part of 10. An empty or
// blank name is never found, even where the list has an empty entry. No fixture is needed because
// the function is static.
TEST(GeralCamposLista, EncontrouCampo)
{
  struct TCaso
  {
    const char* sLista;
    const char* sCampo;
    bool bAchou;
  } casos[] = {
      {"'EMPRESA', 'REVENDA'", "REVENDA", true},
      {"'EMPRESA', 'REVENDA'", "revenda", false},
      {"'EMPRESA', 'REVENDA'", "EMPRESA", true},
      {"EMPRESA, REVENDA", "REVENDA", true},
      // Without blanks after the commas no letter is lost.
      {"EMPRESA,REVENDA", "REVENDA", true},
      {"EMPRESA,REVENDA", "EVENDA", false},
      {"1,2,10", "10", true},
      {"1,2,10", "0", false},
      {"'EMPRESA' ,  'REVENDA' ", "REVENDA", true},
      {"", "EMPRESA", false},
      {"", "", false},
      {"A", "A", true},
      // An empty entry names no field.
      {"A,,B", "", false},
      {"A, ,B", " ", false},
      {"'', 'B'", "", false},
  };
  for (const TCaso& c : casos)
    EXPECT_EQ(TdmGeral::EncontrouCampo(c.sLista, c.sCampo), c.bAchou) << c.sLista << " / " << c.sCampo;
}

TEST_F(GeralCampos, CamposDaConsultaAteOTipoNaoPrevisto)
{
  TClientDataSet destino;
  destino.SetName("cdsDestino");
  // The boolean comes third on purpose. Preparation stops there with a message: NUMERO and NOME
  // stay defined, while DATA, which follows it, is not added.
  dm->PreparaCamposSds("select cast(1 as integer) NUMERO, cast('x' as varchar(10)) NOME, true ATIVO, "
                       "current_date DATA from RDB$DATABASE",
                       &destino, false);
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem,
            QStringLiteral("Campo do tipo [TBooleanField] encontrado e não previsto!"));
  ASSERT_EQ(destino.FieldDefs().size(), 2u);
  EXPECT_EQ(destino.FieldDefs()[0].Name, QStringLiteral("NUMERO"));
  EXPECT_EQ(destino.FieldDefs()[0].DataType, ftInteger);
  EXPECT_EQ(destino.FieldDefs()[1].Name, QStringLiteral("NOME"));
  // Compared with the field of cdsPreparaCampos, which still holds the query's fields after the
  // call, so this checks that the size is carried over and not which size the database reports.
  EXPECT_EQ(destino.FieldDefs()[1].Size, dm->Cds("cdsPreparaCampos")->FieldByName("NOME")->Size());
}

TEST_F(GeralCampos, CamposCalculadosELookupComSeusAtributos)
{
  TClientDataSet destino;
  // The name matters: it is the prefix of each added field's component name, as the duplicate's
  // message "cdsDestinoQTD" shows.
  destino.SetName("cdsDestino");
  TClientDataSet lookup;
  TdmGeralServer::IncluiCampoInteiroCalculado(&destino, "QTD", "Quantidade");
  TdmGeralServer::IncluiCampoFloatCalculado(&destino, "VALOR", "#,##0.00", "Valor", 2);
  TdmGeralServer::IncluiCampoStringCalculado(&destino, "LIDA", "Lida", 1);
  // USUARIO_ORIGEM is the key in destino, USUARIO its match in lookup and LOGIN the column shown.
  // The lookup dataset can stay empty, as only the attributes are read here.
  TdmGeralServer::IncluiCampoStringLookUp(&destino, &lookup, "ENVIADOPOR", "De", "USUARIO_ORIGEM", "USUARIO", "LOGIN",
                                          15);
  try {
    // Another type and label do not help: the name QTD alone makes it a duplicate. The count of 4
    // below shows that the refused field was not left behind.
    TdmGeralServer::IncluiCampoDataCalculado(&destino, "QTD", "Outra");
    FAIL() << "duplicate accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Mensagem(), "Já existe um componente chamado cdsDestinoQTD.");
  }
  ASSERT_EQ(destino.FieldCount(), 4);
  // In the order the fields were added, which Fields(i) must keep. VALOR has size 0 because its 2
  // is the precision, checked separately below.
  const struct
  {
    const char* sNome;
    TFieldKind eKind;
    TFieldType eTipo;
    int iTamanho;
    const char* sRotulo;
  } casos[] = {{"QTD", fkCalculated, ftInteger, 0, "Quantidade"},
               {"VALOR", fkCalculated, ftFloat, 0, "Valor"},
               {"LIDA", fkCalculated, ftString, 1, "Lida"},
               {"ENVIADOPOR", fkLookup, ftString, 15, "De"}};
  for (int i = 0; i < 4; ++i) {
    const TField* f = destino.Fields(i);
    EXPECT_EQ(f->FieldName(), casos[i].sNome);
    EXPECT_EQ(f->FieldKind(), casos[i].eKind) << casos[i].sNome;
    EXPECT_EQ(f->DataType(), casos[i].eTipo) << casos[i].sNome;
    EXPECT_EQ(f->Size(), casos[i].iTamanho) << casos[i].sNome;
    EXPECT_EQ(f->DisplayLabel(), casos[i].sRotulo) << casos[i].sNome;
  }
  EXPECT_EQ(destino.Fields(1)->DisplayFormat(), "#,##0.00");
  EXPECT_EQ(destino.Fields(1)->Precision(), 2);
  const TField* fLookup = destino.Fields(3);
  EXPECT_EQ(fLookup->LookupDataSet(), &lookup);
  EXPECT_EQ(fLookup->KeyFields(), "USUARIO_ORIGEM");
  EXPECT_EQ(fLookup->LookupKeyFields(), "USUARIO");
  EXPECT_EQ(fLookup->LookupResultField(), "LOGIN");
}

// The message list the way the general database module prepares it: the query's fields, the
// calculated read flag and the sender's login looked up in the user list.
TEST_F(GeralCampos, CamposPreparadosSobrevivemAAberturaEResolvemOLookup)
{
  Banco().Executa({"insert into GER_USUARIO (USUARIO, LOGIN) values (21, 'ANA')",
                   "insert into GER_USUARIO (USUARIO, LOGIN) values (22, 'BIA')",
                   "insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, SITUACAO) "
                   "values (21, 22, '2026-01-05 10:00:00', 'Oi', 'N')",
                   "insert into GER_MENSAGEM (USUARIO_ORIGEM, USUARIO_DESTINO, DTA_MENSAGEM, ASSUNTO, SITUACAO) "
                   "values (99, 22, '2026-01-06 10:00:00', 'Sem remetente', 'L')"});
  TClientDataSet* cdsUsuarios = dm->Cds("cdsUsuarioCon");
  // The user list must be open for the sender's login to be found when the messages are read.
  cdsUsuarios->Open();
  TClientDataSet msg;
  msg.SetName("cdsMensagem");
  // The impossible filter brings no rows; only the structure of GER_MENSAGEM is wanted, so that
  // the extra fields can be added before the real query is opened.
  dm->PreparaCamposSds("select * from GER_MENSAGEM where DTA_MENSAGEM is null AND USUARIO_ORIGEM = -1 AND "
                       "USUARIO_DESTINO = -1",
                       &msg, false);
  dm->IncluiCampoStringCalculado(&msg, "LIDA", "Lida", 1);
  dm->IncluiCampoStringLookUp(&msg, cdsUsuarios, "ENVIADOPOR", "De", "USUARIO_ORIGEM", "USUARIO", "LOGIN", 15);
  // Only "N" counts as unread; every other situation, such as the "L" of the second message, gives
  // "S".
  msg.OnCalcFields = [](TClientDataSet* ds) {
    ds->FieldByName("LIDA")->SetAsString(ds->FieldByName("SITUACAO")->AsString() == "N" ? "N" : "S");
  };
  // Kept from before the opening to prove below that Open reuses this same field object instead of
  // building the fields anew, which would lose its label and lookup.
  TField* fDe = msg.FieldByName("ENVIADOPOR");
  msg.SetProvider(dm->Servidor()->Dsp("dspMensagemRec"));
  msg.SetCommandText("select * from GER_MENSAGEM where USUARIO_DESTINO = 22 order by DTA_MENSAGEM");
  msg.Open();
  ASSERT_EQ(msg.RecordCount(), 2);
  EXPECT_EQ(msg.FieldByName("ENVIADOPOR"), fDe);
  EXPECT_EQ(fDe->DisplayLabel(), "De");
  // The two extra fields are LIDA and ENVIADOPOR; the others are those of the preparing query.
  EXPECT_EQ(msg.FieldCount(), dm->Cds("cdsPreparaCampos")->FieldCount() + 2);
  EXPECT_EQ(msg.FieldByName("ASSUNTO")->AsString(), "Oi");
  EXPECT_EQ(fDe->AsString(), "ANA");
  EXPECT_EQ(msg.FieldByName("LIDA")->AsString(), "N");
  msg.Next();
  // The second message comes from user 99, who is not in the user list, so the lookup gives null
  // and not the login left from the first row.
  EXPECT_TRUE(fDe->IsNull());
  EXPECT_EQ(msg.FieldByName("LIDA")->AsString(), "S");
}

TEST_F(GeralCampos, ListasDeUsuariosMostramOCodigoEmSeteCaracteres)
{
  for (const char* sLista : {"cdsUsuarioCon", "cdsUsuarioConUsuLog", "cdsUsuarioConAlt"}) {
    TClientDataSet* cds = dm->Cds(sLista);
    cds->Open();
    // The code has its own width of 7, while LOGIN keeps the width of its size, so the setting
    // touches only the code.
    EXPECT_EQ(cds->FieldByName("USUARIO")->DisplayWidth(), 7) << sLista;
    EXPECT_EQ(cds->FieldByName("LOGIN")->DisplayWidth(), cds->FieldByName("LOGIN")->Size()) << sLista;
  }
  TClientDataSet* cdsGrupo = dm->Cds("cdsGrupo");
  cdsGrupo->Open();
  // The group list is the counter-example: its code gets no width of its own and stays at 0.
  EXPECT_EQ(cdsGrupo->FieldByName("GRUPO")->DisplayWidth(), 0);
}

} // namespace
