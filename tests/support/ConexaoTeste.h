#pragma once
// The one way tests get a connection: a fresh test database, an application object pointing
// at it (kind "INTERBASE", user 1, company 1, dealership 1, processing date today) and a
// connected TdmConexao. While it lives, the globals Aplicacao and dmConexao point at it.

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "tests/support/BancoTeste.h"

class TConexaoTeste
{
public:
  TConexaoTeste();
  // On a copy of another database file (TBancoTeste(sModelo)).
  explicit TConexaoTeste(const QString& sModelo);
  ~TConexaoTeste();
  TConexaoTeste(const TConexaoTeste&) = delete;
  TConexaoTeste& operator=(const TConexaoTeste&) = delete;

  TBancoTeste& Banco() { return banco; }
  TAplicacao& Apl() { return apl; }
  TdmConexao& Conexao() { return *pConexao; }

  // First column of the first row of a query on the test's own connection (outside the
  // connection module and its transaction); an invalid QVariant when there is no row.
  QVariant Valor(const QString& sSql);
  // The engine's plan of a statement ("PLAN ..." of each query in it, one a line), prepared on
  // the connection in a transaction of its own; named parameters (":NAME") are read as markers.
  QString Plano(const QString& sSql);

private:
  void Conecta();

  TBancoTeste banco;
  TAplicacao apl;
  std::unique_ptr<TdmConexao> pConexao;
  TAplicacao* pAplicacaoAnterior;
  TdmConexao* pConexaoAnterior;
};

// A connection module, the caller's to delete, whose application object apl is pointed at a
// database of the Firebird server on 127.0.0.1:iPorta (a listener of the test's own), and whose
// openings end at iLimite ms; nothing is opened.
TdmConexao* NovaConexaoNoServidor(TAplicacao& apl, quint16 iPorta, int iLimite);
