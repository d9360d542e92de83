#pragma once
// What each part of the general module's client half reaches of the module: the client half is
// TdmGeral (Geral.h), made of one part per subject (GeralFiscal.h, GeralDireitos.h, crm/GeralCrm.h
// ...), each its operations and what it keeps; they share this one base.

#include "modules/geral/GeralMensagens.h"
#include "modules/geral/GeralServer.h"

#include <QStringList>

#include <functional>

class TAplicacao;
class TdmConexao;
class TdmGeral;

class TParteGeral
{
public:
  TAplicacao& Aplicacao() const { return *pPvAplicacao; }
  TdmConexao& Conexao() const { return *pPvConexao; }
  TdmGeralServer* Servidor() const { return pPvServidor; }
  // The callback handed to server operations (set by ConexaoOK; nullptr before).
  udmGeral::TMessageCallback* MensagemCallback() const { return pPvCallback; }
  // The module's client dataset of that name.
  TClientDataSet* Cds(const QString& sNome) const;
  // Starts the browser (sNavegador: TAplicacao::NavegadorPadrao, empty for the desktop's
  // default) with its arguments, without waiting; tests replace it. The arguments carry a
  // token that signs the user in: never log them.
  std::function<void(const QString& sNavegador, const QStringList& lArgumentos)> IniciaNavegador;

protected:
  TParteGeral() = default;
  ~TParteGeral() = default;
  TParteGeral(const TParteGeral&) = delete;
  TParteGeral& operator=(const TParteGeral&) = delete;

  // The module the part is of.
  virtual TdmGeral& Modulo() = 0;
  virtual const TdmGeral& Modulo() const = 0;
  // Starts the browser (IniciaNavegador when set, taken as started) with the arguments; False,
  // the user told why, when no browser started.
  bool Navega(const QString& sNavegador, const QStringList& lArgumentos);

  // The module's application, connection and server half (owned by the module), and its message
  // callback (nullptr until CreateCallback).
  TAplicacao* pPvAplicacao = nullptr;
  TdmConexao* pPvConexao = nullptr;
  TdmGeralServer* pPvServidor = nullptr;
  udmGeral::TMessageCallback* pPvCallback = nullptr;
};
