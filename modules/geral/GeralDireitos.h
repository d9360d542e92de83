#pragma once
// The access rights of the general module's client half (TdmGeral, Geral.h): the menus and
// functions of the signed-in user (kept in caches), the transaction types of a user's group and
// the maintenance of groups and menus.

#include "modules/geral/GeralParte.h"

class TGeralDireitos : public virtual TParteGeral
{
public:
  // Menus of the signed-in user: in any company and dealership, or in the given ones. A user of
  // group 0 and the always-visible menus pass.
  bool PermissaoMenu(int TagMenu);
  bool PermissaoMenu(int TagMenu, int empresa, int revenda);
  // Functions of a user from the cache; user 0 holds every function.
  bool PermissaoFuncao(int PUsuario, int PFuncao);
  // " and <column> in ('A','B')" for the transaction types the user may use on invoices, or an
  // empty text when the user is not restricted. Raises EDatabaseError when the query fails.
  QString TransacoesPermitidasGrupoUsuario(int piUsuario, const QString& psCampoTransacao, bool pbIncluirAndNoWhere);
  // Whether the user may use every transaction type of psTransacoes (separated by blanks).
  bool ValidaTransacaoGrupoUsuario(int piUsuario, const QString& psTransacoes, bool pbMostratrMensagem,
                                   const QString& psComplementoMsg);
  bool ValidaFuncao(int piEmpresa, int piRevenda, int piUsuario, int piFuncao)
  {
    return pPvServidor->ValidaFuncao(piEmpresa, piRevenda, piUsuario, piFuncao);
  }
  bool PermiteAlterarPorTipoDocumento(const QString& psTipoDocumento, const QString& psPagarReceber,
                                      bool pbBotaoHabilitado, bool pbManutencaoTitulo, bool pbManutencaoOutra,
                                      int piUsuario, bool& pbExistemFuncoesComplementares, QString& psMsge)
  {
    return pPvServidor->PermiteAlterarPorTipoDocumento(psTipoDocumento, psPagarReceber, pbBotaoHabilitado,
                                                       pbManutencaoTitulo, pbManutencaoOutra, piUsuario,
                                                       pbExistemFuncoesComplementares, psMsge);
  }
  void GravaLogAcessoMenu(int Menu) { pPvServidor->GravaLogAcessoMenu(Menu); }
  // Maintenance of groups and menus.
  void cdsGrupoAfterScroll(TClientDataSet* DataSet);
  void cdsGrupoMenuBeforeOpen(TClientDataSet* DataSet);
  void cdsGrupoMenuAfterInsert(TClientDataSet* DataSet);
  void cdsMenuBeforePost(TClientDataSet* DataSet);
  void cdsMenuBeforeDelete(TClientDataSet* DataSet);
  void cdsMenuAfterDelete(TClientDataSet* DataSet);

private:
  void AtualizaCacheMenu(bool bPorRevenda);
  void AtualizaCacheFuncao(int iUsuario);
  // The list of transaction types of the user (or of the user's group); empty: no restriction.
  QString TransacoesDoUsuario(int piUsuario);
  // The user the caches of menus and of functions were read for.
  int iPvUsuarioMenu = -1;
  int iPvUsuarioFuncao = -1;
  QSet<int> setPvMenusA;
  QSet<QString> setPvMenusB; // "MENU;EMPRESA;REVENDA"
  QSet<int> setPvFuncoes;
};

// ---- menus every user may open
// Whether the menu number is one of them, whatever the user's rights.
bool MenuSempreVisivel(int iMenu);
// Their numbers as a comma list ("10000, 19000, ..."), for an SQL "in" list.
QString LstMenuSempreVisivel();
