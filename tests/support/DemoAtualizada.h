#pragma once
// A dealer database as an older version of the program left it, brought up to date: the demo
// database (CriaPastaDemo) without any object of the program's list (ObjetosPrograma.h) and
// with a period of ID 41 already recorded, then the atualizabanco command run on it twice.
// Made once per test process; tests work on copies of it (TConexaoTeste(Arquivo)).

#include <QString>

struct TExecucaoComando
{
  int iCodigo = -1;
  QString sSaida;
  QString sErros;
};

struct TDemoAtualizada
{
  QString sArquivo; // the database file, after both runs
  TExecucaoComando primeira, segunda;
};

const TDemoAtualizada& DemoAtualizada();

// atualizabanco run with these arguments (the program's settings of the test's home).
TExecucaoComando ExecutaAtualizaBanco(const QStringList& lArgumentos);

// The statements that remove every object of the list from a database that holds them.
QStringList ComandosRemoveObjetosPrograma();
