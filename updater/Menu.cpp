#include "updater/Menu.h"

#include "updater/AtualizaDados.h"
#include "updater/LinhaComando.h"
#include "updater/LogExecucao.h"
#include "updater/Login.h"
#include "updater/MenuDesassistido.h"
#include "updater/MntSenha.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/DialetoBanco.h"
#include "app/FiltrosSql.h"
#include "app/GravacaoArquivo.h"
#include "app/widgets/LarguraEntradas.h"
#include "db/ClientDataSet.h"
#include "db/ComandoFirebird.h"
#include "db/Conexao.h"
#include "db/EscritaApartada.h"
#include "db/ObjetosPrograma.h"
#include "db/OutraEstacao.h"
#include "db/SQLDataSetTrov.h"
#include "db/SinalFirebird.h"
#include "fiscal/nfe200/RegistroLeitoresNFe.h"
#include "fiscal/writer/RegistroEscritoresNFe.h"
#include "modules/funcoes/Agenda.h"
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/soap/BindingsSoap.h"
#include "modules/geral/Geral.h"
#include "modules/geral/correio/Correio.h"
#include "modules/geralbd/GeralBD.h"
#include "modules/relatorios/RelatoriosOrvane.h"
#include "network/EncerramentoPorSinal.h"
#include "ui/CodificacaoAnsi.h"
#include "ui/GeometriaJanela.h"
#include "ui/VariaveisComponentes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

TfrmMenu* frmMenu = nullptr;

namespace {

// The updater program beside the executable.
const QString sNomeAtualizador = QStringLiteral("ZEPUpd");
// The run log of the working form.
const QString sNomeLogExecucao = QStringLiteral("mmoLog");

// The control that takes the keyboard inside an inner window is brought into the area's view:
// after a restore, Cascata or in a small main window the area may show only part of the window.
void MostraNaArea(QMdiArea* pArea, const QWidget* pFoco)
{
  if (!pFoco || !pArea->viewport()->isAncestorOf(pFoco))
    return;
  constexpr int iMargem = 4;
  const QRect rFoco = QRect(pFoco->mapTo(pArea->viewport(), QPoint(0, 0)), pFoco->size())
                          .adjusted(-iMargem, -iMargem, iMargem, iMargem);
  // Past the view's end: scrolled until its end shows, its start kept in view when it is the larger.
  const auto rola = [](QScrollBar* pBarra, int iInicio, int iFim, int iVisto) {
    if (iFim > iVisto && iInicio > 0)
      pBarra->setValue(pBarra->value() + std::min(iFim - iVisto, iInicio));
    else if (iInicio < 0)
      pBarra->setValue(pBarra->value() + iInicio);
  };
  const QSize tamanho = pArea->viewport()->size();
  rola(pArea->horizontalScrollBar(), rFoco.left(), rFoco.right() + 1, tamanho.width());
  rola(pArea->verticalScrollBar(), rFoco.top(), rFoco.bottom() + 1, tamanho.height());
}

} // namespace

QString EnderecoLocal()
{
  for (const QHostAddress& endereco : QNetworkInterface::allAddresses())
    if (endereco.protocol() == QAbstractSocket::IPv4Protocol && !endereco.isLoopback())
      return endereco.toString();
  return QStringLiteral("127.0.0.1");
}

TfrmMenu::TfrmMenu(TInicioPrograma inicio, QWidget* pParent)
    : QMainWindow(pParent), inicioPv(std::move(inicio)), pPvVariaveis(std::make_unique<TVariaveisComponentes>())
{
  setObjectName(QStringLiteral("frmMenu"));
  setWindowTitle(QString::fromUtf8(TituloJanelaPrincipal));
  frmMenu = this;

  mdiArea = new QMdiArea(this);
  mdiArea->setObjectName(QStringLiteral("mdiArea"));
  // An inner window that cannot be made as small as the area (after Lado a Lado, a restore or a
  // smaller main window) is reached by scrolling.
  mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The area follows the keyboard (Tab, a mnemonic) into the part of a window it does not show.
  connect(qApp, &QApplication::focusChanged, mdiArea,
          [area = mdiArea](QWidget*, QWidget* pFoco) { MostraNaArea(area, pFoco); });
  setCentralWidget(mdiArea);
  mdiArea->viewport()->installEventFilter(this);
  // The menu bar shows the entries of GER_MENU once a user is signed in.
  menuBar()->setObjectName(QStringLiteral("mnuPrincipal"));
  menuBar()->setVisible(false);

  QStatusBar* barAmbiente = statusBar();
  barAmbiente->setObjectName(QStringLiteral("barAmbiente"));
  barAmbiente->setToolTip(QStringLiteral("Duplo clique para alterar ambiente"));
  barAmbiente->installEventFilter(this);
  for (int i = 0; i < 4; ++i) {
    // The dealership's name may be longer than the window: its panel shows what fits, the whole
    // name in its tip beside the bar's own.
    barAmbientePaineis[i] = i == 3 ? new TRotuloEntrada(barAmbiente) : new QLabel(barAmbiente);
    barAmbientePaineis[i]->setObjectName(QStringLiteral("barAmbientePainel%1").arg(i));
    barAmbientePaineis[i]->setFrameShape(QFrame::Panel);
    barAmbientePaineis[i]->setFrameShadow(QFrame::Sunken);
    barAmbiente->addWidget(barAmbientePaineis[i], i == 3 ? 1 : 0);
  }
  barAmbientePaineis[0]->setMinimumWidth(90);
  barAmbientePaineis[1]->setMinimumWidth(160);
  barAmbientePaineis[2]->setMinimumWidth(80);
  barAmbientePaineis[3]->setToolTip(barAmbiente->toolTip());

  tmrIntervaloMsg = new QTimer(this);
  tmrIntervaloMsg->setObjectName(QStringLiteral("tmrIntervaloMsg"));
  connect(tmrIntervaloMsg, &QTimer::timeout, this, &TfrmMenu::tmrIntervaloMsgTimer);
  tmrMonitorando = new QTimer(this);
  tmrMonitorando->setObjectName(QStringLiteral("tmrMonitorando"));

  popMenu = new QMenu(this);
  popMenu->setObjectName(QStringLiteral("popMenu"));
  MonitordeSQLmonitortxt1 = popMenu->addAction(QStringLiteral("Monitor de SQL (monitor.txt)"));
  MonitordeSQLmonitortxt1->setObjectName(QStringLiteral("MonitordeSQLmonitortxt1"));
  MonitordeSQLmonitortxt1->setCheckable(true);
  connect(MonitordeSQLmonitortxt1, &QAction::triggered, this, &TfrmMenu::MonitordeSQLmonitortxt1Click);
  Abretelaprograma1 = popMenu->addAction(QStringLiteral("Abre tela programa"));
  Abretelaprograma1->setObjectName(QStringLiteral("Abretelaprograma1"));
  connect(Abretelaprograma1, &QAction::triggered, this, &TfrmMenu::Abretelaprograma1Click);
}

TfrmMenu::~TfrmMenu()
{
  // The inner forms and the sign-in go before the modules they use.
  for (QMdiSubWindow* janela : mdiArea->subWindowList())
    delete janela;
  delete pPvLogin;
  if (frmLogin == pPvLogin)
    frmLogin = nullptr;
  pPvAgenda.reset();
  pPvGeralBD.reset();
  pPvRelatorios.reset();
  pPvFuncoes.reset();
  pPvGeral.reset();
  if (dmConexao == pPvConexao.get())
    dmConexao = nullptr;
  pPvConexao.reset();
  if (Aplicacao == pPvAplicacao.get())
    Aplicacao = nullptr;
  pPvAplicacao.reset();
  if (VariaveisComponentes == pPvVariaveis.get())
    VariaveisComponentes = nullptr;
  if (frmMenu == this)
    frmMenu = nullptr;
}

bool TfrmMenu::Encerra(TCodigoSaida Codigo)
{
  iPvCodigoSaida = Codigo;
  if (isVisible())
    close();
  return false;
}

bool TfrmMenu::FalhaNoInicio(TCodigoSaida Codigo, const std::exception& e)
{
  if (Parado())
    return Encerra(Codigo);
  // A database's error is the connection's failure, told in the start-up's words (its own after
  // them); another error in its own words.
  const auto* pErroBanco = dynamic_cast<const EDatabaseError*>(&e);
  MensagemDlg(pErroBanco ? MensagemErroConexao(MensagemErroBanco(pErroBanco->Mensagem())) : QString::fromUtf8(e.what()),
              mtError, mbOK);
  return Encerra(Codigo);
}

bool TfrmMenu::Parado()
{
  LeSinalNaJanela();
  return SinalDeEncerramento() != 0;
}

// ---- start-up --------------------------------------------------------------------------------------

bool TfrmMenu::FormCreate()
{
  // Dates "dd/mm/yyyy", times "HH:mm:ss".
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  // Documents of the layouts before 4.00 are read too, and models are written back as XML.
  RegistraLeitoresNFe();
  RegistraEscritoresNFe();
  // The SOAP bindings of the outside services and of the workshop-order interface.
  RegistraBindingsSoap(RegistroSoapPrograma());

  pPvAplicacao = std::make_unique<TAplicacao>();
  Aplicacao = pPvAplicacao.get();
  TAplicacao& apl = *pPvAplicacao;
  apl.DefinePastaExecutavel(QFileInfo(inicioPv.sExecutavel).absolutePath());
  if (inicioPv.fPreparaAplicacao)
    inicioPv.fPreparaAplicacao(apl);
  pPvConexao = std::make_unique<TdmConexao>(apl);
  dmConexao = pPvConexao.get();

  if (!apl.AbriArqIni() || !apl.AbriArqDat() || !apl.VersaoOk())
    return Encerra(csConfiguracao);

  try {
    pPvConexao->AtribuiConexao();
  } catch (const std::exception&) {
    MensagemDlg(MensagemErroConexao(), mtError, mbOK);
    return Encerra(csConexao);
  }

  // Past the connection's set-up the steps reach the database: an error one raises (the database
  // gone unreachable meanwhile, its server down) ends the program as that step's failure.
  TCodigoSaida Etapa = csConexao;
  try {
    return CriaModulosEConfereConexao(Etapa);
  } catch (const std::exception& e) {
    return FalhaNoInicio(Etapa, e);
  }
}

bool TfrmMenu::CriaModulosEConfereConexao(TCodigoSaida& Etapa)
{
  TAplicacao& apl = *pPvAplicacao;
  pPvGeral =
      std::make_unique<TdmGeral>(apl, *pPvConexao, nullptr, inicioPv.bibliotecasGeral, [this] { bPvFinalizar = true; });
  dmGeral = pPvGeral.get();
  if (bPvFinalizar)
    return Encerra(csVersaoBiblioteca);
  pPvLogin = new TfrmLogin(apl, *pPvConexao, *pPvGeral, nullptr, inicioPv.lParametros, this);
  frmLogin = pPvLogin;
  pPvFuncoes = std::make_unique<TdmFuncoesGerais>(apl, *pPvConexao, *pPvGeral, nullptr, inicioPv.pFuncoesGerais01,
                                                  [this] { bPvFinalizar = true; });
  dmFuncoesGerais = pPvFuncoes.get();
  if (bPvFinalizar)
    return Encerra(csVersaoBiblioteca);
  pPvLogin->DefineFuncoesGerais(pPvFuncoes.get());
  // Menu changes made through the general module go to the change log.
  pPvGeral->GravaLogAlteracao = std::bind_front(&TdmFuncoesGerais::GravaLogAlteracao, pPvFuncoes.get());
  // A master company's dealership settings are copied to its destination companies.
  pPvGeral->EmpresasDuplicacao = std::bind_front(&TdmFuncoesGerais::EmpresasDuplicacao, pPvFuncoes.get());
  // The general database module, its changes going to the same change log; then the report
  // module pair (CriaDMRelatoriosOrvane).
  pPvGeralBD = std::make_unique<TdmGeralBD>(apl, *pPvConexao, *pPvGeral);
  pPvGeralBD->GravaLogAlteracao = pPvGeral->GravaLogAlteracao;
  pPvRelatorios = std::make_unique<TdmRelatoriosOrvane>(apl, *pPvConexao);
  pPvAgenda = std::make_unique<TAgenda>(apl, *pPvConexao);

  ProcessoLoginAutomatico = ProcessoAutomatico(inicioPv.lParametros);
  apl.SetProcessoLoginAutomatico(ProcessoLoginAutomatico);
  apl.SetIP(ProcessoLoginAutomatico.isEmpty() ? EnderecoLocal() : QString::fromLatin1(EnderecoDesassistido));

  // The shared components take the database kind that the connection check finds.
  VariaveisComponentes = pPvVariaveis.get();
  Etapa = csBancoDados;
  if (!pPvGeral->ConexaoOK() || Parado())
    return Encerra(csBancoDados);
  pPvGeralBD->PreparaCampos();
  // The database version check also loads the federated sign-in settings the sign-in reads.
  if (Parado() || !apl.VersaoBDValida() || Parado())
    return Encerra(csBancoDados);
  return true;
}

namespace {

// Key of the main window's kept size and position.
const QString sChaveGeometria = QStringLiteral("JanelaPrincipal");

} // namespace

bool TfrmMenu::FormShow()
{
  // An error a step raises (the database gone meanwhile) ends the program as the step's failure:
  // the sign-in's until a user is signed in, then the unattended run's, or the database's.
  try {
    return EntraEMostra();
  } catch (const std::exception& e) {
    return FalhaNoInicio(pPvAplicacao->LoginUsuario().isEmpty() ? csLogin
                         : ProcessoLoginAutomatico.isEmpty()    ? csBancoDados
                                                                : csAgendamento,
                         e);
  }
}

bool TfrmMenu::EntraEMostra()
{
  const TSwitchesLogin sw = LeSwitchesLogin(inicioPv.lParametros);
  TAplicacao& apl = *pPvAplicacao;
  apl.SetMenuLoginAutomatico(sw.sMenu);
  if (!sw.sUsuario.isEmpty() && !sw.sSenha.isEmpty())
    apl.SetELoginAutomatico(true);

  if (!EfetuaLogin(sw.sUsuario, sw.sSenha, sw.sEmpresa, sw.sRevenda))
    return false;
  // Nobody sits at the screen of an unattended run: the window is not shown. Otherwise it opens
  // where and as large as the user left it, maximized the first time.
  if (ProcessoLoginAutomatico.isEmpty() || sw.sMenu.isEmpty()) {
    if (RestauraGeometria(this, sChaveGeometria))
      show();
    else
      showMaximized();
    GuardaGeometriaAoFechar(this, sChaveGeometria);
  }
  ConfiguraTimerMensagens();
  if (Parado())
    return false;

  if (!sw.sMenu.isEmpty()) {
    if (!ProcessoLoginAutomatico.isEmpty())
      ExecutaProcessoAgendado(sw.sMenu);
    else
      ExecutaMenuFixo(sw.sMenu.toInt());
  }
  return isVisible();
}

bool TfrmMenu::EfetuaLogin(const QString& Usuario, const QString& Senha, const QString& Empresa, const QString& Revenda)
{
  if (VerificaNovaVersao())
    return Encerra(csSucesso);
  if (Parado())
    return Encerra(csLogin);
  TAplicacao& apl = *pPvAplicacao;
  const QString sLoginAtual = apl.LoginUsuario();
  const int iUsuarioAtual = apl.Usuario();
  const int iEmpresaAtual = apl.Empresa();
  const int iRevendaAtual = apl.Revenda();
  const QPointer<QWidget> foco = QApplication::focusWidget();
  // Signing in again may bring another user: the run log of this one is not lost without a
  // question, asked before anything changes (Não leaves the session as it is).
  const QPointer<TfrmAtualizaDados> frmAtualiza = JaExiste(frmAtualizaDados) ? frmAtualizaDados.data() : nullptr;
  if (!sLoginAtual.isEmpty() && frmAtualiza && !frmAtualiza->PodeTrocarUsuario())
    return true;
  if (!pPvLogin->LogaUsuario(Usuario, Senha, Empresa, Revenda, QString(), QString())) {
    // Signing in again, cancelled or refused while the session still holds its user: that
    // session goes on, at this workstation again (an attempt clears the user's address first).
    if (Parado() || sLoginAtual.isEmpty() || apl.LoginUsuario() != sLoginAtual || apl.Usuario() != iUsuarioAtual)
      return Encerra(csLogin);
    try {
      TSQLDataSetTrov* sds = pPvGeral->SdsTrov(QStringLiteral("sdsAAux"));
      sds->SetCommandText(QStringLiteral(" update ger_usuario  set IP = %1  where usuario = %2 and IP is null")
                              .arg(QuotedStr(apl.IP()))
                              .arg(iUsuarioAtual));
      sds->ExecSQL();
    } catch (const std::exception& e) {
      MensagemDlg(MensagemExcecao(e), mtError, mbOK);
    }
    // The keyboard goes back where it was.
    activateWindow();
    if (foco)
      foco->setFocus();
    return true;
  }
  // Another user, or another company or dealership: what the previous session had open goes (its
  // search's rows, its run log, its mail), the working form without a second question.
  if (!sLoginAtual.isEmpty() &&
      (apl.Usuario() != iUsuarioAtual || apl.Empresa() != iEmpresaAtual || apl.Revenda() != iRevendaAtual)) {
    FechaJanelasRespondidas(frmAtualiza);
  }
  if (Parado())
    return Encerra(csLogin);
  AvisaObjetosFaltantes();
  PreenchePaineis();
  if (Parado())
    return Encerra(csLogin);
  ConstroiMenuPrincipal();
  AbreAtualizaDados();
  ConfiguraTimerMensagens();
  if (Parado())
    return Encerra(csLogin);
  return true;
}

void TfrmMenu::AvisaObjetosFaltantes()
{
  // The program goes on: each feature that needs a missing object refuses with the same message.
  QString sMensagem;
  try {
    sMensagem = ObjetosFaltantesNaConexao(*pPvConexao);
  } catch (const EDatabaseError& e) {
    // A read the stop cut is the stop's, not the catalogue's failure.
    if (Parado())
      return;
    sMensagem = e.Mensagem();
  }
  if (!sMensagem.isEmpty())
    MensagemDlg(sMensagem, mtWarning, mbOK);
}

void TfrmMenu::PreenchePaineis()
{
  const TAplicacao& apl = *pPvAplicacao;
  barAmbientePaineis[0]->setText(apl.DataProcessamento().toString(FormatoDataCurta()));
  barAmbientePaineis[1]->setText(QStringLiteral("Usuário: ") + apl.LoginUsuario());
  barAmbientePaineis[2]->clear();
  barAmbientePaineis[3]->setText(QStringLiteral("Empresa/Revenda [%1.%2] - ").arg(apl.Empresa()).arg(apl.Revenda()) +
                                 apl.RevendaRodape());
}

QString TfrmMenu::TextoPainel(int iPainel) const { return barAmbientePaineis[iPainel]->text(); }

bool TfrmMenu::VerificaNovaVersao()
{
  const TAplicacao& apl = *pPvAplicacao;
  const QFileInfo executavel(inicioPv.sExecutavel);
  const QString sPasta = apl.DirAtualizacao();
  if (sPasta.isEmpty() || !QFileInfo(sPasta).isDir()) {
    MensagemDlg(QStringLiteral("Não foi possível localizar o diretório configurado para verificar se há nova versão do "
                               "Trov DMS.\r\nConfigure-o para poder utilizar o sistema."),
                mtConfirmation, mbOK);
    return false;
  }
  const QFileInfo candidato(NomeArquivoAtualizacao(sPasta, executavel.fileName()));
  if (!candidato.exists() || candidato.lastModified() <= executavel.lastModified())
    return false;
  if (QProcess::startDetached(executavel.absolutePath() + u'/' + sNomeAtualizador,
                              {candidato.absoluteFilePath(), executavel.absoluteFilePath(), executavel.fileName()}))
    return true;
  MensagemDlg(QStringLiteral("[Erro 2099] Não foi possível realizar a atualização do Trov DMS.\r\n"
                             "Arquivo OrvanUpd.exe não encontrado."),
              mtError, mbOK);
  return false;
}

// ---- message timer -------------------------------------------------------------------------------

void TfrmMenu::ConfiguraTimerMensagens()
{
  dtsMensagemRec = pPvGeralBD->Cds(QStringLiteral("cdsMensagemRec"));
  int iMinutos = 0;
  try {
    TClientDataSet* cds = pPvGeral->Cds(QStringLiteral("cdsUsuarioCon"));
    if (!cds->Active())
      cds->Open();
    if (cds->Locate(QStringLiteral("USUARIO"), pPvAplicacao->Usuario()))
      iMinutos = cds->FieldByName(QStringLiteral("INTERVALO_MSG"))->AsInteger();
  } catch (const std::exception&) {
    iMinutos = 0;
  }
  tmrIntervaloMsg->stop();
  // An interval of 0 leaves the timer without ticks.
  if (iMinutos > 0) {
    tmrIntervaloMsg->setInterval(std::min(iMinutos, std::numeric_limits<int>::max() / 60000) * 60000);
    tmrIntervaloMsg->start();
  }
  tmrIntervaloMsgTimer();
}

void TfrmMenu::tmrIntervaloMsgTimer()
{
  const QString sUsuario = QString::number(pPvAplicacao->Usuario());
  const auto consulta = [this](const char* sDataSet, const QString& sComando) {
    try {
      TSQLDataSetTrov* sds = pPvGeral->SdsTrov(QString::fromLatin1(sDataSet));
      sds->Close();
      sds->SetCommandText(sComando);
      sds->Open();
      sds->Close();
    } catch (const std::exception&) {
    }
  };
  consulta("sdsMensagemRec", QStringLiteral("select distinct SITUACAO from GER_MENSAGEM  where USUARIO_DESTINO = ") +
                                 sUsuario + QStringLiteral("   and SITUACAO = 'N' "));
  consulta("sdsVerAprovacoes", QStringLiteral("select APROVADO from GER_APROVACAO  where USUARIO_APROV = ") + sUsuario +
                                   QStringLiteral("   and APROVADO is null "));
}

// ---- fixed commands ----------------------------------------------------------------------------------

void TfrmMenu::ExecutaMenuFixo(int iNumero) { mniItemFixoClick(iNumero); }

void TfrmMenu::mniItemFixoClick(int iTag)
{
  iPbUltimoTagMenu = iTag;
  const TAplicacao& apl = *pPvAplicacao;
  try {
    TSQLDataSetTrov* sds = pPvGeral->SdsTrov(QStringLiteral("sdsLogMenu"));
    sds->SetCommandText(
        QStringLiteral(" insert into ger_log_acesso_menu  (usuario, empresa, revenda, menu, datahora_acesso)  "
                       "values ( %1,%2,%3,%4,%5)")
            .arg(apl.Usuario())
            .arg(apl.Empresa())
            .arg(apl.Revenda())
            .arg(iTag)
            .arg(DataHoraPSql(apl.BancoDados(), pPvConexao->DataHora(false, true))));
    sds->ExecSQL();
  } catch (const std::exception&) {
  }

  switch (iTag) {
  case 11000: TrocaAmbiente(); break;
  case 12000: EfetuaLogin(QString(), QString(), QString(), QString()); break;
  case 14000: TfrmMntSenha::Executa(*pPvAplicacao, *pPvConexao, *pPvGeral, this); break;
  case 16000: AbreCorreio(*mdiArea, *pPvAplicacao, *pPvGeral); break;
  case 999000: ExibeSobre(); break;
  case 19000: close(); break;
  case 42900: Abretelaprograma1Click(); break;
  case 982000: mdiArea->cascadeSubWindows(); break;
  case 983000: mdiArea->tileSubWindows(); break;
  case 984000: FechaJanelasFilhas(); break;
  default: MensagemDlg(QStringLiteral("Função Inválida. Opção: %1").arg(iTag), mtCustom, mbOK);
  }
}

void TfrmMenu::FechaJanelasFilhas()
{
  mdiArea->closeAllSubWindows();
  pPvAplicacao->SetPosicaoForm(60);
}

void TfrmMenu::FechaJanelasRespondidas(TfrmAtualizaDados* frmAtualiza)
{
  if (frmAtualiza)
    delete frmAtualiza->parentWidget();
  FechaJanelasFilhas();
}

void TfrmMenu::Abretelaprograma1Click() { AbreAtualizaDados(); }

TfrmAtualizaDados* TfrmMenu::AbreAtualizaDados()
{
  if (frmAtualizaDados && JaExiste(frmAtualizaDados)) {
    for (QMdiSubWindow* janela : mdiArea->subWindowList())
      if (janela->widget() == frmAtualizaDados) {
        janela->show();
        mdiArea->setActiveSubWindow(janela);
      }
    return frmAtualizaDados;
  }
  frmAtualizaDados = new TfrmAtualizaDados(*pPvAplicacao, *pPvConexao, *pPvGeral, *pPvFuncoes);
  // Closing the form (its "Fechar", or the end of a scheduled run) closes its inner window,
  // which frees both.
  frmAtualizaDados->installEventFilter(this);
  mdiArea->addSubWindow(frmAtualizaDados)->showMaximized();
  return frmAtualizaDados;
}

void TfrmMenu::MonitordeSQLmonitortxt1Click()
{
  const bool bAtivo = MonitordeSQLmonitortxt1->isChecked();
  pPvConexao->HabilitaMonitor(bAtivo);
  if (bAtivo) {
    tmrMonitorando->start();
    barAmbientePaineis[0]->setText(QStringLiteral("Monitor"));
  } else {
    tmrMonitorando->stop();
    barAmbientePaineis[0]->setText(pPvAplicacao->DataProcessamento().toString(FormatoDataCurta()));
  }
}

bool TfrmMenu::JaExiste(const QWidget* PForm) const
{
  for (const QMdiSubWindow* janela : mdiArea->subWindowList())
    if (janela->widget() == PForm)
      return true;
  return false;
}

QWidget* TfrmMenu::FormularioPorNome(const QString& sNome) const
{
  if (sNome.isEmpty())
    return nullptr;
  for (const QMdiSubWindow* janela : mdiArea->subWindowList())
    if (janela->widget() && janela->widget()->objectName() == sNome)
      return janela->widget();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == sNome)
      return w;
  return findChild<QWidget*>(sNome);
}

// ---- unattended run ------------------------------------------------------------------------------------

void TfrmMenu::ExecutaProcessoAgendado(const QString& Menu)
{
  auto* servico = dynamic_cast<TServicoDialogoDesassistido*>(&ServicoDialogo());
  if (servico)
    servico->ZeraErros();
  bool bExecutou = false;
  try {
    // One run of a schedule at a time, on any workstation: this run holds the schedule from
    // before its form opens to its end and works from the row as read through that hold; while
    // another run holds it, this one stops here.
    const std::optional<TAgendaReservada> agenda = ReservaAgendamento(Menu.toInt(), ProcessoLoginAutomatico.toInt());
    // A stop that came meanwhile: the run does not begin, and the schedule is let go as it was.
    if (agenda && !Parado()) {
      const QVariantHash& linha = agenda->linha;
      const auto texto = [&linha](const char* sCampo) { return linha.value(QString::fromLatin1(sCampo)).toString(); };
      const int iMenu = linha.value(QStringLiteral("MENU")).toInt();
      const int iContador = linha.value(QStringLiteral("CONTADOR")).toInt();
      ExecutaMenuFixo(iMenu);
      if (QWidget* form = agenda->reserva ? FormularioPorNome(texto("FORMULARIO")) : nullptr) {
        TAplicacao& apl = *pPvAplicacao;
        apl.SetAgendCamin(texto("DIRETORIO"));
        apl.SetAgendDest(texto("EMAIL_DESTINO"));
        QWidget* painel = form->findChild<QWidget*>(texto("PANEL"));
        auto* botao = form->findChild<QAbstractButton*>(texto("BOTAO"));
        if (!painel || !botao) {
          MensagemDlg(QStringLiteral("Agendamento [%1/%2]: componente [%3] não encontrado no formulário [%4].")
                          .arg(iMenu)
                          .arg(iContador)
                          .arg(!painel ? texto("PANEL") : texto("BOTAO"), form->objectName()),
                      mtError, mbOK);
        } else {
          pPvAgenda->RestauraAgenda(form, painel, iContador, iMenu);
          pPvAgenda->AtualizaDatas(form, painel, texto("PERIODO"),
                                   linha.value(QStringLiteral("ULTIMA_GERACAO")).toDateTime().date());
          GravaAgendaDaExecucao(*agenda->reserva, form, painel, iContador, iMenu, texto("BOTAO"),
                                texto("FREQUENCIA").isEmpty());
          // The working form writes each line of its log into the log file as it goes, and tells
          // whether its run found and updated what it should.
          auto* frmAtualiza = qobject_cast<TfrmAtualizaDados*>(form);
          if (frmAtualiza)
            frmAtualiza->Log().DefineArquivo(ArquivoLogAgendado(apl.AgendCamin()));
          // The button runs even when it is disabled, as a click by the program does.
          emit botao->clicked(false);
          bExecutou = !frmAtualiza || frmAtualiza->UltimaExecucaoSucesso();
          const QString sLog = GravaLogExecucao(form, apl.AgendCamin());
          if (!sLog.isEmpty())
            std::fprintf(stderr, "Log de execução: %s\n", qPrintable(QDir::toNativeSeparators(sLog)));
        }
        form->close();
      }
      // What the run stored of its schedule is kept, and the schedule is free again.
      if (agenda->reserva)
        agenda->reserva->Comita();
    }
  } catch (const std::exception& e) {
    MensagemDlg(MensagemExcecao(e), mtError, mbOK);
  }
  const bool bSucesso = bExecutou && (!servico || servico->Erros() == 0);
  iPvCodigoSaida = bSucesso ? csSucesso : csAgendamento;
  close();
}

std::optional<TfrmMenu::TAgendaReservada> TfrmMenu::ReservaAgendamento(int iMenu, int iContador)
{
  static const QStringList lColunas{QStringLiteral("MENU"),          QStringLiteral("CONTADOR"),
                                    QStringLiteral("FORMULARIO"),    QStringLiteral("PANEL"),
                                    QStringLiteral("BOTAO"),         QStringLiteral("DIRETORIO"),
                                    QStringLiteral("EMAIL_DESTINO"), QStringLiteral("PERIODO"),
                                    QStringLiteral("FREQUENCIA"),    QStringLiteral("ULTIMA_GERACAO")};
  const TDialetoBanco& dialeto = TDialetoBanco::DoTipo(pPvAplicacao->BancoDados());
  TAgendaReservada agenda{std::make_unique<TEscritaApartada>(*pPvConexao->SQLConnection(), dialeto), {}};
  agenda.reserva->Reserva();
  try {
    const auto linha = agenda.reserva->PrimeiraLinha(
        dialeto.ConsultaComBloqueio(lColunas.join(QStringLiteral(", ")), QStringLiteral("GER_AGENDAMENTO"),
                                    QStringLiteral("MENU = ? and CONTADOR = ?")),
        {iMenu, iContador});
    if (!linha) {
      agenda.reserva.reset(); // no schedule, nothing to hold
      return agenda;
    }
    for (qsizetype i = 0; i < lColunas.size(); ++i)
      agenda.linha.insert(lColunas[i], linha->at(size_t(i)));
  } catch (const EDatabaseError& e) {
    const std::optional<QString> sOutraEstacao = MensagemOutraEstacao(e.Mensagem());
    if (!sOutraEstacao)
      throw;
    MensagemDlg(*sOutraEstacao, mtError, mbOK);
    return std::nullopt;
  }
  return agenda;
}

void TfrmMenu::GravaAgendaDaExecucao(TEscritaApartada& reserva, QWidget* pForm, QWidget* pPainel, int iContador,
                                     int iMenu, const QString& sBotao, bool bSemFrequencia)
{
  pPvAgenda->GravaAgenda(reserva, pForm, pPainel, iContador, iMenu, sBotao, bSemFrequencia);
  try {
    reserva.Executa(QStringLiteral("update GER_AGENDAMENTO set ULTIMA_GERACAO = ? where MENU = ? and CONTADOR = ?"),
                    {QDateTime::currentDateTime(), iMenu, iContador});
  } catch (const EDatabaseError& e) {
    MensagemDlg(QStringLiteral("Não foi possível gravar a data da execução do agendamento [%1/%2]. %3")
                    .arg(iMenu)
                    .arg(iContador)
                    .arg(MensagemErroBanco(e.Mensagem())),
                mtError, mbOK);
  }
}

QString TfrmMenu::GravaLogExecucao(QWidget* pForm, const QString& sPasta)
{
  // The working form's log, whole: a log written to its file is a saved log (closing the form
  // does not ask for it).
  if (auto* frmAtualiza = qobject_cast<TfrmAtualizaDados*>(pForm)) {
    const QString sArquivo = ArquivoLogAgendado(sPasta);
    QString sErro;
    frmAtualiza->Log().DefineArquivo(QString());
    if (frmAtualiza->Log().Salva(sArquivo, &sErro))
      return sArquivo;
    MensagemDlg(sErro, mtError, mbOK);
    return QString();
  }
  QString sTexto;
  if (auto* p = pForm->findChild<QPlainTextEdit*>(sNomeLogExecucao))
    sTexto = p->toPlainText();
  else if (auto* t = pForm->findChild<QTextEdit*>(sNomeLogExecucao))
    sTexto = t->toPlainText();
  else
    return QString();
  const QString sArquivo = ArquivoLogAgendado(sPasta);
  QString sConteudo = sTexto;
  sConteudo.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\n', QLatin1String("\r\n"));
  if (!sConteudo.isEmpty() && !sConteudo.endsWith(QLatin1String("\r\n")))
    sConteudo += QLatin1String("\r\n");
  const QByteArray baConteudo = CodificaWindows1252(sConteudo);
  if (QString sErro; !SubstituiArquivo(sArquivo, baConteudo, &sErro)) {
    MensagemDlg(sErro, mtError, mbOK);
    return QString();
  }
  return sArquivo;
}

// ---- events ----------------------------------------------------------------------------------------------

void TfrmMenu::closeEvent(QCloseEvent* pEvento)
{
  // The working form's unsaved run log is not lost without a question.
  if (frmAtualizaDados && frmAtualizaDados->isVisible() && !frmAtualizaDados->PodeFechar()) {
    pEvento->ignore();
    return;
  }
  DeixaAEstacao();
  tmrIntervaloMsg->stop();
  QMainWindow::closeEvent(pEvento);
}

void TfrmMenu::DeixaAEstacao()
{
  // Once: the window's close and a stop's end both let it go (each costs the server's round trips).
  if (bPvEstacaoDeixada)
    return;
  bPvEstacaoDeixada = true;
  if (pPvConexao)
    pPvConexao->HabilitaMonitor(false);
  if (!pPvGeral)
    return;
  try {
    // On Firebird the end (a stop's too) neither waits for another workstation's lock on the row
    // (the row then keeps naming this one) nor is cut half-way by the stop.
    if (TSQLConnection* pCon = pPvConexao ? pPvConexao->SQLConnection() : nullptr;
        pCon && ConexaoFirebird(*pCon) && !pCon->InTransaction()) {
      const TSemCorteNoFim SemCorte(pCon->Banco());
      TTransacaoFirebird tr(*pCon, TTransacaoFirebird::TBloqueio::Falha);
      tr.Inicia();
      TComandoFirebird cmd(QStringLiteral("update GER_USUARIO set IP = null where USUARIO = ? and IP = ?"));
      cmd.Executa(tr, {pPvAplicacao->Usuario(), pPvAplicacao->IP()});
      tr.Comita();
      return;
    }
    TSQLDataSetTrov* sds = pPvGeral->SdsTrov(QStringLiteral("sdsAAux"));
    sds->SetCommandText(QStringLiteral(" update ger_usuario  set IP = null  where usuario = ") +
                        QString::number(pPvAplicacao->Usuario()) + QStringLiteral(" and   IP = ") +
                        QuotedStr(pPvAplicacao->IP()));
    sds->ExecSQL();
  } catch (const std::exception&) {
  }
}

bool TfrmMenu::eventFilter(QObject* pObjeto, QEvent* pEvento)
{
  // Only a click on the window's own area: one on an inner form reaches the area as well.
  if (pObjeto == mdiArea->viewport() && pEvento->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(pEvento)->button() == Qt::RightButton &&
      !mdiArea->viewport()->childAt(static_cast<QMouseEvent*>(pEvento)->position().toPoint())) {
    popMenu->popup(static_cast<QMouseEvent*>(pEvento)->globalPosition().toPoint());
    return true;
  }
  // The working form is told by the event first and then by its class, never by casting the
  // object: while it is being destroyed it still gets events, as a plain widget.
  if (pEvento->type() == QEvent::Close && qobject_cast<TfrmAtualizaDados*>(pObjeto)) {
    if (auto* janela = qobject_cast<QMdiSubWindow*>(static_cast<QWidget*>(pObjeto)->parentWidget()))
      QMetaObject::invokeMethod(
          janela,
          [janela] {
            // Only when the form did close (it may keep its unsaved log).
            if (!janela->isHidden() && (!janela->widget() || janela->widget()->isHidden()))
              janela->close();
          },
          Qt::QueuedConnection);
    return false;
  }
  if (pObjeto == statusBar() && pEvento->type() == QEvent::MouseButtonDblClick) {
    TrocaAmbiente();
    return true;
  }
  return QMainWindow::eventFilter(pObjeto, pEvento);
}
