#include "updater/CodigoPeca.h"
#include "updater/FiltrosAtualizacao.h"

#include <gtest/gtest.h>

namespace {

struct TCasoLimpeza
{
  const char* sCodigo;
  bool bZeros, bBarras, bTraco, bEspacos, bPontos;
  TRetirar Retirar;
  const char* sRetirar;
  const char* sEsperado;
};

TEST(CodigoPeca, LimpezaECorte)
{
  const TCasoLimpeza aCasos[] = {
      {"00012-A/B", true, true, true, false, false, rtNenhum, "", "12AB"},
      {"00012-A/B", false, false, false, false, false, rtPrefixo, "", "00012-A/B"},
      {"000", true, false, false, false, false, rtNenhum, "", "0"},
      {"", true, true, true, true, true, rtPrefixo, "X", ""},
      {" 1.2 3 ", false, false, false, true, true, rtNenhum, "", "123"},
      {"123X45", false, false, false, false, false, rtSufixo, "X", "123"},
      {"12345", false, false, false, false, false, rtSufixo, "X", "12345"},
      {"ABC123", false, false, false, false, false, rtPrefixo, " AB ", "C123"},
      {"XABC", false, false, false, false, false, rtPrefixo, "AB", "XABC"},
      {"ABC123", false, false, false, false, false, rtNenhum, "AB", "ABC123"},
      // Zeros go before the bars: "0/01" keeps the zero that the bar protected.
      {"0/01", true, true, false, false, false, rtNenhum, "", "01"},
  };
  for (const TCasoLimpeza& c : aCasos) {
    TLimpezaCodigo l;
    l.bRemoverZeros = c.bZeros;
    l.bRemoverBarras = c.bBarras;
    l.bRemoverTraco = c.bTraco;
    l.bRemoverEspacos = c.bEspacos;
    l.bRemovePonto = c.bPontos;
    l.Retirar = c.Retirar;
    l.sRetirar = QString::fromUtf8(c.sRetirar);
    EXPECT_EQ(l.Aplica(QString::fromUtf8(c.sCodigo)).toStdString(), c.sEsperado) << c.sCodigo;
  }
}

TEST(CodigoPeca, Prefixos)
{
  EXPECT_EQ(ListaPrefixos(sPrefixosPadrao), (QStringList{QString(), u"VO"_qs, u"LGE"_qs, u"VP"_qs, u"DV"_qs}));
  EXPECT_EQ(ListaPrefixos(u" ; A;;B ;"_qs), (QStringList{QString(), u"A"_qs, u"B"_qs}));
  EXPECT_EQ(ListaPrefixos(QString()), QStringList{QString()});
}

TEST(FiltrosAtualizacao, ListasDigitadasViramValores)
{
  EXPECT_EQ(ListaTransacoes(u"'E01','E02'"_qs), (QStringList{u"E01"_qs, u"E02"_qs}));
  EXPECT_EQ(ListaTransacoes(u" E01 , ,'O''K' "_qs), (QStringList{u"E01"_qs, u"O'K"_qs}));
  EXPECT_TRUE(ListaTransacoes(QString()).isEmpty());

  EXPECT_EQ(ListaRevendas(u"1, 2,,3"_qs), (QList<int>{1, 2, 3}));
  EXPECT_EQ(ListaRevendas(QString()), QList<int>{});
  EXPECT_FALSE(ListaRevendas(u"1, 2) or (1=1"_qs));

  const std::tuple<const char*, int, int> aEscolhas[] = {{"1.123", 1, 123}, {"1.12", 1, 12}, {" 2 . 5 ", 2, 5}};
  for (const auto& [sTexto, iEmpresa, iRevenda] : aEscolhas) {
    const std::optional<TEmpresaRevenda> er = EmpresaRevendaDigitada(QString::fromUtf8(sTexto));
    ASSERT_TRUE(er) << sTexto;
    EXPECT_EQ(er->iEmpresa, iEmpresa) << sTexto;
    EXPECT_EQ(er->iRevenda, iRevenda) << sTexto;
  }
  // Only a company and a dealership, each a whole number, make a pair.
  for (const char* sTexto : {"3", "", "x.y", "1.", ".1", "1.1.1", "1.-1", "1,1", "1.1, 1.2", "1.99999999999"})
    EXPECT_FALSE(EmpresaRevendaDigitada(QString::fromUtf8(sTexto))) << sTexto;
}

// A CNPJ typed in the filter: one of digits is the number the numeric columns hold; one with
// letters among its first twelve characters (the published example 12.ABC.345/01DE-35) is the
// alphanumeric CNPJ of the access keys, upper case; letters anywhere else are no CNPJ.
TEST(FiltrosAtualizacao, CNPJSemMascara)
{
  EXPECT_EQ(LimpaMascaraCNPJ(u"12.345.678/0001-95"_qs), u"12345678000195"_qs);
  const struct
  {
    const char* sTexto;
    std::optional<qint64> Numero;
    const char* sAlfanumerico;
  } Casos[] = {
      {"01.234.567/0001-95", 1234567000195, ""},
      {"  .   .   /    -  ", std::nullopt, ""},
      {"12.ABC.345/01DE-35", std::nullopt, "12ABC34501DE35"},
      {"12.abc.345/01de-35", std::nullopt, "12ABC34501DE35"},
      {"12.34A.678/0001-95", std::nullopt, "1234A678000195"},
  };
  for (const auto& c : Casos) {
    const TCNPJFiltro f = CNPJFiltro(QString::fromLatin1(c.sTexto));
    EXPECT_EQ(f.Numero, c.Numero) << c.sTexto;
    EXPECT_EQ(f.Alfanumerico, QString::fromLatin1(c.sAlfanumerico)) << c.sTexto;
  }
  // Typed in part: the mask leaves out the places not typed, wherever they are.
  for (const char* sTexto : {"12.ABC.345/01DE-3X", "12.ABC.345/01DE", "12.ABÇ.345/01DE-35", "45.731.089/0001-",
                             "45.731.089/0001-0", "45.31.089/0001-02", "4", "1234567000195"})
    EXPECT_THROW(CNPJFiltro(QString::fromUtf8(sTexto)), std::invalid_argument) << sTexto;
  EXPECT_TRUE(CNPJDaChave(u"12ABC34501DE35"_qs));
  EXPECT_FALSE(CNPJDaChave(u"12abc34501de35"_qs));
  EXPECT_EQ(CNPJComMascara(u"12ABC34501DE35"_qs), u"12.ABC.345/01DE-35"_qs);
  EXPECT_EQ(CNPJComMascara(u"00000000000191"_qs), u"00.000.000/0001-91"_qs);
}

} // namespace
