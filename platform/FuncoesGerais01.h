#pragma once
// Our own general-functions companion library, the suite's VQFuncoesGerais01: the session the
// general-functions module opens at start-up, with the check that the library fits the database
// version, and the version check of a program after sign-in. Every call after the session's
// start is preceded by DLL_AtualizaTAplicacaoFuncoesGerais01 with the application object and
// the shared connection for the caller's session id (0 in process). What a call hands over is
// kept per session id and calling thread, so a thread of its own (the certificate check) works
// with its own application view and connection while the user goes on with the shared ones.

#include "platform/Geral01Contexto.h"

#include <map>
#include <mutex>
#include <set>
#include <thread>

// Version of this library; the database versions it fits follow VersaoBDCompativel.
inline constexpr const char* VersaoFuncoesGerais01Padrao = "2025.01.1";

class TFuncoesGerais01
{
public:
  explicit TFuncoesGerais01(QString sVersao = QString::fromLatin1(VersaoFuncoesGerais01Padrao));
  virtual ~TFuncoesGerais01() = default;

  // Opens the session of the id; False (and no session) when the library does not fit the
  // database version.
  virtual bool DLL_InicializaFuncoesGerais01(const QString& sVersaoBD, int iIDSessao);
  void DLL_VersaoFuncoesGerais01(QString& sVersao) const { sVersao = sPvVersao; }
  // Hands the library the application and the connection for the calls that follow (both must
  // outlive them). Throws EGeral01 when the session is not open.
  void DLL_AtualizaTAplicacaoFuncoesGerais01(const TAplicacaoGeral01& aplicacao, TConexaoGeral01& conexao,
                                             int iIDSessao);
  // Version check of a program (its executable name and version text). Throws EGeral01 when the
  // session is not open or was not handed the application, or when name or version is missing.
  virtual bool DLL_VerificaVersao(const QString& sPrograma, const QString& sVersao, int iIDSessao);
  void DLL_FinalizaFuncoesGerais01(int iIDSessao);
  // The check of the dealerships' digital certificates (GER_REVENDA.PATH_CERTIFICADO with its
  // enciphered password): one internal message to the session's user for each certificate
  // that cannot be read, has expired, or expires within iPbDiasAvisoCertificado days. Throws
  // EGeral01 when the session is not open or was not handed the application on this thread.
  virtual void DLL_VerificaCertificados(int iIDSessao);
  int iPbDiasAvisoCertificado = 30;

  bool SessaoAberta(int iIDSessao) const;

private:
  TSessaoGeral01& Sessao(int iIDSessao);

  QString sPvVersao;
  mutable std::mutex mtxPv;
  std::set<int> setPvSessoes;
  std::map<std::pair<int, std::thread::id>, TSessaoGeral01> mapPvContextos;
};
