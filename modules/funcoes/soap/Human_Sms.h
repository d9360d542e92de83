/*
 * Declares the SMS service's data types and the client class that calls it. Each EIS_CAMPOS_ macro
 * lists a record's fields once; the record declarations here and the definitions in the .cpp both
 * expand that list, so class and descriptor agree. Field-bearing types come first and the element
 * records derive from them without adding fields. A caller fills a registry with
 * RegistraHuman_Sms, builds a TSmsServiceSoap on it, sets the credentials and then calls the
 * operations, each taking a request by reference and returning records the caller owns.
 */
#pragma once
// Client binding of the SMS gateway's SOAP service (document style, literal messages): the
// interface SmsService, its records, faults, enumeration and lists, registered at start-up. The
// CRM's messages go out through the general-functions library, which hands each one to the
// gateway through this binding (GatewaySms.h). Every field is unqualified: only the message's
// top element belongs to the service namespace.

#include "modules/funcoes/soap/EnvelopeSoap.h"

namespace Human_Sms {

// The service namespace: the provider's API host with the path "/services/soap/v1/sms". The
// host is the provider's; whoever invokes the service registers its own.
inline constexpr const char* NsSmsServicePadrao = "https://api.sms-gateway.example/services/soap/v1/sms";

// The order is part of the contract: DescritorEnum lists the names by position, so an enumerator
// inserted in the middle shifts those after it.
enum class callbackOption { NONE, FINAL, ALL };
// Declared next to the enum so that a call with a callbackOption value finds it by the argument's
// type.
const TEnumSoap& DescritorEnum(callbackOption);

// Field flags for the lists below: OPC marks a field that may be missing, REQ one without
// cfOpcional. Both include cfNaoQualificado, so a field added with either stays outside the
// namespace.
inline constexpr unsigned OPC = cfOpcional | cfNaoQualificado;
inline constexpr unsigned REQ = cfNaoQualificado;

// Each F gives the kind, the field name, the flags and the field's own type, which is void where
// the kind needs none. The order sets the field indexes, with a base class's fields counted before
// the derived ones.
#define EIS_CAMPOS_smsServiceResponse(F)                                                                               \
  F(Texto, status, OPC, void)                                                                                          \
  F(Texto, statusMessage, OPC, void)                                                                                   \
  F(Texto, statusDetail, OPC, void)                                                                                    \
  F(Texto, statusDetailMessage, OPC, void)
// Shared by getSmsStatusResp2 and callbackMtReq. Both derive from smsServiceResponse, so these
// fields follow its four status fields: id comes fifth and received sixth.
#define EIS_CAMPOS_statusSms(F)                                                                                        \
  F(Texto, id, OPC, void)                                                                                              \
  F(DataHora, received, OPC, void)                                                                                     \
  F(Texto, shortcode, OPC, void)                                                                                       \
  F(Texto, mobileOperatorName, OPC, void)
// The id is required here, for cancelling a message and for asking its status, while the other
// lists with an id leave it optional.
#define EIS_CAMPOS_idObrigatorio(F) F(Texto, id, REQ, void)
// All four are optional, so a request can carry any combination of them, or none.
#define EIS_CAMPOS_getMoReq2(F)                                                                                        \
  F(Texto, id, OPC, void)                                                                                              \
  F(Texto, mobile, OPC, void)                                                                                          \
  F(DataHora, startPeriod, OPC, void)                                                                                  \
  F(DataHora, endPeriod, OPC, void)
// Here id is an Int64, whereas the ids of the other lists are text, so the two kinds are not read
// the same way.
#define EIS_CAMPOS_mo(F)                                                                                               \
  F(Int64, id, OPC, void)                                                                                              \
  F(DataHora, dateReceived, OPC, void)                                                                                 \
  F(Texto, mobile, OPC, void)                                                                                          \
  F(Texto, body, OPC, void)                                                                                            \
  F(Texto, shortcode, OPC, void)                                                                                       \
  F(Texto, mobileOperatorName, OPC, void)                                                                              \
  F(Texto, mtId, OPC, void)
// The part common to a single message and to an item of a multiple send. Only to_ and msg are
// required. A field added here reaches both records and moves up the indexes of the fields that
// follow it. The enum's type is written with its namespace because the field has the same name as
// the type.
#define EIS_CAMPOS_envioInicio(F)                                                                                      \
  F(Texto, from, OPC, void)                                                                                            \
  F(Texto, to_, REQ, void)                                                                                             \
  F(Texto, msg, REQ, void)                                                                                             \
  F(Texto, id, OPC, void)                                                                                              \
  F(DataHora, schedule, OPC, void)                                                                                     \
  F(DataHora, expiryDate, OPC, void)                                                                                   \
  F(Int32, timeToLive, OPC, void)                                                                                      \
  F(Enum, callbackOption, OPC, Human_Sms::callbackOption)
// The shared fields come first, then aggregate, which belongs to the single message here.
#define EIS_CAMPOS_simpleSendSmsRequest2(F)                                                                            \
  EIS_CAMPOS_envioInicio(F) F(Int32, aggregate, OPC, void) F(Int8, dataCoding, OPC, void)
// No aggregate in this one: in a multiple send it is given once, on sendSmsMultiReq2, for the
// whole request.
#define EIS_CAMPOS_sendSmsRequest2(F) EIS_CAMPOS_envioInicio(F) F(Int8, dataCoding, OPC, void)
// The list is required. Its type has to be declared before the record that uses it, which is why
// EIS_SOAP_LISTA(Array_Of_sendSmsRequest) stands above sendSmsMultiReq2.
#define EIS_CAMPOS_sendSmsMultiReq2(F)                                                                                 \
  F(Int32, aggregate, OPC, void)                                                                                       \
  F(Lista, sendSmsReq, REQ, Human_Sms::Array_Of_sendSmsRequest)
// Field and list type are both called mos, so the type needs its namespace. RegistraHuman_Sms sets
// the name of the single items.
#define EIS_CAMPOS_getMoResp2(F) F(Lista, mos, OPC, Human_Sms::mos)
// Used by the two exception classes and by their plain record counterparts ending in 2. The
// underscore exists in C++ only; RegistraHuman_Sms maps the field to "message".
#define EIS_CAMPOS_excecao(F) F(Texto, message_, OPC, void)

// Records with fields, in dependency order.
EIS_SOAP_REGISTRO(smsServiceResponse, TRemotable, EIS_CAMPOS_smsServiceResponse)
EIS_SOAP_REGISTRO(cancelSmsResponse2, smsServiceResponse, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(sendSmsResponse2, smsServiceResponse, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(mo, TRemotable, EIS_CAMPOS_mo)
EIS_SOAP_LISTA(mos, mo)
EIS_SOAP_REGISTRO(getMoResp2, smsServiceResponse, EIS_CAMPOS_getMoResp2)
EIS_SOAP_REGISTRO(getSmsStatusResp2, smsServiceResponse, EIS_CAMPOS_statusSms)
EIS_SOAP_REGISTRO(callbackMtReq, smsServiceResponse, EIS_CAMPOS_statusSms)
EIS_SOAP_REGISTRO(cancelSmsReq2, TRemotable, EIS_CAMPOS_idObrigatorio)
EIS_SOAP_REGISTRO(getSmsStatusReq, TRemotable, EIS_CAMPOS_idObrigatorio)
EIS_SOAP_REGISTRO(getMoReq2, TRemotable, EIS_CAMPOS_getMoReq2)
EIS_SOAP_REGISTRO(simpleSendSmsRequest2, TRemotable, EIS_CAMPOS_simpleSendSmsRequest2)
EIS_SOAP_REGISTRO(sendSmsRequest2, TRemotable, EIS_CAMPOS_sendSmsRequest2)
EIS_SOAP_LISTA(Array_Of_sendSmsRequest, sendSmsRequest2)
EIS_SOAP_REGISTRO(sendSmsMultiReq2, TRemotable, EIS_CAMPOS_sendSmsMultiReq2)
EIS_SOAP_REGISTRO(SmsServiceException2, TRemotable, EIS_CAMPOS_excecao)
EIS_SOAP_REGISTRO(InvalidRequestException2, TRemotable, EIS_CAMPOS_excecao)
EIS_SOAP_EXCECAO(SmsServiceException, EIS_CAMPOS_excecao)
EIS_SOAP_EXCECAO(InvalidRequestException, EIS_CAMPOS_excecao)
EIS_SOAP_LISTA(sendSmsMultiResponse, sendSmsResponse2)
EIS_SOAP_LISTA(sendSmsMultiResp, sendSmsResponse2)

// Element records: the top-level elements of those types.
EIS_SOAP_REGISTRO(cancelSmsRequest, cancelSmsReq2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(cancelSmsReq, cancelSmsReq2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(cancelSmsResponse, cancelSmsResponse2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(cancelSmsResp, cancelSmsResponse2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(getMoReq, getMoReq2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(getMoRequest, getMoReq2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(getMoResp, getMoResp2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(moNotification, mo, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(getSmsStatusResp, getSmsStatusResp2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(getSmsStatusResponse, getSmsStatusResp2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(getStatusSmsReq, getSmsStatusReq, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(getSmsStatusRequest, getSmsStatusReq, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(callbackMtRequest, callbackMtReq, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(sendSmsResp, sendSmsResponse2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(sendSmsResponse, sendSmsResponse2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(simpleSendSmsRequest, simpleSendSmsRequest2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(sendSmsReq, simpleSendSmsRequest2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(sendSmsRequest, sendSmsRequest2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(sendSmsMultiReq, sendSmsMultiReq2, EIS_SOAP_SEM_CAMPOS)
EIS_SOAP_REGISTRO(sendSmsMultiRequest, sendSmsMultiReq2, EIS_SOAP_SEM_CAMPOS)

class SmsService : public IInvokable
{
public:
  // Describes the operations by name for the registry and the client; it has to list the same
  // operations as the virtual methods below.
  static const TDescricaoInterface& Descricao();
  // Needs the id of the message to cancel, the request's one field.
  virtual std::unique_ptr<cancelSmsResp> cancelSms(const cancelSmsReq& pedido) = 0;
  // The messages arrive in the mos list of the result, next to the status fields inherited from
  // smsServiceResponse.
  virtual std::unique_ptr<getMoResp> getMo(const getMoReq& pedido) = 0;
  // The result has the status fields only, so a caller who wants to ask about the message later
  // has to give it an id in the request.
  virtual std::unique_ptr<sendSmsResp> sendSms(const sendSmsReq& pedido) = 0;
  // The request holds the messages as sendSmsRequest2 items in its sendSmsReq list; the answers
  // come back as a vector of separately owned records.
  virtual std::vector<std::unique_ptr<sendSmsResponse2>> sendSmsMulti(const sendSmsMultiReq& pedido) = 0;
  // Asks by the id given when the message was sent. The result adds that message's details to the
  // inherited status fields.
  virtual std::unique_ptr<getSmsStatusResp> getSmsStatus(const getStatusSmsReq& pedido) = 0;
};

// SmsService over SOAP at an endpoint the caller supplies.
class TSmsServiceSoap : public SmsService
{
public:
  // "SmsService" is the name in Descricao, and the registry looks interfaces up by it. The
  // registry must therefore have been through RegistraHuman_Sms, and the name has to change in
  // both places at once.
  TSmsServiceSoap(const TRegistroSoap& registro, const QString& sUrl) : cliente(registro, "SmsService", sUrl) {}
  // The gateway account (HTTP basic authentication, over https only).
  void DefineCredenciais(const QString& sConta, const QString& sSenha) { cliente.DefineCredenciais(sConta, sSenha); }
  // These overrides keep no state of their own between calls; each one makes a single Invoca on
  // the shared client.
  std::unique_ptr<cancelSmsResp> cancelSms(const cancelSmsReq& pedido) override;
  std::unique_ptr<getMoResp> getMo(const getMoReq& pedido) override;
  std::unique_ptr<sendSmsResp> sendSms(const sendSmsReq& pedido) override;
  std::vector<std::unique_ptr<sendSmsResponse2>> sendSmsMulti(const sendSmsMultiReq& pedido) override;
  std::unique_ptr<getSmsStatusResp> getSmsStatus(const getStatusSmsReq& pedido) override;

private:
  // One client serves all the operations, so credentials set once apply to the calls that follow.
  TClienteSoap cliente;
};

// Registers the interface and every type of the binding in the service namespace.
void RegistraHuman_Sms(TRegistroSoap& registro, const QString& sNamespace = QString::fromLatin1(NsSmsServicePadrao));

} // namespace Human_Sms
