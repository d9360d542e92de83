#include "modules/funcoes/soap/FiStatus.h"

namespace SoapDetalhe {

void RegistraPortaFI(TRegistroSoap& reg, const TDescricaoInterface& d, const TNamespacesFI& ns,
                     const std::function<void(const QString& sOperacao)>& fExtras)
{
  reg.RegistraInterface(d, ns.sServico, QStringLiteral("UTF-8"));
  reg.RegistraAcaoPadrao(d, QStringLiteral("urn:%operationName%"));
  reg.RegistraOpcoesInvocacao(d, ioDocument);
  for (const TOperacaoSoap& op : d.Operacoes) {
    const QString sOp = QLatin1String(op.sNome);
    reg.RegistraMetodo(d, sOp, sOp, QStringLiteral("return"), cfOpcional | cfAnulavel);
    reg.RegistraParametro(d, sOp, QStringLiteral("header"), cfAnulavel, ns.sParametros);
    // An empty std::function tests false, and calling one would throw std::bad_function_call; the
    // status port passes {} because its operations take nothing but the header.
    if (fExtras)
      fExtras(sOp);
    reg.RegistraParametro(d, sOp, QStringLiteral("return"), cfAnulavel, ns.sResultado);
  }
}

} // namespace SoapDetalhe

namespace FiStatus {

using namespace SoapDetalhe;

EIS_SOAP_DEFINE(FIHeader, TRemotable, EIS_CAMPOS_FIHeader, 0)
EIS_SOAP_DEFINE(FIResult, TRemotable, EIS_CAMPOS_FIResult, 0)

const TDescricaoInterface& StatusPortType::Descricao()
{
  static const TDescricaoInterface d{
      "StatusPortType",
      {{"status", {ParametroRegistro<FIHeader>("header")}, ParametroRegistro<FIResult>("return")},
       {"getVersion", {ParametroRegistro<FIHeader>("header")}, ParametroRegistro<FIResult>("return")}}};
  return d;
}

std::unique_ptr<FIResult> TStatusPortTypeSoap::status(const FIHeader* header)
{
  // FIResult must match the class the descriptor gives for "return", since ComoRegistro casts
  // without checking.
  return TClienteSoap::ComoRegistro<FIResult>(cliente.Invoca("status", {header}));
}

std::unique_ptr<FIResult> TStatusPortTypeSoap::getVersion(const FIHeader* header)
{
  return TClienteSoap::ComoRegistro<FIResult>(cliente.Invoca("getVersion", {header}));
}

void RegistraFiStatus(TRegistroSoap& reg, const TNamespacesFI& ns)
{
  RegistraPortaFI(reg, StatusPortType::Descricao(), ns, {});
  reg.RegistraClasse(FIHeader::ClasseSoap(), ns.sParametros);
  reg.RegistraClasse(FIResult::ClasseSoap(), ns.sResultado);
  // The field is message_ in C++ but travels as message.
  reg.RegistraNomeExterno(FIResult::ClasseSoap(), QStringLiteral("message_"), QStringLiteral("message"));
}

} // namespace FiStatus
