/*
 * Checks the helpers that validate and format chassis numbers, postal codes, DN numbers, CNPJ/CPF
 * and year-month texts, first as free functions and then through methods of TdmFuncoesGerais. The
 * free functions get all they need as arguments, so their tests are mostly tables run in a loop
 * that prints the failing input. The methods read brand and brand type from the application object
 * con.Apl(), so tests that depend on them set them just before the call. Dialogs are recorded in
 * dialogo.Mensagens, which keeps growing until a test clears it.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

#include "modules/funcoes/Validacoes.h"

#include <stdexcept>

namespace {

// One row of the chassis table. Both texts go through fromLatin1, so they must stay plain ASCII;
// other symbols are tested in a separate loop with char16_t literals.
struct TCasoChassi
{
  const char* pChassi;
  const char* pTipoMarca;
  int iEsperado;
};

// Needs a name other than Validacoes: GoogleTest does not let one suite mix TEST and TEST_F, and
// the plain tests already use that name.
class ValidacoesModulo : public FuncoesGeraisTeste
{};

} // namespace

TEST(Validacoes, ChassiComprimentoECaracteres)
{
  // The expected codes are 0 for accepted, 2 for a length other than 17 and 3 for a forbidden
  // character. The rows for 3 have a 16-character stem plus one symbol, so the length is right and
  // the symbol alone decides. An empty brand type is checked like "A".
  const TCasoChassi aCasos[] = {
      {"9BWZZZ377VT004251", "A", 0},
      {"9bwzzz377vt004251", "A", 0}, // letters of any case
      {"1M8GDM9AXKP042788", "A", 0}, // a right check digit (X) ...
      {"1M8GDM9A1KP042788", "A", 0}, // ... and a wrong one: no check digit is computed
      {"9BWZZZ377VT00425", "A", 2},  // 16 characters
      {"9BWZZZ377VT0042511", "A", 2},
      {"", "A", 2},
      {"9BWZZZ377VT00425-", "A", 3},
      {"9BWZZZ377VT00425 ", "A", 3},
      {"9BWZZZ377VT00425.", "A", 3},
      {"9BWZZZ377VT00425/", "A", 3},
      {"9BWZZZ377VT00425@", "A", 3},
      {"9BWZZZ377VT00425`", "A", 3},
      {"9BWZZZ377VT00425_", "A", 3},
      {"9BWZZZ377VT00425|", "A", 3},
      {"abc", "T", 0}, // brand types Q and T are not checked
      {"9BWZZZ377VT00425-", "Q", 0},
      {"abc", "", 2},
  };
  for (const TCasoChassi& c : aCasos)
    EXPECT_EQ(ChassiValido(QString::fromLatin1(c.pChassi), QString::fromLatin1(c.pTipoMarca)), c.iEsperado)
        << c.pChassi << " " << c.pTipoMarca;
  // Symbols outside ASCII of the forbidden list.
  for (const char16_t* pSimbolo : {u"\u00B0", u"\u00AA", u"\u00A7", u"\u00A8", u"\u00B4"})
    EXPECT_EQ(ChassiValido(u"9BWZZZ377VT00425"_qs + QString::fromUtf16(pSimbolo), u"A"_qs), 3);
  // An accented letter is not among them.
  EXPECT_EQ(ChassiValido(u"9BWZZZ377VT00425Ç"_qs, u"A"_qs), 0);
}

TEST(Validacoes, CEPPorEstado)
{
  struct TCaso
  {
    // A number, so leading zeros are lost: 01000-001 is written 1000001.
    int iCep;
    const char* pUF;
    bool bValido;
  };
  // The rows sit on both sides of the range limits, and both ends of a range belong to it. AM has
  // a hole that belongs to RR: 69299999 and 69400000 are AM, 69300000 is not. GO likewise
  // surrounds part of DF: 72800000 and 73700000 are GO, 73699999 is DF. EX takes numbers from the
  // ranges of other states, while an unknown state such as XX is refused.
  const TCaso aCasos[] = {
      {1000001, "SP", true},   {1000000, "SP", false},  {0, "SP", false},        {-5, "SP", false},
      {19999999, "SP", true},  {20000000, "SP", false}, {20000000, "RJ", true},  {28999999, "RJ", true},
      {29000000, "RJ", false}, {99999999, "RS", true},  {69300000, "RR", true},  {69300000, "AM", false},
      {69299999, "AM", true},  {69400000, "AM", true},  {72800000, "DF", false}, {72800000, "GO", true},
      {73699999, "DF", true},  {73700000, "GO", true},  {76800000, "RO", true},  {78899999, "MT", true},
      {78900000, "MT", false}, {68900000, "AP", true},  {68899999, "PA", true},  {1000001, "EX", true},
      {99999999, "EX", true},  {1000000, "EX", false},  {20000000, "XX", false}, {123456789, "SP", false},
  };
  for (const TCaso& c : aCasos)
    EXPECT_EQ(ChecaCEP(c.iCep, QString::fromLatin1(c.pUF)), c.bValido) << c.iCep << " " << c.pUF;

  EXPECT_EQ(FaixaCEPValidos(u"SP"_qs), u"01000-000 a 19999-999"_qs);
  // A state with two ranges gets both in one text, joined by " e ". EX gives an empty text and an
  // unknown state a fixed message, so a caller can tell them apart.
  EXPECT_EQ(FaixaCEPValidos(u"AM"_qs), u"69000-000 a 69299-999 e 69400-000 a 69899-999"_qs);
  EXPECT_EQ(FaixaCEPValidos(u"GO"_qs), u"72800-000 a 72999-999 e 73700-000 a 76799-999"_qs);
  EXPECT_EQ(FaixaCEPValidos(u"EX"_qs), QString());
  EXPECT_EQ(FaixaCEPValidos(u"ZZ"_qs), u"Intervalo não definido"_qs);
}

TEST(Validacoes, NumeroDNPorMarca)
{
  // The expected texts are put together from these pieces, so the line break, the indent and the
  // trailing blank of each one count in the comparison.
  const QString sInicio9 = u"\n    Código DN deve começar com dígito 9. "_qs;
  const QString sInicio7 = u"\n    Código DN deve começar com dígito 7. "_qs;
  const QString sInicio8 = u"\n    Código DN deve começar com dígito 8. "_qs;
  const QString sCodigo = u"\n    Código DN "_qs;
  const QString sDigito = u"\n    Digito DN "_qs;
  // The caller's tail, which is repeated after each problem and not just once at the end.
  const QString s = u"[Aba]"_qs;
  struct TCaso
  {
    const char* pNumero;
    const char* pDigito;
    const char* pMarca;
    QString sEsperado;
  };
  // Problems add up in a fixed order: first digit, missing code, missing check digit. For example,
  // "812345" without digit for FIAT gives the first-digit text and then the digit text. An empty
  // LEAP number fails both the first-digit rule and the code rule, whereas an empty PEUG number
  // gets no message about its final letter.
  const TCaso aCasos[] = {
      {"812345", "", "FIAT", sInicio9 + s + sDigito + s},
      {"812345", "", "fiat", sInicio9 + s + sDigito + s}, // the brand is upper-cased
      {"912345", "1", "FIAT", QString()},
      {"612345", "1", "JEEP", sInicio7 + s},
      {"612345", "1", "CHRY", sInicio7 + s},
      {"712345", "1", "CHRY", QString()},
      {"812345", "", "LEAP", QString()}, // LEAP needs no digit
      {"", "", "LEAP", sInicio8 + s + sCodigo + s},
      {"1234P", "1", "PEUG", QString()},
      {"1234", "1", "PEUG", u"\n    Código DN SINCOM deve terminar com a letra \"P\". "_qs + s},
      {"", "", "PEUG", sCodigo + s + sDigito + s},
      {"1234P", "1", "CITR", u"\n    Código DN SINCOM deve terminar com a letra \"C\". "_qs + s},
      {"1234C", "1", "CITR", QString()},
      {"", "", "FORD", sCodigo + s + sDigito + s},
      {"123", "", "FORD", sDigito + s},
  };
  for (const TCaso& c : aCasos)
    EXPECT_EQ(ProblemasNumeroDN(QString::fromLatin1(c.pNumero), QString::fromLatin1(c.pDigito),
                                QString::fromLatin1(c.pMarca), s),
              c.sEsperado)
        << c.pNumero << " " << c.pMarca;
}

TEST(Validacoes, DigitoInicialDoNumeroDN)
{
  // Blanks are trimmed and a leading zero goes before the brand digit is looked at: "0712345"
  // becomes "712345" and then "12345". A leading 8 is removed as well, but a 9 stays.
  EXPECT_EQ(ExtraiDigito7DoNumeroDN(u"0712345"_qs), u"12345"_qs); // the zero and then the 7
  EXPECT_EQ(ExtraiDigito7DoNumeroDN(u" 812345 "_qs), u"12345"_qs);
  EXPECT_EQ(ExtraiDigito7DoNumeroDN(u"912345"_qs), u"912345"_qs);
  EXPECT_EQ(ExtraiDigito7DoNumeroDN(u"  "_qs), QString());
  // A letter inside the number raises an exception, unlike blank input, which gives an empty text.
  EXPECT_THROW(ExtraiDigito7DoNumeroDN(u"12A45"_qs), std::invalid_argument);

  // The name in the second argument selects the digit to put in front: 7 for CHR_PARAMETROS, 8 for
  // LEAPMOTOR, none for FOR_PARAMETRO. Blanks are trimmed in each case.
  EXPECT_EQ(IncluiDigito7NoNumeroDN(u" 12345 "_qs, u"CHR_PARAMETROS"_qs), u"712345"_qs);
  EXPECT_EQ(ExtraiDigito7DoNumeroDN(IncluiDigito7NoNumeroDN(u" 12345 "_qs, u"CHR_PARAMETROS"_qs)), u"12345"_qs);
  EXPECT_EQ(IncluiDigito7NoNumeroDN(u"12345"_qs, u"LEAPMOTOR"_qs), u"812345"_qs);
  EXPECT_EQ(IncluiDigito7NoNumeroDN(u" 12345"_qs, u"FOR_PARAMETRO"_qs), u"12345"_qs);

  // Padding to six places needs both the switch and a brand that uses it; FORD does not. A number
  // already longer than six is not cut.
  EXPECT_EQ(FormataNumeroDN(u"123"_qs, true, u"JEEP"_qs), u"000123"_qs);
  EXPECT_EQ(FormataNumeroDN(u"123"_qs, true, u"FIAT"_qs), u"000123"_qs);
  EXPECT_EQ(FormataNumeroDN(u"123"_qs, false, u"JEEP"_qs), u"123"_qs);
  EXPECT_EQ(FormataNumeroDN(u"123"_qs, true, u"FORD"_qs), u"123"_qs);
  EXPECT_EQ(FormataNumeroDN(u"1234567"_qs, true, u"LEAP"_qs), u"1234567"_qs);
}

TEST(Validacoes, PontuacaoDeCNPJECPF)
{
  struct TCaso
  {
    const char* pEntrada;
    const char* pEsperado;
  };
  // Short input is padded on the left to 11 digits, so "1234" becomes 00000001234 and then
  // 000.000.012-34. Punctuation is dropped before the digits are grouped, which makes formatting a
  // formatted text harmless. Blank input stays empty and does not turn into zeros.
  const TCaso aCasos[] = {
      {"11222333000181", "011.222.333/0001-81"}, // 14 digits: 15 with a leading zero
      {"12345678909", "123.456.789-09"},
      {"1234", "000.000.012-34"},
      {"123.456.789-09", "123.456.789-09"}, // already formatted
      {"011.222.333/0001-81", "011.222.333/0001-81"},
      {"   ", ""},
      {"1122233300018199", "112.223.330/0018-19"}, // longer than 15: its first 15
      {" 12345678909 ", "123.456.789-09"},
  };
  for (const TCaso& c : aCasos)
    EXPECT_EQ(FormataCNPJCPF(QString::fromLatin1(c.pEntrada)), QString::fromLatin1(c.pEsperado)) << c.pEntrada;
}

TEST(Validacoes, AnoMesECaracteres)
{
  // The result is the problem text, so an empty result means accepted. "24-03" fails because its
  // hyphen is not the fifth character.
  EXPECT_EQ(ValidarFormatoAnoMes(u"2024-03"_qs), QString());
  EXPECT_EQ(ValidarFormatoAnoMes(QString()), QString());
  EXPECT_EQ(ValidarFormatoAnoMes(u"2024-"_qs), QString()); // only the hyphen is examined
  EXPECT_EQ(ValidarFormatoAnoMes(u"202403"_qs), u"Formato inválido [202403].\rO formato correto é AAAA-MM"_qs);
  EXPECT_EQ(ValidarFormatoAnoMes(u"2024/03"_qs), u"Formato inválido [2024/03].\rO formato correto é AAAA-MM"_qs);
  EXPECT_EQ(ValidarFormatoAnoMes(u"24-03"_qs), u"Formato inválido [24-03].\rO formato correto é AAAA-MM"_qs);

  // The whole brand must match, in upper case: "fiat" and "QVA" are refused. ProblemasNumeroDN
  // differs here, as it accepts a brand in lower case.
  for (const char16_t* pMarca : {u"LEAP", u"FIAT", u"CHRY", u"JEEP", u"PEUG", u"CITR", u"QV"})
    EXPECT_TRUE(ValidaMarca(QString::fromUtf16(pMarca)));
  for (const char16_t* pMarca : {u"FORD", u"", u"fiat", u"QVA"})
    EXPECT_FALSE(ValidaMarca(QString::fromUtf16(pMarca)));

  struct TCaso
  {
    // The helpers share this signature, which lets one loop run them all. Another helper of the
    // same form needs just a new row.
    QString (*pFuncao)(const QString&);
    const char* pEntrada;
    const char* pEsperado;
  };
  // RetiraZeros removes leading zeros but keeps the last one, so "000" gives "0" and not an empty
  // text. "A00" shows that zeros after another character stay.
  const TCaso aCasos[] = {
      {RetiraZeros, "000", "0"},
      {RetiraZeros, "00120", "120"},
      {RetiraZeros, "", ""},
      {RetiraZeros, "0", "0"},
      {RetiraZeros, "A00", "A00"},
      {RetiraBarras, "01/02/2024", "01022024"},
      {RetiraEspacos, " A B  C ", "ABC"},
      {RetiraPontos, "1.234.567", "1234567"},
      {Retiratraco, "123-45-6", "123456"},
  };
  for (const TCaso& c : aCasos)
    EXPECT_EQ(c.pFuncao(QString::fromLatin1(c.pEntrada)), QString::fromLatin1(c.pEsperado)) << c.pEntrada;
}

TEST_F(ValidacoesModulo, RegrasDaMarcaDaRevenda)
{
  // The same text "x" gives 0 or 2 depending on the brand type set just before, which shows that
  // the method reads it at each call.
  TdmFuncoesGerais& f = Funcoes();
  con.Apl().SetTipoMarca(u"T"_qs);
  EXPECT_EQ(f.ChassiValido(u"x"_qs), 0);
  con.Apl().SetTipoMarca(u"A"_qs);
  EXPECT_EQ(f.ChassiValido(u"x"_qs), 2);

  con.Apl().SetMarca(u"JEEP"_qs);
  EXPECT_TRUE(f.ValidaMarca());
  // The digit "9" passed along does not appear in the result; just the number is padded.
  EXPECT_EQ(f.FormataNumeroDN(u"42"_qs, u"9"_qs, true), u"000042"_qs);
  con.Apl().SetMarca(u"FORD"_qs);
  EXPECT_FALSE(f.ValidaMarca());
  EXPECT_EQ(f.FormataNumeroDN(u"42"_qs, u"9"_qs, true), u"42"_qs);
}

TEST_F(ValidacoesModulo, NumeroDNMostradoSoParaAsMarcasQueOExigem)
{
  TdmFuncoesGerais& f = Funcoes();
  const QString sProblemas = u"\n    Código DN deve começar com dígito 9. \n    Digito DN "_qs;

  // A FIAT number checked by a FORD dealership: returned, not shown.
  con.Apl().SetMarca(u"FORD"_qs);
  // The tail is empty here, so the two problem texts follow each other directly, as in sProblemas.
  EXPECT_EQ(f.ValidarNumeroDN(u"812345"_qs, QString(), u"FIAT"_qs, true, QString()), sProblemas);
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());

  // With one of these dealership brands the FIAT number's problems are shown as well as returned.
  // Clearing the list in each pass keeps the expected size at 1.
  for (const char16_t* pMarcaRevenda : {u"FIAT", u"LEAP"}) {
    dialogo.Mensagens.clear();
    con.Apl().SetMarca(QString::fromUtf16(pMarcaRevenda));
    EXPECT_EQ(f.ValidarNumeroDN(u"812345"_qs, QString(), u"FIAT"_qs, true, QString()), sProblemas);
    ASSERT_EQ(dialogo.Mensagens.size(), 1);
    EXPECT_EQ(dialogo.Mensagens[0].sMensagem, u"Informações Obrigatórias no Módulo: "_qs + sProblemas);
    EXPECT_EQ(dialogo.Mensagens[0].Tipo, mtWarning);
    EXPECT_EQ(dialogo.Mensagens[0].Botoes, TMsgDlgButtons(mbOK));
  }

  // Without the switch, or without problems, nothing is shown.
  dialogo.Mensagens.clear();
  EXPECT_FALSE(f.ValidarNumeroDN(u"812345"_qs, QString(), u"FIAT"_qs, false, QString()).isEmpty());
  EXPECT_EQ(f.ValidarNumeroDN(u"912345"_qs, u"1"_qs, u"FIAT"_qs, true, QString()), QString());
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());

  // JEEP, CHRY and PEUG numbers are shown whatever the dealership's brand.
  con.Apl().SetMarca(u"FORD"_qs);
  // The result is ignored because this call is about the dialog, whose text must end with the
  // caller's tail.
  f.ValidarNumeroDN(u"1234"_qs, u"1"_qs, u"PEUG"_qs, true, u" (Peugeot)"_qs);
  ASSERT_EQ(dialogo.Mensagens.size(), 1);
  EXPECT_EQ(
      dialogo.Mensagens[0].sMensagem,
      u"Informações Obrigatórias no Módulo: \n    Código DN SINCOM deve terminar com a letra \"P\".  (Peugeot)"_qs);
}

TEST_F(ValidacoesModulo, CampoComCaracteresProibidos)
{
  TdmFuncoesGerais& f = Funcoes();
  EXPECT_FALSE(f.ProcuraStringEmString(u"ABC"_qs, u";"_qs));
  // An empty search text counts as not found, so no dialog appears.
  EXPECT_FALSE(f.ProcuraStringEmString(u"ABC"_qs, QString()));
  EXPECT_TRUE(dialogo.Mensagens.isEmpty());
  EXPECT_TRUE(f.ProcuraStringEmString(u"AB;C"_qs, u";"_qs));
  EXPECT_TRUE(f.ProcuraStringEmString(u"A<>B"_qs, u"<>"_qs));
  EXPECT_EQ(Mensagens(), QStringList({u"Campo não pode conter o(s) caracter(es) [;]."_qs,
                                      u"Campo não pode conter o(s) caracter(es) [<>]."_qs}));
  // Reads the recorded dialog itself, since Mensagens() returns just the texts and not the dialog
  // type.
  EXPECT_EQ(dialogo.Mensagens[0].Tipo, mtWarning);
}
