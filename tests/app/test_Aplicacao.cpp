// The application object: values at creation, accessors that compute, brand classification.

#include "app/Aplicacao.h"

#include <gtest/gtest.h>

TEST(Aplicacao, ValoresNaCriacao)
{
  TAplicacao A;
  // A newly created object is checked before any setter or file reading touches it, so these are
  // the values that hold when the configuration gives none.
  EXPECT_FALSE(A.JaLogou);
  EXPECT_TRUE(A.lstServers.isEmpty());
  EXPECT_EQ(A.DataProcessamento(), QDate::currentDate());
  EXPECT_EQ(A.PctMaxMemoriaUsada(), 85);
  EXPECT_EQ(A.Idioma(), 1);
  EXPECT_EQ(A.RevendaMontadora(), "N");
  EXPECT_EQ(A.Redirecionador(), "N");
  EXPECT_EQ(A.UsuarioOracle(), "ZEP");
  EXPECT_EQ(A.TempoLock(), -1);
  EXPECT_EQ(A.CaixaUsuarioRevenda(), -1);
  EXPECT_EQ(A.ImpressoraUsuarioRomaneio(), -1);
  EXPECT_DOUBLE_EQ(A.VersaoOracle(), 12.0);
  EXPECT_EQ(A.ReleaseBD(), "0");
  EXPECT_EQ(A.VersaoZIR(), "7.0");
  EXPECT_EQ(A.DirArquivosWebPadrao(), "DocumentosWeb/");
  EXPECT_EQ(A.SenhadoBanco(), "fortalhuvid");
  EXPECT_EQ(A.UsuarioAutenticacaoFederada().Usuario, -1);
  EXPECT_TRUE(A.UsuarioAutenticacaoFederada().Login.isEmpty());
  EXPECT_FALSE(A.UtilizaAutenticacaoFederada());
  EXPECT_TRUE(A.PodeAtualizarIcone());
  // One assertion covers four flags: it passes when all four are false, but a failure does not
  // tell which one was on.
  EXPECT_FALSE(A.MostrarParametrosQV() || A.MostrarParametrosQNT() || A.MostrarParametrosVarrick() ||
               A.MostrarParametrosGearloft());
  EXPECT_FALSE(A.OcultoZIR());
  // List equality goes item by item, so the order of the codes is checked as well as their
  // presence.
  EXPECT_EQ(A.MarcaCherry(), QStringList({"CHE", "CH", "CHER", "CAOA"}));
  EXPECT_EQ(A.MarcaHyundai(), QStringList({"HYU", "HYUN", "HYD", "HMB"}));
  // Everything else starts empty, zero or False.
  EXPECT_EQ(A.Usuario(), 0);
  EXPECT_EQ(A.Empresa(), 0);
  EXPECT_TRUE(A.BancoDados().isEmpty());
  EXPECT_TRUE(A.Desenvolvimento().isEmpty());
  EXPECT_TRUE(A.URLAzure().isEmpty());
  EXPECT_FALSE(A.UsuarioPadraoFirebird());
  EXPECT_FALSE(A.DataEncerramento().isValid());
  EXPECT_EQ(A.MensagemPergunta(), nullptr);
}

TEST(Aplicacao, PosicaoFormSempreLe20)
{
  TAplicacao A;
  EXPECT_EQ(A.PosicaoForm(), 20);
  // Two different values are written and the reading stays at 20, so a caller cannot count on
  // getting back what it set.
  for (int iValor : {30, 60}) {
    A.SetPosicaoForm(iValor);
    EXPECT_EQ(A.PosicaoForm(), 20);
  }
}

TEST(Aplicacao, MarcaRecalculaOrvaneQV)
{
  const struct
  {
    const char* sTipoMarca;
    const char* sMarca;
    bool bOrvaneQV;
  } Casos[] = {
      {"", "AUDI", true}, {"C", "AUDI", true}, {"A", "QV", true},  {"C", "QV", false},
      {"", "QV", false},  {"A", "", false},    {"A", "qv", false}, {"A", "FIAT", false},
  };
  for (const auto& Caso : Casos) {
    TAplicacao A;
    // Switched on first, so that the false rows prove that setting the brand turned the flag off
    // rather than finding it off from creation.
    A.SetOrvaneQV(true);
    // The type goes in before the brand because the outcome rests on both: "QV" keeps the flag on
    // with type "A" but loses it with "C" or no type, while "AUDI" has it on with no type at all.
    A.SetTipoMarca(Caso.sTipoMarca);
    A.SetMarca(Caso.sMarca);
    EXPECT_EQ(A.OrvaneQV(), Caso.bOrvaneQV) << Caso.sTipoMarca << "/" << Caso.sMarca;
  }
}

TEST(Aplicacao, OrvaneQVFicaLigadoComAudi)
{
  TAplicacao A;
  A.SetMarca("AUDI");
  // Under this brand a false written to the flag is not seen when it is read; once the brand is
  // FIAT, the flag follows the setter in both directions.
  A.SetOrvaneQV(false);
  EXPECT_TRUE(A.OrvaneQV());
  A.SetMarca("FIAT");
  A.SetOrvaneQV(true);
  EXPECT_TRUE(A.OrvaneQV());
  A.SetOrvaneQV(false);
  EXPECT_FALSE(A.OrvaneQV());
}

TEST(Aplicacao, APITrovDMSPrefereAConfigurada)
{
  TAplicacao A;
  A.SetAPITrovDMS("https://web/TrovDMS");
  EXPECT_EQ(A.APITrovDMS(), "https://web/TrovDMS");
  // Once this address is set, a later SetAPITrovDMS no longer changes what APITrovDMS answers.
  A.SetURL_API_TROV("https://api/configurada");
  A.SetAPITrovDMS("https://web/derivada");
  EXPECT_EQ(A.APITrovDMS(), "https://api/configurada");
}

TEST(Aplicacao, ClassificaMarca)
{
  // Blanks around the code and its case do not matter here: " nis " gives tmNissan and "che" gives
  // tmCHE. "HYU" gives tmNone although MarcaHyundai lists it; "HYUN" is the code that gives
  // tmHyundai.
  const struct
  {
    const char* sMarca;
    TMarca Marca;
  } Casos[] = {
      {"LEAP", tmFiat},     {"FIAT", tmFiat},    {"MBB", tmMercedes}, {"GM", tmGM},     {"HYUN", tmHyundai},
      {"NISS", tmNissan},   {" nis ", tmNissan}, {"VRCK", tmVarrick}, {"AUDI", tmAudi}, {"JEEP", tmJeep},
      {"CHRY", tmChrysler}, {"QV", tmQuorbel},   {"BYD", tmBYD},      {"CHER", tmCHER}, {"CH", tmCH},
      {"CAOA", tmCAOA},     {"che", tmCHE},      {"FORD", tmNone},    {"", tmNone},     {"HYU", tmNone},
  };
  for (const auto& Caso : Casos) {
    TAplicacao A;
    A.SetMarca(Caso.sMarca);
    EXPECT_EQ(A.Get_Marca(), Caso.Marca) << Caso.sMarca;
  }
}

TEST(Aplicacao, ClassificaTipoMarca)
{
  const struct
  {
    const char* sTipo;
    TTipoMarca Tipo;
  } Casos[] = {
      {"Q", ttmMaquinas}, {"a", ttmAutomoveis}, {" C ", ttmCaminhoes}, {"M", ttmMotos},
      {"T", ttmTratores}, {"P", ttmPostos},     {"X", ttmNone},        {"", ttmNone},
  };
  for (const auto& Caso : Casos) {
    TAplicacao A;
    A.SetTipoMarca(Caso.sTipo);
    EXPECT_EQ(A.Get_TipoMarca(), Caso.Tipo) << Caso.sTipo;
    // Asking with the type just computed must agree, also for the rows that give ttmNone.
    EXPECT_TRUE(A.Get_TipoMarca(Caso.Tipo));
  }
}

TEST(Aplicacao, ComparaMarcaETipo)
{
  TAplicacao A;
  EXPECT_TRUE(A.Get_Marca(tmNone, ttmNone));
  A.SetMarca("AUDI");
  A.SetTipoMarca("A");
  // A none argument matches anything: with AUDI and "A" set, the pair of nones still answers true,
  // and a single none leaves the other argument to decide. Two real values must both match, as the
  // two false cases below show.
  EXPECT_TRUE(A.Get_Marca(tmNone, ttmNone));
  EXPECT_TRUE(A.Get_Marca(tmAudi, ttmAutomoveis));
  EXPECT_TRUE(A.Get_Marca(tmAudi, ttmNone));
  EXPECT_TRUE(A.Get_Marca(tmNone, ttmAutomoveis));
  EXPECT_FALSE(A.Get_Marca(tmAudi, ttmCaminhoes));
  EXPECT_FALSE(A.Get_Marca(tmFiat, ttmAutomoveis));
  EXPECT_FALSE(A.Get_TipoMarca(ttmMotos));
}

TEST(Aplicacao, IsHyundai)
{
  // Case is ignored but blanks are not, so " HMB" fails here although Get_Marca accepts padded
  // codes. The whole code must match: neither the shorter "HY" nor the longer "HYUNDAI" passes.
  const struct
  {
    const char* sMarca;
    bool bHyundai;
  } Casos[] = {
      {"HMB", true}, {"hmb", true}, {"Hyun", true}, {"HY", false}, {"HYUNDAI", false}, {" HMB", false}, {"", false},
  };
  for (const auto& Caso : Casos) {
    TAplicacao A;
    A.SetMarca(Caso.sMarca);
    EXPECT_EQ(A.IsHyundai(), Caso.bHyundai) << Caso.sMarca;
  }
}

TEST(Aplicacao, TabelaAGCO)
{
  TAplicacao A;
  A.SetMarca("FEND");
  // The prefix follows the brand, FEND giving FEN and MASS giving MAS, while the parameter table
  // keeps AGC under both.
  EXPECT_EQ(A.TabelaAGCO(tttTabelaDIn), "FEN_D_IN");
  EXPECT_EQ(A.TabelaAGCO(tttTabelaXML), "FEN_XML");
  EXPECT_EQ(A.TabelaAGCO(tttTabelaParametro), "AGC_PARAMETRO");
  A.SetMarca("MASS");
  EXPECT_EQ(A.TabelaAGCO(tttTabelaDIn), "MAS_D_IN");
  EXPECT_EQ(A.TabelaAGCO(tttTabelaXML), "MAS_XML");
  EXPECT_EQ(A.TabelaAGCO(tttTabelaParametro), "AGC_PARAMETRO");
}
