#pragma once
// A Firebird server the test starts on 127.0.0.1 (the server program of Debian's firebird3.0-server,
// which scripts/setup.sh takes out of the package: EIS_SERVIDOR_FIREBIRD), with a root, a user
// database and a lock folder of its own, SYSDBA's password the program's default one; its traffic
// plain, so that a relay (TRevezamento) reads the statements.

#include "tests/updater/RevezamentoFirebird.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class TServidorFirebird
{
public:
  static QString Programa();
  // Why a test of it cannot run here; empty when it can.
  static std::string Falta();
  static QString Senha() { return QStringLiteral("pirendulo"); }

  explicit TServidorFirebird(const QString& sRaiz);
  ~TServidorFirebird() { Para(); }
  TServidorFirebird(const TServidorFirebird&) = delete;
  TServidorFirebird& operator=(const TServidorFirebird&) = delete;

  // Starts it; true once it takes connections.
  bool Inicia();
  // Ends it as a crash would (its connections cut).
  void Para();
  qint64 Pid() const { return prcPv.processId(); }
  // The name of its database sArquivo, as conexao.dat and isql write it.
  QString Banco(const QString& sArquivo) const;
  // The same database reached through a relay (Opcoes, its port the server's), until the server goes.
  QString BancoPorRevezamento(const QString& sArquivo, TRevezamento::TOpcoes Opcoes);
  // Through a relay that kills the server (as a crash would) as soon as a statement holding baTrecho
  // comes, before the server gets it: a server that dies at that step.
  QString BancoQueMorreAoReceber(const QString& sArquivo, const QByteArray& baTrecho);
  // The last relay's statement came.
  bool Recebeu() const { return !vPvRevezamentos.empty() && vPvRevezamentos.back()->Recebeu(); }
  TRevezamento& Revezamento() { return *vPvRevezamentos.back(); }

private:
  QString Seguranca() const;
  QProcessEnvironment Ambiente() const;

  QString sPvRaiz;
  int iPvPorta = 0;
  bool bPvPronto = false;
  QProcess prcPv;
  std::vector<std::unique_ptr<TRevezamento>> vPvRevezamentos;
};
