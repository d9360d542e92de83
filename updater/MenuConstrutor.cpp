// The main window's menu builder over GER_MENU and the launcher of the outside programs its
// entries name. The menu bar shows the entries of the program's own commands that the database
// holds for the user (built at each sign-in and environment switch); a database without them
// leaves the bar hidden. Entries are built level by level, an entry's own entries when it opens.
#include "updater/Menu.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "db/ClientDataSet.h"
#include "db/OutraEstacao.h"
#include "modules/geral/Geral.h"

#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// The entries this program builds: its own fixed commands and the suite's shared ranges.
bool MenuDoPrograma(int iMenu)
{
  static constexpr int Fixos[] = {10000, 12000, 14000, 14500, 16000, 18900, 19000, 220003};
  return (iMenu >= 220005 && iMenu <= 230000) || iMenu >= 979999 ||
         std::find(std::begin(Fixos), std::end(Fixos), iMenu) != std::end(Fixos);
}

int TagItem(const QAction* pItem) { return pItem ? pItem->data().toInt() : 0; }

// Programs started with the signed-in user: they sign in with the same user.
bool ProgramaComUsuario(int iMenu) { return iMenu == 40001 || iMenu == 100001; }

} // namespace

void TfrmMenu::ConsultaMenus(TClientDataSet* cds, QAction* pItem, bool bSeparadores)
{
  const TAplicacao& apl = *pPvAplicacao;
  const QString sPai = pItem ? QStringLiteral(" = %1").arg(TagItem(pItem)) : QStringLiteral(" is null ");
  QString sComando;
  if (apl.GrupoUsu() != 0) {
    sComando = QStringLiteral("select M.MENU, M.MENU_PAI, M.DES_MENU, M.TIPO, M.PROGRAMA "
                              "from GER_MENU M, GER_USUARIO_MENU U "
                              "where U.MENU = M.MENU and U.USUARIO = %1 and U.EMPRESA = %2 and U.REVENDA = %3 "
                              "and M.MENU_PAI%4 and M.ATIVO = 'S' "
                              "union "
                              "select MENU, MENU_PAI, DES_MENU, TIPO, PROGRAMA from GER_MENU "
                              "where MENU_PAI%4 and ATIVO = 'S' and (MENU in (%5)%6) order by 1")
                   .arg(apl.Usuario())
                   .arg(apl.Empresa())
                   .arg(apl.Revenda())
                   .arg(sPai, LstMenuSempreVisivel(), bSeparadores ? QStringLiteral(" or DES_MENU = '-'") : QString());
  } else {
    sComando = QStringLiteral("select MENU, MENU_PAI, DES_MENU, TIPO, PROGRAMA from GER_MENU where MENU_PAI") + sPai +
               (apl.Usuario() != 0 ? QStringLiteral(" and ATIVO = 'S'") : QString()) + QStringLiteral(" order by MENU");
  }
  cds->Close();
  cds->SetCommandText(sComando);
  cds->Open();
}

QAction* TfrmMenu::CriaItemMenu(QWidget* pDono, int iMenu, const QString& sDescricao, const QString& sTipo,
                                const QString& sPrograma, bool bSubMenu)
{
  // A separator entry ("-") is a plain line: a separator with text is drawn as a section, text
  // and all.
  const bool bSeparador = sDescricao == u"-";
  auto* item = new QAction(bSeparador ? QString() : sDescricao, pDono);
  item->setData(iMenu);
  item->setObjectName(QStringLiteral("mni%1").arg(iMenu));
  item->setStatusTip(QStringLiteral("MenuOpcao:%1").arg(iMenu));
  item->setSeparator(bSeparador);

  // The click, as the entry's kind asks; a later rule replaces an earlier one.
  enum { Nenhum, Variavel, Destaque, Fixo } eClique = Nenhum;
  if (sTipo == u"V" && !sPrograma.isEmpty())
    eClique = Variavel;
  if (iMenu == 980000)
    eClique = Destaque;
  if (bSubMenu && MontaSubMenu(item))
    eClique = Destaque;
  else if (sTipo == u"F")
    eClique = Fixo;
  else if (!sPrograma.isEmpty())
    eClique = Variavel;

  switch (eClique) {
  case Variavel: connect(item, &QAction::triggered, this, [this, iMenu] { mniItemVariavelClick(iMenu); }); break;
  case Fixo: connect(item, &QAction::triggered, this, [this, iMenu] { mniItemFixoClick(iMenu); }); break;
  case Destaque:
    connect(item, &QAction::triggered, this, [this, item] { MenuPrincipalHighlighted(item); });
    if (QMenu* menu = item->menu())
      connect(menu, &QMenu::aboutToShow, this, [this, item] { MenuPrincipalHighlighted(item); });
    break;
  case Nenhum: break;
  }
  return item;
}

void TfrmMenu::ConstroiMenuPrincipal()
{
  QMenuBar* barra = menuBar();
  for (QAction* item : barra->actions())
    delete item;
  lstMenus.Clear();
  lstPossuiTodosFilhos.Clear();
  try {
    MontaMenu(nullptr);
  } catch (const std::exception& e) {
    // A read the program's stop cut is the stop's, not the menu's failure.
    if (!Parado())
      MensagemDlg(QStringLiteral("Não foi possível montar o menu: ") + MensagemExcecao(e), mtError, mbOK);
  }
  // Nothing to show: as if it was never built.
  if (barra->actions().isEmpty()) {
    lstMenus.Clear();
    lstPossuiTodosFilhos.Clear();
  }
  barra->setVisible(!barra->actions().isEmpty());
}

void TfrmMenu::MontaMenu(QAction* pItem)
{
  bPvDisplayHint = true;
  TClientDataSet* cds = pPvGeral->Cds(QStringLiteral("cdsMenu"));
  ConsultaMenus(cds, pItem, true);
  QWidget* pDono = pItem ? static_cast<QWidget*>(pItem->menu()) : static_cast<QWidget*>(menuBar());
  if (pItem && !pDono) {
    auto* menu = new QMenu(this);
    pItem->setMenu(menu);
    pDono = menu;
  }

  // No leading and no doubled separators.
  bool bSeparador = true;
  for (cds->First(); !cds->Eof(); cds->Next()) {
    const int iMenu = cds->FieldByName(QStringLiteral("MENU"))->AsInteger();
    const QString sDescricao = cds->FieldByName(QStringLiteral("DES_MENU"))->AsString();
    if (!MenuDoPrograma(iMenu))
      continue;
    int iPosicao = 0;
    const bool bEhSeparador = sDescricao == u"-";
    if (lstMenus.Find(iMenu, iPosicao) || (bEhSeparador && bSeparador))
      continue;
    const QString sTipo = cds->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed();
    const QString sPrograma = cds->FieldByName(QStringLiteral("PROGRAMA"))->AsString().trimmed();
    // The sub-entry query reuses the auxiliary dataset; this one keeps its cursor.
    QAction* item = CriaItemMenu(pDono, iMenu, sDescricao, sTipo, sPrograma, true);
    pDono->addAction(item);
    lstMenus.Add(iMenu);
    lstMenus.Sort();
    bSeparador = bEhSeparador;
  }
  lstPossuiTodosFilhos.Add(TagItem(pItem));
  lstPossuiTodosFilhos.Sort();
}

bool TfrmMenu::MontaSubMenu(QAction* pItem)
{
  TClientDataSet* cds = pPvGeral->Cds(QStringLiteral("cdsAuxMenu"));
  ConsultaMenus(cds, pItem, false);
  for (cds->First(); !cds->Eof(); cds->Next()) {
    const int iMenu = cds->FieldByName(QStringLiteral("MENU"))->AsInteger();
    const QString sDescricao = cds->FieldByName(QStringLiteral("DES_MENU"))->AsString();
    int iPosicao = 0;
    if (iMenu == 220004 || sDescricao == u"-" || lstMenus.Find(iMenu, iPosicao))
      continue;
    auto* menu = new QMenu(this);
    pItem->setMenu(menu);
    menu->addAction(CriaItemMenu(menu, iMenu, sDescricao,
                                 cds->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed(),
                                 cds->FieldByName(QStringLiteral("PROGRAMA"))->AsString().trimmed(), false));
    lstMenus.Add(iMenu);
    lstMenus.Sort();
    return true;
  }
  return false;
}

void TfrmMenu::MenuPrincipalHighlighted(QAction* pItem)
{
  int iPosicao = 0;
  if (!lstPossuiTodosFilhos.Find(TagItem(pItem), iPosicao))
    MontaMenu(pItem);
}

void TfrmMenu::mniItemVariavelClick(int iTag)
{
  TClientDataSet* cds = pPvGeral->Cds(QStringLiteral("cdsMenu"));
  cds->Close();
  cds->SetCommandText(QStringLiteral("select * from GER_MENU where MENU = %1").arg(iTag));
  cds->Open();
  if (cds->IsEmpty()) {
    MensagemDlg(QStringLiteral("[Erro 2013] Programa não foi encontrado."), mtError, mbOK);
    return;
  }
  const QString sPrograma = cds->FieldByName(QStringLiteral("PROGRAMA"))->AsString().trimmed();
  // An argument list, never a shell line. The programs that sign in with the same user get the
  // signed-in user's login as their argument and his current password in their environment
  // only, where no other user of the machine can read it (a command line can be read by
  // everyone). Both are the session's, never what a later sign-in attempt left typed.
  QProcess processo;
  processo.setProgram(sPrograma);
  if (ProgramaComUsuario(iTag)) {
    processo.setArguments({pPvAplicacao->LoginUsuario()});
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(VariavelSenhaPrograma), pPvAplicacao->sPbSenhaUsuario());
    processo.setProcessEnvironment(ambiente);
  } else {
    processo.setArguments(QProcess::splitCommand(cds->FieldByName(QStringLiteral("PARAMETROS"))->AsString()));
  }
  if (sPrograma.isEmpty() || !processo.startDetached())
    MensagemDlg(QStringLiteral("[Erro 2014] Programa não encontrado no Diretório: [%1]. \r\n"
                               "Acesse: Configuração > Cadastros > Menus/Usuários > Manutenção de Menus.\r\n"
                               "Encontre a aplicação desejada e Ajuste o diretório correspondente à localização "
                               "correta do programa.")
                    .arg(sPrograma),
                mtError, mbOK);
}
