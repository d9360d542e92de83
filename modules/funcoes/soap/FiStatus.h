/*
 * Declares the status port as an abstract interface and the client class that carries it out over
 * SOAP, with its own FIHeader and FIResult.
 */
#pragma once
// F&I status port: the service's state and version.

#include "modules/funcoes/soap/FiComum.h"

namespace FiStatus {

EIS_SOAP_REGISTRO(FIHeader, TRemotable, EIS_CAMPOS_FIHeader)
EIS_SOAP_REGISTRO(FIResult, TRemotable, EIS_CAMPOS_FIResult)

class StatusPortType : public IInvokable
{
public:
  static const TDescricaoInterface& Descricao();
  virtual std::unique_ptr<FIResult> status(const FIHeader* header) = 0;
  virtual std::unique_ptr<FIResult> getVersion(const FIHeader* header) = 0;
};

class TStatusPortTypeSoap : public StatusPortType
{
public:
  // The name must equal the one in Descricao, and RegistraFiStatus must already have run on this
  // registry, or construction throws.
  TStatusPortTypeSoap(const TRegistroSoap& registro, const QString& sUrl) : cliente(registro, "StatusPortType", sUrl) {}
  std::unique_ptr<FIResult> status(const FIHeader* header) override;
  std::unique_ptr<FIResult> getVersion(const FIHeader* header) override;

private:
  TClienteSoap cliente;
};

void RegistraFiStatus(TRegistroSoap& registro, const TNamespacesFI& ns = {});

} // namespace FiStatus
