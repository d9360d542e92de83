// Web front end: the web application of the system opened after sign-in, and the browser window
// signed in by the external-login token.
#include "modules/geral/Geral.h"

#include "modules/geral/DadosExternalLogin.h"

#include "app/Aplicacao.h"
#include "app/ConsultaBanco.h"
#include "app/Texto.h"
#include "db/Conexao.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString sAplicacaoPrincipal = QStringLiteral("TrovDMSPrincipal");
const QString sPrefixoApp = QStringLiteral("--app=");

// The external-login token: the sign-in data the web front end reads (company, dealership, user
// with login and password, the route to open, no data) as JSON, in Base64. The same JSON serves
// every web application.
QString TokenExternalLogin(const TAplicacao& apl, const QString& sPathFrontend)
{
  TDadosExternalLogin Dados;
  Dados.empresa = apl.Empresa();
  Dados.revenda = apl.Revenda();
  Dados.user.login = apl.LoginUsuario();
  Dados.user.senha = apl.sPbSenhaUsuario();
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
// address. Start errors are not reported.
void IniciaNavegadorPadrao(const QString& sNavegador, const QStringList& lArgumentos)
{
  QString sPrograma = sNavegador;
  for (const char* pNome : {"chromium", "google-chrome"}) {
    if (!sPrograma.isEmpty())
      break;
    sPrograma = QStandardPaths::findExecutable(QString::fromLatin1(pNome));
  }
  if (!sPrograma.isEmpty()) {
    QProcess::startDetached(sPrograma, lArgumentos);
    return;
  }
  if (!lArgumentos.isEmpty() && lArgumentos.first().startsWith(sPrefixoApp))
    QDesktopServices::openUrl(QUrl(lArgumentos.first().mid(sPrefixoApp.size())));
}

} // namespace

void TdmGeral::AbreMenuWeb(const QString& sPfMenu, const QStringList& sPfParametros)
{
  const TAplicacao& apl = Aplicacao();
  QString sEndereco = apl.URLTrovDMS();
  if (!sPvAplicacaoWeb.isEmpty() && sPvAplicacaoWeb != sAplicacaoPrincipal)
    sEndereco.replace(sAplicacaoPrincipal, sPvAplicacaoWeb);

  QString sLinhaComando =
      sPrefixoApp + sEndereco + QStringLiteral("/#/externallogin?token=") + TokenExternalLogin(apl, sPfMenu);
  if (!sPfParametros.isEmpty())
    sLinhaComando += QStringLiteral("&urlParams=") + ParametrosUrl(sPfParametros);

  if (IniciaNavegador)
    IniciaNavegador(apl.NavegadorPadrao(), {sLinhaComando});
  else
    IniciaNavegadorPadrao(apl.NavegadorPadrao(), {sLinhaComando});
}

bool TdmGeral::AbrirWebControleMenus()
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
    AbreMenuWeb(QString());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
