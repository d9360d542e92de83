// The password change on a real database: the policy, the current password, the strength and
// history rules, the stored form the sign-in of every program reads, the first-access flag and
// the history written together or not at all, and the window's own checks and strength panels.

#include "tests/updater/test_InicioBase.h"
#include "tests/support/Espera.h"

#include "app/Aplicacao.h"
#include "modules/geral/Geral.h"
#include "platform/Utilitarios.h"
#include "tests/support/ConexaoTeste.h"
#include "tests/support/DialogoRoteirizado.h"
#include "updater/Login.h"
#include "updater/MntSenha.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

class Senha : public ::testing::Test
{
protected:
  Senha()
  {
    InsereDadosLogin(con.Banco());
    con.Banco().Executa({"update GER_USUARIO set SENHA = '" + Utilitarios::Cript("Segredo1") +
                             "', ALTERA_SENHA_PRIMEIRO_ACESSO = 'S' where USUARIO = 1",
                         "update GER_REVENDA set TROCA_SENHA_USR_NOVO = 'S'"});
    con.Apl().SetUsuario(1);
    dm = std::make_unique<TdmGeral>(con.Apl(), con.Conexao(), nullptr, TBibliotecasGeral{}, [] {});
  }

  void Politica(int iForca, const char* sControle, int iNroSenhas)
  {
    con.Banco().Executa({QStringLiteral("update GER_REVENDA set CRITERIO_SEGURANCA_SENHA = %1, "
                                        "USA_CONTROLE_SENHAS = '%2', NRO_SENHAS_UTILIZADAS = %3")
                             .arg(iForca)
                             .arg(QString::fromLatin1(sControle))
                             .arg(iNroSenhas)});
  }
  // Former passwords of user 1, newest first.
  void Historico(const QStringList& lSenhas)
  {
    QStringList l;
    for (int i = 0; i < lSenhas.size(); ++i)
      l << QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values (1, '%1', '%2')")
               .arg(QDateTime(QDate(2024, 1, 1).addDays(-i), QTime(8, 0)).toString("yyyy-MM-dd HH:mm:ss"),
                    Utilitarios::Cript(lSenhas[i]));
    con.Banco().Executa(l);
  }
  TTrocaSenhaResposta Troca(const QString& sAtual, const QString& sNova)
  {
    TdmSenhaFrm senha(con.Apl(), con.Conexao(), *dm);
    const TPreparaSenhaResposta politica = senha.PreparaSenha();
    TTrocaSenha troca;
    troca.ForcaSenha = politica.ForcaSenha;
    troca.NroSenhas = politica.NroSenhas;
    troca.UsaControleSenhas = politica.UsaControleSenhas;
    troca.SenhaAtual = sAtual;
    troca.SenhaNova = sNova;
    return senha.TrocaSenha(troca);
  }
  QString Gravada() { return con.Valor("select SENHA from GER_USUARIO where USUARIO = 1").toString(); }
  QString PrimeiroAcesso()
  {
    return con.Valor("select ALTERA_SENHA_PRIMEIRO_ACESSO from GER_USUARIO where USUARIO = 1").toString().trimmed();
  }
  int Historicos() { return con.Valor("select count(*) from GER_USUARIO_HISTORICO where USUARIO = 1").toInt(); }

  TConexaoTeste con;
  TDialogoRoteirizado dialogos;
  std::unique_ptr<TdmGeral> dm;
};

TEST_F(Senha, PoliticaDaRevendaUm)
{
  TdmSenhaFrm senha(con.Apl(), con.Conexao(), *dm);
  TPreparaSenhaResposta p = senha.PreparaSenha();
  EXPECT_EQ(p.UsaControleSenhas, "N");
  EXPECT_EQ(p.ForcaSenha, 0);
  Politica(2, "S", 3);
  con.Banco().Executa({"update GER_REVENDA set LIMITE_SENHAS_DIGITADAS = 5"});
  p = senha.PreparaSenha();
  EXPECT_EQ(p.ForcaSenha, 2);
  EXPECT_EQ(p.UsaControleSenhas, "S");
  EXPECT_EQ(p.NroSenhas, 3);
  EXPECT_EQ(p.LimiteSenhas, 5);
  EXPECT_EQ(p.Status, "00000");
  EXPECT_TRUE(p.MensagemErro.isEmpty());
  // Without the policy row the defaults stand.
  con.Banco().Executa({"delete from GER_REVENDA"});
  p = senha.PreparaSenha();
  EXPECT_EQ(p.ForcaSenha, 0);
  EXPECT_EQ(p.UsaControleSenhas, "N");
  EXPECT_EQ(p.NroSenhas, 0);
  // The answer as JSON, through the object marshaller.
  const QJsonObject json = QJsonDocument::fromJson(p.ToJson().toUtf8()).object();
  EXPECT_EQ(json.value("Status").toString(), "00000");
  EXPECT_EQ(json.value("Acao").toInt(), int(arNone));
  EXPECT_EQ(json.value("UsaControleSenhas").toString(), "N");
}

TEST_F(Senha, RegrasDaTroca)
{
  const QString sMedia = "Nível mínimo de segurança da senha exigido deve ser igual ou superior a [Média]";
  const QString sForte = "Nível mínimo de segurança da senha exigido deve ser igual ou superior a [Forte]";
  const struct
  {
    int iForca;
    const char* sControle;
    int iNroSenhas;
    QStringList lHistorico;
    const char* sAtual;
    const char* sNova;
    QString sMensagem; // empty: changed
  } Casos[] = {
      // No strength: the current password in another case is accepted.
      {0, "N", 0, {}, "SEGREDO1", "nova", {}},
      {0, "N", 0, {}, "segredo1", "nova", {}},
      {0, "N", 0, {}, "Segredo2", "nova", "Senha atual não é válida."},
      {0, "N", 0, {}, "Segredo1", "   ", "Senha não pode estar em branco."},
      // With a strength the current password is compared as stored.
      {1, "N", 0, {}, "segredo1", "Abcdef1", "Senha atual não é válida."},
      {1, "N", 0, {}, "Segredo1", "Abcdef1", {}},    // seven characters, three kinds: 70
      {1, "N", 0, {}, "Segredo1", "Ab1#xy", sMedia}, // six characters of all four kinds
      {1, "N", 0, {}, "Segredo1", "abcdefgh", sMedia},
      {2, "N", 0, {}, "Segredo1", "Abcdef1#", {}},
      {2, "N", 0, {}, "Segredo1", "Abcdefg1", sForte},
      {2, "N", 0, {}, "Segredo1", "Abcdef1", sForte},
      // History: the last three may not come back; the fourth may.
      {0,
       "S",
       3,
       {"Um", "Dois", "Tres", "Quatro"},
       "Segredo1",
       "Dois",
       "A nova senha não pode ser igual a uma das últimas [3] senhas já utilizadas."},
      {0, "S", 3, {"Um", "Dois", "Tres", "Quatro"}, "Segredo1", "Quatro", {}},
      {0, "N", 3, {"Um", "Dois", "Tres"}, "Segredo1", "Dois", {}},
      {0, "S", 0, {"Um", "Dois", "Tres"}, "Segredo1", "Um", {}},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.iForca).arg(c.sAtual, c.sNova).toStdString());
    con.Banco().Executa({"delete from GER_USUARIO_HISTORICO",
                         "update GER_USUARIO set SENHA = '" + Utilitarios::Cript("Segredo1") +
                             "', ALTERA_SENHA_PRIMEIRO_ACESSO = 'S', DTA_ULT_TROCA_SENHA = null where USUARIO = 1"});
    Politica(c.iForca, c.sControle, c.iNroSenhas);
    Historico(c.lHistorico);
    const TTrocaSenhaResposta r = Troca(QString::fromUtf8(c.sAtual), QString::fromUtf8(c.sNova));
    if (!c.sMensagem.isEmpty()) {
      EXPECT_FALSE(r.Ok);
      EXPECT_EQ(r.Acao, arRetry);
      EXPECT_EQ(r.MensagemErro, c.sMensagem);
      // A refusal writes nothing.
      EXPECT_EQ(Gravada(), Utilitarios::Cript("Segredo1"));
      EXPECT_EQ(PrimeiroAcesso(), "S");
      EXPECT_EQ(Historicos(), c.lHistorico.size());
      continue;
    }
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Acao, arNone);
    EXPECT_EQ(r.MensagemErro, "Senha alterada com sucesso.");
    // Stored as typed (no upper case), in the suite's stored form, with the database's date.
    EXPECT_EQ(Gravada(), Utilitarios::Cript(QString::fromUtf8(c.sNova)));
    EXPECT_EQ(Utilitarios::DeCript(Gravada()), QString::fromUtf8(c.sNova));
    EXPECT_EQ(con.Valor("select DTA_ULT_TROCA_SENHA from GER_USUARIO where USUARIO = 1").toDate(), dm->DataBD());
    EXPECT_EQ(PrimeiroAcesso(), "N");
    EXPECT_EQ(Historicos(), c.lHistorico.size() + 1);
    EXPECT_EQ(con.Valor("select first 1 SENHA from GER_USUARIO_HISTORICO where USUARIO = 1 order by DTA_SENHA desc")
                  .toString(),
              Utilitarios::Cript(QString::fromUtf8(c.sNova)));
  }
  // Only the user's own row changes.
  EXPECT_EQ(con.Valor("select SENHA from GER_USUARIO where USUARIO = 2").toString(), Utilitarios::Cript("SEGREDO"));
}

// The new password is what every sign-in of the suite compares against.
TEST_F(Senha, LoginEntraComASenhaNova)
{
  Politica(1, "N", 0);
  ASSERT_TRUE(Troca("Segredo1", "Nova#Senha9").Ok);
  con.Apl().SetUsuario(0);
  con.Apl().SetIP("10.0.0.5");
  con.Banco().Executa({"update GER_REVENDA set TROCA_SENHA_USR_NOVO = 'N'"});
  TfrmLogin frm(con.Apl(), con.Conexao(), *dm, nullptr, QStringList{});
  frm.dtpData->setDate(QDate::currentDate());
  const auto entra = [&frm](const QString& sSenha) {
    frm.edtUsuario->setText("DEMO");
    frm.edtSenha->setText(sSenha);
    frm.ModalResult = mrNone;
    frm.btnOkClick();
    return frm.ModalResult == mrOk;
  };
  EXPECT_FALSE(entra("Segredo1"));
  EXPECT_FALSE(entra("nova#senha9"));
  EXPECT_TRUE(entra("Nova#Senha9"));
}

// The password, the flag and the history go together: a history that cannot be written leaves
// the old password and the first-access flag in place.
TEST_F(Senha, FalhaDoHistoricoDesfazTudo)
{
  Politica(0, "S", 3);
  con.Banco().Executa({"create exception E_HISTORICO 'historico indisponivel'",
                       "create trigger T_HISTORICO for GER_USUARIO_HISTORICO before insert as "
                       "begin exception E_HISTORICO; end"});
  const TTrocaSenhaResposta r = Troca("Segredo1", "Outra1");
  EXPECT_FALSE(r.Ok);
  // The user learns that nothing changed, and why.
  EXPECT_EQ(r.Acao, arRetry);
  EXPECT_TRUE(r.MensagemErro.startsWith("Não foi possível gravar a nova senha; a senha atual continua valendo."))
      << r.MensagemErro.toStdString();
  EXPECT_TRUE(r.MensagemErro.contains("historico indisponivel")) << r.MensagemErro.toStdString();
  EXPECT_EQ(Gravada(), Utilitarios::Cript("Segredo1"));
  EXPECT_EQ(PrimeiroAcesso(), "S");
  EXPECT_EQ(Historicos(), 0);
  EXPECT_FALSE(con.Conexao().EmTransacao());
}

// A history that cannot be read refuses the change and says so, with the database's error,
// instead of blaming a repeated password.
TEST_F(Senha, HistoricoIlegivelRecusaATrocaEDizPorQue)
{
  Politica(0, "S", 3);
  con.Banco().Executa({"alter table GER_USUARIO_HISTORICO drop SENHA"});
  const TTrocaSenhaResposta r = Troca("Segredo1", "Outra1");
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Acao, arRetry);
  EXPECT_TRUE(
      r.MensagemErro.startsWith("Não foi possível ler o histórico de senhas do usuário; a senha não foi alterada.\r\n"))
      << r.MensagemErro.toStdString();
  EXPECT_TRUE(r.MensagemErro.contains("Column unknown")) << r.MensagemErro.toStdString();
  EXPECT_EQ(Gravada(), Utilitarios::Cript("Segredo1"));
  EXPECT_EQ(PrimeiroAcesso(), "S");
}

// A policy that cannot be read turns no rule off: the change is refused, whatever the request
// says of the rules.
TEST_F(Senha, PoliticaIlegivelRecusaATroca)
{
  Politica(2, "S", 3);
  con.Banco().Executa({"alter table GER_REVENDA drop LIMITE_SENHAS_DIGITADAS"});
  TdmSenhaFrm senha(con.Apl(), con.Conexao(), *dm);
  const TPreparaSenhaResposta politica = senha.PreparaSenha();
  EXPECT_EQ(politica.Acao, arStop);
  EXPECT_TRUE(politica.MensagemErro.contains("LIMITE_SENHAS_DIGITADAS")) << politica.MensagemErro.toStdString();
  TTrocaSenha troca;
  troca.ForcaSenha = politica.ForcaSenha;
  troca.NroSenhas = politica.NroSenhas;
  troca.UsaControleSenhas = politica.UsaControleSenhas;
  troca.SenhaAtual = "Segredo1";
  troca.SenhaNova = "fraca";
  const TTrocaSenhaResposta r = senha.TrocaSenha(troca);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Acao, arStop);
  EXPECT_EQ(r.MensagemErro, "A política de senhas não pôde ser lida; a senha não foi alterada.");
  EXPECT_EQ(Gravada(), Utilitarios::Cript("Segredo1"));
  EXPECT_EQ(Historicos(), 0);
}

// A password row the database refuses clears no first-access flag.
TEST_F(Senha, SenhaRecusadaMantemOPrimeiroAcesso)
{
  con.Banco().Executa({"create exception E_SENHA 'senha recusada'",
                       "create trigger T_SENHA for GER_USUARIO before update as "
                       "begin if (new.SENHA is distinct from old.SENHA) then exception E_SENHA; end"});
  const TTrocaSenhaResposta r = Troca("Segredo1", "Outra1");
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(Gravada(), Utilitarios::Cript("Segredo1"));
  EXPECT_EQ(PrimeiroAcesso(), "S");
  EXPECT_EQ(Historicos(), 0);
  EXPECT_FALSE(con.Conexao().EmTransacao());
}

// The user dataset is writable only while the window is open.
TEST_F(Senha, DataSetDeUsuariosVoltaASomenteLeitura)
{
  TClientDataSet* cds = dm->Cds("cdsUsuarioConAlt");
  {
    TdmSenhaFrm senha(con.Apl(), con.Conexao(), *dm);
    senha.PreparaSenha();
    EXPECT_EQ(senha.dtsUsuario(), cds);
    EXPECT_TRUE(cds->FindField("SENHA"));
    senha.FinalizaMntSenha();
    EXPECT_TRUE(cds->FindField("NOME"));
  }
  ASSERT_TRUE(cds->Locate("USUARIO", 1));
  cds->Edit();
  cds->FieldByName("SENHA")->SetAsString("x");
  EXPECT_THROW(cds->Post(), EDatabaseError);
  cds->Cancel();
}

class JanelaSenha : public Senha
{
protected:
  void Abre()
  {
    frm = std::make_unique<TfrmMntSenha>(con.Apl(), con.Conexao(), *dm);
    frm->show();
  }
  void Digita(const char* sAtual, const char* sNova, const char* sConfirma)
  {
    const std::pair<QLineEdit*, const char*> Campos[] = {
        {frm->edtSenhaAtual, sAtual}, {frm->edtNovaSenha, sNova}, {frm->edtConfirmacao, sConfirma}};
    for (const auto& [edt, s] : Campos) {
      edt->clear();
      QTest::keyClicks(edt, QString::fromUtf8(s));
    }
  }
  QString UltimaMensagem() const
  {
    return dialogos.Mensagens.isEmpty() ? QString() : dialogos.Mensagens.last().sMensagem;
  }
  std::unique_ptr<TfrmMntSenha> frm;
};

TEST_F(JanelaSenha, RecusasDaJanelaNaoGravam)
{
  Abre();
  EXPECT_EQ(frm->windowTitle(), "Altera Senha");
  const struct
  {
    const char* sAtual;
    const char* sNova;
    const char* sConfirma;
    const char* sMensagem;
  } Casos[] = {
      {"Segredo1", "  ", "  ", "Senha não pode estar em branco."},
      {"Segredo1", "Nova1", "Nova2", "\"Nova Senha\" e \"Confirma Senha\" devem ser iguais."},
      {"Segredo1", "Segredo1 ", "Segredo1 ", "Nova Senha não pode ser igual Senha Atual."},
      {"Errada", "Nova1", "Nova1", "Senha atual não é válida."},
  };
  for (const auto& c : Casos) {
    Digita(c.sAtual, c.sNova, c.sConfirma);
    frm->btnOk->click();
    EXPECT_EQ(UltimaMensagem(), QString::fromUtf8(c.sMensagem)) << c.sNova;
    EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtWarning);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(Gravada(), Utilitarios::Cript("Segredo1"));
  }
  // A refused change leaves the password of the signed-in user in memory as it was.
  EXPECT_TRUE(con.Apl().sPbSenhaUsuario().isEmpty());
}

// A wrong current password is typed again: the keyboard goes back to it, its text selected; a
// refused new password keeps the keyboard on the new one.
TEST_F(JanelaSenha, SenhaAtualErradaVoltaAoCampo)
{
  Abre();
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get(), iEsperaTeste));
  Digita("Errada", "Nova1", "Nova1");
  QTest::keyClick(frm->edtConfirmacao, Qt::Key_Return);
  EXPECT_EQ(UltimaMensagem(), "Senha atual não é válida.");
  EXPECT_EQ(QApplication::focusWidget(), frm->edtSenhaAtual);
  EXPECT_EQ(frm->edtSenhaAtual->selectedText(), "Errada");
  // Typed over, the right one is taken.
  QTest::keyClicks(frm->edtSenhaAtual, "Segredo1");
  QTest::keyClick(frm->edtSenhaAtual, Qt::Key_Return);
  EXPECT_EQ(UltimaMensagem(), "Senha alterada com sucesso.");
  EXPECT_EQ(Gravada(), Utilitarios::Cript("Nova1"));
}

// A refused new password is selected where the keyboard goes back: what is typed replaces it
// instead of being added to it, as the sign-in does with a refused password; its confirmation is
// emptied, so the password retyped in both fields (the confirmation reached with the mouse, where
// nothing is selected) is taken.
TEST_F(JanelaSenha, NovaSenhaRecusadaSelecionada)
{
  Abre();
  frm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get(), iEsperaTeste));
  const struct
  {
    const char* sNova;
    const char* sConfirma;
    const char* sMensagem;
  } Casos[] = {
      {"Nova1", "Nova2", "\"Nova Senha\" e \"Confirma Senha\" devem ser iguais."},
      {"Segredo1", "Segredo1", "Nova Senha não pode ser igual Senha Atual."},
      {"  ", "  ", "Senha não pode estar em branco."},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sMensagem);
    Digita("Segredo1", c.sNova, c.sConfirma);
    QTest::keyClick(frm->edtConfirmacao, Qt::Key_Return);
    EXPECT_EQ(UltimaMensagem(), QString::fromUtf8(c.sMensagem));
    EXPECT_EQ(QApplication::focusWidget(), frm->edtNovaSenha);
    EXPECT_EQ(frm->edtNovaSenha->selectedText(), QString::fromUtf8(c.sNova));
    EXPECT_EQ(frm->edtConfirmacao->text(), "");
    QTest::keyClicks(frm->edtNovaSenha, "Nova3");
    EXPECT_EQ(frm->edtNovaSenha->text(), "Nova3");
    QTest::mouseClick(frm->edtConfirmacao, Qt::LeftButton);
    QTest::keyClicks(frm->edtConfirmacao, "Nova3");
    EXPECT_EQ(frm->edtConfirmacao->text(), "Nova3");
  }
  EXPECT_EQ(Gravada(), Utilitarios::Cript("Segredo1"));
  QTest::keyClick(frm->edtConfirmacao, Qt::Key_Return);
  EXPECT_EQ(UltimaMensagem(), "Senha alterada com sucesso.");
  EXPECT_EQ(Gravada(), Utilitarios::Cript("Nova3"));
}

TEST_F(JanelaSenha, TrocaPeloTecladoFechaAJanela)
{
  Abre();
  Digita("Segredo1", "Nova1", "Nova1");
  QTest::keyClick(frm->edtConfirmacao, Qt::Key_Return);
  EXPECT_EQ(UltimaMensagem(), "Senha alterada com sucesso.");
  // A success is told as information, not as a warning.
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtInformation);
  EXPECT_FALSE(frm->isVisible());
  EXPECT_EQ(frm->result(), QDialog::Accepted);
  EXPECT_EQ(frm->dmSenhaFrm(), nullptr);
  EXPECT_EQ(con.Apl().sPbSenhaUsuario(), "Nova1");
  EXPECT_EQ(Gravada(), Utilitarios::Cript("Nova1"));
}

// A store the database refuses is told, and the window stays for another try or Cancel.
TEST_F(JanelaSenha, GravacaoRecusadaEAvisada)
{
  con.Banco().Executa({"create exception E_HISTORICO 'historico indisponivel'",
                       "create trigger T_HISTORICO for GER_USUARIO_HISTORICO before insert as "
                       "begin exception E_HISTORICO; end"});
  Abre();
  Digita("Segredo1", "Nova1", "Nova1");
  frm->btnOk->click();
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_TRUE(UltimaMensagem().startsWith("Não foi possível gravar a nova senha")) << UltimaMensagem().toStdString();
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtWarning);
  EXPECT_TRUE(frm->isVisible());
  EXPECT_EQ(Gravada(), Utilitarios::Cript("Segredo1"));
  EXPECT_TRUE(con.Apl().sPbSenhaUsuario().isEmpty());
}

// Without the policy the window says so as it opens and closes; nothing can be stored.
TEST_F(JanelaSenha, PoliticaIlegivelFechaAJanela)
{
  Politica(2, "N", 0);
  con.Banco().Executa({"alter table GER_REVENDA drop CRITERIO_SEGURANCA_SENHA"});
  Abre();
  ASSERT_EQ(dialogos.Mensagens.size(), 1);
  EXPECT_TRUE(UltimaMensagem().startsWith("A política de senhas não pôde ser lida; a senha não foi alterada.\r\n"))
      << UltimaMensagem().toStdString();
  EXPECT_EQ(dialogos.Mensagens.last().Tipo, mtError);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !frm->isVisible(); }, iEsperaTeste));
  EXPECT_EQ(frm->result(), QDialog::Rejected);
  EXPECT_EQ(Gravada(), Utilitarios::Cript("Segredo1"));
}

TEST_F(JanelaSenha, CancelarNaoGrava)
{
  Abre();
  Digita("Segredo1", "Nova1", "Nova1");
  frm->btnCancelar->click();
  EXPECT_FALSE(frm->isVisible());
  EXPECT_EQ(frm->dmSenhaFrm(), nullptr);
  EXPECT_EQ(Gravada(), Utilitarios::Cript("Segredo1"));
  EXPECT_TRUE(dialogos.Mensagens.isEmpty());
}

TEST_F(JanelaSenha, PaineisDeForca)
{
  Abre();
  const auto cor = [](QLabel* pnl) { return pnl->palette().color(QPalette::Window); };
  QTest::keyClicks(frm->edtNovaSenha, "abc");
  EXPECT_TRUE(frm->pnlFraca->isVisible());
  EXPECT_EQ(frm->pnlFraca->text(), "Fraca");
  EXPECT_EQ(cor(frm->pnlFraca), QColor(Qt::red));
  EXPECT_FALSE(frm->pnlMedia->isVisible());
  EXPECT_FALSE(frm->pnlForte->isVisible());

  frm->edtNovaSenha->setText("Abcdef1");
  EXPECT_TRUE(frm->pnlFraca->isVisible());
  EXPECT_TRUE(frm->pnlMedia->isVisible());
  EXPECT_FALSE(frm->pnlForte->isVisible());
  EXPECT_EQ(frm->pnlFraca->text(), "");
  EXPECT_EQ(frm->pnlMedia->text(), "Media");
  EXPECT_EQ(cor(frm->pnlFraca), QColor(Qt::blue));
  EXPECT_EQ(cor(frm->pnlMedia), QColor(Qt::blue));

  frm->edtNovaSenha->setText("Abcdef1#");
  for (QLabel* pnl : {frm->pnlFraca, frm->pnlMedia, frm->pnlForte}) {
    EXPECT_TRUE(pnl->isVisible());
    EXPECT_EQ(cor(pnl), QColor(Qt::darkGreen));
  }
  EXPECT_EQ(frm->pnlForte->text(), "Forte");
  EXPECT_EQ(frm->pnlMedia->text(), "");

  // Cleared, the panels go.
  frm->edtNovaSenha->selectAll();
  QTest::keyClick(frm->edtNovaSenha, Qt::Key_Backspace);
  for (QLabel* pnl : {frm->pnlFraca, frm->pnlMedia, frm->pnlForte})
    EXPECT_FALSE(pnl->isVisible());
}

// The sign-in shows the window to a new user of a dealership that asks for it, and waits for a
// new attempt.
TEST(SenhaNoLogin, PrimeiroAcessoMostraATrocaDeSenha)
{
  TProgramaTeste programa;
  TDialogoRoteirizado dialogos;
  programa.Banco().Executa({"update GER_REVENDA set TROCA_SENHA_USR_NOVO = 'S'",
                            "update GER_USUARIO set ALTERA_SENHA_PRIMEIRO_ACESSO = 'S' where USUARIO = 1"});
  TfrmMenu janela(programa.Inicio({}));
  ASSERT_TRUE(janela.FormCreate());
  // First attempt: the password window opens; it is answered with a change. Second attempt:
  // the sign-in goes through with the new password. Each answer looks for the next window before
  // its click opens it.
  QString sJanela;
  int iTentativa = 0;
  std::function<void(QWidget*)> entra;
  const std::function<void(QWidget*)> trocaSenha = [&](QWidget* w) {
    auto* senha = qobject_cast<TfrmMntSenha*>(w);
    ASSERT_TRUE(senha) << w->metaObject()->className();
    sJanela = senha->windowTitle();
    senha->edtSenhaAtual->setText("SEGREDO");
    senha->edtNovaSenha->setText("NOVA");
    senha->edtConfirmacao->setText("NOVA");
    RespondeModal(entra);
    senha->btnOk->click();
  };
  entra = [&](QWidget* w) {
    auto* login = qobject_cast<TfrmLogin*>(w);
    ASSERT_TRUE(login) << w->metaObject()->className();
    ++iTentativa;
    login->edtUsuario->setText("DEMO");
    login->edtSenha->setText(iTentativa == 1 ? "SEGREDO" : "NOVA");
    if (iTentativa == 1)
      RespondeModal(trocaSenha);
    login->btnOk->click();
  };
  RespondeModal(entra);
  ASSERT_TRUE(janela.FormShow());
  EXPECT_EQ(sJanela, "Altera Senha");
  EXPECT_EQ(iTentativa, 2);
  EXPECT_EQ(janela.AplicacaoPrograma()->LoginUsuario(), "DEMO");
  QSqlQuery q(programa.Banco().Conexao());
  ASSERT_TRUE(q.exec("select SENHA, ALTERA_SENHA_PRIMEIRO_ACESSO from GER_USUARIO where USUARIO = 1") && q.next());
  EXPECT_EQ(q.value(0).toString(), Utilitarios::Cript("NOVA"));
  EXPECT_EQ(q.value(1).toString().trimmed(), "N");
}

} // namespace
