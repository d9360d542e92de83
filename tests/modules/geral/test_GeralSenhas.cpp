// Passwords, the daily wrong-password limit, password history, sign-in variables and the
// production-database marker, on a real database.
#include "tests/modules/geral/GeralTeste.h"
#include "tests/support/LinhaPresa.h"

#include "db/MonitorSQL.h"
#include "platform/Utilitarios.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Seeds user 5 with an encrypted password, manager 9 and extension 2041, and fixes the processing
// date and station address that the wrong-password tests depend on.
class GeralSenhas : public TGeralTeste
{
protected:
  void SetUp() override
  {
    TGeralTeste::SetUp();
    Banco().Executa({QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, SENHA, GERENTE, RAMAL_TELEFONICO) "
                                    "values (5, 'ANA', '%1', 9, '2041')")
                         .arg(Utilitarios::Cript("SEGREDO"))});
    Apl().SetDataProcessamento(QDate(2024, 3, 5));
    Apl().SetIP("10.0.0.7");
  }
  QString Contagem()
  {
    return Valor("select coalesce(NRO_DIGITACAO_SENHA_ERRADA, 0) || '/' || coalesce(BLOQUEADO, '-') || '/' || "
                 "coalesce(IP_BLOQUEIO, '-') from GER_USUARIO where USUARIO = 5")
        .toString()
        .remove(u' ');
  }
};

TEST_F(GeralSenhas, SenhaComparadaSemCaixa)
{
  EXPECT_TRUE(dm->ValidaSenhaUsuario(5, "segredo"));
  EXPECT_TRUE(dm->ValidaSenhaUsuario(5, "SEGREDO"));
  EXPECT_FALSE(dm->ValidaSenhaUsuario(5, "segredos"));
  EXPECT_FALSE(dm->ValidaSenhaUsuario(6, "segredo"));
}

TEST_F(GeralSenhas, LimiteDiarioDeSenhasErradas)
{
  // The steps share one user and build on each other, so their order matters. With a limit of 3,
  // the first error leaves 3 - 1 = 2 attempts; the third returns false, sets the block and stores
  // the address.
  struct TPasso
  {
    bool bPodeTentar;
    const char* sMensagem;
    const char* sContagem;
  } passos[] = {
      {true, "Usuário ou senha inválida.\r\nUsuário ainda possui [2] tentativas antes do bloqueio do sistema.",
       "1/-/-"},
      {true, "Usuário ou senha inválida.\r\nUsuário ainda possui [1] tentativas antes do bloqueio do sistema.",
       "2/-/-"},
      {false,
       "Usuário ou senha inválida.\r\nUsuário ultrapassou o limite diário de [3] senhas erradas e será bloqueado. "
       "\r\nFavor entrar em contato com o Administrador do Sistema para desbloqueio.",
       "3/S/10.0.0.7"},
  };
  for (const TPasso& p : passos) {
    dialogos.Mensagens.clear();
    EXPECT_EQ(dm->GravaSenhaErrada(5, 3, "S"), p.bPodeTentar);
    ASSERT_EQ(dialogos.Mensagens.size(), 1);
    EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QString::fromUtf8(p.sMensagem));
    EXPECT_EQ(dialogos.Mensagens[0].Tipo, mtWarning);
    EXPECT_EQ(Contagem(), QString::fromLatin1(p.sContagem));
  }
}

TEST_F(GeralSenhas, NovoDiaRecomecaAContagem)
{
  dm->GravaSenhaErrada(5, 3, "S");
  dm->GravaSenhaErrada(5, 3, "S");
  // Two errors already stand against 5 March. Without the change of day the next one would be the
  // third and block the user; on 6 March it counts as 1.
  Apl().SetDataProcessamento(QDate(2024, 3, 6));
  EXPECT_TRUE(dm->GravaSenhaErrada(5, 3, "S"));
  EXPECT_EQ(Contagem(), QStringLiteral("1/-/-"));
  dm->InicializaContagemSenha(5);
  EXPECT_EQ(Contagem(), QStringLiteral("0/-/-"));
}

TEST_F(GeralSenhas, SemControleSoAvisa)
{
  // Control turned off and a limit of 0 both switch counting off: the user may go on trying, and
  // neither the count nor the block changes.
  for (const auto& [sControle, iLimite] : {std::pair{"N", 3}, std::pair{"S", 0}}) {
    dialogos.Mensagens.clear();
    EXPECT_TRUE(dm->GravaSenhaErrada(5, iLimite, sControle));
    ASSERT_EQ(dialogos.Mensagens.size(), 1);
    EXPECT_EQ(dialogos.Mensagens[0].sMensagem, QStringLiteral("Usuário ou senha inválida."));
    EXPECT_EQ(Contagem(), QStringLiteral("0/-/-"));
  }
}

TEST_F(GeralSenhas, HistoricoDasUltimasSenhas)
{
  EXPECT_TRUE(dm->VerificaUltimasSenhas(5, 3, "X"));
  // The index gives the day, so QUARTA is dated 1 January and PRIMEIRA, the newest, 4 January. A
  // check of the last 3 therefore sees PRIMEIRA, SEGUNDA and TERCEIRA and lets QUARTA be used
  // again, while a check of 0 refuses nothing.
  const QStringList lSenhas{"QUARTA", "TERCEIRA", "SEGUNDA", "PRIMEIRA"}; // oldest first
  for (int i = 0; i < lSenhas.size(); ++i)
    Banco().Executa({QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) "
                                    "values (5, '2024-01-0%1 10:00:00', '%2')")
                         .arg(i + 1)
                         .arg(Utilitarios::Cript(lSenhas[i]))});
  EXPECT_FALSE(dm->VerificaUltimasSenhas(5, 3, Utilitarios::Cript("TERCEIRA")));
  EXPECT_TRUE(dm->VerificaUltimasSenhas(5, 3, Utilitarios::Cript("QUARTA")));
  EXPECT_TRUE(dm->VerificaUltimasSenhas(5, 0, Utilitarios::Cript("PRIMEIRA")));
  EXPECT_TRUE(dm->VerificaUltimasSenhas(6, 3, Utilitarios::Cript("PRIMEIRA")));
  // The new entry must rank as the newest, since the check after it looks at one password only. A
  // password containing a quote must be found again once stored, and the error log must stay
  // empty.
  dm->GravaHistoricoSenha(5, Utilitarios::Cript("NOVA'SENHA"));
  EXPECT_FALSE(dm->VerificaUltimasSenhas(5, 1, Utilitarios::Cript("NOVA'SENHA")));
  EXPECT_EQ(Valor("select count(*) from GER_USUARIO_HISTORICO").toInt(), 5);
  EXPECT_EQ(Valor("select count(*) from GER_LOG_ERRO").toInt(), 0);
}

TEST_F(GeralSenhas, VariaveisDoLogin)
{
  // The count of 2 carries the current processing date, so it is the sign-in and not a change of
  // day that brings it back to 0 below.
  Banco().Executa({
      "update GER_USUARIO set NRO_DIGITACAO_SENHA_ERRADA = 2, DTA_DIGITACAO_SENHA_ERRADA = '2024-03-05' where USUARIO "
      "= 5",
      "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 1, 33, 5, 4)",
      "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, MODALIDADE) values (1, 1, 4, 'VAREJO')",
      "insert into GER_REVENDA (EMPRESA, REVENDA, TIPO_MARCA) values (1, 1, '2')",
      "update GER_USUARIO set SKIN = 'Escuro' where USUARIO = 5",
  });
  Apl().SetUsuario(5);
  Apl().SetMecanicoUsuario(77); // no mechanic row: kept
  QString sRamal, sModalidade, sTipoMarca;
  int iVendedor = 0, iDepartamento = 0, iMecanico = 0;
  // Fills the six outputs for the caller, and also stores the salesperson in the application
  // object and the new address on the user's row, which are checked separately.
  dm->AtualizaVarLogin(5, 1, 1, "10.1.1.1", sRamal, sModalidade, sTipoMarca, iVendedor, iDepartamento, iMecanico);
  EXPECT_EQ(sRamal, QStringLiteral("2041"));
  EXPECT_EQ(sModalidade, QStringLiteral("VAREJO"));
  EXPECT_EQ(sTipoMarca, QStringLiteral("2"));
  EXPECT_EQ(iVendedor, 33);
  EXPECT_EQ(iDepartamento, 4);
  EXPECT_EQ(iMecanico, 77);
  EXPECT_EQ(Apl().VendedorUsuario(), 33);
  EXPECT_EQ(Valor("select IP from GER_USUARIO where USUARIO = 5").toString(), QStringLiteral("10.1.1.1"));
  EXPECT_EQ(Contagem(), QStringLiteral("0/-/-"));
  EXPECT_EQ(dm->BuscaGerenteUsuario(5), 9);
  EXPECT_EQ(dm->BuscaGerenteUsuario(6), 0);
  EXPECT_EQ(dm->BuscaUsuarioPorVendedor(1, 1, 33), 5);
  EXPECT_EQ(dm->BuscaUsuarioPorVendedor(1, 1, 34), 0);
  // The signed-in user's skin is applied.
  EXPECT_EQ(dm->SkinName(), QStringLiteral("UserSkin"));
  EXPECT_TRUE(dm->UseSkins());
  EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#2b2f36")));
  // The style sheet belongs to the application object, which outlives this test, so the skin is
  // put back for the tests that follow.
  dm->TrocaSkin(QString::fromUtf8("Padrão"));
}

TEST_F(GeralSenhas, MarcaDaBaseDeProducao)
{
  EXPECT_FALSE(dm->EhBaseDeProducao()) << "no company 1";
  Banco().Executa({"insert into GER_EMPRESA (EMPRESA) values (1)"});
  Apl().SetUsuarioOracle("trov");
  // The first call finds no mark and writes it; the second has to recognise the one just written.
  EXPECT_TRUE(dm->EhBaseDeProducao());
  EXPECT_TRUE(dm->EhBaseDeProducao());
  const QString sMarca = Valor("select BASE_PRODUCAO from GER_EMPRESA where EMPRESA = 1").toString();
  EXPECT_EQ(Utilitarios::DeCript(sMarca), (Apl().DataBase() + "-TROV").toUpper());
  // The stored mark still names the earlier database, so the same row under another path no longer
  // counts as production.
  Apl().SetDataBase("/outro/banco.fdb");
  EXPECT_FALSE(dm->EhBaseDeProducao());
}

// The mark written while other workstations write company 1's row at the same time: each read of
// the mark finds another workstation just holding the row (writing no mark), which commits once
// this one's write waits on it, so the write meets a conflict and reads the mark again. Three
// attempts at most: two conflicts leave the third to write the mark; conflicts on every attempt
// raise the third one's error, with no mark written.
TEST_F(GeralSenhas, MarcaDaBaseTentaTresVezesContraOutrasEstacoes)
{
  Banco().Executa({"insert into GER_EMPRESA (EMPRESA) values (1)"});
  Apl().SetUsuarioOracle("trov");
  const QString sMarca = Utilitarios::Cript((Apl().DataBase() + "-TROV").toUpper());
  const struct
  {
    const char* sCaso;
    // Four is more than the three attempts allowed, so no read goes unmet.
    int iOutras; // reads of the mark met by another workstation's write
    bool bGrava;
  } aCasos[] = {{"two conflicts", 2, true}, {"a conflict on every attempt", 4, false}};
  for (const auto& c : aCasos) {
    SCOPED_TRACE(c.sCaso);
    Banco().Executa({"update GER_EMPRESA set BASE_PRODUCAO = null where EMPRESA = 1"});
    std::vector<std::unique_ptr<TLinhaPresa>> lOutras;
    int iLeituras = 0, iEscritas = 0;
    const std::thread::id idTeste = std::this_thread::get_id();
    std::function<void(const QString&, const QString&)> fAnterior;
    // The earlier observer is returned by this very call and captured by reference, hence the test
    // for empty before it is passed on. Statements of other threads are not counted: the row
    // holder's own update contains the text searched for as the write.
    fAnterior = TMonitorSQL::DefineObservador([&](const QString& sTipo, const QString& sComando) {
      if (fAnterior)
        fAnterior(sTipo, sComando);
      if (std::this_thread::get_id() != idTeste)
        return;
      if (sComando.contains("select BASE_PRODUCAO from GER_EMPRESA") && ++iLeituras <= c.iOutras)
        lOutras.push_back(std::make_unique<TLinhaPresa>(
            Banco().Arquivo(), "update GER_EMPRESA set BASE_PRODUCAO = BASE_PRODUCAO where EMPRESA = 1",
            "UPDATE GER_EMPRESA"));
      if (sComando.contains("update GER_EMPRESA set BASE_PRODUCAO"))
        ++iEscritas;
    });
    QString sErro;
    bool bProducao = false;
    try {
      bProducao = dm->EhBaseDeProducao();
    } catch (const EDatabaseError& e) {
      sErro = e.Mensagem();
    }
    // Must come before the locals go out of scope, because the observer holds references to them.
    TMonitorSQL::DefineObservador(fAnterior);
    for (const auto& outra : lOutras) {
      EXPECT_TRUE(outra->Presa());
      EXPECT_TRUE(outra->Esperada());
      outra->Libera();
    }
    // Both cases make three rounds of read and write: two conflicts and a success, or three
    // conflicts, the last of which is raised.
    EXPECT_EQ(iLeituras, 3);
    EXPECT_EQ(iEscritas, 3);
    EXPECT_EQ(bProducao, c.bGrava);
    EXPECT_EQ(sErro.isEmpty(), c.bGrava) << sErro.toStdString();
    if (!c.bGrava)
      EXPECT_TRUE(sErro.contains("update conflicts", Qt::CaseInsensitive)) << sErro.toStdString();
    EXPECT_EQ(Valor("select coalesce(BASE_PRODUCAO, '') from GER_EMPRESA where EMPRESA = 1").toString(),
              c.bGrava ? sMarca : QString());
  }
}

// Any other error of the write is raised at once, as the database gave it, with no mark written.
TEST_F(GeralSenhas, MarcaDaBaseRecusadaLevantaOErroSemNovaTentativa)
{
  // The trigger refuses an update that changes the mark. "is distinct from" also compares null, so
  // going from null to a value is caught, where a plain inequality would yield null and let it
  // through.
  Banco().Executa({"insert into GER_EMPRESA (EMPRESA) values (1)", "create exception E_MARCA 'marca recusada'",
                   "create trigger T_MARCA for GER_EMPRESA before update as "
                   "begin if (new.BASE_PRODUCAO is distinct from old.BASE_PRODUCAO) then exception E_MARCA; end"});
  int iEscritas = 0;
  std::function<void(const QString&, const QString&)> fAnterior;
  fAnterior = TMonitorSQL::DefineObservador([&](const QString& sTipo, const QString& sComando) {
    if (fAnterior)
      fAnterior(sTipo, sComando);
    if (sComando.contains("update GER_EMPRESA set BASE_PRODUCAO"))
      ++iEscritas;
  });
  QString sErro;
  try {
    dm->EhBaseDeProducao();
  } catch (const EDatabaseError& e) {
    sErro = e.Mensagem();
  }
  TMonitorSQL::DefineObservador(fAnterior);
  EXPECT_TRUE(sErro.contains("marca recusada")) << sErro.toStdString();
  // One write, against three under a conflict: the retry is reserved for conflicts.
  EXPECT_EQ(iEscritas, 1);
  EXPECT_TRUE(Valor("select BASE_PRODUCAO from GER_EMPRESA where EMPRESA = 1").isNull());
}

} // namespace
