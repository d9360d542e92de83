#pragma once
// The web front end from the general module's client half (TdmGeral, Geral.h): the menus it serves
// for the user and the browser windows that open them.

#include "modules/geral/GeralParte.h"
#include "modules/geral/GeralWeb.h"

#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class TGeralMenuWeb : public virtual TParteGeral
{
public:
  // After sign-in: when the web application of the system that runs (TAplicacao::Sistema) is
  // controlled for the current company and dealership in GER_CONTROLE_MENU, opens it in the
  // browser. True when it was opened (the desktop program then ends); any error, a web API that
  // gives no token included, gives False.
  bool AbrirWebControleMenus();
  // Opens a route (or a menu number) of the web front end in a browser window in application
  // mode, signed in by the external-login token (it carries a short-lived token of the web API,
  // never the password; without one the user is told and nothing opens); sPfParametros go to
  // the page as urlParams. True when the browser was started.
  bool AbreMenuWeb(const QString& sPfMenu, const QStringList& sPfParametros = {});
  // Starts the browser in application mode on pURL followed by pParametros; only an http or
  // https address is opened, and a browser that does not start is told to the user.
  void AbrirNavegador(const QString& pURL, const QString& pParametros);
  // Opens the web page where the dealership's Microsoft mail consent is configured.
  void ConfiguracaoMicrosoftOAuth2();
  // Before a desktop menu opens: True when the web front end serves it for the user (opened in
  // the browser with bPfAbreNavegador) or only the web front end has it ("Este menu só pode ser
  // acessado através do Trov DMS (Web)..." shown); False: the desktop opens it. A web menu
  // whose number is not a number raises std::invalid_argument.
  bool VerificaMenuWebEAbreNavegador(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai);
  // Whether the web API lists the menu among the user's web menus (the list is kept per user,
  // company and dealership); sets the web application that serves it.
  bool MenuDisponivelWEB(int iPfMenu, int iPfMenuPai);
  // Whether the user holds the menu with privilege "L" in GER_USUARIO_MENU (kept per user,
  // company and dealership).
  bool ForcarAberturaMenuWEB(int iPfMenu);
  bool MenuAtivo();
  // The menus only the web front end serves, in ascending order.
  static const std::vector<int>& MenusSomenteWeb();
  // The user's web menus as last loaded (nullptr before the first load).
  const TListaMenus* ListaMenusTrovDMS() const { return pPvListaMenusTrovDMS.get(); }

private:
  void CarregaMenusWeb(int iPfMenuPai);
  // The user, company and dealership the web application was last looked for.
  int iPvUsuarioAnt = -1;
  int iPvEmpresaAnt = 0;
  int iPvRevendaAnt = 0;
  // Web application of the last web menu found ("TrovDMSOficina"...); empty for the main one.
  QString sPvAplicacaoWeb;
  // The user's web menus and the user, company and dealership they were loaded for.
  std::unique_ptr<TListaMenus> pPvListaMenusTrovDMS;
  // Menus of privilege "L" of the user, and the user, company and dealership they are of.
  std::optional<QSet<int>> setPvMenuWeb;
  int iPvUsuarioMenuWeb = -1;
  int iPvEmpresaMenuWeb = -1;
  int iPvRevendaMenuWeb = -1;
};
