// Field definitions added to in-memory datasets at run time and the field-list test.
#include "tests/modules/geral/GeralTeste.h"

namespace {

using GeralCampos = TGeralTeste;

TEST(GeralCamposLista, EncontrouCampo)
{
  struct TCaso
  {
    const char* sLista;
    const char* sCampo;
    bool bAchou;
  } casos[] = {
      {"'EMPRESA', 'REVENDA'", "REVENDA", true}, {"'EMPRESA', 'REVENDA'", "revenda", false},
      {"'EMPRESA', 'REVENDA'", "EMPRESA", true}, {"EMPRESA, REVENDA", "REVENDA", true},
      {"EMPRESA,REVENDA", "REVENDA", false},     {"EMPRESA,REVENDA", "EVENDA", true},
      {"", "EMPRESA", false},                    {"A", "A", true},
  };
  for (const TCaso& c : casos)
    EXPECT_EQ(TdmGeral::EncontrouCampo(c.sLista, c.sCampo), c.bAchou) << c.sLista << " / " << c.sCampo;
}

TEST_F(GeralCampos, CamposDaConsultaAteOTipoNaoPrevisto)
{
  TClientDataSet destino;
  destino.SetName("cdsDestino");
  dm->PreparaCamposSds("select cast(1 as integer) NUMERO, cast('x' as varchar(10)) NOME, true ATIVO, "
                       "current_date DATA from RDB$DATABASE",
                       &destino, false);
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QStringLiteral("Campo do tipo [TBooleanField] encontrado e não previsto!"));
  ASSERT_EQ(destino.FieldDefs().size(), 2u);
  EXPECT_EQ(destino.FieldDefs()[0].Name, QStringLiteral("NUMERO"));
  EXPECT_EQ(destino.FieldDefs()[0].DataType, ftInteger);
  EXPECT_EQ(destino.FieldDefs()[1].Name, QStringLiteral("NOME"));
  EXPECT_EQ(destino.FieldDefs()[1].Size, dm->Cds("cdsPreparaCampos")->FieldByName("NOME")->Size());
}

TEST_F(GeralCampos, CamposCalculadosELookup)
{
  TClientDataSet destino;
  destino.SetName("cdsDestino");
  TClientDataSet lookup;
  TdmGeralServer::IncluiCampoInteiroCalculado(&destino, "QTD", "Quantidade");
  TdmGeralServer::IncluiCampoFloatCalculado(&destino, "VALOR", "#,##0.00", "Valor", 2);
  TdmGeralServer::IncluiCampoStringCalculado(&destino, "LIDA", "Lida", 1);
  TdmGeralServer::IncluiCampoStringLookUp(&destino, &lookup, "ENVIADOPOR", "De", "USUARIO_ORIGEM", "USUARIO", "LOGIN", 15);
  EXPECT_THROW(TdmGeralServer::IncluiCampoDataCalculado(&destino, "QTD", "Outra"), EDatabaseError);
  ASSERT_EQ(destino.FieldDefs().size(), 4u);
  EXPECT_EQ(destino.FieldDefs()[0].FieldKind, fkCalculated);
  EXPECT_EQ(destino.FieldDefs()[2].Size, 1);
  EXPECT_EQ(destino.FieldDefs()[3].FieldKind, fkLookup);
  EXPECT_EQ(destino.FieldDefs()[3].Size, 15);
}

} // namespace
