#include "updater/Login.h"

#include "updater/AzureFederatedAuth.h"
#include "updater/LinhaComando.h"
#include "updater/Menu.h"
#include "updater/MntSenha.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/FiltrosSql.h"
#include "app/LogTexto.h"
#include "app/Processo.h"
#include "app/RequisicaoREST.h"
#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "db/OutraEstacao.h"
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"
#include "platform/Utilitarios.h"
#include "ui/ConfirmaEdicao.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TfrmLogin* frmLogin = nullptr;

namespace {

const QString sLogLoginAutomatico = QStringLiteral("logorvane.txt");

// The password another program of the suite hands to this one in its environment. Read once
// and removed, so that the programs this one starts do not inherit it.
QString SenhaDoAmbiente()
{
  const QString sSenha = qEnvironmentVariable(VariavelSenhaPrograma);
  qunsetenv(VariavelSenhaPrograma);
  return sSenha;
}

// The unattended run of a stored schedule (/PRO with /MEN): nobody is there to answer a window.
bool ExecucaoDesassistida(const TAplicacao& apl)
{
  return !apl.ProcessoLoginAutomatico().isEmpty() && !apl.MenuLoginAutomatico().isEmpty();
}

// Upper case as the user field shows it while typed.
class TEdtMaiusculas : public QLineEdit
{
public:
  using QLineEdit::QLineEdit;

protected:
  void keyPressEvent(QKeyEvent* e) override
  {
    if (!e->text().isEmpty() && e->text() != e->text().toUpper()) {
      QKeyEvent maiuscula(e->type(), e->key(), e->modifiers(), e->text().toUpper(), e->isAutoRepeat(), e->count());
      QLineEdit::keyPressEvent(&maiuscula);
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
};

// The most characters of a login the user field takes as typed.
constexpr int iLoginDigitado = 15;

// The user field: upper case as typed, and no more than iLoginDigitado characters typed. A login
// the program gives (the user switch's, two plain parameters', the configured default, the
// federated sign-in's) is kept whole, as long as it is, and shown whole from its first character:
// the field then holds as many characters as it has, fewer as the user's edits shorten it, down to
// iLoginDigitado.
class TEdtLogin : public TEdtMaiusculas
{
public:
  explicit TEdtLogin(QWidget* pai) : TEdtMaiusculas(pai)
  {
    setMaxLength(iLoginDigitado);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& sTexto) {
      setMaxLength(std::max(iLoginDigitado, int(sTexto.size())));
      updateGeometry();
    });
  }

  void DefineLogin(const QString& sLogin)
  {
    // QLineEdit cuts a text longer than its limit.
    setMaxLength(std::max(iLoginDigitado, int(sLogin.size())));
    setText(sLogin);
    setCursorPosition(0);
    updateGeometry();
  }

  QSize sizeHint() const override { return ComOTexto(QLineEdit::sizeHint()); }
  QSize minimumSizeHint() const override { return ComOTexto(QLineEdit::minimumSizeHint()); }

private:
  // s at least as wide as the whole text with the cursor after it, within the edit's margins (and
  // QLineEdit's own 2 pixels each side) and its frame.
  QSize ComOTexto(QSize s) const
  {
    QStyleOptionFrame opcao;
    initStyleOption(&opcao);
    const QMargins m = textMargins() + contentsMargins();
    const int iTexto = fontMetrics().horizontalAdvance(text()) + 2 * 2 + 1 + m.left() + m.right();
    return s.expandedTo(
        QSize(style()->sizeFromContents(QStyle::CT_LineEdit, &opcao, QSize(iTexto, s.height()), this).width(), 0));
  }
};

void DefineLoginDado(QLineEdit* pCampo, const QString& sLogin) { static_cast<TEdtLogin*>(pCampo)->DefineLogin(sLogin); }

QLabel* Marca(QWidget* pai, const char* sNome, const char* sTexto)
{
  auto* lbl = new QLabel(QString::fromUtf8(sTexto), pai);
  lbl->setObjectName(QString::fromLatin1(sNome));
  lbl->setVisible(false);
  return lbl;
}

} // namespace

TfrmLogin::TfrmLogin(TAplicacao& apl, TdmConexao& con, TdmGeral& geral, TdmFuncoesGerais* funcoes,
                     const QStringList& lParametros, QWidget* pParent)
    : QDialog(pParent),
      pPvAplicacao(&apl),
      pPvConexao(&con),
      pPvGeral(&geral),
      pPvFuncoes(funcoes),
      lPvParametros(lParametros)
{
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QStringLiteral("Identificação "));

  pnlGeral = new QFrame(this);
  pnlGeral->setObjectName(QStringLiteral("pnlGeral"));
  Label3 = new QLabel(QStringLiteral("Data (247)"), pnlGeral);
  lblVersoes = new QLabel(QString::fromLatin1(VersaoPrograma), pnlGeral);
  lblVersoes->setObjectName(QStringLiteral("lblVersoes"));
  dtpData = new QDateEdit(pnlGeral);
  dtpData->setObjectName(QStringLiteral("dtpData"));
  dtpData->setCalendarPopup(true);
  dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));

  pnlQV = new QFrame(pnlGeral);
  pnlQV->setObjectName(QStringLiteral("pnlQV"));
  pnlQV->setVisible(false);
  imgQV = Marca(pnlQV, "imgQV", "QV");
  imgQNT = Marca(pnlQV, "imgQNT", "QNT");
  imgHlv = Marca(pnlQV, "imgHlv", "Halvern");
  imgBsk = Marca(pnlQV, "imgBsk", "Brisko");
  imgVarrick = Marca(pnlQV, "imgVarrick", "Varrick");
  imgGearloft = Marca(pnlQV, "imgGearloft", "Gearloft");
  auto* laMarcas = new QHBoxLayout(pnlQV);
  for (QLabel* lbl : {imgQV, imgQNT, imgHlv, imgBsk, imgVarrick, imgGearloft})
    laMarcas->addWidget(lbl);

  pnlDadosUsuario = new QFrame(pnlGeral);
  pnlDadosUsuario->setObjectName(QStringLiteral("pnlDadosUsuario"));
  Label1 = new QLabel(QStringLiteral("&Usuário"), pnlDadosUsuario);
  edtUsuario = new TEdtLogin(pnlDadosUsuario);
  edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
  Label2 = new QLabel(QStringLiteral("&Senha"), pnlDadosUsuario);
  edtSenha = new QLineEdit(pnlDadosUsuario);
  edtSenha->setObjectName(QStringLiteral("edtSenha"));
  edtSenha->setEchoMode(QLineEdit::Password);
  // Each field by its label's mnemonic.
  Label1->setBuddy(edtUsuario);
  Label2->setBuddy(edtSenha);
  auto* laUsuario = new QGridLayout(pnlDadosUsuario);
  laUsuario->addWidget(Label1, 0, 0);
  laUsuario->addWidget(edtUsuario, 0, 1);
  laUsuario->addWidget(Label2, 1, 0);
  laUsuario->addWidget(edtSenha, 1, 1);

  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), pnlGeral);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnOk = new QPushButton(QStringLiteral("OK"), pnlGeral);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setAutoDefault(false);
  btnCancelar->setAutoDefault(false);

  auto* laData = new QHBoxLayout;
  laData->addWidget(Label3);
  laData->addWidget(dtpData);
  laData->addStretch();
  laData->addWidget(lblVersoes);
  auto* laBotoes = new QHBoxLayout;
  laBotoes->addStretch();
  laBotoes->addWidget(btnOk);
  laBotoes->addWidget(btnCancelar);
  auto* laGeral = new QVBoxLayout(pnlGeral);
  laGeral->addWidget(pnlQV);
  laGeral->addLayout(laData);
  laGeral->addWidget(pnlDadosUsuario);
  laGeral->addLayout(laBotoes);
  auto* laForm = new QVBoxLayout(this);
  laForm->addWidget(pnlGeral);

  // Tab goes down the fields, then to OK before Cancelar.
  setTabOrder(dtpData, edtUsuario);
  setTabOrder(edtUsuario, edtSenha);
  setTabOrder(edtSenha, btnOk);
  setTabOrder(btnOk, btnCancelar);

  connect(btnOk, &QPushButton::clicked, this, &TfrmLogin::Entra);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Enter without Shift in the date, user or password field presses "OK".
  for (QWidget* w :
       {static_cast<QWidget*>(dtpData), static_cast<QWidget*>(edtUsuario), static_cast<QWidget*>(edtSenha)})
    w->installEventFilter(this);
}

bool TfrmLogin::eventFilter(QObject* pObjeto, QEvent* pEvento)
{
  if (pEvento->type() == QEvent::KeyPress) {
    auto* tecla = static_cast<QKeyEvent*>(pEvento);
    if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
        !(tecla->modifiers() & Qt::ShiftModifier)) {
      btnOk->click();
      return true;
    }
  }
  return QDialog::eventFilter(pObjeto, pEvento);
}

void TfrmLogin::showEvent(QShowEvent* pEvento)
{
  QDialog::showEvent(pEvento);
  FormShow();
}

void TfrmLogin::FormShow()
{
  const TAplicacao& apl = *pPvAplicacao;
  const QString sMarca = MarcaLinhaComando(lPvParametros);
  QLabel* img = nullptr;
  if (apl.MostrarParametrosVarrick())
    img = imgVarrick;
  else if (apl.MostrarParametrosQV())
    img = imgQV;
  else if (apl.MostrarParametrosQNT())
    img = sMarca == u"HALVERN" ? imgHlv : sMarca == u"BRISKO" ? imgBsk : imgQNT;
  else if (apl.MostrarParametrosGearloft())
    img = imgGearloft;
  if (img) {
    img->setVisible(true);
    pnlQV->setVisible(true);
  }
  pnlDadosUsuario->setVisible(!apl.UtilizaAutenticacaoFederada());
  if (!apl.UtilizaAutenticacaoFederada())
    edtUsuario->setFocus();
}

bool TfrmLogin::LogaUsuario(const QString& UsuarioLoginAutomatico, const QString& SenhaLoginAutomatico,
                            const QString& EmpresaLoginAutomatico, const QString& RevendaLoginAutomatico,
                            const QString& DtaRetroativaAutomatica, const QString& tokenAutomatico)
{
  TAplicacao& apl = *pPvAplicacao;
  const QString sSenhaAmbiente = SenhaDoAmbiente();
  dta_compilacao = QString::fromLatin1(DataCompilacaoPrograma);
  lblVersoes->setText(QString::fromLatin1(VersaoPrograma));
  if (!DtaRetroativaAutomatica.isEmpty())
    apl.SetDataProcessamento(QDate::fromString(DtaRetroativaAutomatica, QStringLiteral("dd/MM/yyyy")));
  dtpData->setDate(apl.DataProcessamento());

  DefineLoginDado(edtUsuario, !UsuarioLoginAutomatico.isEmpty() ? UsuarioLoginAutomatico : apl.LoginPadrao());
  edtSenha->setText(!SenhaLoginAutomatico.isEmpty() ? SenhaLoginAutomatico : apl.SenhaPadrao());
  EmpresaAutomatico = EmpresaLoginAutomatico;
  RevendaAutomatico = RevendaLoginAutomatico;
  sPvToken = tokenAutomatico;
  if (!sPvToken.isEmpty())
    edtSenha->clear();
  bPbEncerra = false;
  ModalResult = mrNone;

  // An error raised while the sign-in runs without its dialog makes it fail.
  const auto semDialogo = [this] {
    Entra();
    return ModalResult == mrOk;
  };

  if (!UsuarioLoginAutomatico.isEmpty() && (!SenhaLoginAutomatico.isEmpty() || !tokenAutomatico.isEmpty()))
    return semDialogo();

  // Other programs of the suite start this one with the user's login and the password in the
  // environment (older ones put it as a second parameter, where every user of the machine can
  // read it). Only the user and password switches make the sign-in silent: here refusals are
  // shown in their dialogs.
  const bool bSoLogin = lPvParametros.size() == 1 && !sSenhaAmbiente.isEmpty() && !lPvParametros.at(0).startsWith(u'/');
  if ((lPvParametros.size() == 2 || bSoLogin) && apl.LoginUsuario().isEmpty()) {
    edtSenha->setText(!sSenhaAmbiente.isEmpty() ? sSenhaAmbiente : lPvParametros.at(1));
    DefineLoginDado(edtUsuario, lPvParametros.at(0).toUpper());
    return semDialogo();
  }

  // An unattended run never waits for the sign-in window: the password of its /USU comes from
  // /SEN or else from the environment, and without one of them the run ends, the reason in the
  // automatic sign-in log.
  if (ExecucaoDesassistida(apl)) {
    apl.SetELoginAutomatico(true);
    if (UsuarioLoginAutomatico.isEmpty() || sSenhaAmbiente.isEmpty()) {
      Recusa(QStringLiteral("A execução agendada precisa do usuário (/USU=) e da senha (/SEN= ou a variável de "
                            "ambiente %1).")
                 .arg(QString::fromLatin1(VariavelSenhaPrograma)),
             mtWarning);
      return false;
    }
    edtSenha->setText(sSenhaAmbiente);
    return semDialogo();
  }

  if (apl.UtilizaAutenticacaoFederada())
    return LogaFederado();

  return exec() == QDialog::Accepted && ModalResult == mrOk;
}

bool TfrmLogin::LogaFederado()
{
  TAplicacao& apl = *pPvAplicacao;
  try {
    TAzureFederatedAuth Autenticacao(apl.Application_id(), apl.Url_Callback_Desktop(), apl.scopo(), apl.Tenand_id(),
                                     apl.URLLoginFederado().isEmpty() ? QString::fromLatin1(HostLoginFederadoPadrao)
                                                                      : apl.URLLoginFederado(),
                                     apl.EmissorLoginFederado());
    Autenticacao.sNavegador = apl.NavegadorPadrao();
    if (AbreNavegadorFederado)
      Autenticacao.AbreNavegador = AbreNavegadorFederado;
    Autenticacao.TempoLimiteEspera = iTempoLimiteFederado;
    Autenticacao.RequestUserLogin();
    const QString sCodigo = Autenticacao.WaitForAuthorizationCode();
    if (sCodigo.isEmpty())
      return false;
    Autenticacao.decodeJWTpart(Autenticacao.GetAccessToken(sCodigo));
    const QString sEmail = Autenticacao.Usuario().Login;
    if (sEmail.isEmpty() || !apl.BuscaUsuarioAutenticacaoFederada(sEmail)) {
      Recusa(sEmail.isEmpty()
                 ? QStringLiteral("A conta Microsoft autenticada não informou o login do usuário.")
                 : QStringLiteral("Nenhum usuário do sistema está cadastrado com o e-mail %1.").arg(sEmail),
             mtWarning);
      return false;
    }
  } catch (const EAutenticacaoFederada& e) {
    Recusa(e.Mensagem, mtError);
    return false;
  } catch (const std::exception& e) {
    Recusa(MensagemExcecao(e), mtError);
    return false;
  }
  // The user confirms the date; the user fields stay hidden.
  DefineLoginDado(edtUsuario, apl.UsuarioAutenticacaoFederada().Login);
  edtSenha->setText(apl.UsuarioAutenticacaoFederada().Passwd);
  pnlDadosUsuario->setVisible(false);
  // Back from the browser: the sign-in window comes to the front once shown.
  QTimer::singleShot(0, this, [this] {
    raise();
    activateWindow();
  });
  return exec() == QDialog::Accepted && ModalResult == mrOk;
}

void TfrmLogin::Entra()
{
  try {
    btnOkClick();
  } catch (const std::exception& e) {
    Recusa(MensagemExcecao(e), mtError);
    ModalResult = mrNone;
  }
}

void TfrmLogin::Recusa(const QString& sMensagem, int Tipo)
{
  if (pPvAplicacao->ELoginAutomatico()) {
    try {
      GravaLogTexto(sLogLoginAutomatico, sMensagem);
    } catch (const std::exception&) {
    }
    return;
  }
  MensagemDlg(sMensagem, TMsgDlgType(Tipo), mbOK);
}

void TfrmLogin::RecusaCredenciais(const QString& sMensagemToken)
{
  if (pPvAplicacao->ELoginAutomatico())
    bPbEncerra = true;
  Recusa(sPvToken.isEmpty() || bPbTokenValido ? QStringLiteral("Usuário ou senha inválida.") : sMensagemToken,
         mtWarning);
  // The refused password is selected: what the user types next replaces it.
  edtSenha->setFocus();
  edtSenha->selectAll();
}

void TfrmLogin::FechaSemSucesso()
{
  ModalResult = mrNone;
  pPvGeral->Cds(QStringLiteral("cdsUsuario"))->Close();
  if (isVisible())
    reject();
}

QVariantMap TfrmLogin::LeUsuario()
{
  TClientDataSet* cds = pPvGeral->Cds(QStringLiteral("cdsUsuario"));
  cds->Close();
  // A login given longer than the user table's column holds is nobody's: the database would refuse
  // the lookup itself.
  const QString sLogin = edtUsuario->text();
  if (sLogin.size() > iLoginDigitado && pPvConexao->SQLConnection()) {
    const int iMaximo =
        pPvConexao->SQLConnection()->TamanhoTexto(QStringLiteral("GER_USUARIO"), QStringLiteral("LOGIN"));
    if (iMaximo > 0 && sLogin.size() > iMaximo)
      return {};
  }
  TParam* p = cds->Params().FindParam(QStringLiteral("LOGIN"));
  if (!p)
    p = &cds->Params().CreateParam(ftString, QStringLiteral("LOGIN"));
  p->SetValue(sLogin);
  cds->Open();
  QVariantMap lUsuario;
  if (!cds->IsEmpty())
    for (int i = 0; i < cds->FieldCount(); ++i)
      lUsuario.insert(cds->Fields(i)->FieldName().toUpper(), cds->Fields(i)->Value());
  return lUsuario;
}

void TfrmLogin::btnOkClick()
{
  // The date as its edit shows it, also when Enter came before the edit read what was typed.
  if (!ConfirmaEdicao(this))
    return;
  TdmConexao& con = *pPvConexao;

  // 1. The monthly-closing converter must have finished.
  if (con.Consulta(QStringLiteral("select ATUALIZADO from GER_DBVERSAO")).Texto(0, QStringLiteral("ATUALIZADO")) ==
      u"N") {
    MensagemDlg(QStringLiteral("Para continuar, é necessário rodar o conversor de encerramento mensal.\r\n"
                               "Execute o programa <ConversorEncerramento.exe>, para concluir o processo."),
                mtWarning, mbOK);
    bPbEncerra = true;
    FechaSemSucesso();
    return;
  }

  // 2. Password policy of company 1, dealership 1.
  const TResultadoConsulta Politica = con.Consulta(QStringLiteral(
      "select CRITERIO_SEGURANCA_SENHA, USA_CONTROLE_SENHAS, NRO_SENHAS_UTILIZADAS, LIMITE_SENHAS_DIGITADAS "
      "from GER_REVENDA where EMPRESA = 1 and REVENDA = 1"));
  iPvForcaSenha = Politica.Inteiro(0, QStringLiteral("CRITERIO_SEGURANCA_SENHA"));
  sPvUsaControleSenhas = Politica.Vazio() || Politica.Texto(0, QStringLiteral("USA_CONTROLE_SENHAS")).isEmpty()
                             ? QStringLiteral("N")
                             : Politica.Texto(0, QStringLiteral("USA_CONTROLE_SENHAS"));
  iPvNroSenhas = Politica.Inteiro(0, QStringLiteral("NRO_SENHAS_UTILIZADAS"));
  iPvLimiteSenhas = Politica.Inteiro(0, QStringLiteral("LIMITE_SENHAS_DIGITADAS"));

  // 3. The user's row.
  const QVariantMap lUsuario = LeUsuario();
  if (lUsuario.isEmpty()) {
    RecusaCredenciais(QStringLiteral("Usuário inválido, verifique se login TrovDMS(web) está ativo!"));
  } else if (ExecutaSucesso(lUsuario)) {
    ModalResult = mrOk;
  }

  // 9.
  pPvGeral->Cds(QStringLiteral("cdsUsuario"))->Close();
  // 10. A signed-in user of a system whose web application is in use goes there instead.
  if (ModalResult == mrOk && pPvGeral->AbrirWebControleMenus()) {
    bPbEncerra = true;
    FechaSemSucesso();
    return;
  }
  if (ModalResult == mrOk && isVisible())
    accept();
}

// Steps 4 to 8 of the checks for a user found by login; True when signed in.
bool TfrmLogin::ExecutaSucesso(const QVariantMap& lUsuario)
{
  TAplicacao& apl = *pPvAplicacao;
  TdmConexao& con = *pPvConexao;
  const auto campo = [&lUsuario](const char* sCampo) { return lUsuario.value(QString::fromLatin1(sCampo)); };
  const auto texto = [&campo](const char* sCampo) {
    return campo(sCampo).isValid() ? campo(sCampo).toString() : QString();
  };
  const int iUsuario = campo("USUARIO").toInt();

  // 4. Stock count in progress in the user's default dealership.
  const TResultadoConsulta Padrao = con.Consulta(
      QStringLiteral("select EMPRESA, REVENDA from GER_USUARIO_REVENDA where USUARIO = :USUARIO and PADRAO = 'S'"),
      {{QStringLiteral("USUARIO"), iUsuario}});
  const int iEmpresaPadrao = Padrao.Vazio() ? 1 : Padrao.Inteiro(0, QStringLiteral("EMPRESA"));
  const int iRevendaPadrao = Padrao.Vazio() ? 1 : Padrao.Inteiro(0, QStringLiteral("REVENDA"));
  const TResultadoConsulta Apuracao = con.Consulta(
      QStringLiteral("select SES.USUARIO, USU.NOME from GER_SESSAO_USUARIO SES "
                     "left join GER_USUARIO USU on USU.USUARIO = SES.USUARIO "
                     "where SES.EMPRESA = :EMPRESA and SES.REVENDA = :REVENDA and SES.ACERTA_ESTOQUE = 'S' "
                     "order by SES.USUARIO"),
      {{QStringLiteral("EMPRESA"), iEmpresaPadrao}, {QStringLiteral("REVENDA"), iRevendaPadrao}});
  if (!Apuracao.Vazio()) {
    const QString sApuracao = QStringLiteral("O usuário ") + Apuracao.Texto(0, QStringLiteral("NOME")) +
                              QStringLiteral(" está executando o processo de Apuração de quantidades ") +
                              QStringLiteral("e saldos do estoque, para todo o estoque.");
    if (iUsuario != 0) {
      MensagemDlg(sApuracao + QStringLiteral(" Login cancelado."), mtInformation, mbOK);
      bPbEncerra = true;
      FechaSemSucesso();
      return false;
    }
    if (MensagemDlg(sApuracao + QStringLiteral(" Fazer login?"), mtWarning, mbYes | mbNo) == mrNo) {
      bPbEncerra = true;
      FechaSemSucesso();
      return false;
    }
  }

  // 5. A user already signed in in this process leaves the workstation.
  if (!apl.LoginUsuario().isEmpty())
    con.ExecutaDML(QStringLiteral(" update ger_usuario  set IP = null  where usuario = ") +
                   QString::number(apl.Usuario()) + QStringLiteral(" and   IP = ") + QuotedStr(apl.IP()));

  // 6. Inactive or locked.
  if (texto("ATIVO") == u"N" || texto("BLOQUEADO") == u"S") {
    Recusa(texto("ATIVO") == u"N"
               ? QStringLiteral("Usuário inativo não permite Login.")
               : QStringLiteral("Usuário bloqueado não permite Login.\r\n"
                                "Favor entrar em contato com o Administrador do Sistema para desbloqueio."),
           mtWarning);
    FechaSemSucesso();
    return false;
  }

  // 7. The password, compared in the stored form. The web token is asked only when one was given.
  const QString sSenhaGravada = texto("SENHA");
  if (iPvForcaSenha != 0) {
    sPvSenhaDoBanco = sSenhaGravada;
  } else {
    sPvSenhaDoBanco = Utilitarios::Cript(Utilitarios::DeCript(sSenhaGravada).toUpper());
    edtSenha->setText(edtSenha->text().toUpper());
  }
  if (sPvSenhaDoBanco != Utilitarios::Cript(edtSenha->text()) && (sPvToken.isEmpty() || !ValidaToken())) {
    RecusaCredenciais(QStringLiteral("Token inválido, verifique se login TrovDMS(web) está ativo!"));
    return false;
  }

  // 8.1 The user's data.
  apl.SetLoginUsuario(edtUsuario->text());
  apl.SetUsuario(iUsuario);
  apl.SetNomeUsuario(texto("NOME"));
  apl.SetGerente(campo("GERENTE").toInt());
  apl.SetStatusUsuario(texto("STATUS"));
  apl.SetGrupoUsu(campo("GRUPO").toInt());
  apl.SetPct_Usuario(campo("PCTDESC_PERMITIDO").toDouble());
  apl.SetPct_Usuario_MO(campo("PCTDESC_PERMITIDO_MO").toDouble());
  apl.SetLimite_Credito_Usu(campo("LIMITE_CREDITO").toDouble());
  apl.SetDataProcessamento(dtpData->date());
  apl.SetDtaUltTrocaSenha(campo("DTA_ULT_TROCA_SENHA").toDate());
  apl.SetsPbSenhaUsuario(Utilitarios::DeCript(sPvSenhaDoBanco));
  apl.SetTempoMaximo(lUsuario.contains(QStringLiteral("TEMPO_MAXIMO")) ? campo("TEMPO_MAXIMO").toInt() : 0);
  apl.SetVendedorUsuario(0);
  apl.SetMecanicoUsuario(0);
  apl.SetRamalUsuario(QString());

  // 8.2 A default dealership is required.
  if (con.Consulta(QStringLiteral("Select USUARIO from  GER_USUARIO_REVENDA where USUARIO = :USUARIO and padrao = 'S'"),
                   {{QStringLiteral("USUARIO"), iUsuario}})
          .Vazio()) {
    MensagemDlg(QStringLiteral("[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do "
                               "sistema."),
                mtError, mbOK);
    bPbEncerra = true;
    FechaSemSucesso();
    return false;
  }

  // 8.3
  if (!apl.BuscaRevendaPadraoUsuario(EmpresaAutomatico, RevendaAutomatico, true) || !apl.BuscaDadosRevenda(true)) {
    FechaSemSucesso();
    return false;
  }

  // 8.4 and 8.5 Password change; the sign-in then waits for a new attempt.
  const auto trocaSenha = [this] { TfrmMntSenha::Executa(*pPvAplicacao, *pPvConexao, *pPvGeral, this); };
  if (apl.ProcessoLoginAutomatico().isEmpty() && apl.VerificaTrocaSenha()) {
    if (apl.UsuarioTrocaSenha()) {
      trocaSenha();
      return false;
    }
    if (apl.UsuarioSenhaExpirada())
      return false;
  }
  const QString sTrocaNovo =
      con.Consulta(
             QStringLiteral(
                 " SELECT TROCA_SENHA_USR_NOVO  FROM GER_REVENDA  WHERE EMPRESA  = :EMPRESA AND REVENDA  = :REVENDA"),
             {{QStringLiteral("EMPRESA"), apl.Empresa()}, {QStringLiteral("REVENDA"), apl.Revenda()}})
          .Texto(0, QStringLiteral("TROCA_SENHA_USR_NOVO"));
  if (sTrocaNovo == u"S" && texto("ALTERA_SENHA_PRIMEIRO_ACESSO") == u"S") {
    // Nobody is there to change it in an unattended run: it ends, the reason logged.
    if (ExecucaoDesassistida(apl)) {
      Recusa(QStringLiteral("O usuário [%1] deve trocar a senha no primeiro acesso: entre no programa e troque-a antes "
                            "da execução agendada.")
                 .arg(edtUsuario->text()),
             mtWarning);
      bPbEncerra = true;
      FechaSemSucesso();
      return false;
    }
    trocaSenha();
    return false;
  }

  // 8.6 Single session.
  const QString sIPUsuario = texto("IP");
  if (apl.MenuLoginAutomatico().isEmpty() && VerificaSessaoUnica()) {
    MensagemDlg(
        QStringLiteral("Usuário [%1] já está logado no sistema. Estação [%2]. Não é permitido abrir nova sessão.")
            .arg(edtUsuario->text(), sIPUsuario),
        mtWarning, mbOK);
    bPbEncerra = true;
    FechaSemSucesso();
    return false;
  }

  // 8.7 Signed in at another station: the sign-in goes on.
  if (!sIPUsuario.isEmpty() && apl.IP() != QLatin1String(EnderecoDesassistido) && apl.IP() != sIPUsuario)
    Recusa(QStringLiteral("Usuário [%1] já está logado no sistema. Estação [%2].").arg(edtUsuario->text(), sIPUsuario),
           mtWarning);

  // 8.8
  QString sRamal, sModalidade, sTipoMarca;
  int iVendedor = 0, iDepartamento = 0, iMecanico = 0;
  pPvGeral->AtualizaVarLogin(iUsuario, apl.Empresa(), apl.Revenda(), apl.IP(), sRamal, sModalidade, sTipoMarca,
                             iVendedor, iDepartamento, iMecanico);
  apl.SetRamalUsuario(sRamal);
  apl.SetModalidade(sModalidade);
  apl.SetTipoMarca(sTipoMarca);
  apl.SetVendedorUsuario(iVendedor);
  apl.SetDepartamentoUsuario(iDepartamento);
  apl.SetMecanicoUsuario(iMecanico);

  // 8.9 Processing date and database date.
  const QDate dBanco = pPvGeral->DataBD();
  if (dBanco != apl.DataProcessamento())
    Recusa(QStringLiteral("Aviso\r\nData de Processamento [%1]\r\nData do Banco de Dados [%2].")
               .arg(apl.DataProcessamento().toString(QStringLiteral("dd/MM/yyyy")),
                    dBanco.toString(QStringLiteral("dd/MM/yyyy"))),
           mtInformation);

  // 8.10
  pPvGeral->Cds(QStringLiteral("cdsMntMenu"))->Close();
  if (pPvFuncoes)
    pPvFuncoes->PovoaUsa4CasasDecimais();
  apl.VerificaUsaPPSoJSON();
  apl.ProjetoAtivo_StatusGerProjetos(QStringLiteral("P537"));
  apl.JaLogou = true;
  apl.AtualizaAplicacaoServer();
  con.IncluiSessaoUsuario(iUsuario);

  // 8.11 Program version and production database.
  try {
    if (pPvFuncoes)
      pPvFuncoes->VerificaVersao(dta_compilacao, QString());
    if (!pPvGeral->EhBaseDeProducao() && apl.StatusUsuario() == u"A" && apl.ProcessoLoginAutomatico().isEmpty())
      MensagemDlg(
          QStringLiteral("Esta base é proveniente de uma restauração de backup, o que caracteriza ser uma base de "
                         "testes.\r\n"
                         "Caso ela seja uma base de testes, não é necessário fazer nada!\r\n"
                         "Porém, se você restaurou um backup para o ambiente de produção, é necessário ativar ela "
                         "como produção em: \r\n"
                         " Configuração > Cadastros > Empresas e Revendas \r\n"
                         " Aba Parâmetros > Troca de Senha / Banco de dados \r\n"
                         " Clicar no botão [Ativar base como produção]"),
          mtWarning, mbOK);
  } catch (const std::exception& e) {
    const QString sErro = QString::fromUtf8(e.what());
    MensagemDlg(sErro.contains(QLatin1String("Classe não registrada"))
                    ? QStringLiteral("Classe não Registrada, favor registrar as seguintes DLL's:\r\n"
                                     "Capicom.dll, Msxml5.dll e Msxml6.dll")
                    : MensagemErroBanco(sErro),
                mtWarning, mbOK);
    return false;
  }
  return true;
}

bool TfrmLogin::VerificaSessaoUnica()
{
  TdmConexao& con = *pPvConexao;
  const int iUsuario = pPvAplicacao->Usuario();
  if (con.Consulta(QStringLiteral("Select UTILIZAR_SESSAO_UNICA from GER_USUARIO where USUARIO = :USUARIO"),
                   {{QStringLiteral("USUARIO"), iUsuario}})
          .Texto(0, QStringLiteral("UTILIZAR_SESSAO_UNICA")) != u"S")
    return false;
  const TResultadoConsulta Sessao = con.Consulta(
      QStringLiteral("Select DTA_VALIDADE from GER_SESSAO_USUARIO where USUARIO = :USUARIO "
                     "and   NOME_APLICATIVO = :NOME order by DTA_VALIDADE desc"),
      {{QStringLiteral("USUARIO"), iUsuario}, {QStringLiteral("NOME"), QFileInfo(NomeModulo()).fileName()}});
  const QDateTime dtValidade = Sessao.DataHora(0, QStringLiteral("DTA_VALIDADE"));
  if (!dtValidade.isValid())
    return false;
  // A session renewed within the last 6 of its 30 minutes is alive.
  return con.DataHora(false, true) <= MaisSegundos(dtValidade, -1440);
}

bool TfrmLogin::ValidaToken()
{
  bPbTokenValido = false;
  try {
    TAplicacao& apl = *pPvAplicacao;
    apl.SetLoginUsuario(edtUsuario->text());
    // The dealerships are looked up by the user's code: the one of the row just read, not the
    // code of an earlier sign-in (or none).
    TClientDataSet* cdsUsuario = pPvGeral->Cds(QStringLiteral("cdsUsuario"));
    if (cdsUsuario->Active() && !cdsUsuario->IsEmpty())
      apl.SetUsuario(cdsUsuario->FieldByName(QStringLiteral("USUARIO"))->AsInteger());
    if (apl.BuscaRevendaPadraoUsuario(EmpresaAutomatico, RevendaAutomatico, true) && apl.BuscaDadosRevenda(true)) {
      QJsonObject corpo;
      corpo.insert(QStringLiteral("Token"), sPvToken);
      const QString sResposta =
          RequisicaoREST(apl.APITrovDMS() + QStringLiteral("/Geral/Cadastros/Usuarios/ValidarToken"),
                         QStringLiteral("POST"), QString::fromUtf8(QJsonDocument(corpo).toJson(QJsonDocument::Compact)),
                         true, QStringLiteral("application/json"));
      bPbTokenValido = sResposta.trimmed() == u"true";
    }
  } catch (const std::exception&) {
    bPbTokenValido = false;
  }
  return bPbTokenValido;
}
