// Text, field, mask and password routines.
#include "app/Texto.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Feeds literal inputs to the text helpers and compares whole results, so padding, blanks and
// letter case all count. Routines with many edge cases are driven by tables walked in a loop, with
// the input streamed into the failure message to identify the row. The tests share no state and
// can run in any order; one also reads an XML document below EIS_FIXTURES_DIR.
struct TCasoCampo
{
  const char* sTexto;
  int iCampo;
  char cSeparador;
  const char* sEsperado;
};

TEST(Texto, ExtraiCampoContaCamposDesdeUm)
{
  // An empty field and a field past the end look the same to the caller: in "a;b;;d" field 3 lies
  // between two separators and field 5 does not exist, yet both give "".
  const TCasoCampo casos[] = {
      {"a;b;;d", 1, ';', "a"}, {"a;b;;d", 3, ';', ""}, {"a;b;;d", 4, ';', "d"},
      {"a;b;;d", 5, ';', ""},  {"a;b;;d", 0, ';', ""}, {"sem", 1, ';', "sem"},
      {"x=1 ", 2, '=', "1 "},  {";", 2, ';', ""},      {"", 1, ';', ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ExtraiCampo(QString::fromUtf8(c.sTexto), c.iCampo, QChar(c.cSeparador)), QString::fromUtf8(c.sEsperado))
        << c.sTexto << " campo " << c.iCampo;
}

TEST(Texto, PreenchimentoEAlinhamento)
{
  EXPECT_EQ(CompletaCampo("12345", "N", 3), "123");
  EXPECT_EQ(CompletaCampo("12", "N", 3), "012");
  EXPECT_EQ(CompletaCampo("ab", "A", 4), "ab  ");
  EXPECT_EQ(CompletaString("123", 6, true, QChar(u'0')), "000123");
  EXPECT_EQ(CompletaString("123", 6, false, QChar(u'0')), "123000");
  // Overflow cuts from the right even when the fill goes on the left, so seven digits at width 4
  // keep "1234", not the last four.
  EXPECT_EQ(CompletaString("1234567", 4, true, QChar(u'0')), "1234");
  EXPECT_EQ(CompletaString("", 3, true, QChar(u'0')), "000");
  EXPECT_EQ(CompletaString("7", 3, true, QChar()), "  7");
  EXPECT_EQ(FormataCampo("ab", 5, QChar(u'R')), "   ab");
  EXPECT_EQ(FormataCampo("ab", 5, QChar(u'd')), "   ab");
  EXPECT_EQ(FormataCampo("ab", 5, QChar(u'L')), "ab   ");
  EXPECT_EQ(FormataCampo("abcdef", 3, QChar(u'L')), "abc");
  EXPECT_EQ(TiraVirgulasExtremas("  ,1,2,  "), "1,2");
  // At most one comma goes from each end, so the second leading one in ",,1," stays.
  EXPECT_EQ(TiraVirgulasExtremas(",,1,"), ",1");
}

TEST(Texto, AplicaMascara)
{
  // A mask of 9s fills from the right and pads with blanks: "123" takes the last three positions
  // and the point is kept. With 0s the padding is zeros, and a minus sign stays in front of them.
  EXPECT_EQ(AplicaMascara("123", "999.999"), "   .123");
  EXPECT_EQ(AplicaMascara("-5", "000"), "-05");
  EXPECT_EQ(AplicaMascara("42", "0000"), "0042");
  EXPECT_EQ(AplicaMascara("12345678000195", "##.###.###/####-##"), "12.345.678/0001-95");
  // Masks of # fill from the left instead, so the unused last position becomes the trailing space.
  EXPECT_EQ(AplicaMascara("123", "##-##"), "12-3 ");
  EXPECT_EQ(AplicaMascara("123", "AB"), "AB");
}

TEST(Texto, Limpeza)
{
  EXPECT_EQ(TiraPontuacao("12.345.678/0001-95 a,b:c\\d"), "12345678000195 abcd");
  EXPECT_EQ(TiraEspacos(" a b  c "), "abc");
  EXPECT_EQ(TiraEspacosDuplos("  a   b  ", false), " a b ");
  EXPECT_EQ(TiraEspacosDuplos("  a   b  ", true), "a b");
  QString s = "aaaa";
  SubstituiTexto("aa", "b", s);
  EXPECT_EQ(s, "bb");
  s = "xyz";
  SubstituiTexto("q", "b", s);
  EXPECT_EQ(s, "xyz");
  // Counting allows overlap, unlike SubstituiTexto: "aa" starts at positions 0, 1 and 2 of "aaaa",
  // while the replacement above finds only two separate matches.
  EXPECT_EQ(ContaOcorrencias("aaaa", "aa"), 3);
  EXPECT_EQ(ContaOcorrencias("1;2;3", ";"), 2);
  EXPECT_EQ(ContaOcorrencias("", ";"), 0);
  EXPECT_EQ(ContaOcorrencias("abc", ""), 0);
  EXPECT_TRUE(EhVerdadeiro("True"));
  EXPECT_FALSE(EhVerdadeiro("true"));
  EXPECT_FALSE(EhVerdadeiro("True "));
  EXPECT_TRUE(MarcaFiatLeap("LEAP", false));
  EXPECT_FALSE(MarcaFiatLeap("FIAT", false));
  EXPECT_TRUE(MarcaFiatLeap("FIAT", true));
}

TEST(Texto, MaiusculaAcentuadaSoMudaLetras)
{
  EXPECT_EQ(MaiusculaAcentuada("ação é ü"), "AÇÃO É Ü");
  // In Latin-1 the division sign sits 32 above the multiplication sign, the same distance as
  // between small and capital letters, so a plain offset would change it.
  EXPECT_EQ(MaiusculaAcentuada("2÷1 ÷"), "2÷1 ÷");
  EXPECT_EQ(MaiusculaAcentuada("ABC-1"), "ABC-1");
}

TEST(Texto, NormalizaTextoGuardaOComprimento)
{
  EXPECT_EQ(NormalizaTexto("Razão Social"), "Razao Social");
  EXPECT_EQ(NormalizaTexto("Ação/Código(1)"), "Acao/Codigo(1)");
  // Each character with no replacement becomes one space, so five characters in give five out and
  // later positions do not shift.
  EXPECT_EQ(NormalizaTexto("è#ü\t€"), "     ");
  EXPECT_EQ(NormalizaTexto("ÁÉÍÓÚÇ"), "AEIOUC");
}

TEST(Texto, TrocaCaracteresEspeciais)
{
  struct TCaso
  {
    const char* sTexto;
    const char* sExtras;
    bool bEComercial;
    const char* sEsperado;
  };
  // "Ã§" and "Ãº" are the UTF-8 bytes of ç and ú read as Windows-1252. Such pairs must be
  // recognised before single characters: "º" alone becomes "o", which would turn "MÃºsica" into
  // "MAosica".
  const TCaso casos[] = {
      {"Ação", "", false, "Acao"},
      {"A & B", "", false, "A e B"},
      {"A & B", "", true, "A & B"},
      {"\tTexto\n", "", false, "Texto"},
      {"D'Ávila", "", false, "D\"Avila"},
      {"1ª 2º ÑÖÜ ñöü €5", "", false, "1a 2o NOU nou  5"},
      {"AÃ§Ã£o MÃºsica Ã‡", "", false, "Acao Musica C"},
      {"10% ~ ´", "", false, "10%"},
      {"50% ~x", "~", false, "50% ~x"},
      {"preço ç", "ç", false, "preço ç"},
      {"→", "", false, ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(TrocaCaracteresEspeciais(QString::fromUtf8(c.sTexto), QString::fromUtf8(c.sExtras), c.bEComercial),
              QString::fromUtf8(c.sEsperado))
        << c.sTexto;
  EXPECT_EQ(TiraAcentos("São Paulo & Cia"), "Sao Paulo e Cia");
}

TEST(Texto, ExtraiTagXML)
{
  const QString sXML = "<ret><outro>x</outro><prot><cStat>100</cStat><xMotivo>Autorizado</xMotivo></prot></ret>";
  EXPECT_EQ(ExtraiTagXML(sXML, "cStat", false), "100");
  EXPECT_EQ(ExtraiTagXML(sXML, "cStat", true), "<cStat>100</cStat>");
  const QString sNs2 = "<ns2:ret><ns2:cStat>100</ns2:cStat></ns2:ret>";
  EXPECT_EQ(ExtraiTagXML(sNs2, "cStat", false), "100");
  EXPECT_EQ(ExtraiTagXML(sNs2, "cStat", true), "<ns2:cStat>100</ns2:cStat>");
  EXPECT_EQ(ExtraiTagXML(sXML, "nProt", false), "");
  EXPECT_EQ(ExtraiTagXML(sXML, "nProt", true), "");
  // An element that is never closed gives "", like a missing one, not the text up to the end.
  EXPECT_EQ(ExtraiTagXML("<a><cStat>1", "cStat", false), "");
  EXPECT_EQ(ExtraiTagXML("<a><cStat>1", "cStat", true), "");
  EXPECT_EQ(ExtraiTagXML("<NFe versao=\"4.00\"><infNFe/></NFe>", "NFe", false), "<infNFe/>");
}

TEST(Texto, ExtraiTagXMLDeDocumentoReal)
{
  QFile f(QStringLiteral(EIS_FIXTURES_DIR "/samples/distribution/docZip_NSU201_procNFe_v4.00.xml"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString sXML = QString::fromUtf8(f.readAll());
  const QString sNFe = ExtraiTagXML(sXML, "NFe", true);
  EXPECT_TRUE(sNFe.startsWith("<NFe xmlns="));
  EXPECT_TRUE(sNFe.endsWith("</NFe>"));
  EXPECT_FALSE(sNFe.contains("protNFe"));
  EXPECT_EQ(ExtraiTagXML(sXML, "nfeProc", true), sXML.trimmed());
  EXPECT_EQ(ExtraiTagXML(sXML, "cUF", false), "35");
}

TEST(Texto, ValidaCNPJ)
{
  // Short input is taken with leading zeros, so "0191" equals "00000000000191". In the first row
  // the weighted sum of twelve digits is 102, remainder 3 by 11, giving 8; with that digit the sum
  // is 120, remainder 10, giving 1.
  const std::pair<const char*, bool> casos[] = {
      {"11222333000181", true},
      {"11222333000182", false},
      {"0191", true},
      {"00000000000191", true},
      {"11.222.333/0001-81", false},
      {"112223330001811", false},
      {"1122233300018A", false},
      // The alphanumeric CNPJ's published example, 12.ABC.345/01DE-35: letters count as their
      // code minus 48, in the first twelve characters only.
      {"12ABC34501DE35", true},
      {"12ABC34501DE36", false},
      {"12ABC34501DE34", false},
      {"12abc34501de35", false},
      {"12.ABC.345/01DE-35", false},
  };
  for (const auto& [sCNPJ, bValido] : casos)
    EXPECT_EQ(ValidaCNPJ(sCNPJ), bValido) << sCNPJ;
}

TEST(Texto, ChaveAcessoValida)
{
  // The CNPJ fills characters 7 to 20 of the 44, and letters are accepted only in its first
  // twelve.
  const std::pair<const char*, bool> casos[] = {
      {"41170706117473000150550010000463201612756527", true},
      {"41170712ABC34501DE35550010000463201612756521", true},
      {"41170712ABC34501DEF5550010000463201612756521", false}, // a letter in a check digit of the CNPJ
      {"4117A712ABC34501DE35550010000463201612756521", false}, // before the CNPJ
      {"41170712ABC34501DE355500100004632016127565B1", false}, // after it
      {"41170712abc34501de35550010000463201612756521", false}, // lower case
      {"4117070611747300015055001000046320161275652", false},  // 43 characters
      {"", false},
  };
  for (const auto& [sChave, bValida] : casos)
    EXPECT_EQ(ChaveAcessoValida(QString::fromLatin1(sChave)), bValida) << sChave;
}

TEST(Texto, ForcaSenha)
{
  // By the scores noted, each character class adds 20, and length adds 10 at 7 characters and 20
  // at 8. "Abcde1!x" thus reaches 20 + 80 = 100 and level 2, while six characters give 0 even with
  // all four classes.
  const std::pair<const char*, int> casos[] = {
      {"Ab1!x.", 0},   // 6 characters
      {"Abcde1!x", 2}, // 8 characters of every class
      {"abcdefg1", 0}, // score 60
      {"abcDefg1", 1}, // score 80
      {"abcDef1", 1},  // 7 characters: 10 + 60 = 70
      {"Senh@¨12", 2},
  };
  for (const auto& [sSenha, iForca] : casos)
    EXPECT_EQ(ForcaSenha(QString::fromUtf8(sSenha)), iForca) << sSenha;
  EXPECT_TRUE(TemCaractereEspecial(QString::fromUtf8("a¨")));
  EXPECT_FALSE(TemCaractereEspecial("abc1"));
}

} // namespace
