// Invoice forms, series and numbers of the dealership (the numbering also between two
// workstations at once) and the duplicate check of a supplier's invoice, on a real database.
#include "tests/modules/geral/GeralTeste.h"
#include "tests/support/Espera.h"
#include "tests/support/LinhaPresa.h"
#include "tests/support/Simultaneas.h"

#include "app/Aplicacao.h"
#include "app/MensagemCallback.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

namespace {

// Runs the general module's invoice lookups and checks what each leaves behind: the answer, the
// public fields of dm, the counter rows and the dialogs collected in dialogos. SetUp seeds company
// 1, dealership 1 and its forms; tests then change rows through Banco() or the dealership through
// Apl(), so the steps inside one test depend on their order. The concurrency tests leave this
// fixture aside and build a database with complete workstations of their own. GeralNotaRepetida
// adds suppliers and stored invoices on top of the same seed for the duplicate check.
class GeralNotas : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    TMessageCallback::CreateCallback();
    // Two gaps are deliberate: form 30 is named by the dealership but has no GER_FORMULARIO_CAPA
    // row, and form 40 has its row but is not named until a test sets MODELO_NFENTRADA.
    Banco().Executa({
        "insert into GER_REVENDA (EMPRESA, REVENDA, MODELO_NFVEICULOS, MODELO_NFPECAS, MODELO_NFOFICINA) "
        "values (1, 1, 10, 20, 30)",
        "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE, SERIE_CONTINGENCIA) values (1, 10, 'S', "
        "'1', '900')",
        "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE, SERIE_CONTINGENCIA) values (1, 20, 'N', "
        "'U', null)",
        "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE) values (1, 40, 'S', '2')",
    });
  }
  // Texts only, in the order shown. Comparing the whole list therefore also proves that no further
  // dialog appeared.
  QStringList Mensagens() const
  {
    QStringList l;
    for (const TPedidoDialogo& p : dialogos.Mensagens)
      l.append(p.sMensagem);
    return l;
  }
};

TEST_F(GeralNotas, FormularioDaOrigem)
{
  // The origin picks the column of GER_REVENDA: "V" gives 10, "A" and "P" give 20, "F", "L", "O"
  // and "S" give 30. Case counts, as "v" answers -1. Form 30 is still answered without its own
  // row, but then with no NF-e flag and no series.
  const struct
  {
    const char* sSaidaEntrada;
    const char* sOrigem;
    int iFormulario;
    bool bNFe;
    const char* sSerie;
    const char* sContingencia;
  } Casos[] = {
      {"S", "V", 10, true, "1", "900"},
      {"S", "Veiculos", 10, true, "1", "900"},
      {"S", "A", 20, false, "U", ""},
      {"S", "P", 20, false, "U", ""},
      {"S", "F", 30, false, "", ""},
      {"S", "L", 30, false, "", ""},
      {"S", "O", 30, false, "", ""},
      {"S", "S", 30, false, "", ""},
      {"S", "v", -1, false, "", ""},
      {"S", "X", -1, false, "", ""},
      {"S", "", -1, false, "", ""},
      // An entry invoice without an entry form takes the origin's form.
      {"E", "V", 10, true, "1", "900"},
  };
  for (const auto& c : Casos) {
    // The lookup answers partly through these three fields of dm. They start with wrong values so
    // that a case expecting false and empty texts passes only if the call resets them, also when
    // it answers -1.
    dm->SetbPbFormularioEhNFe(true);
    dm->SetsPbSerieNFe("x");
    dm->SetsPbSerieNFeContingencia("y");
    EXPECT_EQ(dm->BuscaFormularioNotas(c.sSaidaEntrada, c.sOrigem), c.iFormulario) << c.sOrigem;
    EXPECT_EQ(dm->bPbFormularioEhNFe(), c.bNFe) << c.sOrigem;
    EXPECT_EQ(dm->sPbSerieNFe(), c.sSerie) << c.sOrigem;
    EXPECT_EQ(dm->sPbSerieNFeContingencia(), c.sContingencia) << c.sOrigem;
  }
  // With an entry form it is the form of every entry invoice.
  Banco().Executa({"update GER_REVENDA set MODELO_NFENTRADA = 40"});
  // Once MODELO_NFENTRADA is filled the origin no longer matters for "E": even the empty origin,
  // which gives -1 for an outgoing invoice, answers 40.
  for (const char* sOrigem : {"V", "P", "x", ""})
    EXPECT_EQ(dm->BuscaFormularioNotas("E", sOrigem), 40) << sOrigem;
  // The entry form leaves outgoing invoices alone: "P" still leads to 20.
  EXPECT_EQ(dm->BuscaFormularioNotas("S", "P"), 20);
  // The unknown origins above answered -1 silently, so a caller has only the number to go by.
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());

  // A dealership without forms is told.
  Apl().SetRevenda(5);
  // Dealership 5 has no GER_REVENDA row. The answer is the same -1 as for an unknown origin, but
  // this time an error dialog comes with it.
  EXPECT_EQ(dm->BuscaFormularioNotas("S", "V"), -1);
  EXPECT_EQ(
      Mensagens(),
      QStringList({QString::fromUtf8("[Erro 2050] A Revenda [5] não possui formulário de nota fiscal cadastrado.")}));
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtError);
}

TEST_F(GeralNotas, SerieDoFormulario)
{
  EXPECT_EQ(dm->BuscaSerieNota(10), "1");
  EXPECT_EQ(dm->BuscaSerieNota(20), "U");
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  // A form without a series answers an empty one, untold.
  Banco().Executa({"insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO) values (1, 30)"});
  EXPECT_EQ(dm->BuscaSerieNota(30), "");
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
  // The form rows are seeded by company and form, without a dealership. What fails here is form
  // 31, which has no row at all; dealership 3 shows up in the message text.
  Apl().SetRevenda(3);
  EXPECT_EQ(dm->BuscaSerieNota(31), "");
  EXPECT_EQ(Mensagens(), QStringList({QString::fromUtf8("[Erro 2064] Não foi encontrada a séria da nota fiscal,\r\n "
                                                        "código do formulário [31], Empresa [1], Revenda [3]")}));
}

TEST_F(GeralNotas, NumeroDaNota)
{
  // No counter was seeded: the first draw answers 1 and leaves the row behind. PROXIMO_NUMERO
  // holds the number to be given next, hence 2 after drawing 1.
  EXPECT_EQ(dm->BuscaNumeroNF(10, "N"), 1);
  EXPECT_EQ(Valor("select PROXIMO_NUMERO from GER_NUMERADOR where NUMERADOR = 'NUMERO_NOTA_10' "
                  "and TABELA = 'FAT_MOVIMENTO_CAPA' and EMPRESA = 1 and REVENDA = 1")
                .toInt(),
            2);
  EXPECT_EQ(dm->BuscaNumeroNF(10, "N"), 2);
  // "S" draws from a counter of its own, NUMERO_NOTA_SCAN_10, and starts at 1. An empty flag
  // counts as "N" and goes on with 3 after 1 and 2.
  EXPECT_EQ(dm->BuscaNumeroNF(10, "S"), 1);
  EXPECT_EQ(dm->BuscaNumeroNF(10, ""), 3);
  EXPECT_EQ(Valor("select PROXIMO_NUMERO from GER_NUMERADOR where NUMERADOR = 'NUMERO_NOTA_SCAN_10'").toInt(), 2);
  // Counters are kept per dealership, so the same form starts again at 1 in dealership 2.
  Apl().SetRevenda(2);
  EXPECT_EQ(dm->BuscaNumeroNF(10, "N"), 1);

  // Inside the caller's transaction a rollback gives the number back.
  TSQLConnection* pConexao = con.Conexao().SQLConnection();
  // The draw joins the transaction already open on the connection. Dealership 2 has used 1; the 2
  // drawn here is undone by the rollback and drawn again afterwards.
  pConexao->BeginTransaction();
  EXPECT_EQ(dm->BuscaNumeroNF(10, "N"), 2);
  pConexao->Rollback(0);
  EXPECT_EQ(dm->BuscaNumeroNF(10, "N"), 2);
}

// A workstation of its own: application object, connection and general module on the file.
struct TEstacaoNotas
{
  // Both stations log on to company 1, dealership 1, so they compete for the same counter row.
  explicit TEstacaoNotas(const QString& sArquivo)
  {
    apl.SetBancoDados(QStringLiteral("INTERBASE"));
    apl.SetDataBase(sArquivo);
    apl.SetUsuarioPadraoFirebird(true);
    apl.SetUsuario(1);
    apl.SetEmpresa(1);
    apl.SetRevenda(1);
    conexao = std::make_unique<TdmConexao>(apl);
    // ADD_FAILURE instead of an ASSERT, because a fatal assertion returns from its function and
    // cannot be used in a constructor. The construction goes on after a failed connection.
    if (!conexao->AbreConexao())
      ADD_FAILURE() << conexao->GetMensagemErro().toStdString();
    geral = std::make_unique<TdmGeral>(apl, *conexao, nullptr, TBibliotecasGeral{}, [] {});
  }
  // The declaration order matters: members are destroyed in reverse, so the module goes first,
  // then the connection, then the application object both were built with.
  TAplicacao apl;
  std::unique_ptr<TdmConexao> conexao;
  std::unique_ptr<TdmGeral> geral;
};

// Two workstations drawing invoice numbers of one form at the same time never get the same one.
TEST(GeralNotasConcorrencia, DuasEstacoesNuncaTiramOMesmoNumero)
{
  TBancoTeste banco;
  constexpr int iPorEstacao = 40;
  // One vector for each side, so neither side writes into the other's and no lock is needed.
  std::vector<int> vNumeros[2];
  auto tira = [&](int iLado) {
    // Built inside the callback, so each side opens and uses a connection of its own.
    TEstacaoNotas estacao(banco.Arquivo());
    for (int i = 0; i < iPorEstacao; ++i)
      vNumeros[iLado].push_back(estacao.geral->BuscaNumeroNF(7, "N"));
  };
  EstacoesSimultaneas(2, tira);
  std::vector<int> vTodos = vNumeros[0];
  vTodos.insert(vTodos.end(), vNumeros[1].begin(), vNumeros[1].end());
  std::sort(vTodos.begin(), vTodos.end());
  std::vector<int> vEsperado(2 * iPorEstacao);
  for (int i = 0; i < 2 * iPorEstacao; ++i)
    vEsperado[size_t(i)] = i + 1;
  // Stricter than having no duplicates: the 80 sorted numbers must be exactly 1 to 80, so a gap
  // fails as well.
  EXPECT_EQ(vTodos, vEsperado);
}

// While one workstation holds the number inside its transaction the other waits for it.
TEST(GeralNotasConcorrencia, SegundaEstacaoEsperaATransacaoDaPrimeira)
{
  TBancoTeste banco;
  TEstacaoNotas a(banco.Arquivo());
  // Drawn and committed before the contest, so that the counter row exists and both later draws go
  // for the same row, which now stands at 2.
  ASSERT_EQ(a.geral->BuscaNumeroNF(7, "N"), 1);
  a.conexao->SQLConnection()->BeginTransaction();
  const int iA = a.geral->BuscaNumeroNF(7, "N");
  int iB = 0;
  // Atomic because it is read while the thread may still be running. iB can be a plain int, as it
  // is read only after the thread has ended.
  std::atomic<bool> bTerminou{false};
  std::unique_ptr<QThread> b(QThread::create([&] {
    TEstacaoNotas estacao(banco.Arquivo());
    iB = estacao.geral->BuscaNumeroNF(7, "N");
    bTerminou = true;
  }));
  b->start();
  // Waits until the second station's update is seen blocked. Without this, the check that it has
  // not finished could pass merely because the thread had not got that far.
  EXPECT_TRUE(ComandoEmEspera(banco.Arquivo(), "update GER_NUMERADOR"));
  EXPECT_FALSE(bTerminou) << "the second workstation must wait for the counter";
  // Must come before the wait: the second station is held up by this transaction and can finish
  // only when it ends. It then sees the committed counter and draws 3, after the 2 drawn here.
  a.conexao->SQLConnection()->Commit(0);
  ASSERT_TRUE(b->wait(QDeadlineTimer(iEsperaTeste)));
  EXPECT_EQ(iA, 2);
  EXPECT_EQ(iB, 3);
}

// Adds suppliers and stored invoices chosen so that one condition decides each case. Codes 10 and
// 11 share a CNPJ, 20 and 21 share a CPF, and 30 has neither kind of document. Invoice 500 sits in
// company 2, dealership 3, while the tests work in company 1, so a hit shows that the search goes
// beyond the current company.
class GeralNotaRepetida : public GeralNotas
{
protected:
  void SetUp() override
  {
    GeralNotas::SetUp();
    Banco().Executa({
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('E01', 'E')",
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('S01', 'S')",
        // The same company (CNPJ) under two customer codes; a person (CPF) under two codes.
        "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (10, 'J')",
        "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (11, 'J')",
        "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (20, 'F')",
        "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (21, 'F')",
        "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (30, 'X')",
        "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (10, '12345678000190')",
        "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (11, '12345678000190')",
        "insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (20, '12345678901')",
        "insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (21, '12345678901')",
        // Finished entry invoices: 500/1 of code 11 in company 2 dealership 3; 600/1 of code 21.
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CLIENTE, STATUS) values (2, 3, 500, '1', 'E01', 1, 11, 'F')",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CLIENTE, STATUS) values (1, 1, 600, '1', 'E01', 1, 21, 'F')",
        // Not counted: an outgoing invoice, an unfinished one, another supplier.
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CLIENTE, STATUS) values (1, 1, 700, '1', 'S01', 1, 10, 'F')",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CLIENTE, STATUS) values (1, 1, 800, '1', 'E01', 1, 10, 'C')",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CLIENTE, STATUS) values (1, 1, 900, '1', 'E01', 1, 30, 'F')",
    });
  }
};

TEST_F(GeralNotaRepetida, MesmoFornecedorPorCnpjOuCpf)
{
  // The typed code leads to its document, and the document to every code that has it. Supplier 10
  // has the CNPJ of 11, whose invoice 500/1 is stored in 2.3, so the answer is "2.3" and "11", the
  // code on the stored invoice and not the typed one.
  const struct
  {
    const char* sNumero;
    const char* sSerie;
    const char* sFornecedor;
    bool bExiste;
    const char* sEmpRevenda;
    const char* sFornecedorExistente;
  } Casos[] = {
      {"500", "1", "10", true, "2.3", "11"},
      {"500", "1", "11", true, "2.3", "11"},
      {"500", "2", "10", false, "", ""},
      {"600", "1", "20", true, "1.1", "21"},
      {"700", "1", "10", false, "", ""},
      {"800", "1", "10", false, "", ""},
      {"900", "1", "30", false, "", ""}, // neither "F" nor "J"
      {"500", "1", "99", false, "", ""},
      // Typed texts are values, never SQL.
      {"500", "1' or '1'='1", "10", false, "", ""},
      {"500 or 1=1", "1", "10", false, "", ""},
      {"500", "1", "10 or 1=1", false, "", ""},
  };
  for (const auto& c : Casos) {
    // New on each pass, so that the result of an earlier hit cannot linger in a case that expects
    // empty texts.
    QString sNumero, sSerie, sFornecedor, sEmpRevenda;
    EXPECT_EQ(dm->Servidor()->ExisteNFMesmaNumeracaoSerieFornecedor(c.sNumero, c.sSerie, c.sFornecedor, sNumero, sSerie,
                                                                    sFornecedor, sEmpRevenda),
              c.bExiste)
        << c.sNumero << " " << c.sSerie << " " << c.sFornecedor;
    EXPECT_EQ(sEmpRevenda, c.sEmpRevenda);
    EXPECT_EQ(sFornecedor, c.sFornecedorExistente);
  }
  // A supplier without its CNPJ row names no one.
  Banco().Executa({"delete from FAT_PESSOA_JURIDICA where CLIENTE = 10"});
  QString a, b, c, d;
  // Invoice 500/1 of code 11 is still stored, but code 10 no longer has a CNPJ that could lead to
  // it.
  EXPECT_FALSE(dm->Servidor()->ExisteNFMesmaNumeracaoSerieFornecedor("500", "1", "10", a, b, c, d));
}

TEST_F(GeralNotaRepetida, UsuarioInformadoEFuncao456)
{
  // %1 is the only difference between the two dialogs: empty for the refusal, ". Prosseguir?" for
  // the question. The supplier shown is 11, the code of the stored invoice, although 10 is typed.
  const QString sAviso = QString::fromUtf8(
      "Nota Fiscal/Série já foi digitada para o mesmo fornecedor(CNPJ/CPF).\r\nNota Fiscal [500 - 1]"
      "\r\nFornecedor  [11]\r\nEmpresa/Revenda [2.3] %1\r\n\r\nNão será possível cadastrar a nova nota"
      "\r\nO usuário deve possuir a função 456 para incluir uma nova nota com a mesma numeração.");
  Apl().SetUsuario(5);
  QString sNumero, sSerie, sFornecedor;
  // Without function 456: a warning, and the invoice is refused.
  EXPECT_TRUE(dm->ExisteNFMesmaNumeracaoSerieFornecedor("500", "1", "10", sNumero, sSerie, sFornecedor));
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, sAviso.arg(QString()));
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtWarning);
  EXPECT_EQ(sNumero, "500");
  EXPECT_EQ(sSerie, "1");
  EXPECT_EQ(sFornecedor, "11");

  // With it: a question, No by default; Yes goes on with the same number.
  Banco().Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (5, 456)"});
  dm->PermissaoFuncao(6, 1); // the kept functions are read again for user 5
  dialogos.Mensagens.clear();
  // Both answers are queued before the calls and used in order. The result means "stop", not
  // "exists": Yes gives false although the invoice is repeated, No gives true.
  dialogos.RespondeMensagem(mrYes);
  dialogos.RespondeMensagem(mrNo);
  EXPECT_FALSE(dm->ExisteNFMesmaNumeracaoSerieFornecedor("500", "1", "10", sNumero, sSerie, sFornecedor));
  EXPECT_TRUE(dm->ExisteNFMesmaNumeracaoSerieFornecedor("500", "1", "10", sNumero, sSerie, sFornecedor));
  ASSERT_EQ(dialogos.Mensagens.size(), 2);
  EXPECT_EQ(dialogos.Mensagens[0].sMensagem, sAviso.arg(". Prosseguir?"));
  EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtConfirmation);
  EXPECT_EQ(dialogos.Mensagens[0].Botoes, mbYes | mbNo);
  EXPECT_EQ(dialogos.Mensagens[0].BotaoPadrao, mbNo);

  // Nothing repeated: no message.
  dialogos.Mensagens.clear();
  EXPECT_FALSE(dm->ExisteNFMesmaNumeracaoSerieFornecedor("501", "1", "10", sNumero, sSerie, sFornecedor));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

} // namespace
