#pragma once
// TSQLDataSetTrov: the suite's client dataset that also runs its own command text as a
// statement (ExecSQL). Tecnologia chooses the route: tClientServer runs it directly on
// SQLConnection (the route of this system); tDataSnap goes through a remote proxy, which
// needs CriaProxy (no transport for it is part of this system).

#include "db/ClientDataSet.h"
#include "db/ConexaoServerClient.h"

class TSQLConnection;
class TSQLDataSet;

enum TTecnologia { tDataSnap, tClientServer };

class TSQLDataSetTrov : public TClientDataSet
{
  Q_OBJECT
public:
  explicit TSQLDataSetTrov(QObject* pOwner = nullptr);

  TTecnologia Tecnologia() const { return ePvTecnologia; }
  void SetTecnologia(TTecnologia e) { ePvTecnologia = e; }
  TSQLConnection* SQLConnection() const { return pPvConexao; }
  void SetSQLConnection(TSQLConnection* p) { pPvConexao = p; }
  // Makes the proxy of one ExecSQL on the remote route.
  std::function<std::unique_ptr<TdmConexaoServerClient>()> CriaProxy;

  // Runs the command text as a statement, sent as written (no rewrite, no parameter values).
  // True when it ran; raises EDatabaseError with the error text otherwise.
  bool ExecSQL(bool ExecDirect = false);
  // Remote route: closes and opens again; direct route: reads again from the provider.
  void Refresh() override;

private:
  TTecnologia ePvTecnologia = tClientServer;
  TSQLConnection* pPvConexao = nullptr;
};
