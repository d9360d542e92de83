// Special-customer classification on a test database: the three parameter sets, the periodic
// services of the vehicles, the credit restriction, and the list helpers. Processing date
// 15/03/2024.
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/credito/IntegracaoTrovDMSFuncoesGerais.h"

#include "tests/support/ConexaoTeste.h"

#include <gtest/gtest.h>

namespace {

using TModulo = TdmIntegracaoTrovDMSFuncoesGerais;

// Builds customers, vehicles and workshop history in a test database and checks the class each
// customer receives and the rules behind it. SetUp writes the parameters, the service cycle and
// the customers, then calls Veiculo for each vehicle, which also records the services done. The
// cases go from ClassificaCliente, which stores its result in FAT_CLIENTE, down to
// TestaParametroClassificacao, which judges a single set of filters, and BuscaNroRevisoes, which
// counts services done and due. The list helpers at the end are static and need no database.
class ClassificaCliente : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A doubled quote in SQL stands for one, so MARCA_C1 is stored as 'VW', with its quotes and a
    // closing comma, the shape that AjustaAspasFinais has to trim. Set 1 has CONDICAO_C1 = 1,
    // which asks for complete services; sets 2 and 3 have 2, which does not. A period of 0 puts no
    // limit on the purchase date.
    QStringList l = {
        // Set 1: two new VW vehicles with every due service done. Set 2: one FIAT or FORD bought
        // at dealership 1.1 in the last 12 months. Set 3: the services flag alone.
        "insert into CAC_PARAMETRO (EMPRESA, REVENDA, CLASSIFICA_CLIENTE_ESPECIAL,"
        " NRO_VEICULO_C1, PERIODO_AQUISICAO_C1, CONDICAO_C1, MARCA_C1, MODELO_C1, LOCAL_COMPRA_C1, TIPO_VEICULO_C1,"
        " REVISAO_C1, NRO_VEICULO_C2, PERIODO_AQUISICAO_C2, CONDICAO_C2, MARCA_C2, LOCAL_COMPRA_C2, TIPO_VEICULO_C2,"
        " NRO_VEICULO_C3, CONDICAO_C3, REVISAO_C3)"
        " values (1, 1, 'S', 2, 0, 1, '''VW'',', '', '', 'NOVO', 'S', 1, 12, 2, '''FIAT'',''FORD''', '1.1', 'T',"
        " 0, 2, 'S')",
        "insert into CAC_PARAMETRO (EMPRESA, REVENDA, CLASSIFICA_CLIENTE_ESPECIAL) values (1, 2, 'N')",
        "insert into VEI_FAMILIA (EMPRESA, FAMILIA, MARCA) values (1, 1, 'VW')",
        "insert into VEI_FAMILIA (EMPRESA, FAMILIA, MARCA) values (1, 2, 'FORD')",
        "insert into VEI_MODELO (EMPRESA, MODELO, FAMILIA) values (1, 'GOL', 1)",
        "insert into VEI_MODELO (EMPRESA, MODELO, FAMILIA) values (1, 'KA', 2)",
        // The GOL cycle: services due at 10000 km or 12 months, 20000 km or 24 months, 90000 km or
        // 120 months; sold on 15/01/2022 and running 1000 km a month, a GOL has 25 months and
        // 25000 km: two services due.
        "insert into OFI_CICLO_MODELO (CICLO, MARCA, MODELO) values (1, 'VW', 'GOL')",
        "insert into OFI_CICLO_MODELO_ANO (CICLO, SEQUENCIA, ANO_INI, ANO_FIM, TABELA_PERIODICOS)"
        " values (1, 1, 2000, 2030, 10)",
        "insert into OFI_CICLO_TAB_PERIODICOS_ITENS (TABELA_PERIODICOS, ITEM, KM, QTD_MESES, MAODEOBRA,"
        " GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO) values (10, 1, 10000, 12, 'REV1', 2, 'R1')",
        "insert into OFI_CICLO_TAB_PERIODICOS_ITENS (TABELA_PERIODICOS, ITEM, KM, QTD_MESES, MAODEOBRA,"
        " GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO) values (10, 2, 20000, 24, 'REV2', 2, 'R2')",
        "insert into OFI_CICLO_TAB_PERIODICOS_ITENS (TABELA_PERIODICOS, ITEM, KM, QTD_MESES, MAODEOBRA,"
        " GRUPO_MANUTENCAO, TIPO_REVISAO_SERVICO) values (10, 3, 90000, 120, 'REV3', 2, 'R3')",
        "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA) values (1, 'S1', 'REV1')",
        "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA) values (1, 'S2', 'REV2')",
        // Customer 205 is blocked for credit; 200 to 204 are free, TIPOCLI preset to X.
        "insert into FAT_CLIENTE (CLIENTE, BLOQUEIO_CREDITO, TIPOCLI) values (205, '2', 'X')",
    };
    // TIPOCLI starts as X, which is none of the values a classification writes here (1, 2, 3 or
    // N), so a row left untouched can be told from one that was classified.
    for (int i = 200; i <= 204; ++i)
      l << QStringLiteral("insert into FAT_CLIENTE (CLIENTE, BLOQUEIO_CREDITO, TIPOCLI) values (%1, '0', 'X')").arg(i);
    con.Banco().Executa(l);

    // Customer 200: two GOLs with both services done; 201: two GOLs, the second without its
    // second service; 202: a KA bought last month at 1.1; 203: a KA bought two years ago.
    Veiculo(200, "CH200A", "GOL", "2022-01-15", 1, {"R1", "R2"});
    Veiculo(200, "CH200B", "GOL", "2022-01-15", 1, {"R1", "R2"});
    Veiculo(201, "CH201A", "GOL", "2022-01-15", 1, {"R1", "R2"});
    // R1 and R2 are both due and only R1 is done. Set 1 asks for two complete vehicles and finds
    // just CH201A, so customer 201 falls to set 3.
    Veiculo(201, "CH201B", "GOL", "2022-01-15", 1, {"R1"});
    Veiculo(202, "CH202A", "KA", "2024-02-10", 1, {});
    // Far outside the 12 months that set 2 allows before 15/03/2024; brand and dealership do
    // match, so the date alone keeps this customer out of it.
    Veiculo(203, "CH203A", "KA", "2022-02-10", 1, {});
    // The same purchase as customer 202, who reaches class 2. Only the credit block can explain a
    // different result.
    Veiculo(205, "CH205A", "KA", "2024-02-10", 1, {});
  }

  // A vehicle of the customer (current owner), new, sold at the dealership on sVenda, with the
  // periodic services of the kinds given done in workshop orders of their own contacts.
  void Veiculo(int iCliente, const char* sChassi, const char* sModelo, const char* sVenda, int iRevenda,
               const QStringList& lRevisoes)
  {
    const QString sCh = QString::fromLatin1(sChassi);
    // One vehicle is spread over three tables tied by the chassis: its owner, its follow-up record
    // with the monthly 1000 km that the due services are worked out from, and its stock record
    // with the sale and the new or used mark.
    QStringList l = {
        QStringLiteral("insert into OFI_FICHA_PROPRIETARIO (CHASSI, CLIENTE, PROPRIETARIO_ATUAL)"
                       " values ('%1', %2, 'S')")
            .arg(sCh)
            .arg(iCliente),
        QStringLiteral("insert into OFI_FICHA_SEGUIMENTO (EMPRESA, REVENDA, CHASSI, MODELO, ANO_MODELO, DTA_VENDA,"
                       " KM_MEDIA) values (1, %1, '%2', '%3', 2022, '%4', 1000)")
            .arg(iRevenda)
            .arg(sCh, QString::fromLatin1(sModelo), QString::fromLatin1(sVenda)),
        QStringLiteral("insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, REVENDA, MODELO, DTA_VENDA, NOVO_USADO)"
                       " values (1, %1, '%2', %3, '%4', '%5', 'N')")
            .arg(++iVeiculo)
            .arg(sCh)
            .arg(iRevenda)
            .arg(QString::fromLatin1(sModelo), QString::fromLatin1(sVenda)),
    };
    // Every kind of service gets a contact and a workshop order of its own. A vehicle with an
    // empty list, such as the KAs, gets neither.
    for (const QString& sTipo : lRevisoes) {
      // Raised once before both statements, because the number is shared: the second one uses %1
      // as order number and as contact, which is what links the order to the contact's service
      // kind.
      ++iContato;
      // R1 is recorded as service S1 and any other kind as S2. A further kind would need its own
      // row in OFI_SERVICO and a change here.
      l << QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CHASSI, TIPO_REVISAO_SERVICO)"
                          " values (1, 1, %1, '%2', '%3')")
               .arg(iContato)
               .arg(sCh, sTipo)
        << QStringLiteral("insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SEQUENCIA, SERVICO, CONTATO,"
                          " SITUACAO) values (1, 1, %1, 1, '%2', %1, 'N')")
               .arg(iContato)
               .arg(sTipo == u"R1" ? u"S1"_qs : u"S2"_qs);
    }
    con.Banco().Executa(l);
  }

  TSQLConnection* Conexao() { return con.Conexao().SQLConnection(); }

  TConexaoTeste con;
  // The counters give vehicles and contacts distinct keys within a case. GoogleTest builds a new
  // fixture for each case, so they start again at 0 together with the database.
  int iVeiculo = 0;
  int iContato = 0;
};

// The lowest set that is met wins. Customer 200 also satisfies set 3, which asks for one vehicle
// without looking at its services, yet gets class 1; 202 satisfies sets 2 and 3 and gets 2.
TEST_F(ClassificaCliente, ClassesDosConjuntos)
{
  const struct
  {
    const char* sCaso;
    int iRevenda, iCliente, iClasse;
    const char* sTipoCli;
  } Casos[] = {
      {"two VW with every service: set 1", 1, 200, 1, "1"},
      {"a service missing: set 3", 1, 201, 3, "3"},
      {"a KA bought last month at 1.1: set 2", 1, 202, 2, "2"},
      {"a KA bought two years ago: set 3", 1, 203, 3, "3"},
      {"no vehicle: no set (a count of 0 asks for one vehicle)", 1, 204, 0, "N"},
      {"blocked for credit: unchanged", 1, 205, 0, "X"},
  };
  for (const auto& c : Casos) {
    // A new module for each customer, so nothing held from one classification can reach the next.
    TModulo modulo;
    EXPECT_EQ(modulo.ClassificaCliente(Conexao(), 1, c.iRevenda, c.iCliente, u"INTERBASE"_qs, u"15/03/2024"_qs, 0),
              c.iClasse)
        << c.sCaso;
    EXPECT_EQ(con.Valor(QStringLiteral("select TIPOCLI from FAT_CLIENTE where CLIENTE = %1").arg(c.iCliente))
                  .toString()
                  .trimmed(),
              QString::fromLatin1(c.sTipoCli))
        << c.sCaso;
    const QVariant vInclusao =
        con.Valor(QStringLiteral("select DTA_INCLUSAO_ESPECIAL from FAT_CLIENTE where CLIENTE = %1").arg(c.iCliente));
    // The stored date is the processing date passed in, not the day of the run. Without a class
    // the column is null, which converts to an invalid date and equals QDate().
    EXPECT_EQ(vInclusao.toDate(), c.iClasse > 0 ? QDate(2024, 3, 15) : QDate()) << c.sCaso;
  }
  // Classification off in dealership 2: nothing changes.
  TModulo modulo;
  // Relies on the loop above having left customer 200 with "1". The result 0 here does not rewrite
  // TIPOCLI as "N", as it does for customer 204, who was really evaluated.
  EXPECT_EQ(modulo.ClassificaCliente(Conexao(), 1, 2, 200, u"INTERBASE"_qs, u"15/03/2024"_qs, 0), 0);
  EXPECT_EQ(con.Valor(u"select TIPOCLI from FAT_CLIENTE where CLIENTE = 200"_qs).toString().trimmed(), u"1"_qs);
}

// Calls the filter test directly, without the stored parameters, so each filter can be tried on
// the same few vehicles.
TEST_F(ClassificaCliente, FiltrosDoConjunto)
{
  // An empty text, or 0 as the period, leaves that filter out. Customer 201 shows condition 1
  // failing on a missing service. For the period, the KA of 202 was sold on 10/02/2024, inside the
  // 2 months before 15/03/2024, while that of 203 dates from 10/02/2022 and fails with 12.
  const struct
  {
    const char* sCaso;
    int iCliente, iNro, iAquisicao, iCondicao;
    const char* sMarca;
    const char* sModelo;
    const char* sLocal;
    const char* sNovoUsado;
    bool bResultado;
  } Casos[] = {
      {"two GOLs of VW", 200, 2, 0, 2, "'VW'", "", "", "", true},
      {"three asked for", 200, 3, 0, 2, "'VW'", "", "", "", false},
      {"services complete", 200, 2, 0, 1, "'VW'", "", "", "", true},
      {"a service missing", 201, 2, 0, 1, "'VW'", "", "", "", false},
      {"condition 3 is never met", 200, 1, 0, 3, "", "", "", "", false},
      {"model list", 202, 1, 0, 2, "", "'GOL','KA'", "", "", true},
      {"another model", 202, 1, 0, 2, "", "'GOL'", "", "", false},
      {"bare brand values", 202, 1, 0, 2, "FIAT,FORD", "", "", "", true},
      {"a quote inside a brand stays a value", 202, 1, 0, 2, "'O''BRIEN'", "", "", "", false},
      {"brand list cut at its odd quote", 202, 1, 0, 2, "'FORD','V", "", "", "", true},
      {"purchase place", 202, 1, 0, 2, "", "", "2.1,1.1", "", true},
      {"another purchase place", 202, 1, 0, 2, "", "", "1.2", "", false},
      {"used only", 202, 1, 0, 2, "", "", "", "USADO", false},
      {"bought within 2 months", 202, 1, 2, 2, "", "", "", "N", true},
      {"bought 25 months ago, 12 asked", 203, 1, 12, 2, "", "", "", "", false},
  };
  for (const auto& c : Casos) {
    TModulo modulo(Conexao(), u"INTERBASE"_qs);
    EXPECT_EQ(modulo.TestaParametroClassificacao(Conexao(), 1, c.iCliente, c.iNro, c.iAquisicao, c.iCondicao,
                                                 QString::fromLatin1(c.sMarca), QString::fromLatin1(c.sModelo),
                                                 QString::fromLatin1(c.sLocal), QString::fromLatin1(c.sNovoUsado),
                                                 u"INTERBASE"_qs, u"15/03/2024"_qs),
              c.bResultado)
        << c.sCaso;
  }
  TModulo modulo(Conexao(), u"INTERBASE"_qs);
  // The place list is turned into SQL text, so anything other than company.dealership numbers
  // raises instead of becoming part of the query.
  EXPECT_THROW(modulo.TestaParametroClassificacao(Conexao(), 1, 202, 1, 0, 2, QString(), QString(), u"1.1) or (1=1"_qs,
                                                  QString(), u"INTERBASE"_qs, u"15/03/2024"_qs),
               std::invalid_argument);
}

TEST_F(ClassificaCliente, RevisoesFeitasEDevidas)
{
  // A service is due by distance or by time, whichever comes first. On 15/12/2022 CH201B is less
  // than 12 months from its sale, but at 1000 km a month it has reached 10000 km, so the first
  // service counts and the one at 20000 km does not. CH202A has nothing due because no cycle
  // covers the KA, and an unknown chassis gives zeros without an error.
  const struct
  {
    const char* sChassi;
    const char* sData;
    int iFeitas, iDevidas;
  } Casos[] = {
      {"CH200A", "15/03/2024", 2, 2},
      {"CH201B", "15/03/2024", 1, 2},
      // Ten months and 10000 km: the first service only.
      {"CH201B", "15/12/2022", 1, 1},
      {"CH202A", "15/03/2024", 0, 0},
      {"NENHUM", "15/03/2024", 0, 0},
  };
  for (const auto& c : Casos) {
    TModulo modulo;
    // Starts at -1, which is never a valid count, so the rows expecting 0 prove that the call
    // writes its output.
    int iDevidas = -1;
    EXPECT_EQ(modulo.BuscaNroRevisoes(Conexao(), QString::fromLatin1(c.sChassi), u"INTERBASE"_qs, 1,
                                      QString::fromLatin1(c.sData), iDevidas),
              c.iFeitas)
        << c.sChassi << " " << c.sData;
    EXPECT_EQ(iDevidas, c.iDevidas) << c.sChassi << " " << c.sData;
  }
  // The general-functions server half: one module per call, the application's database kind.
  TdmFuncoesGeraisServer servidor(nullptr, con.Apl(), con.Conexao(), std::make_shared<TFuncoesGerais01>());
  int iDevidas = 0;
  EXPECT_EQ(servidor.BuscaNroRevisoes(Conexao(), u"CH201B"_qs, 1, u"15/03/2024"_qs, iDevidas), 1);
  EXPECT_EQ(iDevidas, 2);
  EXPECT_EQ(servidor.ClassificaCliente(Conexao(), 1, 1, 202, u"INTERBASE"_qs, u"15/03/2024"_qs, 0), 2);
  // A count of 0 is not met by having nothing: it asks for one vehicle, and customer 204 has none.
  EXPECT_FALSE(servidor.TestaParametroClassificacao(Conexao(), 1, 204, 0, 0, 2, QString(), QString(), QString(),
                                                    QString(), u"INTERBASE"_qs, u"15/03/2024"_qs));
}

// The helpers work in sequence: the first cuts the text back to its last complete quoted value,
// the second splits the result and removes the quotes.
TEST(ListasDaClassificacao, AspasFinaisEValores)
{
  // The text 'A','B has three quotes, so the unfinished value is dropped and 'A' remains; B' has a
  // single quote and nothing complete before it, so the result is empty. Text without quotes is
  // kept and split at the commas, with blanks trimmed. Inside quotes a doubled quote becomes one,
  // as in O'BRIEN.
  const struct
  {
    const char* sTexto;
    const char* sAjustado;
    QStringList lValores;
  } Casos[] = {
      {"'A','B',", "'A','B'", {"A", "B"}},
      {"'A','B", "'A'", {"A"}},
      {"", "", {}},
      {"FORD, VW", "FORD, VW", {"FORD", "VW"}},
      {"B'", "", {}},
      {"'O''BRIEN', 'X' ", "'O''BRIEN', 'X'", {"O'BRIEN", "X"}},
  };
  for (const auto& c : Casos) {
    const QString sAjustado = TModulo::AjustaAspasFinais(QString::fromLatin1(c.sTexto));
    EXPECT_EQ(sAjustado, QString::fromLatin1(c.sAjustado)) << c.sTexto;
    EXPECT_EQ(TModulo::ValoresDaLista(sAjustado), c.lValores) << c.sTexto;
  }
}

TEST(ListasDaClassificacao, EmpresaRevendaLocal)
{
  // The fourth argument chooses the form: 0 gives the pairs joined by "or", 1 a condition on the
  // companies alone, 2 just their numbers. Form 0 has no brackets around the whole, so it must be
  // bracketed before it is joined to another condition with "and".
  EXPECT_EQ(TModulo::SQLEmpresaRevendaLocal(u"1.2,3.4"_qs, u"FS.EMPRESA"_qs, u"FS.REVENDA"_qs, 0, u","_qs),
            u"(FS.EMPRESA = 1 and FS.REVENDA = 2) or (FS.EMPRESA = 3 and FS.REVENDA = 4)"_qs);
  EXPECT_EQ(TModulo::SQLEmpresaRevendaLocal(u"1.2;3.4"_qs, u"E"_qs, u"R"_qs, 1, u";"_qs), u"E in (1,3)"_qs);
  EXPECT_EQ(TModulo::SQLEmpresaRevendaLocal(u"1.2,3.4"_qs, u"E"_qs, u"R"_qs, 2, u","_qs), u"1,3"_qs);
  EXPECT_THROW(TModulo::SQLEmpresaRevendaLocal(u"1.x"_qs, u"E"_qs, u"R"_qs, 0, u","_qs), std::invalid_argument);
  // A company without a dealership is refused too, even though it is a number.
  EXPECT_THROW(TModulo::SQLEmpresaRevendaLocal(u"1"_qs, u"E"_qs, u"R"_qs, 0, u","_qs), std::invalid_argument);
}

} // namespace
