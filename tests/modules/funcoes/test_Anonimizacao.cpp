/*
 * Checks how personal data is masked for each vehicle brand: addresses, names, CPF and CNPJ,
 * phones, plates and chassis. Most tests hold a table of cases and pass it to Confere, which calls
 * the free function RetornaAnonimizado and compares the texts. The brand and its type travel with
 * every row there, so those tests need no application state. The last test goes through the module
 * object instead, which takes brand and type from the application held by con.
 */
#include "tests/modules/funcoes/FuncoesGeraisTeste.h"

#include "modules/funcoes/Anonimizacao.h"

namespace {

// Rows are filled by position, so the order of the fields matters. The value and the expected text
// are read as UTF-8, the brand and its type as Latin-1.
struct TCaso
{
  TTipoCampoAnonimizacao eTipo;
  const char* pMarca;
  const char* pTipoMarca;
  const char* pValor;
  const char* pEsperado;
};

// Walks the half-open range from pInicio up to, but not including, pFim. EXPECT_EQ lets the
// remaining rows run after a failure, and the streamed text tells which row failed.
void Confere(const TCaso* pInicio, const TCaso* pFim)
{
  for (const TCaso* c = pInicio; c != pFim; ++c)
    EXPECT_EQ(RetornaAnonimizado(QString::fromUtf8(c->pValor), c->eTipo, QString::fromLatin1(c->pMarca),
                                 QString::fromLatin1(c->pTipoMarca)),
              QString::fromUtf8(c->pEsperado))
        << c->eTipo << " " << c->pMarca << "/" << c->pTipoMarca << " " << c->pValor;
}

class AnonimizacaoModulo : public FuncoesGeraisTeste
{};

} // namespace

TEST(Anonimizacao, EnderecoENomes)
{
  const TCaso aCasos[] = {
      {tcaEndereco, "QV", "A", "Rua das Flores, 10", ""},
      {tcaEndereco, "QV", "B", "Rua das Flores, 10", "Rua das Flores, 10"},
      {tcaEndereco, "HLVS", "A", "Rua das Flores, 10", "Rua das Flores, 10"},
      {tcaNomes, "QV", "A", "JOAO DA SILVA", "JOAO"},
      {tcaNomes, "QV", "A", "JOAO", "JOAO"},
      {tcaNomes, "LEAP", "A", "JOAO DA SILVA", "JOAO D"},
      {tcaNomes, "LEAP", "", "MARIA", "MARIA"},
      {tcaNomes, "FORD", "A", "JOAO DA SILVA", "JOAO DA SILVA"},
  };
  Confere(std::begin(aCasos), std::end(aCasos));
}

TEST(Anonimizacao, CPFECNPJ)
{
  // Worked rows: "345678901" has nine digits and is padded to "00345678901", which gives "003",
  // six "*" and "01". A CNPJ in the same format also shrinks to 11 characters. Under QV with type
  // A, 14 digits come out as 15 positions with a 0 in front. For LEAP, "1234" ends before position
  // 5, so nothing is masked.
  const TCaso aCasos[] = {
      // HLVS, BRSK, BSK: 11 characters, three first, six "*", two last.
      {tcaCPF, "HLVS", "", "12345678901", "123******01"},
      {tcaCPF, "BRSK", "", "123.456.789-01", "123******01"},
      {tcaCPF, "BSK", "", "345678901", "003******01"}, // zeros in front up to 11
      {tcaCPF, "HLVS", "", "11.222.333/0001-81", "112******81"},
      // LEAP: positions 5, 6, 7, 13 and 14 of the text as it is.
      {tcaCPF, "LEAP", "", "123.456.789-01", "123.***.789-**"},
      {tcaCPF, "LEAP", "", "1234", "1234"},
      // QV with type A: all but the last four as X, then the CPF or CNPJ punctuation.
      {tcaCPF, "QV", "A", "12345678901", "XXX.XXX.X89-01"},
      {tcaCPF, "QV", "A", "123.456.789-01", "XXX.XXX.X89-01"},
      {tcaCPF, "QV", "A", "11222333000181", "0XX.XXX.XXX/XX01-81"},
      {tcaCPF, "QV", "B", "12345678901", "12345678901"},
      {tcaCPF, "FORD", "A", "123.456.789-01", "123.456.789-01"},
  };
  Confere(std::begin(aCasos), std::end(aCasos));
}

TEST(Anonimizacao, Telefones)
{
  // The area code and punctuation are dropped first: FORD shows the bare "998765432". Nine digits
  // then mask three in front and eight mask two, so "99876-5432" gives "XXX76-54XX" and
  // "3333-4444" gives "XX33-44XX".
  const TCaso aCasos[] = {
      {tcaFoneCelular, "BRSK", "", "(51) 99876-5432", "XXX76-54XX"},
      {tcaFoneCelular, "HLVS", "", "(51) 3333-4444", "XX33-44XX"},
      {tcaFoneCelular, "BSK", "", "3333 4444", "XX33-44XX"},
      {tcaFoneCelular, "QV", "A", "(51) 99876-5432", "XXXXX-5432"},
      {tcaFoneCelular, "QV", "A", "(51) 3333-4444", "XXXX-4444"},
      {tcaFoneCelular, "FORD", "", "(51) 99876-5432", "998765432"},
      {tcaFoneCelular, "QV", "A", "XXXXX-54XX", ""}, // already masked
      {tcaFoneCelular, "FORD", "", "", ""},
  };
  Confere(std::begin(aCasos), std::end(aCasos));
}

TEST(Anonimizacao, PlacasEChassis)
{
  // A masked plate keeps its last four characters and gets a hyphen even when the input had a
  // blank. A masked chassis keeps its length of 17: two characters, twelve "*", the 15th and 16th,
  // and one "*".
  const TCaso aCasos[] = {
      {tcaPlacaVeiculo, "LEAP", "", "ABC-1234", "***-1234"},
      {tcaPlacaVeiculo, "QV", "A", "ABC 1D23", "***-1D23"},
      {tcaPlacaVeiculo, "QV", "B", "ABC-1234", "ABC-1234"},
      {tcaPlacaVeiculo, "FORD", "", "ABC1234", "ABC1234"},
      {tcaChassi, "HLVS", "", "9BWZZZ377VT004251", "9B************25*"},
      {tcaChassi, "BRSK", "", "9BWZZZ377VT004251", "9B************25*"},
      {tcaChassi, "QV", "A", "9BWZZZ377VT004251", "9BWZZZ377VT004251"},
      {tcaChassi, "FORD", "", "9BWZZZ377VT004251", "9BWZZZ377VT004251"},
  };
  Confere(std::begin(aCasos), std::end(aCasos));
}

TEST(Anonimizacao, NomeEPlacaDosMontadores)
{
  struct TCasoNome
  {
    const char* pNome;
    const char* pMarca;
    const char* pEsperado;
  };
  // In the AUDI rows the part after the first name yields no more than three characters besides
  // blanks, so "MARIA" becomes "***" and the length of the surname is not shown.
  const TCasoNome aCasos[] = {
      {"JOAO DA SILVA", "AUDI", "JOAO ** *"},
      {"ANA MARIA", "AUDI", "ANA ***"},
      {"JOSÉ Á1B", "AUDI", "JOSÉ Á**"}, // accented letters are copied
      {"JOAO", "AUDI", "JOAO"},
      {"JOAO DA SILVA", "MBB", "JOAO S."},
      {"   JOAO DA SILVA", "MBB", "JOAO S."}, // leading blanks ignored
      {"JOAO", "MBB", "JOAO"},
      {"JOAO DA SILVA", "FORD", "JOAO"},
  };
  for (const TCasoNome& c : aCasos)
    EXPECT_EQ(AjustaNomeClienteLGPD(QString::fromUtf8(c.pNome), QString::fromLatin1(c.pMarca)),
              QString::fromUtf8(c.pEsperado))
        << c.pNome << " " << c.pMarca;

  // The last four characters stay; a text of four or fewer comes back unchanged.
  EXPECT_EQ(AjustaPlacaLGPD(u"ABC1D23"_qs), u"***1D23"_qs);
  EXPECT_EQ(AjustaPlacaLGPD(u"1D23"_qs), u"1D23"_qs);
  EXPECT_EQ(AjustaPlacaLGPD(u"D23"_qs), u"D23"_qs);
}

TEST_F(AnonimizacaoModulo, MarcaETipoDaRevendaAtual)
{
  // RetornaAnonimizado reads the brand type at the time of the call, so changing it from A to B
  // takes effect at once. AjustaNomeClienteLGPD follows its brand argument, MBB, although the
  // current brand is QV.
  TdmFuncoesGerais& f = Funcoes();
  con.Apl().SetMarca(u"QV"_qs);
  con.Apl().SetTipoMarca(u"A"_qs);
  EXPECT_EQ(f.RetornaAnonimizado(u"Rua A, 1"_qs, tcaEndereco), QString());
  con.Apl().SetTipoMarca(u"B"_qs);
  EXPECT_EQ(f.RetornaAnonimizado(u"Rua A, 1"_qs, tcaEndereco), u"Rua A, 1"_qs);
  EXPECT_EQ(f.AjustaNomeClienteLGPD(u"JOAO DA SILVA"_qs, u"MBB"_qs), u"JOAO S."_qs);
  EXPECT_EQ(f.AjustaPlacaLGPD(u"ABC1D23"_qs), u"***1D23"_qs);
}
