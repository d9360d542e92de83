#pragma once
// Our own general-functions companion library, the suite's VQFuncoesGerais01: the session the
// general-functions module opens at start-up, with the check that the library fits the database
// version, and the version check of a program after sign-in. Every call after the session's
// start is preceded by DLL_AtualizaTAplicacaoFuncoesGerais01 with the application object and
// the shared connection for the caller's session id (0 in process). What a call hands over is
// kept per session id and calling thread, so a thread of its own (the certificate check) works
// with its own application view and connection while the user goes on with the shared ones.

#include "platform/Geral01Contexto.h"

#include <functional>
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

  // ---- SMS of the CRM
  // Sends the waiting message (STATUS_SMS null) of the contact, or of the follow-up, through
  // the named provider. The message is first marked as being sent (STATUS_SMS "P", SMS its
  // identification, the same on every attempt: "C" or "P", then company, dealership, contact and
  // follow-up joined by dots); once the provider accepted it, STATUS_SMS becomes "E" and SMS the
  // identification followed by the provider's answer (100 characters at most). A refusal, or a
  // failure before anything of the request left, puts the message back to waiting. A request
  // that left without an answer that tells its outcome (the provider throws
  // ESemConfirmacaoGeral01) leaves the message "N", "envio não confirmado". A message marked
  // "P" or "N" is never sent again: the provider may have it, as when its acceptance could not
  // be recorded. Each mark is written apart from the caller's transaction
  // (TConexaoGeral01::GravaApartado) and committed at once: a rollback of the caller's work
  // never undoes it. So a message the caller's open transaction wrote, or
  // holds changed, is not sent: it waits until that transaction ends.
  // Retorno answers what happened; failures are also sent through the callback as mtError.
  // Throws EGeral01 when the session is not open.
  virtual void DLL_EnviaSMS(QString& Retorno, int Empresa, int Revenda, int Contato, const QString& Provedor,
                            const TCallbackGeral01& cbPfMensagem, int IdSessao);
  virtual void DLL_EnviaSMSProvidencia(QString& Retorno, int Empresa, int Revenda, int Contato, int Providencia,
                                       const QString& Provedor, const TCallbackGeral01& cbPfMensagem, int IdSessao);
  // The first step of a run of the SMS job, before it sends anything: a message of the
  // dealership still "P" was left by a send that ended without recording its outcome (the
  // program stopped on the way), and becomes "N" (written apart and committed). Answers the
  // messages of the dealership whose sending is not confirmed ("contato 5", "providência 5/1").
  virtual QStringList DLL_ConfereSMSNaoConfirmados(int Empresa, int Revenda, int IdSessao);
  // Minutes between two runs of the SMS job (CAC_PARAMETRO.FREQUENCIA_SMS; 0 when not set).
  virtual int DLL_BuscaFrequenciaSMS(int Empresa, int Revenda, int IdSessao);
  // One message as the SMS providers are handed it.
  struct TMensagemSMS
  {
    QString sProvedor;
    QString sId;      // the message's identification
    QString sDestino; // country code, area code and number, digits only
    QString sTexto;
  };
  // The providers the library reaches, by name (upper case): each sends one message and answers
  // its acceptance as a line of text, or throws EGeral01 with its refusal. The general-functions
  // module hands the library its SMS gateway (GatewaySms.h) when it is created.
  std::map<QString, std::function<QString(const TMensagemSMS&)>> ProvedoresSMS;

  // ---- data lake and vehicle evaluation
  // Asks the data lake at EnderecoWeb (http or https, peer verified) for the customer of the
  // CPF: a GET with the query items cpf, usuario and cnpj; Retorno is the answer's text, empty
  // without an address. A request that brings no whole answer of status 200-299 throws EGeral01
  // ("Erro na consulta do cliente no data lake [<address>]: <what ended it>.").
  virtual void DLL_BuscaClienteDataLake(QString& Retorno, const QString& Cpf, const QString& Usuario,
                                        const QString& CgcEmpresa, const QString& EnderecoWeb, int IdSessao);
  // The largest answer of the customer lookup, in bytes: a larger one is refused as it arrives;
  // and the longest the whole lookup may last, in ms (the general-functions module hands it the
  // web client's whole-call limit).
  qint64 iPbTamanhoMaximoRespostaDataLake = qint64(64) * 1024 * 1024;
  int iPbTempoLimiteTotalDataLake = 300000;
  // Keeps the evaluation service's answer of an evaluation (VEI_AVALIACAO_QUELLMOT, one row per
  // evaluation, replaced by a newer answer).
  virtual void DLL_AtualizaQuellmot(int Avaliacao, int IDQuellmot, const QString& JSon, int IdSessao);

  bool SessaoAberta(int iIDSessao) const;

private:
  TSessaoGeral01& Sessao(int iIDSessao);
  void EnviaSMSDe(QString& Retorno, const QString& sTabela, const QString& sCampoTexto, int Empresa, int Revenda,
                  int Contato, int Providencia, const QString& Provedor, const TCallbackGeral01& cb, int IdSessao);

  QString sPvVersao;
  mutable std::mutex mtxPv;
  std::set<int> setPvSessoes;
  std::map<std::pair<int, std::thread::id>, TSessaoGeral01> mapPvContextos;
};
