#pragma once
// User sessions of GER_SESSAO_USUARIO: a row per running program, valid for 30 minutes and
// renewed every five; rows past their validity are swept by whichever program first sees that
// nobody swept for 20 minutes (time kept in GER_EMPRESA.ULTIMA_ATUALIZACAO_SESSAO of company 1).
// The operations are members of the connection pair (ConexaoServer.h, Conexao.h).

#include <QString>

inline constexpr int IntervaloSessoesMs = 300000;
inline constexpr int MinutosValidadeSessao = 30;
inline constexpr int MinutosEntreLimpezas = 20;

// Identifier of a new session: the database's session number, "000" and the random number
// (0 to 9999, no leading zeros), read as one number: "7" and 5 give 70005.
double IdSessaoUsuario(const QString& sNumeroBD, int iSorteio);
