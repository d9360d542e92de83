// Partner web pages: the addresses built from the dealership's settings and the browser started
// with them.
#include "tests/modules/geral/GeralTeste.h"

#include "app/Aplicacao.h"

namespace {

// Checks the addresses the general module builds for partner pages without starting a browser.
// SetUp replaces the IniciaNavegador hook of dm with one that collects each address in lEnderecos;
// the tests call an integration method and compare the address, the result and the message. The
// base addresses and the sellers' CPFs come from the seeded rows, the company's CNPJ from the
// application object. lEnderecos keeps growing over the calls, so a test clears it before a step
// it wants to judge alone.
class GeralParceiros : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    dm->IniciaNavegador = [this](const QString& sNavegador, const QStringList& lArgumentos) {
      // The module must leave the browser unnamed and pass the address as one single argument.
      // value(0) gives an empty text for an empty list, so a wrong call fails the check instead of
      // reading past the end.
      EXPECT_TRUE(sNavegador.isEmpty());
      EXPECT_EQ(lArgumentos.size(), 1);
      lEnderecos.append(lArgumentos.value(0));
    };
    // Dealership 2 has the same address but the flag 'N', so only the flag can explain its empty
    // answer. CPFs are stored as numbers: 1234567890 has lost its leading zero and must come out
    // as 01234567890. Seller 11 has 0, which counts as no CPF.
    Banco().Executa({"insert into VEI_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO_AVONALE, URL_AVONALE) "
                     "values (1, 1, 'S', 'https://fi.exemplo')",
                     "insert into VEI_PARAMETRO (EMPRESA, REVENDA, USA_INTEGRACAO_AVONALE, URL_AVONALE) "
                     "values (1, 2, 'N', 'https://fi.exemplo')",
                     "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, CPF) values (1, 1, 10, 1234567890)",
                     "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, CPF) values (1, 1, 11, 0)",
                     "insert into GER_REVENDA (EMPRESA, REVENDA, WS_CAPTURA_LEADS_ITAU) values "
                     "(1, 1, 'https://Leads.Exemplo/Captura-Lead.html?Usuario=MASTER&canal=1')"});
    // The cross-sell panel sends this one number twice, as CNPJPDV and as CNPJCORBAN.
    Apl().SetCNPJ("12345678000190");
  }
  QStringList lEnderecos;
};

TEST_F(GeralParceiros, PaginasDaPlataformaFI)
{
  const QString sBase = "https://fi.exemplo/IntegracaoDMS.aspx?ReturnUrl=IntegracaoDMSInciarIntegracaoForm.aspx?";
  // Only kind "I" insists on a proposal; "S" sends Proposta=0. The kind must match exactly: "s"
  // and "X" open nothing and yet answer true with no message, so true does not prove that a page
  // was opened. The CNPJ is escaped: "1 1&x" becomes 1%201%26x, or its "&" would begin another
  // parameter.
  const struct
  {
    const char* sTipo;
    int iVendedor, iRevenda, iProposta;
    const char* sCnpj;
    bool bResultado;
    const char* sEndereco; // nullptr: nothing opened
    const char* sMensagem;
  } Casos[] = {
      {"I", 10, 1, 77, "111", true, "Proposta=77,cpf=01234567890,CnpjLoja=111", ""},
      {"I", 10, 1, 0, "111", false, nullptr, "Proposta, Cnpj da loja ou Cpf do vendedor não informado."},
      {"I", 10, 1, 77, "", false, nullptr, "Proposta, Cnpj da loja ou Cpf do vendedor não informado."},
      {"S", 10, 1, 0, "111", true, "Proposta=0,cpf=01234567890,CnpjLoja=111", ""},
      {"M", 10, 1, 0, "111", true, "monitoracao=true,cpf=01234567890,CnpjLoja=111", ""},
      {"OD", 10, 1, 0, "111", true, "novodespachante=true,cpf=01234567890,CnpjLoja=111", ""},
      {"MD", 10, 1, 0, "1 1&x", true, "despachantemonitoracao=true,cpf=01234567890,CnpjLoja=1%201%26x", ""},
      // A seller without a CPF blocks every page.
      {"S", 11, 1, 0, "111", false, nullptr, "Cnpj da loja ou Cpf do vendedor não informado."},
      {"I", 99, 1, 5, "111", false, nullptr, "Proposta, Cnpj da loja ou Cpf do vendedor não informado."},
      {"MD", 10, 1, 0, "", false, nullptr, "Cnpj da loja ou Cpf do vendedor não informado."},
      // Another kind opens nothing.
      {"X", 10, 1, 0, "111", true, nullptr, ""},
      {"s", 10, 1, 0, "111", true, nullptr, ""},
      // Integration not in use.
      {"S", 10, 2, 0, "111", false, nullptr,
       "URL não informada. Verifique os parâmetros de veículos aba <F&&I Avonale>."},
  };
  for (const auto& c : Casos) {
    lEnderecos.clear();
    // Filled beforehand so that a successful call has to clear the message, not just leave it
    // alone.
    QString sMensagem = "anterior";
    EXPECT_EQ(dm->IntegracaoFIAvonale(c.sTipo, c.sCnpj, c.iVendedor, 1, c.iRevenda, c.iProposta, true, sMensagem),
              c.bResultado)
        << c.sTipo << c.iVendedor;
    EXPECT_EQ(sMensagem, QString::fromUtf8(c.sMensagem)) << c.sTipo;
    EXPECT_EQ(lEnderecos, c.sEndereco ? QStringList{sBase + c.sEndereco} : QStringList()) << c.sTipo;
  }
  EXPECT_EQ(dm->BuscaURLAvonale(1, 1), "https://fi.exemplo");
  // An integration switched off and a dealership without a row both answer an empty address.
  EXPECT_EQ(dm->BuscaURLAvonale(1, 2), "");
  EXPECT_EQ(dm->BuscaURLAvonale(9, 9), "");
  // The CPF comes back as a double, which holds eleven digits exactly, so comparing for equality
  // is sound. A seller without a row answers 0, the same as one stored with 0, and is refused in
  // the same way.
  EXPECT_EQ(dm->BuscaCpfVendedor(1, 1, 10), 1234567890.0);
  EXPECT_EQ(dm->BuscaCpfVendedor(1, 1, 99), 0.0);

  // An address that is not http or https is not opened.
  Banco().Executa({"update VEI_PARAMETRO set URL_AVONALE = 'file:///etc' where REVENDA = 1"});
  QString sMensagem;
  lEnderecos.clear();
  EXPECT_FALSE(dm->IntegracaoFIAvonale("S", "111", 10, 1, 1, 0, false, sMensagem));
  EXPECT_TRUE(lEnderecos.isEmpty());
  EXPECT_FALSE(sMensagem.isEmpty());
}

TEST_F(GeralParceiros, PainelCrossSell)
{
  QString sMensagem;
  // User code 0 gives the role MASTER; 5 here and 3 further down give GERENTE. The stored address
  // already carries Usuario=MASTER: that parameter is dropped and canal=1 is kept, so the role
  // appears once, at the end.
  EXPECT_TRUE(dm->IntegracaoItauPainelDeControle(1, 1, 0, sMensagem));
  EXPECT_TRUE(dm->IntegracaoItauPainelDeControle(1, 1, 5, sMensagem));
  // Lower case, the dashboard page, and the role set by the user code only.
  EXPECT_EQ(lEnderecos, QStringList({"https://leads.exemplo/dashboard-cross.html?canal=1?&CNPJPDV=12345678000190&"
                                     "CNPJCORBAN=12345678000190&Usuario=MASTER",
                                     "https://leads.exemplo/dashboard-cross.html?canal=1?&CNPJPDV=12345678000190&"
                                     "CNPJCORBAN=12345678000190&Usuario=GERENTE"}));
  EXPECT_TRUE(sMensagem.isEmpty());
  Banco().Executa({"update GER_REVENDA set WS_CAPTURA_LEADS_ITAU = 'https://x.exemplo/Captura-Lead.html'"});
  lEnderecos.clear();
  // Without stored parameters only the page name is exchanged before the new ones are added.
  dm->IntegracaoItauPainelDeControle(1, 1, 3, sMensagem);
  EXPECT_EQ(lEnderecos, QStringList({"https://x.exemplo/dashboard-cross.html?&CNPJPDV=12345678000190&"
                                     "CNPJCORBAN=12345678000190&Usuario=GERENTE"}));
  lEnderecos.clear();
  // Dealership 2 has no GER_REVENDA row here, so there is no address to build from and the message
  // names the field to fill in.
  EXPECT_FALSE(dm->IntegracaoItauPainelDeControle(1, 2, 0, sMensagem));
  EXPECT_EQ(sMensagem, QString::fromUtf8("URL não informada. Verifique no cadastro de empresas/revendas aba "
                                         "<iCarros/Itaú> campo \"URL Captura de Leads\"."));
  EXPECT_TRUE(lEnderecos.isEmpty());
}

TEST_F(GeralParceiros, IndicacaoDeLead)
{
  Banco().Executa({"update GER_REVENDA set WS_CAPTURA_LEADS_ITAU = 'https://leads.exemplo/captura'"});
  // The address is compared whole, which fixes the order and the escaping of the parameters. The
  // CPF is padded to eleven digits, dates are written as day/month/year with "/" as %2F, and "é"
  // is escaped as its two UTF-8 bytes, %C3%A9. The "S" before the year has no parameter in the
  // address.
  dm->IndiqueItau(1, 1, "DMS1", "V", "Loja", "111", "222", QString::fromUtf8("Revenda & Cia"), "Fant", "Porto Alegre",
                  "RS", 1234567890, QString::fromUtf8("José"), "51 9999", "jose@x.com", QDate(1980, 2, 3),
                  QDate(2025, 12, 31), "S", 2024, "Marca", "Modelo", "9BW", "ABC1D23");
  // Empty texts, a zero CPF or year and null dates are left out altogether, not sent as empty
  // parameters; only the name remains.
  dm->IndiqueItau(1, 1, QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                  QString(), 0, "Ana", QString(), QString(), QDate(), QDate(), QString(), 0, QString(), QString(),
                  QString(), QString());
  dm->IndiqueItau(1, 2, "DMS1", "", "", "", "", "", "", "", "", 0, "", "", "", QDate(), QDate(), "", 0, "", "", "", "");
  // Two addresses for three calls: dealership 2 has no row, so its call opened nothing.
  ASSERT_EQ(lEnderecos.size(), 2);
  EXPECT_EQ(lEnderecos[0],
            "https://leads.exemplo/captura?DMS=DMS1&IndicadorVenda=V&MomentoAtendimento=Loja&CNPJPDV=111&CNPJCORBAN=222"
            "&RazaoSocial=Revenda%20%26%20Cia&Fantasia=Fant&Municipio=Porto%20Alegre&UF=RS&CPF=01234567890"
            "&Nome=Jos%C3%A9&Telefone=51%209999&Email=jose%40x.com&DataNascimento=03%2F02%2F1980"
            "&DataRenovacaoSeguro=31%2F12%2F2025&Chassi=9BW&Placa=ABC1D23&Marca=Marca&Modelo=Modelo&Ano=2024");
  // Without DMS the first parameter begins with "&".
  EXPECT_EQ(lEnderecos[1], "https://leads.exemplo/captura&Nome=Ana");
}

} // namespace
