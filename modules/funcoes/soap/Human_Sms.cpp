/*
 * Turns the five operations of the SMS service into SOAP calls and tells the registry how their
 * types are named in XML. The EIS_SOAP_DEFINE lines supply the class descriptors,
 * SmsService::Descricao ties the operation names to them, and RegistraHuman_Sms enters both in a
 * TRegistroSoap. That registration has to come before a call, since TSmsServiceSoap's methods just
 * hand an operation name and a request to the client and turn its answer into typed records.
 * Descriptors and description are shared objects that the registry recognises by address.
 */
#include "modules/funcoes/soap/Human_Sms.h"

namespace Human_Sms {

// The unnamed parameter carries no value: its type alone selects this overload, so
// callbackOption{} is enough to reach the descriptor.
const TEnumSoap& DescritorEnum(callbackOption)
{
  // The names stand in the enumerators' order, which is the only link between the two: NONE is 0,
  // FINAL 1, ALL 2. A name added or moved here needs the same change in the enum.
  static const char* const nomes[] = {"NONE", "FINAL", "ALL"};
  // Static because RegistraEnum stores this object's address as the type's key.
  static const TEnumSoap e{"callbackOption", nomes};
  return e;
}

// Class, base and field list repeat the header's EIS_SOAP_REGISTRO, EIS_SOAP_EXCECAO or
// EIS_SOAP_LISTA line, so the two have to change together. The last argument holds the class's own
// options; TRemotable's constructor adds those of the bases, so cancelSmsReq, with 0, still gets
// xoLiteralParam from cancelSmsReq2.
EIS_SOAP_DEFINE(smsServiceResponse, TRemotable, EIS_CAMPOS_smsServiceResponse, 0)
EIS_SOAP_DEFINE(cancelSmsResponse2, smsServiceResponse, EIS_SOAP_SEM_CAMPOS, xoLiteralParam)
EIS_SOAP_DEFINE(sendSmsResponse2, smsServiceResponse, EIS_SOAP_SEM_CAMPOS, xoLiteralParam)
EIS_SOAP_DEFINE(mo, TRemotable, EIS_CAMPOS_mo, 0)
EIS_SOAP_DEFINE_LISTA(mos)
EIS_SOAP_DEFINE(getMoResp2, smsServiceResponse, EIS_CAMPOS_getMoResp2, xoLiteralParam)
EIS_SOAP_DEFINE(getSmsStatusResp2, smsServiceResponse, EIS_CAMPOS_statusSms, xoLiteralParam)
EIS_SOAP_DEFINE(callbackMtReq, smsServiceResponse, EIS_CAMPOS_statusSms, 0)
EIS_SOAP_DEFINE(cancelSmsReq2, TRemotable, EIS_CAMPOS_idObrigatorio, xoLiteralParam)
EIS_SOAP_DEFINE(getSmsStatusReq, TRemotable, EIS_CAMPOS_idObrigatorio, xoLiteralParam)
EIS_SOAP_DEFINE(getMoReq2, TRemotable, EIS_CAMPOS_getMoReq2, xoLiteralParam)
EIS_SOAP_DEFINE(simpleSendSmsRequest2, TRemotable, EIS_CAMPOS_simpleSendSmsRequest2, xoLiteralParam)
EIS_SOAP_DEFINE(sendSmsRequest2, TRemotable, EIS_CAMPOS_sendSmsRequest2, 0)
EIS_SOAP_DEFINE_LISTA(Array_Of_sendSmsRequest)
EIS_SOAP_DEFINE(sendSmsMultiReq2, TRemotable, EIS_CAMPOS_sendSmsMultiReq2, xoLiteralParam)
EIS_SOAP_DEFINE(SmsServiceException2, TRemotable, EIS_CAMPOS_excecao, 0)
EIS_SOAP_DEFINE(InvalidRequestException2, TRemotable, EIS_CAMPOS_excecao, 0)
EIS_SOAP_DEFINE(SmsServiceException, ERemotableException, EIS_CAMPOS_excecao, 0)
EIS_SOAP_DEFINE(InvalidRequestException, ERemotableException, EIS_CAMPOS_excecao, 0)
EIS_SOAP_DEFINE_LISTA(sendSmsMultiResponse)
EIS_SOAP_DEFINE_LISTA(sendSmsMultiResp)

EIS_SOAP_DEFINE(cancelSmsRequest, cancelSmsReq2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(cancelSmsReq, cancelSmsReq2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(cancelSmsResponse, cancelSmsResponse2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(cancelSmsResp, cancelSmsResponse2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(getMoReq, getMoReq2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(getMoRequest, getMoReq2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(getMoResp, getMoResp2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(moNotification, mo, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(getSmsStatusResp, getSmsStatusResp2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(getSmsStatusResponse, getSmsStatusResp2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(getStatusSmsReq, getSmsStatusReq, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(getSmsStatusRequest, getSmsStatusReq, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(callbackMtRequest, callbackMtReq, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(sendSmsResp, sendSmsResponse2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(sendSmsResponse, sendSmsResponse2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(simpleSendSmsRequest, simpleSendSmsRequest2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(sendSmsReq, simpleSendSmsRequest2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(sendSmsRequest, sendSmsRequest2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(sendSmsMultiReq, sendSmsMultiReq2, EIS_SOAP_SEM_CAMPOS, 0)
EIS_SOAP_DEFINE(sendSmsMultiRequest, sendSmsMultiReq2, EIS_SOAP_SEM_CAMPOS, 0)

namespace {
// Describes a parameter or result that is a single record of type T. The lambda fetches T's
// descriptor when it is called, not while the description is being built.
template <typename T>
TParametroOperacao Registro(const char* sNome)
{
  return {sNome, TTipoParametroSoap::Registro, [] { return &T::ClasseSoap(); }};
}
} // namespace

// The operation names here are the strings the methods below give to Invoca, and Operacao()
// compares them exactly, case included. A new operation needs an entry here, a virtual method in
// SmsService and its override.
const TDescricaoInterface& SmsService::Descricao()
{
  // One object for the whole program: the registry finds the interface by this address, so a copy
  // would count as not registered.
  static const TDescricaoInterface d{
      "SmsService",
      {{"cancelSms", {Registro<cancelSmsReq>("cancelSmsReq")}, Registro<cancelSmsResp>("Result")},
       {"getMo", {Registro<getMoReq>("getMoReq")}, Registro<getMoResp>("Result")},
       {"sendSms", {Registro<sendSmsReq>("sendSmsReq")}, Registro<sendSmsResp>("Result")},
       {"sendSmsMulti",
        {Registro<sendSmsMultiReq>("sendSmsMultiReq")},
        {"Result", TTipoParametroSoap::Lista, [] { return &sendSmsResponse2::ClasseSoap(); }}},
       {"getSmsStatus", {Registro<getStatusSmsReq>("getStatusSmsReq")}, Registro<getSmsStatusResp>("Result")}}};
  return d;
}

// The braces hold one request pointer for the one parameter that Descricao lists; the answer
// becomes a record the caller owns.
std::unique_ptr<cancelSmsResp> TSmsServiceSoap::cancelSms(const cancelSmsReq& pedido)
{
  return TClienteSoap::ComoRegistro<cancelSmsResp>(cliente.Invoca("cancelSms", {&pedido}));
}

std::unique_ptr<getMoResp> TSmsServiceSoap::getMo(const getMoReq& pedido)
{
  return TClienteSoap::ComoRegistro<getMoResp>(cliente.Invoca("getMo", {&pedido}));
}

// A returned record is not yet an acceptance: the gateway can also refuse with an ordinary answer,
// so the caller has to check that status is "00".
std::unique_ptr<sendSmsResp> TSmsServiceSoap::sendSms(const sendSmsReq& pedido)
{
  return TClienteSoap::ComoRegistro<sendSmsResp>(cliente.Invoca("sendSms", {&pedido}));
}

// The only operation whose result is a list, hence ComoLista. Each item has its own status, and
// nothing here pairs the items with the messages of the request.
std::vector<std::unique_ptr<sendSmsResponse2>> TSmsServiceSoap::sendSmsMulti(const sendSmsMultiReq& pedido)
{
  return TClienteSoap::ComoLista<sendSmsResponse2>(cliente.Invoca("sendSmsMulti", {&pedido}));
}

std::unique_ptr<getSmsStatusResp> TSmsServiceSoap::getSmsStatus(const getStatusSmsReq& pedido)
{
  return TClienteSoap::ComoRegistro<getSmsStatusResp>(cliente.Invoca("getSmsStatus", {&pedido}));
}

// The order matters: an interface or type has to be entered before its options and names, or the
// registry throws std::logic_error. Calling this again with another ns replaces the namespaces and
// keeps the options and names already set.
void RegistraHuman_Sms(TRegistroSoap& reg, const QString& ns)
{
  const TDescricaoInterface& d = SmsService::Descricao();
  reg.RegistraInterface(d, ns, QStringLiteral("UTF-8"));
  reg.RegistraAcaoPadrao(d, QString());
  // The registry ORs the options, so the second call adds ioLiteral and leaves ioDocument in
  // place.
  reg.RegistraOpcoesInvocacao(d, ioDocument);
  reg.RegistraOpcoesInvocacao(d, ioLiteral);

  // For the types that carry xoLiteralParam: the class is entered first because RegistraOpcoes
  // rejects an unknown type.
  auto literal = [&](const TClasseSoap& c, const char* sXml) {
    reg.RegistraClasse(c, ns, QLatin1String(sXml));
    reg.RegistraOpcoes(&c, xoLiteralParam);
  };
  // The field is message_ in C++ but "message" in the XML; without the external name, NomeElemento
  // would answer "message_".
  auto excecao = [&](const TClasseSoap& c, const char* sXml) {
    reg.RegistraClasse(c, ns, QLatin1String(sXml));
    reg.RegistraNomeExterno(c, QStringLiteral("message_"), QStringLiteral("message"));
  };

  reg.RegistraLista(Array_Of_sendSmsRequest::Info(), ns, QStringLiteral("Array_Of_sendSmsRequest"));
  reg.RegistraLista(mos::Info(), ns, QStringLiteral("mos"));
  // cancelSmsReq2 and cancelSmsReq share one XML name yet remain two entries, because the registry
  // tells types apart by descriptor address.
  literal(cancelSmsReq2::ClasseSoap(), "cancelSmsReq");
  reg.RegistraClasse(cancelSmsRequest::ClasseSoap(), ns);
  reg.RegistraClasse(cancelSmsReq::ClasseSoap(), ns);
  // The XML name is used again below for InvalidRequestException2; ClasseExcecao skips entries
  // whose class is not marked as an exception.
  excecao(InvalidRequestException::ClasseSoap(), "InvalidRequestException");
  excecao(SmsServiceException::ClasseSoap(), "SmsServiceException");
  reg.RegistraClasse(mo::ClasseSoap(), ns);
  reg.RegistraClasse(moNotification::ClasseSoap(), ns);
  literal(getMoReq2::ClasseSoap(), "getMoReq");
  reg.RegistraClasse(getMoReq::ClasseSoap(), ns);
  reg.RegistraClasse(getMoRequest::ClasseSoap(), ns);
  reg.RegistraClasse(smsServiceResponse::ClasseSoap(), ns);
  literal(cancelSmsResponse2::ClasseSoap(), "cancelSmsResponse");
  reg.RegistraClasse(cancelSmsResponse::ClasseSoap(), ns);
  reg.RegistraClasse(cancelSmsResp::ClasseSoap(), ns);
  literal(getMoResp2::ClasseSoap(), "getMoResp");
  // Names each element of the list "mo". Set on getMoResp2, it also serves getMoResp, because
  // NomeItem climbs the base classes.
  reg.RegistraNomeItem(getMoResp2::ClasseSoap(), QStringLiteral("mos"), QStringLiteral("mo"));
  reg.RegistraClasse(getMoResp::ClasseSoap(), ns);
  reg.RegistraClasse(callbackMtReq::ClasseSoap(), ns);
  literal(getSmsStatusResp2::ClasseSoap(), "getSmsStatusResp");
  reg.RegistraClasse(getSmsStatusResp::ClasseSoap(), ns);
  reg.RegistraClasse(getSmsStatusResponse::ClasseSoap(), ns);
  literal(getSmsStatusReq::ClasseSoap(), "getSmsStatusReq");
  reg.RegistraClasse(getStatusSmsReq::ClasseSoap(), ns);
  reg.RegistraClasse(getSmsStatusRequest::ClasseSoap(), ns);
  reg.RegistraClasse(callbackMtRequest::ClasseSoap(), ns);
  excecao(SmsServiceException2::ClasseSoap(), "SmsServiceException");
  excecao(InvalidRequestException2::ClasseSoap(), "InvalidRequestException");
  literal(sendSmsResponse2::ClasseSoap(), "sendSmsResponse");
  reg.RegistraClasse(sendSmsResp::ClasseSoap(), ns);
  reg.RegistraClasse(sendSmsResponse::ClasseSoap(), ns);
  reg.RegistraEnum(DescritorEnum(callbackOption{}), ns, QStringLiteral("callbackOption"));
  literal(simpleSendSmsRequest2::ClasseSoap(), "simpleSendSmsRequest");
  // Registered on the base, so sendSmsReq and simpleSendSmsRequest find "to" as well.
  reg.RegistraNomeExterno(simpleSendSmsRequest2::ClasseSoap(), QStringLiteral("to_"), QStringLiteral("to"));
  reg.RegistraClasse(simpleSendSmsRequest::ClasseSoap(), ns);
  reg.RegistraClasse(sendSmsReq::ClasseSoap(), ns);
  reg.RegistraLista(sendSmsMultiResponse::Info(), ns, QStringLiteral("sendSmsMultiResponse"));
  // Lists take options too; the key is the address of the same Info() object that was registered.
  reg.RegistraOpcoes(&sendSmsMultiResponse::Info(), xoLiteralParam);
  reg.RegistraLista(sendSmsMultiResp::Info(), ns, QStringLiteral("sendSmsMultiResp"));
  // Entered without literal(), as this record is the item of Array_Of_sendSmsRequest. It does not
  // derive from simpleSendSmsRequest2, so it needs its own "to" below.
  reg.RegistraClasse(sendSmsRequest2::ClasseSoap(), ns, QStringLiteral("sendSmsRequest"));
  reg.RegistraNomeExterno(sendSmsRequest2::ClasseSoap(), QStringLiteral("to_"), QStringLiteral("to"));
  reg.RegistraClasse(sendSmsRequest::ClasseSoap(), ns);
  literal(sendSmsMultiReq2::ClasseSoap(), "sendSmsMultiReq");
  reg.RegistraClasse(sendSmsMultiReq::ClasseSoap(), ns);
  reg.RegistraClasse(sendSmsMultiRequest::ClasseSoap(), ns);
}

} // namespace Human_Sms
