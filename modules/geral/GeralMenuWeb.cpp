// Web front end: the web application of the system opened after sign-in, the menus the web front
// end serves for the user, and the browser window signed in by the external-login token. Only
// http and https addresses are opened; values in an address are URL-encoded; the browser gets
// an argument list, never a shell line.
#include "modules/geral/Geral.h"

#include "modules/geral/DadosExternalLogin.h"

#include "app/Aplicacao.h"
#include "app/ConsultaBanco.h"
#include "app/Dialogos.h"
#include "app/RequisicaoREST.h"
#include "app/Texto.h"
#include "db/Conexao.h"
#include "modules/geral/GeralWeb.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace {

const QString sAplicacaoPrincipal = QStringLiteral("TrovDMSPrincipal");
const QString sPrefixoApp = QStringLiteral("--app=");

// The external-login token: the sign-in data the web front end reads (company, dealership, the
// user's login with a short-lived token of the web API instead of the password, the route to
// open, no data) as JSON, in Base64. The same JSON serves every web application. A command line
// can be read by every user of the machine, so the password never goes there; when the web API
// gives no token the user is told and nothing is opened.
std::optional<QString> TokenExternalLogin(const TAplicacao& apl, const QString& sPathFrontend)
{
  TDadosExternalLogin Dados;
  Dados.empresa = apl.Empresa();
  Dados.revenda = apl.Revenda();
  Dados.user.login = apl.LoginUsuario();
  try {
    Dados.user.token = ObtemTokenAutenticacao(apl.APITrovDMS(), apl.LoginUsuario(), apl.sPbSenhaUsuario());
  } catch (const EErroREST& e) {
    MensagemDlg(QStringLiteral("Não foi possível obter o acesso ao Trov DMS (Web): ") + e.Mensagem, mtError, mbOK);
    return std::nullopt;
  }
  Dados.pathFrontend = sPathFrontend;
  return Base64Mime(Dados.ToJson().toUtf8());
}

// The parameters handed to the page: one is used as it stands; of more, every non-empty one in
// double quotes, separated by commas.
QString ParametrosUrl(const QStringList& lParametros)
{
  QString sTexto;
  if (lParametros.size() == 1)
    sTexto = lParametros.first();
  else
    for (qsizetype i = 0; i < lParametros.size(); ++i)
      if (!lParametros.at(i).isEmpty())
        sTexto += (sTexto.isEmpty() ? QString() : QStringLiteral(",")) + u'"' + lParametros.at(i) + u'"';
  return Base64Mime((u'[' + sTexto + u']').toUtf8());
}

// The browser with the arguments, not waited for. Without a configured browser: Chromium or
// Chrome from the PATH (they know the application mode), else the desktop's opener with the
// address. False, with the reason in sErro, when nothing was started.
bool IniciaNavegadorPadrao(const QString& sNavegador, const QStringList& lArgumentos, QString& sErro)
{
  QString sPrograma = sNavegador;
  for (const char* pNome : {"chromium", "google-chrome"}) {
    if (!sPrograma.isEmpty())
      break;
    sPrograma = QStandardPaths::findExecutable(QString::fromLatin1(pNome));
  }
  if (!sPrograma.isEmpty()) {
    if (QProcess::startDetached(sPrograma, lArgumentos))
      return true;
    sErro = QStringLiteral("O navegador [%1] não pôde ser iniciado.").arg(sPrograma);
    return false;
  }
  const QString sArgumento = lArgumentos.value(0);
  const QString sEndereco = sArgumento.startsWith(sPrefixoApp) ? sArgumento.mid(sPrefixoApp.size()) : sArgumento;
  if (EnderecoWeb(sEndereco) && QDesktopServices::openUrl(QUrl(sEndereco)))
    return true;
  sErro = QStringLiteral("O navegador padrão não abriu a página.");
  return false;
}

} // namespace

bool TGeralMenuWeb::AbreMenuWeb(const QString& sPfMenu, const QStringList& sPfParametros)
{
  const TAplicacao& apl = Aplicacao();
  QString sEndereco = apl.URLTrovDMS();
  if (!sPvAplicacaoWeb.isEmpty() && sPvAplicacaoWeb != sAplicacaoPrincipal)
    sEndereco.replace(sAplicacaoPrincipal, sPvAplicacaoWeb);
  if (!EnderecoWeb(sEndereco))
    return false;

  const std::optional<QString> sToken = TokenExternalLogin(apl, sPfMenu);
  if (!sToken)
    return false;
  QString sLinhaComando = sPrefixoApp + sEndereco + QStringLiteral("/#/externallogin?token=") + ValorUrl(*sToken);
  if (!sPfParametros.isEmpty())
    sLinhaComando += QStringLiteral("&urlParams=") + ValorUrl(ParametrosUrl(sPfParametros));
  return Navega(apl.NavegadorPadrao(), {sLinhaComando});
}

bool TParteGeral::Navega(const QString& sNavegador, const QStringList& lArgumentos)
{
  if (IniciaNavegador) {
    IniciaNavegador(sNavegador, lArgumentos);
    return true;
  }
  // A page that did not open is told: nothing may go on as if it were open.
  QString sErro;
  if (IniciaNavegadorPadrao(sNavegador, lArgumentos, sErro))
    return true;
  MensagemDlg(QStringLiteral("Não foi possível abrir o Trov DMS (Web). ") + sErro, mtError, mbOK);
  return false;
}

void TGeralMenuWeb::AbrirNavegador(const QString& pURL, const QString& pParametros)
{
  if (EnderecoWeb(pURL + pParametros))
    Navega(QString(), {sPrefixoApp + pURL + pParametros});
}

void TGeralMenuWeb::ConfiguracaoMicrosoftOAuth2()
{
  const TAplicacao& apl = Aplicacao();
  if (!EnderecoWeb(apl.URLTrovDMS()))
    return;
  const std::optional<QString> sToken = TokenExternalLogin(apl, QStringLiteral("mnt-email-microsoft-oauth2"));
  if (sToken)
    Navega(QString(), {sPrefixoApp + apl.URLTrovDMS() + QStringLiteral("/#/externallogin?token=") + ValorUrl(*sToken)});
}

bool TGeralMenuWeb::AbrirWebControleMenus()
{
  struct TSistemaWeb
  {
    const char16_t* sSistema;
    int iMenu;
    const char16_t* sAplicacao;
  };
  static constexpr TSistemaWeb aSistemas[] = {
      {u"FO", 70000, u"TrovDMSOficina"}, {u"VEP", 80000, u"TrovDMSVendasPecas"}, {u"FAA", 90000, u"TrovDMSVeiculos"}};

  try {
    const TAplicacao& apl = Aplicacao();
    const TSistemaWeb* pSistema = nullptr;
    for (const TSistemaWeb& s : aSistemas)
      if (apl.Sistema() == QStringView(s.sSistema))
        pSistema = &s;
    if (!pSistema)
      return false;

    // The web application must be controlled for the current company and dealership.
    const TResultadoConsulta Controle = Conexao().Consulta(QStringLiteral("SELECT MENU\r"
                                                                          "FROM   GER_CONTROLE_MENU\r"
                                                                          "WHERE  MENU = :Menu\r"
                                                                          "AND    EMPRESA = :Empresa\r"
                                                                          "AND    REVENDA = :Revenda"),
                                                           {{QStringLiteral("Menu"), pSistema->iMenu},
                                                            {QStringLiteral("Empresa"), apl.Empresa()},
                                                            {QStringLiteral("Revenda"), apl.Revenda()}});
    if (Controle.Vazio())
      return false;

    sPvAplicacaoWeb = QString::fromUtf16(pSistema->sAplicacao);
    return AbreMenuWeb(QString());
  } catch (const std::exception&) {
    return false;
  }
}

// ---- menus served by the web front end ------------------------------------------------------

const std::vector<int>& TGeralMenuWeb::MenusSomenteWeb()
{
  static const std::vector<int> vMenus = {
      15020, 15030, 15040,  15060,  15065, 15080, 15104, 15115, 15120, 15151, 15152, 15160, 15165, 15170, 15175, 15180,
      15185, 15192, 15200,  15210,  15215, 15231, 15232, 15233, 15351, 15352, 15353, 15371, 15380, 15400, 15401, 18350,
      18421, 18422, 18423,  18424,  18430, 18431, 18432, 18435, 18440, 18441, 18500, 20300, 20822, 20823, 20852, 20910,
      20915, 20916, 20917,  20918,  20920, 20924, 20925, 20930, 20942, 20946, 20950, 20960, 20965, 20971, 20973, 20975,
      20980, 20987, 20988,  20995,  20996, 30805, 30810, 30820, 30830, 30840, 30845, 30860, 30865, 30920, 52300, 52315,
      55990, 58050, 58100,  58177,  58200, 58240, 58250, 58257, 58258, 58259, 58300, 58349, 58400, 58454, 58500, 58535,
      58540, 58545, 58546,  58900,  60196, 60199, 60250, 60430, 60491, 60710, 60720, 60740, 60750, 60753, 60755, 60756,
      60785, 60790, 60795,  60799,  60811, 60812, 60813, 60822, 60823, 60824, 60826, 60827, 60829, 60830, 60832, 60841,
      60842, 60850, 60851,  60852,  60901, 60902, 60911, 60912, 60915, 60916, 60917, 60918, 70241, 70250, 70410, 70422,
      70562, 70563, 70790,  70822,  70905, 71015, 71215, 71403, 71407, 71408, 71409, 71411, 71412, 71415, 71416, 71417,
      71420, 71430, 71436,  71437,  71438, 71443, 71445, 71450, 71455, 71457, 71460, 71463, 71465, 71468, 71472, 71474,
      71475, 71479, 71510,  71611,  82201, 82202, 82203, 82204, 82205, 82206, 82207, 82208, 82209, 82210, 82212, 82213,
      82214, 82218, 82219,  82316,  82318, 82336, 82344, 82364, 82530, 83095, 84110, 84140, 84160, 84210, 84230, 84250,
      84260, 84345, 84346,  85310,  85320, 85325, 86210, 86220, 89010, 89015, 89020, 89030, 89040, 89045, 89050, 89051,
      89070, 89090, 89095,  89100,  89104, 89105, 89106, 89107, 89125, 89130, 89140, 89150, 89155, 89157, 89160, 89170,
      89180, 89190, 89200,  89210,  89220, 89230, 89240, 89250, 89260, 89310, 89903, 89904, 89950, 91130, 91141, 91310,
      91320, 91340, 91350,  91370,  91380, 91610, 91620, 91900, 92300, 93500, 93930, 96130, 96245, 99005, 99010, 99020,
      99022, 99025, 99026,  99027,  99030, 99031, 99032, 99040, 99050, 99055, 99061, 99062, 99063, 99064, 99066, 99067,
      99068, 99069, 99070,  99073,  99078, 99085, 99090, 99092, 99095, 99100, 99110, 99112, 99115, 99116, 99121, 99211,
      99215, 99217, 111010, 113010, 113020};
  return vMenus;
}

bool TGeralMenuWeb::VerificaMenuWebEAbreNavegador(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai)
{
  const bool bEncontrou = MenuDisponivelWEB(iPfMenu, iPfMenuPai) || ForcarAberturaMenuWEB(iPfMenu);
  if (bEncontrou) {
    if (bPfAbreNavegador)
      AbreMenuWeb(QString::number(iPfMenu));
    return true;
  }
  const std::vector<int>& vSomenteWeb = MenusSomenteWeb();
  if (!std::binary_search(vSomenteWeb.begin(), vSomenteWeb.end(), iPfMenu))
    return false;
  MensagemDlg(QStringLiteral("Este menu só pode ser acessado através do Trov DMS (Web).\r\n"
                             "Contate o administrador do sistema solicitando a instalação/atualização."),
              mtError, mbOK);
  return true;
}

// The user's web menus, kept while user, company and dealership stay the same (whatever parent
// menu is asked for). A failed load is told once and leaves an empty list.
void TGeralMenuWeb::CarregaMenusWeb(int iPfMenuPai)
{
  const TAplicacao& apl = Aplicacao();
  if (apl.Empresa() != iPvEmpresaAnt || apl.Revenda() != iPvRevendaAnt || apl.Usuario() != iPvUsuarioAnt)
    pPvListaMenusTrovDMS.reset();
  iPvEmpresaAnt = apl.Empresa();
  iPvRevendaAnt = apl.Revenda();
  iPvUsuarioAnt = apl.Usuario();
  if (pPvListaMenusTrovDMS)
    return;
  pPvListaMenusTrovDMS = std::make_unique<TListaMenus>();
  try {
    QString sUrl =
        apl.APITrovDMS() + QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/?") +
        QStringLiteral("empresa=%1&revenda=%2&usuario=%3").arg(apl.Empresa()).arg(apl.Revenda()).arg(apl.Usuario());
    if (iPfMenuPai > 0)
      sUrl += QStringLiteral("&menupai=") + QString::number(iPfMenuPai);
    const QString sResposta = Modulo().RequisicaoJSON(sUrl, QStringLiteral("GET"), QString(), true, true);
    QJsonParseError erro;
    const QJsonDocument doc =
        QJsonDocument::fromJson((QStringLiteral("{\"Menus\": ") + sResposta + u'}').toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError)
      throw std::runtime_error(erro.errorString().toStdString());
    TSuperRttiContext().FromJson(doc.object(), *pPvListaMenusTrovDMS);
  } catch (const std::exception& e) {
    pPvListaMenusTrovDMS->Menus.clear();
    MensagemDlg(QStringLiteral("Falha ao carregar os menus Web.") + QString::fromUtf8(e.what()), mtError, mbOK);
  }
}

bool TGeralMenuWeb::MenuDisponivelWEB(int iPfMenu, int iPfMenuPai)
{
  sPvAplicacaoWeb.clear();
  if (Aplicacao().URLTrovDMS().isEmpty())
    return false;
  CarregaMenusWeb(iPfMenuPai);
  if (!pPvListaMenusTrovDMS)
    return false;
  for (const TMenuUsuario& m : pPvListaMenusTrovDMS->Menus) {
    bool bNumero = false;
    const int iMenu = m.menu.trimmed().toInt(&bNumero);
    if (!bNumero)
      throw std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido.").arg(m.menu).toStdString());
    if (iMenu == iPfMenu) {
      sPvAplicacaoWeb = m.aplicacao;
      return true;
    }
  }
  return false;
}

bool TGeralMenuWeb::ForcarAberturaMenuWEB(int iPfMenu)
{
  const TAplicacao& apl = Aplicacao();
  if (apl.URLTrovDMS().isEmpty())
    return false;
  // Kept for the user, company and dealership it was read for: another of them reads again.
  if (apl.Usuario() != iPvUsuarioMenuWeb || apl.Empresa() != iPvEmpresaMenuWeb || apl.Revenda() != iPvRevendaMenuWeb)
    setPvMenuWeb.reset();
  if (!setPvMenuWeb) {
    const TResultadoConsulta Menus = Conexao().ConsultaTolerante(
        QStringLiteral("select MENU, PRIVILEGIO from GER_USUARIO_MENU where EMPRESA = :Empresa and   REVENDA = "
                       ":Revenda and   USUARIO = :Usuario and   PRIVILEGIO = 'L'  order by MENU"),
        {{QStringLiteral("Empresa"), apl.Empresa()},
         {QStringLiteral("Revenda"), apl.Revenda()},
         {QStringLiteral("Usuario"), apl.Usuario()}});
    // A failed read grants nothing and is tried again next time.
    if (!Menus.sErro.isEmpty())
      return false;
    setPvMenuWeb.emplace();
    for (qsizetype i = 0; i < Menus.Quantidade(); ++i)
      setPvMenuWeb->insert(Menus.Inteiro(i, QStringLiteral("MENU")));
    iPvUsuarioMenuWeb = apl.Usuario();
    iPvEmpresaMenuWeb = apl.Empresa();
    iPvRevendaMenuWeb = apl.Revenda();
  }
  return setPvMenuWeb->contains(iPfMenu);
}

bool TGeralMenuWeb::MenuAtivo()
{
  const TResultadoConsulta Total =
      Conexao().Consulta(QStringLiteral("  select count(MENU)  from GER_MENU    where MENU = 56950"));
  return Total.Valor(0, 0).toInt() > 0;
}
