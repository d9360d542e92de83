// The sign-in checks on a real database: password in the stored form, inactive and locked users,
// the default dealership, the single-session rule, the stock count in progress, the monthly
// converter, the messages logged by an automatic sign-in.

#include "tests/support/Espera.h"
#include "tests/support/LinhaPresa.h"
#include "tests/support/RespostaModal.h"
#include "tests/updater/test_InicioBase.h"

#include "app/Aplicacao.h"
#include "modules/geral/Geral.h"
#include "platform/Utilitarios.h"
#include "tests/app/ServidorHTTPTeste.h"
#include "tests/modules/geral/ApiTeste.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "updater/Login.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

class Login : public ::testing::Test
{
protected:
  Login() : pastaAnterior(QDir::currentPath())
  {
    InsereDadosLogin(con.Banco());
    QDir::setCurrent(con.Banco().Pasta());
    con.Apl().SetUsuario(0);
    con.Apl().SetIP("10.0.0.5");
    dm = std::make_unique<TdmGeral>(con.Apl(), con.Conexao(), nullptr, TBibliotecasGeral{}, [] {});
    frm = std::make_unique<TfrmLogin>(con.Apl(), con.Conexao(), *dm, nullptr, QStringList{});
    frm->dtpData->setDate(QDate::currentDate());
  }
  ~Login() override { QDir::setCurrent(pastaAnterior); }

  // The checks as "OK" runs them, for a user and password typed in the dialog.
  bool Entra(const QString& sUsuario, const QString& sSenha)
  {
    frm->edtUsuario->setText(sUsuario);
    frm->edtSenha->setText(sSenha);
    frm->ModalResult = mrNone;
    frm->bPbEncerra = false;
    frm->btnOkClick();
    return frm->ModalResult == mrOk;
  }
  QString UltimaMensagem() const
  {
    return dialogos.Mensagens.isEmpty() ? QString() : dialogos.Mensagens.last().sMensagem;
  }
  QStringList LogLogin()
  {
    QFile arq(QDir(con.Banco().Pasta()).filePath("logorvane.txt"));
    if (!arq.open(QIODevice::ReadOnly))
      return {};
    return QString::fromUtf8(arq.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  QString pastaAnterior;
  TConexaoTeste con;
  TDialogoRoteirizado dialogos;
  std::unique_ptr<TdmGeral> dm;
  std::unique_ptr<TfrmLogin> frm;
};

TEST_F(Login, SenhaNoFormatoGravado)
{
  const struct
  {
    int iCriterio;
    const char* sDigitada;
    bool bEntra;
  } Casos[] = {
      {0, "SEGREDO", true}, {0, "segredo", true}, {0, "Segredo!", false}, {2, "SEGREDO", true}, {2, "segredo", false},
  };
  for (const auto& c : Casos) {
    con.Banco().Executa({QStringLiteral("update GER_REVENDA set CRITERIO_SEGURANCA_SENHA = %1").arg(c.iCriterio)});
    con.Apl().SetLoginUsuario(QString());
    EXPECT_EQ(Entra("DEMO", c.sDigitada), c.bEntra) << c.iCriterio << " " << c.sDigitada;
    if (!c.bEntra)
      EXPECT_EQ(UltimaMensagem(), "Usuário ou senha inválida.");
  }
  // The user's data after the sign-in.
  con.Banco().Executa({"update GER_REVENDA set CRITERIO_SEGURANCA_SENHA = 0"});
  ASSERT_TRUE(Entra("DEMO", "segredo"));
  EXPECT_EQ(con.Apl().LoginUsuario(), "DEMO");
  EXPECT_EQ(con.Apl().NomeUsuario(), "USUARIO DEMONSTRACAO");
  EXPECT_EQ(con.Apl().sPbSenhaUsuario(), "SEGREDO");
  EXPECT_TRUE(con.Apl().JaLogou);
}

TEST_F(Login, RecusasDoUsuario)
{
  const struct
  {
    const char* sUsuario;
    const char* sMensagem;
    bool bEncerra;
  } Casos[] = {
      {"NINGUEM", "Usuário ou senha inválida.", false},
      {"INATIVO", "Usuário inativo não permite Login.", false},
      {"SEMREVENDA", "[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema.",
       true},
  };
  for (const auto& c : Casos) {
    EXPECT_FALSE(Entra(c.sUsuario, "SEGREDO")) << c.sUsuario;
    EXPECT_EQ(UltimaMensagem(), QString::fromUtf8(c.sMensagem)) << c.sUsuario;
    EXPECT_EQ(frm->bPbEncerra, c.bEncerra) << c.sUsuario;
  }
  con.Banco().Executa({"update GER_USUARIO set BLOQUEADO = 'S' where USUARIO = 1"});
  EXPECT_FALSE(Entra("DEMO", "SEGREDO"));
  EXPECT_EQ(UltimaMensagem(), "Usuário bloqueado não permite Login.\r\n"
                              "Favor entrar em contato com o Administrador do Sistema para desbloqueio.");
}

TEST_F(Login, AutomaticoGravaNoLogEmVezDeMostrar)
{
  con.Apl().SetELoginAutomatico(true);
  EXPECT_FALSE(Entra("DEMO", "ERRADA"));
  EXPECT_TRUE(frm->bPbEncerra);
  EXPECT_FALSE(Entra("INATIVO", "SEGREDO"));
  const QStringList lLog = LogLogin();
  ASSERT_EQ(lLog.size(), 2);
  EXPECT_TRUE(lLog[0].endsWith("] : Usuário ou senha inválida."));
  EXPECT_TRUE(lLog[1].endsWith("] : Usuário inativo não permite Login."));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

// The suite's web API is asked only for a token: its "true" never stands in for a password.
TEST_F(Login, TokenSoEConsultadoQuandoInformado)
{
  TServidorHTTPTeste api;
  QByteArray baResposta = "true";
  api.Responde = [&baResposta](const TPedidoRecebido&) { return TRespostaTeste{200, baResposta, {}, false}; };
  con.Apl().SetURL_API_TROV(api.Url());

  EXPECT_FALSE(Entra("DEMO", "ERRADA"));
  EXPECT_TRUE(api.Pedidos.isEmpty());
  EXPECT_EQ(UltimaMensagem(), "Usuário ou senha inválida.");

  frm->sPvToken = "tk-123";
  EXPECT_TRUE(Entra("DEMO", "")) << UltimaMensagem().toStdString();
  ASSERT_EQ(api.Pedidos.size(), 1);
  EXPECT_EQ(api.Pedidos[0].sMetodo, "POST");
  EXPECT_EQ(api.Pedidos[0].sCaminho, "/Geral/Cadastros/Usuarios/ValidarToken");
  EXPECT_EQ(api.Pedidos[0].baCorpo, R"({"Token":"tk-123"})");

  baResposta = "false";
  EXPECT_FALSE(Entra("DEMO", ""));
  EXPECT_EQ(UltimaMensagem(), "Token inválido, verifique se login TrovDMS(web) está ativo!");
}

TEST_F(Login, SessaoUnica)
{
  con.Banco().Executa({"update GER_USUARIO set UTILIZAR_SESSAO_UNICA = 'S' where USUARIO = 1"});
  const QString sPrograma = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  // A session is valid 30 minutes from its last renewal. The first sign-in records the station.
  const struct
  {
    int iMinutosDesdeRenovacao;
    bool bEntra;
  } Casos[] = {{7, true}, {5, false}};
  for (const auto& c : Casos) {
    const QDateTime dtValidade = con.Conexao().DataHora(false, true).addSecs((30 - c.iMinutosDesdeRenovacao) * 60);
    con.Banco().Executa({"delete from GER_SESSAO_USUARIO",
                         QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, DTA_VALIDADE, NOME_APLICATIVO) "
                                        "values (99, 1, '%1', '%2')")
                             .arg(dtValidade.toString("yyyy-MM-dd HH:mm:ss"), sPrograma)});
    con.Apl().SetUsuario(1);
    con.Apl().SetLoginUsuario(QString());
    EXPECT_EQ(Entra("DEMO", "SEGREDO"), c.bEntra) << c.iMinutosDesdeRenovacao;
    if (!c.bEntra) {
      EXPECT_EQ(UltimaMensagem(),
                "Usuário [DEMO] já está logado no sistema. Estação [10.0.0.5]. Não é permitido abrir nova sessão.");
      EXPECT_TRUE(frm->bPbEncerra);
    }
  }
  // A command of the command line skips the rule.
  con.Apl().SetMenuLoginAutomatico("42900");
  con.Apl().SetLoginUsuario(QString());
  EXPECT_TRUE(Entra("DEMO", "SEGREDO"));
}

TEST_F(Login, OutraEstacaoEDataDoBancoAvisamESeguem)
{
  con.Banco().Executa({"update GER_USUARIO set IP = '10.0.0.9' where USUARIO = 1"});
  con.Apl().SetDataProcessamento(QDate::currentDate().addDays(-1));
  con.Banco().Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (1, 247)"});
  frm->dtpData->setDate(QDate::currentDate().addDays(-1));
  EXPECT_TRUE(Entra("DEMO", "SEGREDO")) << UltimaMensagem().toStdString();
  QStringList l;
  for (const TPedidoDialogo& p : dialogos.Mensagens)
    l.append(p.sMensagem);
  EXPECT_TRUE(l.contains("Usuário [DEMO] já está logado no sistema. Estação [10.0.0.9]."));
  EXPECT_TRUE(l.contains(
      QStringLiteral("Aviso\r\nData de Processamento [%1]\r\nData do Banco de Dados [%2].")
          .arg(QDate::currentDate().addDays(-1).toString("dd/MM/yyyy"), QDate::currentDate().toString("dd/MM/yyyy"))));
  // The unattended address never counts as another station.
  dialogos.Mensagens.clear();
  con.Apl().SetIP(QString::fromLatin1(EnderecoDesassistido));
  con.Apl().SetDataProcessamento(QDate::currentDate());
  frm->dtpData->setDate(QDate::currentDate());
  EXPECT_TRUE(Entra("DEMO", "SEGREDO"));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty()) << UltimaMensagem().toStdString();
}

TEST_F(Login, ApuracaoDeEstoqueEConversorMensal)
{
  con.Banco().Executa({"insert into GER_SESSAO_USUARIO (ID, USUARIO, EMPRESA, REVENDA, ACERTA_ESTOQUE) "
                       "values (50, 2, 1, 1, 'S')"});
  EXPECT_FALSE(Entra("DEMO", "SEGREDO"));
  EXPECT_EQ(UltimaMensagem(),
            "O usuário USUARIO INATIVO está executando o processo de Apuração de quantidades e saldos "
            "do estoque, para todo o estoque. Login cancelado.");
  EXPECT_TRUE(frm->bPbEncerra);

  con.Banco().Executa({"delete from GER_SESSAO_USUARIO", "update GER_DBVERSAO set ATUALIZADO = 'N'"});
  EXPECT_FALSE(Entra("DEMO", "SEGREDO"));
  EXPECT_EQ(UltimaMensagem(), "Para continuar, é necessário rodar o conversor de encerramento mensal.\r\n"
                              "Execute o programa <ConversorEncerramento.exe>, para concluir o processo.");
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtWarning);
  EXPECT_TRUE(frm->bPbEncerra);
}

TEST_F(Login, SegundoLoginLiberaAEstacaoDoAnterior)
{
  EXPECT_TRUE(Entra("DEMO", "SEGREDO"));
  con.Banco().Executa({"update GER_USUARIO set IP = '10.0.0.5' where USUARIO = 1"});
  EXPECT_FALSE(Entra("INATIVO", "SEGREDO"));
  QSqlQuery q(con.Banco().Conexao());
  ASSERT_TRUE(q.exec("select IP from GER_USUARIO where USUARIO = 1") && q.next());
  EXPECT_TRUE(q.value(0).isNull());
}

} // namespace

namespace {

TEST_F(Login, BaseRestauradaAvisaOUsuarioAdministrador)
{
  con.Banco().Executa({"update GER_EMPRESA set BASE_PRODUCAO = 'OUTRA BASE' where EMPRESA = 1"});
  EXPECT_TRUE(Entra("DEMO", "SEGREDO"));
  ASSERT_FALSE(dialogos.Mensagens.isEmpty());
  EXPECT_TRUE(UltimaMensagem().startsWith("Esta base é proveniente de uma restauração de backup, o que caracteriza ser "
                                          "uma base de testes.\r\nCaso ela seja uma base de testes"));
  // Not in an unattended run.
  dialogos.Mensagens.clear();
  con.Apl().SetProcessoLoginAutomatico("1");
  con.Apl().SetLoginUsuario(QString());
  EXPECT_TRUE(Entra("DEMO", "SEGREDO"));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

} // namespace

namespace {

// The mark of the production database is written at the first sign-in while another workstation
// signing in at the same moment holds the company's row (writing its own mark): this sign-in waits
// for it and goes on from the mark it left, never failing for it: its own mark when the other wrote
// nothing or the same mark, the restored-database warning when it wrote another database's mark.
TEST_F(Login, MarcaDaBaseEscritaPorOutraEstacaoAoMesmoTempo)
{
  const auto marca = [this] {
    QSqlQuery q(con.Banco().Conexao());
    EXPECT_TRUE(q.exec("select BASE_PRODUCAO from GER_EMPRESA where EMPRESA = 1") && q.next());
    return q.value(0).toString();
  };
  // This database's mark, as a first sign-in alone writes it.
  con.Banco().Executa({"update GER_EMPRESA set BASE_PRODUCAO = null where EMPRESA = 1"});
  ASSERT_TRUE(Entra("DEMO", "SEGREDO")) << UltimaMensagem().toStdString();
  const QString sMarca = marca();
  ASSERT_FALSE(sMarca.isEmpty());
  const QString sMarcaSql = u'\'' + QString(sMarca).replace(u'\'', "''") + u'\'';

  const struct
  {
    const char* sCaso;
    QString sEscritaOutra;
    QString sFica;
    bool bAviso;
  } aCasos[] = {
      {"the other writes nothing", "BASE_PRODUCAO", sMarca, false},
      {"the other writes the same mark", sMarcaSql, sMarca, false},
      {"the other writes another database's mark", "'OUTRA BASE'", "OUTRA BASE", true},
  };
  for (const auto& c : aCasos) {
    SCOPED_TRACE(c.sCaso);
    con.Banco().Executa({"update GER_EMPRESA set BASE_PRODUCAO = null where EMPRESA = 1"});
    dialogos.Mensagens.clear();
    TLinhaPresa outraEstacao(con.Banco().Arquivo(),
                             "update GER_EMPRESA set BASE_PRODUCAO = " + c.sEscritaOutra + " where EMPRESA = 1",
                             "UPDATE GER_EMPRESA");
    ASSERT_TRUE(outraEstacao.Presa());
    EXPECT_TRUE(Entra("DEMO", "SEGREDO")) << UltimaMensagem().toStdString();
    EXPECT_TRUE(outraEstacao.Esperada());
    outraEstacao.Libera();
    EXPECT_EQ(marca(), c.sFica);
    EXPECT_EQ(UltimaMensagem().startsWith("Esta base é proveniente de uma restauração de backup"), c.bAviso)
        << UltimaMensagem().toStdString();
  }
}

} // namespace

// A system whose web application is in use in the dealership: the signed-in user goes to the web
// (signed in there by a token of the web API on 127.0.0.1) and the sign-in ends the program; a
// refused sign-in never opens it, and a web API that gives no token leaves the user here.
TEST_F(Login, AplicacaoWebDoSistemaEncerraOLogin)
{
  TApiTeste api;
  con.Apl().SetURL_API_TROV(api.Url());
  QStringList lAberturas;
  dm->IniciaNavegador = [&lAberturas](const QString&, const QStringList& lArgumentos) {
    lAberturas.append(lArgumentos.join(u' '));
  };
  con.Banco().Executa({"update GER_REVENDA set URL_TROV_DMS = 'https://web.exemplo/TrovDMSPrincipal'"});
  con.Apl().SetSistema("FO");

  EXPECT_TRUE(Entra("DEMO", "SEGREDO"));
  EXPECT_FALSE(frm->bPbEncerra);
  EXPECT_TRUE(lAberturas.isEmpty());

  con.Banco().Executa({"insert into GER_CONTROLE_MENU (MENU, EMPRESA, REVENDA) values (70000, 1, 1)"});
  EXPECT_FALSE(Entra("DEMO", "ERRADA"));
  EXPECT_FALSE(frm->bPbEncerra);
  EXPECT_TRUE(lAberturas.isEmpty());

  EXPECT_FALSE(Entra("DEMO", "SEGREDO"));
  EXPECT_TRUE(frm->bPbEncerra);
  ASSERT_EQ(lAberturas.size(), 1);
  EXPECT_TRUE(lAberturas[0].startsWith("--app=https://web.exemplo/TrovDMSOficina/#/externallogin?token="))
      << lAberturas[0].left(60).toStdString();
  ASSERT_EQ(api.Pedidos.size(), 1);
  EXPECT_EQ(api.Pedidos[0].sCaminho, "/token");

  // No token: the user is told and stays in the desktop program.
  api.Responde = [](const TPedidoRecebido&) { return TApiTeste::Resposta(503, "fora"); };
  dialogos.Mensagens.clear();
  EXPECT_TRUE(Entra("DEMO", "SEGREDO"));
  EXPECT_FALSE(frm->bPbEncerra);
  EXPECT_EQ(lAberturas.size(), 1);
  EXPECT_TRUE(
      UltimaMensagem().startsWith(QString::fromUtf8("Não foi possível obter o acesso ao Trov DMS (Web): HTTP 503")))
      << UltimaMensagem().toStdString();
}

// OK in the sign-in window while the database fails its checks (here a column they read is gone, as
// any statement fails when the server went): the window tells the error and stays open, nobody
// signed in, so that the user may try again or cancel; the error never leaves through the window's
// loop (which ended the program).
TEST_F(Login, ErroDoBancoNoOkFicaNaJanela)
{
  con.Banco().Executa({"alter table GER_DBVERSAO drop ATUALIZADO"});
  frm->edtUsuario->setText("DEMO");
  frm->edtSenha->setText("SEGREDO");
  bool bAbertaDepoisDoOk = false;
  RespondeModal([&](QWidget* pJanela) {
    QTest::mouseClick(frm->btnOk, Qt::LeftButton);
    bAbertaDepoisDoOk = pJanela->isVisible();
    frm->reject();
  });
  EXPECT_EQ(frm->exec(), QDialog::Rejected);
  EXPECT_TRUE(bAbertaDepoisDoOk);
  EXPECT_NE(frm->ModalResult, mrOk);
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
  EXPECT_TRUE(UltimaMensagem().contains("ATUALIZADO")) << UltimaMensagem().toStdString();
  EXPECT_TRUE(con.Apl().LoginUsuario().isEmpty());
}

// Logins longer than the field's 15 characters: a user's of the user table's whole LOGIN (30), one
// of 16, and the user whose login is the first 15 characters of both, who a login cut to the field
// would sign in instead. The password of each: SEGREDO.
struct TLoginsLongos
{
  static constexpr const char* sTrinta = "SUPERVISOR.VENDAS.FILIAL.NORTE";
  static constexpr const char* sDezesseis = "SUPERVISOR.VENDA";
  static constexpr const char* sCortado = "SUPERVISOR.VEND";

  explicit TLoginsLongos(TBancoTeste& banco)
  {
    const QString sSenha = Utilitarios::Cript(QStringLiteral("SEGREDO"));
    int iUsuario = 10;
    for (const char* sLogin : {sTrinta, sDezesseis, sCortado}) {
      banco.Executa({QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, SENHA, NOME, STATUS, ATIVO) "
                                    "values (%1, '%2', '%3', 'USUARIO %1', 'A', 'S')")
                         .arg(iUsuario)
                         .arg(QLatin1String(sLogin), sSenha),
                     QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) "
                                    "values (%1, 1, 1, 'S')")
                         .arg(iUsuario)});
      lUsuarios.insert(QLatin1String(sLogin), iUsuario++);
    }
  }
  QHash<QString, int> lUsuarios;
};

// A login given whole (the user switch with its password, the two plain parameters) is looked up
// whole: each signs in as its own user, its login kept whole, never as the user of its first 15
// characters. One longer than the user table's LOGIN holds is nobody's.
TEST_F(Login, LoginDadoEntraInteiro)
{
  const TLoginsLongos logins(con.Banco());
  for (const char* sLogin : {TLoginsLongos::sTrinta, TLoginsLongos::sDezesseis}) {
    con.Apl().SetLoginUsuario(QString());
    EXPECT_TRUE(frm->LogaUsuario(sLogin, "SEGREDO", "", "", "", ""))
        << sLogin << ": " << UltimaMensagem().toStdString();
    EXPECT_EQ(con.Apl().LoginUsuario(), sLogin);
    EXPECT_EQ(con.Apl().Usuario(), logins.lUsuarios.value(sLogin)) << sLogin;

    con.Apl().SetLoginUsuario(QString());
    TfrmLogin frmParametros(con.Apl(), con.Conexao(), *dm, nullptr, {QString(sLogin).toLower(), "SEGREDO"});
    frmParametros.dtpData->setDate(QDate::currentDate());
    EXPECT_TRUE(frmParametros.LogaUsuario("", "", "", "", "", "")) << sLogin << ": " << UltimaMensagem().toStdString();
    EXPECT_EQ(con.Apl().LoginUsuario(), sLogin);
    EXPECT_EQ(con.Apl().Usuario(), logins.lUsuarios.value(sLogin)) << sLogin;
  }
  con.Apl().SetLoginUsuario(QString());
  EXPECT_FALSE(frm->LogaUsuario(QString(TLoginsLongos::sTrinta) + "1", "SEGREDO", "", "", "", ""));
  EXPECT_EQ(UltimaMensagem(), "Usuário ou senha inválida.");
}

// A login given without its password opens the window with it: the field shows it whole, from its
// first character; what the user types there keeps the field's 15 characters.
TEST_F(Login, LoginDadoApareceInteiroEODigitadoTem15)
{
  const TLoginsLongos logins(con.Banco());
  QString sMostrado;
  int iLarguraDoTexto = 0;
  int iLarguraMostrada = -1;
  QString sDigitado;
  RespondeModal([&](QWidget*) {
    QLineEdit* pCampo = frm->edtUsuario;
    sMostrado = pCampo->text();
    // From its first character to its last without a scroll: the cursor moved from one end to the
    // other crosses the whole text's width.
    iLarguraDoTexto = pCampo->fontMetrics().horizontalAdvance(sMostrado);
    pCampo->setCursorPosition(0);
    const int iInicio = pCampo->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    pCampo->setCursorPosition(int(sMostrado.size()));
    iLarguraMostrada = pCampo->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - iInicio;
    pCampo->setFocus();
    pCampo->selectAll();
    QTest::keyClicks(pCampo, "outro.usuario.muito.longo");
    sDigitado = pCampo->text();
    frm->reject();
  });
  EXPECT_FALSE(frm->LogaUsuario(TLoginsLongos::sTrinta, "", "", "", "", ""));
  EXPECT_EQ(sMostrado, TLoginsLongos::sTrinta);
  EXPECT_EQ(iLarguraMostrada, iLarguraDoTexto);
  EXPECT_EQ(sDigitado, "OUTRO.USUARIO.M");
}

// After "Usuário ou senha inválida." the refused password is selected, with the keyboard in it:
// what the user types next replaces it, and Enter signs in with that.
TEST_F(Login, SenhaRecusadaFicaSelecionada)
{
  frm->show();
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get(), iEsperaTeste));
  frm->edtUsuario->setText("DEMO");
  frm->edtSenha->clear();
  frm->edtSenha->setFocus();
  QTest::keyClicks(frm->edtSenha, "errada");
  QTest::keyClick(frm->edtSenha, Qt::Key_Return);
  ASSERT_EQ(UltimaMensagem(), "Usuário ou senha inválida.");
  ASSERT_NE(frm->ModalResult, mrOk);
  EXPECT_EQ(QApplication::focusWidget(), frm->edtSenha);
  QTest::keyClicks(frm->edtSenha, "segredo");
  EXPECT_EQ(frm->edtSenha->text(), "segredo");
  QTest::keyClick(frm->edtSenha, Qt::Key_Return);
  EXPECT_EQ(frm->ModalResult, mrOk) << UltimaMensagem().toStdString();
}

// A day typed as one digit in the date and Enter at once (which presses OK before the date edit
// has read it): the sign-in takes the date the edit shows.
TEST_F(Login, DataDigitadaValeNoEnter)
{
  // DEMO may change the processing date (function 247).
  con.Banco().Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (1, 247)"});
  const QDate dHoje = QDate::currentDate();
  frm->show();
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get(), iEsperaTeste));
  frm->edtUsuario->setText("DEMO");
  frm->edtSenha->setText("SEGREDO");
  frm->dtpData->setDate(QDate(dHoje.year(), dHoje.month(), 12));
  frm->dtpData->setFocus();
  frm->dtpData->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClick(frm->dtpData, Qt::Key_2);
  QTest::keyClick(frm->dtpData, Qt::Key_Return);
  ASSERT_EQ(frm->ModalResult, mrOk) << UltimaMensagem().toStdString();
  const QDate dDigitada(dHoje.year(), dHoje.month(), 2);
  EXPECT_EQ(frm->dtpData->text(), dDigitada.toString("dd/MM/yyyy"));
  EXPECT_EQ(con.Apl().DataProcessamento(), dDigitada);
}

// Tab walks the user and the password, then OK before Cancelar, and comes round to the date.
TEST_F(Login, TabChegaAoOkAntesDoCancelar)
{
  frm->show();
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get(), iEsperaTeste));
  frm->edtUsuario->setFocus();
  QList<QWidget*> lFocos;
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    lFocos << QApplication::focusWidget();
  }
  EXPECT_EQ(lFocos, (QList<QWidget*>{frm->edtSenha, frm->btnOk, frm->btnCancelar, frm->dtpData}));
}

namespace {

// Messages as a dialog on screen shows them: while one is shown, its own window has the keyboard.
class TDialogoQueTomaOTeclado : public TDialogoRoteirizado
{
public:
  int Mensagem(const TPedidoDialogo& Pedido) override
  {
    QWidget* pJanela = QApplication::activeWindow();
    QWidget aviso;
    aviso.setWindowTitle(Pedido.sMensagem);
    aviso.show();
    aviso.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&aviso, iEsperaTeste));
    aviso.hide();
    if (pJanela) {
      pJanela->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(pJanela, iEsperaTeste));
    }
    return TDialogoRoteirizado::Mensagem(Pedido);
  }
};

// A date typed in part and Enter: told, and the date edit still shows the text typed, with the
// keyboard, after the message; nobody is signed in. The year completed, Enter signs in on it.
TEST_F(Login, DataIncompletaFicaNoCampoParaCorrigir)
{
  con.Banco().Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (1, 247)"});
  TDialogoQueTomaOTeclado mensagens;
  const QDate dHoje = QDate::currentDate();
  const QString sMes = dHoje.toString("MM");
  frm->show();
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get(), iEsperaTeste));
  frm->edtUsuario->setText("DEMO");
  frm->edtSenha->setText("SEGREDO");
  frm->dtpData->setDate(QDate(dHoje.year(), dHoje.month(), 15));
  frm->dtpData->setFocus();
  frm->dtpData->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(frm->dtpData, "09" + sMes + "1");
  const QString sDigitado = "09/" + sMes + "/1";
  ASSERT_EQ(frm->dtpData->text(), sDigitado);
  QTest::keyClick(frm->dtpData, Qt::Key_Return);
  ASSERT_EQ(mensagens.Mensagens.size(), 1);
  EXPECT_EQ(mensagens.Mensagens[0].sMensagem, "'" + sDigitado + "' não é uma data válida");
  EXPECT_EQ(mensagens.Mensagens[0].Tipo, mtError);
  EXPECT_NE(frm->ModalResult, mrOk);
  EXPECT_TRUE(con.Apl().LoginUsuario().isEmpty());
  EXPECT_EQ(frm->dtpData->text(), sDigitado);
  EXPECT_EQ(QApplication::focusWidget(), frm->dtpData);

  // The last digit of the year taken back and the year typed whole.
  mensagens.Mensagens.clear();
  QTest::keyClick(frm->dtpData, Qt::Key_Backspace);
  QTest::keyClicks(frm->dtpData, QString::number(dHoje.year()));
  QTest::keyClick(frm->dtpData, Qt::Key_Return);
  EXPECT_EQ(frm->ModalResult, mrOk) << mensagens.Mensagens.value(0).sMensagem.toStdString();
  EXPECT_EQ(con.Apl().DataProcessamento(), QDate(dHoje.year(), dHoje.month(), 9));
  EXPECT_EQ(con.Apl().LoginUsuario(), "DEMO");
}

} // namespace
