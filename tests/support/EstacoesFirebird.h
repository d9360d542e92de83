#pragma once
// Workstations on one embedded Firebird database, each a process of its own (the program, its
// tools, Firebird's isql), as a test starts them: the Firebird root of the mode several processes
// share a database file in, another workstation holding rows, and a look from outside.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// Makes sPasta a Firebird root like the machine's, in the mode several processes share one
// database file in (SuperClassic); the processes name it by the environment variable FIREBIRD.
// False when it could not be made.
bool RaizFirebirdSuperClassic(const QString& sPasta);

// Whether isql-fb (firebird3.0-utils) and stdbuf (coreutils) are here.
bool IsqlPossivel();

// What Firebird's isql answers to sComandos on sBanco (none: sComandos create or name it), as
// SYSDBA (sSenha its password when not empty), run in ambiente to its end.
QString ConsultaIsql(const QProcessEnvironment& ambiente, const QString& sBanco, const QString& sComandos,
                     const QString& sSenha = QString());

// The statement by which another workstation holds invoice iNota's header (written unchanged).
QString ComandoQuePrendeNota(int iNota);

// Another workstation (Firebird's isql) that runs sComando on sBanco in a transaction of its own,
// begun after the constructor was called, and holds the rows it wrote until Solta.
class TOutraEstacaoIsql
{
public:
  TOutraEstacaoIsql(const QProcessEnvironment& ambiente, const QString& sBanco, const QString& sComando,
                    const QString& sSenha = QString());
  ~TOutraEstacaoIsql() { Solta(); }
  TOutraEstacaoIsql(const TOutraEstacaoIsql&) = delete;
  TOutraEstacaoIsql& operator=(const TOutraEstacaoIsql&) = delete;

  // Holds them now (the statement ran without an error); what it said so far.
  bool Presa() const { return baPvSaida.contains("PRESA") && !baPvSaida.contains("SQLSTATE"); }
  const QByteArray& Saida() const { return baPvSaida; }
  // Lets them go (rolled back), and ends.
  bool Solta();

private:
  QProcess prcPv;
  QByteArray baPvSaida;
};
