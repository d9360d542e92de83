#pragma once
// TdmConexaoServerClient: the calls a client makes on a connection server half that runs in a
// remote application server. This system runs its server halves in process and never takes
// the remote route; the interface is what TSQLDataSetTrov and the components' remote route
// call, for an installation that supplies a transport.

#include <QString>

class TdmConexaoServerClient
{
public:
  virtual ~TdmConexaoServerClient() = default;
  virtual bool ExecutaDML(const QString& sPfComando, bool pClonaConexao) = 0;
  virtual int ExecutaSQLInteger(const QString& sPfComando) = 0;
  virtual QString GetMensagemErro() = 0;
  virtual bool IniciaTransacao() = 0;
  virtual bool ComitaTransacao() = 0;
  virtual bool RollbackTransacao() = 0;
};
