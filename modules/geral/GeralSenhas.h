#pragma once
// Passwords, sign-in variables and the production marker of the general module's client half
// (TdmGeral, Geral.h).

#include "modules/geral/GeralParte.h"

class TGeralSenhas : public virtual TParteGeral
{
public:
  bool ValidaSenhaUsuario(int PUsuario, const QString& PSenha)
  {
    return pPvServidor->ValidaSenhaUsuario(PUsuario, PSenha);
  }
  // Counts a wrong password of the processing date; false when the user has just been locked.
  bool GravaSenhaErrada(int pfUsuario, int pfLimiteSenhas, const QString& pfUsaControleSenhas);
  void InicializaContagemSenha(int pfUsuario);
  // pfNovaSenha in stored form; true when it differs from each of the last pfNroSenhas passwords.
  // A history that cannot be read answers False, with the database's error in *pErro.
  bool VerificaUltimasSenhas(int pfUsuario, int pfNroSenhas, const QString& pfNovaSenha, QString* pErro = nullptr);
  // pfSenha in stored form, stamped with the database clock.
  void GravaHistoricoSenha(int pfUsuario, const QString& pfSenha);
  // The session variables of the signed-in user (server half), then the user's skin.
  void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP, QString& pRamalUsuario,
                        QString& pModalidade, QString& pTipoMarca, int& pVendedorUsuario, int& pDepartamentoUsuario,
                        int& pMecanicoUsuario);
  // Whether this is the production database (the first database the check ran on) rather than a
  // copy restored under another database name or user.
  bool EhBaseDeProducao();
  int BuscaGerenteUsuario(int PUsuario) { return pPvServidor->BuscaGerenteUsuario(PUsuario); }
  int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor)
  {
    return pPvServidor->BuscaUsuarioPorVendedor(Empresa, Revenda, Vendedor);
  }
};
