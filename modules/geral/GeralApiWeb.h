#pragma once
// The suite's web API from the general module's client half (TdmGeral, Geral.h): requests, remote
// logs and the monitor's trace.

#include "modules/geral/GeralParte.h"
#include "modules/geral/GeralWeb.h"

class QIODevice;

class TGeralApiWeb : public virtual TParteGeral
{
public:
  // One request to the suite's web API; with PAutenticaTrovDMS the signed-in user's password is
  // first read from GER_USUARIO when the application object has none. The answer goes into
  // PMemoryRetorno when given (authenticated requests only; the result is then empty). Raises
  // EErroREST on transport and HTTP errors.
  QString RequisicaoJSON(const QString& PUrl, const QString& PTipo, const QString& PCorpo, bool PAjustaCodificacao,
                         bool PAutenticaTrovDMS, QIODevice* PMemoryRetorno = nullptr);
  static QString TrataRetornoTrovDMS(const QString& PRetorno) { return TdmGeralServer::TrataRetornoTrovDMS(PRetorno); }
  void GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao, int PSeveridade,
                        const QString& PDescricao)
  {
    pPvServidor->GravaSisLogAsync(PEmpresa, PRevenda, PUsuario, PProcesso, POperacao, PSeveridade, PDescricao);
  }
  void RegistraMonitor(const QString& sPfRegistro) { pPvServidor->RegistraMonitor(sPfRegistro); }
  bool MonitorAtivo() const { return pPvServidor->MonitorAtivo(); }
  // Tells the web API that an incoming XML-batch invoice was cancelled or deleted; True when it
  // answered "true". Never raises.
  bool CancelaNotaEntradaLoteXml(NotaFiscalModel& request);
  // Whether the web application's build is more than ten days older than the processing date;
  // a failure is written to GER_LOG_ERRO (GravaLogErro) and gives False.
  bool TrovDMSWebDesatualizado();
  // The error log of the general-functions module (GravaLogErro: user, form, exception text,
  // SQL, message, company, dealership, web flag), wired when that module is created.
  std::function<bool(int, const QString&, const QString&, const QString&, const QString&, int, int, const QString&)>
      GravaLogErro;
};
