#pragma once
// What the two F&I units share: the five namespaces of the provider and the fields of the
// header and of the result that each unit declares for itself.

#include "modules/funcoes/soap/EnvelopeSoap.h"

#include <functional>

// The F&I provider's namespaces: the service's (no path) and four schema namespaces ending in
// "/xsd". The hosts are the provider's; whoever invokes the ports registers its own.
struct TNamespacesFI
{
  QString sServico = QStringLiteral("http://ws.fi-servico.example");
  QString sParametros = QStringLiteral("http://parametros.fi-servico.example/xsd");
  QString sResultado = QStringLiteral("http://resultado.fi-servico.example/xsd");
  QString sEntrada = QStringLiteral("http://entrada.fi-servico.example/xsd");
  QString sSaida = QStringLiteral("http://saida.fi-servico.example/xsd");
};

// Every F&I field is optional and nillable, except the result's statusCode (optional only).
inline constexpr unsigned FI = cfOpcional | cfAnulavel;

#define EIS_CAMPOS_FIHeader(F)                                                                                         \
  F(Texto, dmsKey, FI, void)                                                                                           \
  F(Texto, idLoja, FI, void)                                                                                           \
  F(Texto, key, FI, void)
#define EIS_CAMPOS_FIResult(F)                                                                                         \
  F(Texto, message_, FI, void)                                                                                         \
  F(Int32, statusCode, cfOpcional, void)

namespace SoapDetalhe {
template <typename T>
TParametroOperacao ParametroRegistro(const char* sNome)
{
  return {sNome, TTipoParametroSoap::Registro, [] { return &T::ClasseSoap(); }};
}
inline TParametroOperacao ParametroInteiro(const char* sNome) { return {sNome, TTipoParametroSoap::Int32, nullptr}; }
inline TParametroOperacao ParametroTexto(const char* sNome) { return {sNome, TTipoParametroSoap::Texto, nullptr}; }
// The registration shared by both F&I ports: namespace, "urn:" + operation as SOAP action,
// document style, and per operation its result "return" and the header's entry; fExtras adds
// the operation's other parameter entries before the result's.
void RegistraPortaFI(TRegistroSoap& reg, const TDescricaoInterface& d, const TNamespacesFI& ns,
                     const std::function<void(const QString& sOperacao)>& fExtras);
} // namespace SoapDetalhe
