#pragma once
// What each part of the general-functions module's client half reaches of the module: the client
// half is TdmFuncoesGerais (FuncoesGerais.h), made of one part per subject (FuncoesGeraisICMS.h,
// FuncoesGeraisFiscal.h, integracoes/FuncoesGeraisDataLake.h ...), each its operations and what it
// keeps; they share this one base.

#include "modules/funcoes/FuncoesGeraisServer.h"

#include <functional>

class TAplicacao;
class TdmConexao;
class TdmFuncoesGerais;
class TdmGeral;
class TSQLDataSetTrov;

class TParteFuncoes
{
public:
  TAplicacao& Aplicacao() const { return *pPvAplicacao; }
  TdmConexao& Conexao() const { return *pPvConexao; }
  TdmGeral& Geral() const { return *pPvGeral; }
  TdmFuncoesGeraisServer* Servidor() const { return pPvServidor; }
  // The module's client dataset of that name.
  TClientDataSet* Cds(const QString& sNome) const;
  TSQLDataSetTrov* SdsTrov(const QString& sNome) const;
  // Opens a folder or a file with the desktop's own program (no shell line); answers whether it
  // started. Unset: QDesktopServices. Tests record what would be opened.
  std::function<bool(const QString& sCaminho)> AbreNoSistema;

protected:
  TParteFuncoes() = default;
  ~TParteFuncoes() = default;
  TParteFuncoes(const TParteFuncoes&) = delete;
  TParteFuncoes& operator=(const TParteFuncoes&) = delete;

  // The module the part is of.
  virtual TdmFuncoesGerais& Modulo() = 0;
  virtual const TdmFuncoesGerais& Modulo() const = 0;
  // A folder or file opened with AbreNoSistema, or the desktop's program when it is unset.
  bool AbreArquivo(const QString& sCaminho);

  // The module's application, connection, general module and server half (owned by the module).
  TAplicacao* pPvAplicacao = nullptr;
  TdmConexao* pPvConexao = nullptr;
  TdmGeral* pPvGeral = nullptr;
  TdmFuncoesGeraisServer* pPvServidor = nullptr;
};
