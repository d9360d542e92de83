#pragma once
// Our own CRM companion library, the suite's ZIRAV01: the rescue user of a CRM contact, the user
// a contact is handed back to when its own user cannot keep it.
//
// Rescue rule: the user's manager (GER_USUARIO.GERENTE) when that manager is an active user
// ('S') who works at the company and dealership (GER_USUARIO_REVENDA); 0 (nobody) otherwise.

#include "platform/Geral01Contexto.h"

inline constexpr const char* VersaoCRM01Padrao = "2025.01.1";

class TCRM01
{
public:
  explicit TCRM01(QString sVersao = QString::fromLatin1(VersaoCRM01Padrao));

  // Hands the library the application and the connection; a session is opened on first use.
  void DLL_AtualizaTAplicacaoCRM01(const TAplicacaoGeral01& aplicacao, TConexaoGeral01& conexao, int iIDSessao);
  // Throws EGeral01 when the session has no connection or the database refuses the query.
  int DLL_BuscaUsuarioResgateCRM01(int iEmpresa, int iRevenda, int iUsuario, int iIDSessao);

private:
  TSessoesGeral01 sessoesPv;
};
