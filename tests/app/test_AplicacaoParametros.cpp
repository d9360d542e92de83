// Cached parameter flags and feature projects, the accounting flag and the QV revision checks,
// on a Firebird test database.

#include "app/Aplicacao.h"
#include "tests/support/ConexaoTeste.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Checks how parameter flags and projects are read from the database and kept in the cache, and
// how the QV revision periods are worked out. The tests write rows through Banco, ask A, then
// change the rows behind its back to tell a cached answer from a fresh one. Time is a field of the
// fixture that the cache reads as its clock, so expiry is tested without waiting. Where one
// project is asked again with other data, RelerParametros_GERProjeto has to empty the cache first.
class ParametrosAplicacao : public ::testing::Test
{
protected:
  ParametrosAplicacao() : Banco(Con.Banco()), A(Con.Apl())
  {
    A.SetUsuario(15);
    // The lambda reads dtAgora at each call, so Avanca takes effect at once on entries already
    // stored.
    A.CacheParametros().DefineRelogio([this] { return dtAgora; });
  }

  void Avanca(int iSegundos) { dtAgora = dtAgora.addSecs(iSegundos); }

  // One project row; empty lists let everybody through.
  void Projeto(const QString& sProjeto, const QString& sUsuarios = {}, const QString& sEmpresasRevendas = {},
               const QString& sTiposMarca = {}, const QString& sMarcas = {}, const QString& sSituacao = "L")
  {
    QSqlQuery q(Banco.Conexao());
    q.prepare("insert into GER_PROJETOS (PROJETO, TIPO, ATIVO, SITUACAO, USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA) "
              "values (?, 'P', 'S', ?, ?, ?, ?, ?)");
    // The order here follows the placeholders, not the parameters of Projeto: the situation comes
    // second, right after the project. Empty texts are bound as null.
    for (const QString& s : {sProjeto, sSituacao, sUsuarios, sEmpresasRevendas, sTiposMarca, sMarcas})
      q.addBindValue(s.isEmpty() ? QVariant() : QVariant(s));
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }

  // Con has to stay ahead of Banco and A: members are initialised in the order of declaration, and
  // both references are taken from Con.
  TConexaoTeste Con;
  TBancoTeste& Banco;
  TAplicacao& A;
  QDateTime dtAgora = QDateTime(QDate(2024, 5, 10), QTime(9, 0));
};

} // namespace

TEST_F(ParametrosAplicacao, FlagRespondidaDoCachePor900Segundos)
{
  Banco.Executa({"insert into OFI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_GAR_RECALL) values (1, 1, 'S')"});
  EXPECT_TRUE(A.ParOfi_UtilizaGarRecall()); // a new entry always asks the database

  Banco.Executa({"update OFI_PARAMETRO set UTILIZA_GAR_RECALL = 'N'"});
  Avanca(900);
  EXPECT_TRUE(A.ParOfi_UtilizaGarRecall()); // still fresh

  // Keys carry no company: another dealership is answered from the same entry.
  A.SetRevenda(2);
  EXPECT_TRUE(A.ParOfi_UtilizaGarRecall());

  // Back to dealership 1 before the entry expires, because the only row belongs to 1/1. The False
  // below then comes from its updated 'N' and not from a missing row.
  A.SetRevenda(1);
  // 900 + 1 = 901 seconds since the first read, one past the limit, so the database is asked
  // again.
  Avanca(1);
  EXPECT_FALSE(A.ParOfi_UtilizaGarRecall());

  // Emptying the cache makes the next call ask again.
  Banco.Executa({"update OFI_PARAMETRO set UTILIZA_GAR_RECALL = 'S'"});
  // The False read a moment ago was stored with the new time, so the 'S' just written is not seen
  // yet.
  EXPECT_FALSE(A.ParOfi_UtilizaGarRecall());
  A.RelerParametros_GERProjeto();
  EXPECT_TRUE(A.ParOfi_UtilizaGarRecall());
}

TEST_F(ParametrosAplicacao, FlagSemLinhaEhFalsaEGuardada)
{
  EXPECT_FALSE(A.UtilizaAgendaOnline());
  Banco.Executa({"insert into REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_AGENDA_ONLINE) values (1, 1, 'S')"});
  // A missing row is an answer like any other: the False is kept and hides the new row until 901
  // seconds have passed.
  EXPECT_FALSE(A.UtilizaAgendaOnline());
  Avanca(901);
  EXPECT_TRUE(A.UtilizaAgendaOnline());
}

TEST_F(ParametrosAplicacao, FalhaDaConsultaNaoEntraNoCache)
{
  // Unlike a missing row, a failed query stores nothing. The flag turns True below as soon as the
  // table is back, without moving the clock, and the error text can be read from the connection.
  Banco.Executa({"drop table REN_PARAMETRO"});
  EXPECT_FALSE(A.UtilizaAgendaOnline());
  EXPECT_FALSE(Con.Conexao().GetMensagemErro().isEmpty());
  Banco.Executa({"create table REN_PARAMETRO (EMPRESA integer, REVENDA integer, UTILIZA_AGENDA_ONLINE char(1))",
                 "insert into REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_AGENDA_ONLINE) values (1, 1, 'S')"});
  EXPECT_TRUE(A.UtilizaAgendaOnline());
}

TEST_F(ParametrosAplicacao, ProjetoCasaItensInteiros)
{
  // Lists are compared item by item, never as plain text: user 1 is not in "12,15", dealership 1.1
  // is not in "11.12" or "2.1,1.12", and FIAT matches neither "FIATX" nor the pattern-like "FI.T".
  // Spaces and quotes around an item are ignored, and a brand type list of X lets type A through.
  const struct
  {
    const char* sUsuarios;
    const char* sEmpresasRevendas;
    const char* sTiposMarca;
    const char* sMarcas;
    int iUsuario;
    bool bAtivo;
  } Casos[] = {
      {"", "", "", "", 1, true},       {"12,15", "", "", "", 15, true},    {"12,15", "", "", "", 1, false},
      {"12,15", "", "", "", 2, false}, {"12, 15", "", "", "", 12, true},   {"", "\"1.1\",\"2.3\"", "", "", 1, true},
      {"", "11.12", "", "", 1, false}, {"", "2.1,1.12", "", "", 1, false}, {"", "", "X", "", 1, true},
      {"", "", "C,M", "", 1, false},   {"", "", "C,A", "", 1, true},       {"", "", "", "GM,FIAT", 1, true},
      {"", "", "", "FIATX", 1, false}, {"", "", "", "FI.T", 1, false},
  };
  // Brand type and brand stay fixed for the whole table, so only the row and the user decide each
  // case.
  A.SetTipoMarca("A");
  A.SetMarca("FIAT");
  for (const auto& Caso : Casos) {
    Banco.Executa({"delete from GER_PROJETOS"});
    Projeto("P100", Caso.sUsuarios, Caso.sEmpresasRevendas, Caso.sTiposMarca, Caso.sMarcas);
    // All cases ask for the same project, so without this the first answer would be repeated for
    // the rest.
    A.RelerParametros_GERProjeto();
    A.SetUsuario(Caso.iUsuario);
    EXPECT_EQ(A.ProjetoAtivo_GerProjetos("P100"), Caso.bAtivo)
        << Caso.sUsuarios << " | " << Caso.sEmpresasRevendas << " | " << Caso.sTiposMarca << " | " << Caso.sMarcas
        << " | usuario " << Caso.iUsuario;
  }
}

TEST_F(ParametrosAplicacao, ProjetoFiltraTipoMarcaESituacaoNoBanco)
{
  Projeto("P649", {}, {}, {}, "GM,FIAT", "H");
  A.SetMarca("FIAT");
  EXPECT_TRUE(A.UtilizaGrupoEconomico());

  // FIA is only the beginning of FIAT in the stored list, so the filter must not find it.
  A.SetMarca("FIA");
  A.RelerParametros_GERProjeto();
  EXPECT_FALSE(A.UtilizaGrupoEconomico());
  // Only released projects when asked so.
  A.SetMarca("GM");
  A.RelerParametros_GERProjeto();
  // The row was written with situation 'H' instead of the helper's default 'L'. This call refuses
  // it and the next one accepts it; the cache is emptied between them because both share one
  // entry.
  EXPECT_FALSE(A.ProjetoAtivo_GerProjeto("P649", {}, false, true, "P", false));
  A.RelerParametros_GERProjeto();
  EXPECT_TRUE(A.ProjetoAtivo_GerProjeto("P649", {}, true, false, "P", false));
  // Another kind of project is not this one.
  A.RelerParametros_GERProjeto();
  EXPECT_FALSE(A.ProjetoAtivo_GerProjeto("P649", {}, true, false, "Q", false));
}

TEST_F(ParametrosAplicacao, ValoresDeForaVaoComoParametros)
{
  Projeto("P1' or '1'='1");
  // A quote in the brand would end the literal early if the statement were put together from text.
  A.SetMarca("O'NEIL");
  // As SQL text this name would be a condition true for every row. As a parameter it is just a
  // name nobody has, while the stored name of the same shape is found below.
  EXPECT_FALSE(A.ProjetoAtivo_GerProjeto("P2' or '1'='1", {}, false, false, "P", false));
  EXPECT_TRUE(A.ProjetoAtivo_GerProjetos("P1' or '1'='1"));

  // The doubled quote is SQL's way to write one quote, so the stored chassis is AB'C.
  Banco.Executa({"insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, PROG_REVISAO_SERIE) values (1, 'AB''C', 'S')"});
  Projeto("P417");
  EXPECT_TRUE(A.VeiculoValidaRevisaoSerieQV("AB'C"));
  EXPECT_FALSE(A.VeiculoValidaRevisaoSerieQV("X' or '1'='1"));
}

TEST_F(ParametrosAplicacao, ProjetoCompartilhaOItemDoMesmoProcName)
{
  Projeto("P417");
  EXPECT_TRUE(A.ProjetoAtivo_GerProjetos("P417"));
  Banco.Executa({"delete from GER_PROJETOS"});
  // Other filters, same project and procedure name: the same cached answer.
  EXPECT_TRUE(A.ProjetoAtivo_GerProjeto("P417", {}, false, true, "Z", false));
  // Another procedure name is an item of its own.
  EXPECT_FALSE(A.ProjetoAtivo_GerProjeto("P417", "Outro", false, false, {}, true));
}

TEST_F(ParametrosAplicacao, FlagsDeProjetoComParametro)
{
  // Typed projects are filtered by the dealership's brand: a project without brands is off.
  Projeto("P027");
  EXPECT_FALSE(A.UtilizaServiceBoxPSA());
  A.RelerParametros_GERProjeto();
  Banco.Executa({"delete from GER_PROJETOS"});

  A.SetMarca("FIAT");
  Projeto("P639", {}, {}, {}, "FIAT");
  Projeto("P519", {}, {}, {}, "FIAT");
  Banco.Executa({"insert into OFI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_GAR_RECALL) values (1, 1, 'S')",
                 "insert into REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_AGENDA_ONLINE) values (1, 1, 'N')"});
  EXPECT_TRUE(A.UtilizaGarantiaRemessaPertencenteTerceiro());
  // The brand lets both projects through, so the agenda column at 'N' is what turns this flag off,
  // while the recall column at 'S' leaves the one above on.
  EXPECT_FALSE(A.UtilizaReagendamentoRenault());
  // P027 has no row at this point and the False is cached, which is why the cache is emptied after
  // the project is inserted.
  EXPECT_FALSE(A.UtilizaServiceBoxPSA());
  Projeto("P027", {}, {}, {}, "FIAT");
  Projeto("P521", {}, {}, {}, "FIAT");
  A.RelerParametros_GERProjeto();
  EXPECT_TRUE(A.UtilizaServiceBoxPSA());
  EXPECT_TRUE(A.UtilizaLeadsNok());

  // Without a database both error-tolerant flags answer False.
  TAplicacao SemBanco;
  EXPECT_FALSE(SemBanco.UtilizaLeadsNok());
  EXPECT_FALSE(SemBanco.UtilizaGarantiaRemessaPertencenteTerceiro());
  // This flag is not one of the tolerant ones: the missing database reaches the caller as an
  // exception.
  EXPECT_THROW(SemBanco.UtilizaServiceBoxPSA(), std::logic_error);
}

TEST_F(ParametrosAplicacao, StatusDoProjetoNomeiaOLogXML)
{
  EXPECT_FALSE(A.ProjetoAtivo_StatusGerProjetos("P537"));
  EXPECT_EQ(A.NomeLogXMLPPSo(), "ILS_PPSQV_XML");
  Projeto("P537");
  // The False for P537 is already cached; without emptying it the log name would stay the short
  // one.
  A.RelerParametros_GERProjeto();
  EXPECT_TRUE(A.ProjetoAtivo_StatusGerProjetos("P537"));
  EXPECT_EQ(A.NomeLogXMLPPSo(), "ILS_PPSQV_XML_RWIL");
}

TEST_F(ParametrosAplicacao, NaoUsaContabilidadeLidaUmaVez)
{
  EXPECT_FALSE(A.NaoUsaContabilidade()); // no row: asked again next time
  Banco.Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, NAO_USA_CONTABILIDADE) values (1, 1, 'S')"});
  EXPECT_TRUE(A.NaoUsaContabilidade());
  Banco.Executa({"update GER_REVENDA set NAO_USA_CONTABILIDADE = 'N'"});
  // Once a row has answered, the value is kept and the update to 'N' goes unseen.
  EXPECT_TRUE(A.NaoUsaContabilidade());
}

TEST_F(ParametrosAplicacao, PeriodosDaRevisaoQV)
{
  // C1 has both dates and C2 only the sale date, yet both must give the same periods: the first
  // sale date comes first, and the sale date is used where it is null.
  Banco.Executa({"insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, DTA_PRIMEIRA_VENDA, DTA_VENDA) "
                 "values (1, 'C1', '2022-01-10', '2021-06-01')",
                 "insert into OFI_FICHA_SEGUIMENTO (EMPRESA, CHASSI, DTA_VENDA) values (1, 'C2', '2022-01-10')"});
  const QDate dBase(2022, 1, 10);
  // Days are turned into months of 30.4375 days. Day 943 is 30.98 months and still in period 2,
  // day 944 is 31.01 and in period 3; day 1400 is 45.997 and day 1401 is 46.03, past the last
  // period. There is no period 4, so it is refused on any day.
  const struct
  {
    int iPeriodo;
    int iDias;
    bool bValido;
  } Casos[] = {
      {1, 0, true},    {1, 486, true},  {1, 487, false}, // 16 months of 30.4375 days start at day 487
      {2, 486, false}, {2, 487, true},  {2, 943, true},   {2, 944, false},
      {3, 944, true},  {3, 1400, true}, {3, 1401, false}, {4, 100, false},
  };
  for (const char* sChassi : {"C1", "C2"})
    for (const auto& Caso : Casos)
      EXPECT_EQ(
          A.PeriodoValidoRevisaoSerieQV(sChassi, Caso.iPeriodo, QDateTime(dBase.addDays(Caso.iDias), QTime(0, 0))),
          Caso.bValido)
          << sChassi << " periodo " << Caso.iPeriodo << " dias " << Caso.iDias;

  // Without a request date the processing date counts.
  A.SetDataProcessamento(dBase.addDays(500));
  EXPECT_TRUE(A.PeriodoValidoRevisaoSerieQV("C1", 2, QDateTime()));

  // The dates in the text are calendar months from the first sale: 0 and 15 months for the first
  // revision, 30 and 45 for the third. Number 0 has no period and gives an empty text.
  EXPECT_EQ(A.RetornaMsgPeriodoInvalidoRevisaoSerieQV("C1", 1),
            QString::fromUtf8("Data da 1º revisão não está dentro do período valido de 10/01/2022 a 10/04/2023"));
  EXPECT_EQ(A.RetornaMsgPeriodoInvalidoRevisaoSerieQV("C1", 3),
            QString::fromUtf8("Data da 3º revisão não está dentro do período valido de 10/07/2024 a 10/10/2025"));
  EXPECT_TRUE(A.RetornaMsgPeriodoInvalidoRevisaoSerieQV("C1", 0).isEmpty());
}

TEST_F(ParametrosAplicacao, FaixaDaSolicitacaoQV)
{
  Banco.Executa({"insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) values (1, "
                 "1, 7, 1, 'PRIMEIRA REVISAO')",
                 "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) values (1, "
                 "1, 7, 2, 'SEGUNDA REVISAO')",
                 "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) values (1, "
                 "1, 7, 3, 'COMPONENTES DA REVISAO')",
                 "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) values (1, "
                 "1, 7, 4, 'TERCEIRA REVISAO')",
                 "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) values (1, "
                 "1, 7, 5, 'LAVAGEM')",
                 "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) values (1, "
                 "1, 7, 6, 'COMPONENTES DA REVISAO')"});
  // The index is the request number. Numbers 0 and 7 have no row and give 0. A components request
  // takes the range of the request just before it: number 3 follows the second revision and gives
  // 2, while number 6 follows LAVAGEM and gives 0, not the 3 of request 4.
  const int Esperados[] = {0, 1, 2, 2, 3, 0, 0, 0};
  for (int iSolicitacao = 0; iSolicitacao < 8; ++iSolicitacao)
    EXPECT_EQ(A.RetornaFaixaSolicitacaoRevisaoQV(7, iSolicitacao), Esperados[iSolicitacao]) << iSolicitacao;
}
