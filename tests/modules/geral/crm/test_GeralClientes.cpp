// Customer lookups: duplicate e-mails and phones of other holder customers, a customer's name and
// the salesperson of a user.
#include "tests/modules/geral/crm/CrmTeste.h"

namespace {

// Runs the customer and salesperson lookups of dm against a few seeded rows. Each test calls a
// lookup directly and compares the name, number or department it gives back; an empty name or a
// zero means no match.
class GeralClientes : public TCrmTeste
{
protected:
  void SetUp() override
  {
    TCrmTeste::SetUp();
    // Customers 1 and 4 have a null TIPO_DEPENDENTE and 2 has 'T', and all three can be found; 3
    // has 'D' and must stay hidden. The doubled quotes are SQL escapes, so customer 4 is stored as
    // D'Ávila.
    Banco().Executa({
        "insert into FAT_CLIENTE (CLIENTE, NOME, TIPO_DEPENDENTE, E_MAIL_CASA, E_MAIL_TRABALHO, DDD_TELEFONE, "
        "TELEFONE, DDD_CELULAR, CELULAR) values (1, 'Ana', null, 'ana@casa.br', 'ana@firma.br', 11, 33334444, 11, "
        "988887777)",
        "insert into FAT_CLIENTE (CLIENTE, NOME, TIPO_DEPENDENTE, E_MAIL_CASA, DDD_TELEFONE, TELEFONE) values (2, "
        "'Beto', 'T', 'beto@casa.br', 21, 22223333)",
        "insert into FAT_CLIENTE (CLIENTE, NOME, TIPO_DEPENDENTE, E_MAIL_CASA, DDD_CELULAR, CELULAR) values (3, "
        "'Caio (dependente)', 'D', 'caio@casa.br', 31, 977776666)",
        "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_CASA) values (4, 'D''Ávila', 'o''neil@casa.br')",
    });
  }
};

} // namespace

TEST_F(GeralClientes, EmailDeOutroCliente)
{
  const struct
  {
    const char* sCasa;
    const char* sTrabalho;
    // Code 9 belongs to no seeded customer, so it excludes nobody; code 1 excludes Ana from her
    // own search.
    int iCodCli;
    const char* sNome;
  } Casos[] = {
      {"ana@casa.br", "", 9, "Ana"},
      {"ana@casa.br", "", 1, ""},                 // the customer being edited
      {"caio@casa.br", "", 9, ""},                // a dependant
      {"nobody@x.br", "beto@casa.br", 9, "Beto"}, // the work e-mail another customer uses at home
      {"", "ana@firma.br", 9, "Ana"},
      {"", "", 9, ""},
      {"o'neil@casa.br", "", 9, "D'Ávila"}, // a quote in the address is a value, not SQL
      {"x' or '1'='1", "", 9, ""},
  };
  for (const auto& c : Casos)
    EXPECT_EQ(dm->Procura_Email(QString::fromUtf8(c.sCasa), QString::fromUtf8(c.sTrabalho), c.iCodCli),
              QString::fromUtf8(c.sNome))
        << c.sCasa << " " << c.sTrabalho;
}

TEST_F(GeralClientes, TelefoneDeOutroCliente)
{
  const struct
  {
    // The fifth case matches two customers, Beto by landline and Ana by mobile, and expects the
    // landline's.
    const char *sDDD, *sFone, *sDDDCel, *sCel;
    int iCodCli;
    const char* sNome;
  } Casos[] = {
      {"11", "33334444", "", "", 9, "Ana"},
      {"11", "33334444", "", "", 1, ""},
      {"", "33334444", "11", "988887777", 9, "Ana"}, // no area code: only the mobile
      {"", "22223333", "", "", 9, ""},
      {"21", "22223333", "11", "988887777", 9, "Beto"},
      {"31", "977776666", "31", "977776666", 9, ""}, // a dependant
      {"11", "3333-4444", "", "", 9, ""},            // not a number: no one
  };
  for (const auto& c : Casos)
    EXPECT_EQ(dm->Procura_Telefones(QString::fromLatin1(c.sDDD), QString::fromLatin1(c.sFone),
                                    QString::fromLatin1(c.sDDDCel), QString::fromLatin1(c.sCel), c.iCodCli),
              QString::fromUtf8(c.sNome))
        << c.sDDD << " " << c.sFone << " " << c.sDDDCel << " " << c.sCel;
}

TEST_F(GeralClientes, NomeDoClienteEVendedorDoUsuario)
{
  EXPECT_EQ(dm->BuscaNomeCliente(2), "Beto");
  EXPECT_EQ(dm->BuscaNomeCliente(99), "");
  // User 5 gets salesperson 30 before 20, yet the lookup must return 20, the lower number, with
  // department 6 from that same row.
  Vendedor(30, 5, 4);
  Vendedor(20, 5, 6);
  // User 6 is a salesperson in dealership 1.2 only, so the search in 1.1 must return 0 and also
  // reset the department left at 6.
  Vendedor(10, 6, 7, 0, "V", "S", 1, 2);
  int iDepartamento = -1;
  EXPECT_EQ(dm->BuscaVendedorPorUsuario(1, 1, 5, iDepartamento), 20);
  EXPECT_EQ(iDepartamento, 6);
  EXPECT_EQ(dm->BuscaVendedorPorUsuario(1, 1, 6, iDepartamento), 0);
  EXPECT_EQ(iDepartamento, 0);
  Banco().Executa({"update FAT_VENDEDOR set CPF = 12345678909 where VENDEDOR = 30"});
  // The value exceeds a 32-bit integer, but a double holds it exactly, so plain equality works.
  EXPECT_EQ(dm->BuscaCpfVendedor(1, 1, 30), 12345678909.0);
}
