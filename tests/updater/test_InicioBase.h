#pragma once
// A program folder for start-up tests: a test database holding a company, a dealership and
// the users below, the executable's folder with orvane.ini and conexao.dat pointing at it, the
// update folder, and the current folder moved there while it lives (the automatic sign-in log
// is written in the current folder).
//
// Users (password in stored form): 1 DEMO "SEGREDO" (active, default dealership 1.1),
// 2 INATIVO "SEGREDO" (inactive), 3 SEMREVENDA "SEGREDO" (no default dealership).

#include "tests/support/BancoTeste.h"
#include "updater/Menu.h"

#include <QStringList>

#include <ostream>

// Texts in test failures as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class TProgramaTeste
{
public:
  TProgramaTeste();
  ~TProgramaTeste();
  TProgramaTeste(const TProgramaTeste&) = delete;
  TProgramaTeste& operator=(const TProgramaTeste&) = delete;

  TBancoTeste& Banco() { return banco; }
  QString Pasta() const { return banco.Pasta(); }
  QString Executavel() const;
  QString PastaAtualizacao() const;
  // conexao.dat of the configuration folder; orvane.ini beside the executable names that folder.
  void EscreveConexao(const QString& sDataBase);
  void ApagaIni();
  void ApagaConexao();
  TInicioPrograma Inicio(const QStringList& lParametros) const;
  // Lines of the automatic sign-in log (logorvane.txt in the current folder).
  QStringList LinhasLogLogin() const;

private:
  TBancoTeste banco;
  QString sPvPastaAnterior;
};

// The users and the dealership of the program folder, written to a test database.
void InsereDadosLogin(TBancoTeste& banco);
