#pragma once
// SOAP 1.1 envelopes of the registered interfaces, written with QXmlStreamWriter and read with
// QXmlStreamReader, and the client that posts them.
//
// The interface's invoke options choose the body: document style with literal parameters puts
// the parameter record whose type carries xoLiteralParam directly in the body, and reads the
// answer's top element as the result; document style alone wraps the parameters in an element
// named after the operation (its external name) and reads the result element ("return") of the
// answer's wrapper; no option is the remote-procedure style, whose parameters carry their
// xsi:type. A record writes its fields in declaration order, optional fields only while their
// presence flag is set, qualified in the namespace its type is registered in unless marked
// unqualified; an unset nillable record is written with xsi:nil. A SOAP fault whose detail is a
// registered fault record is thrown as that record; any other fault as ERemotableException.

#include "modules/funcoes/soap/RegistroSoap.h"

#include <QByteArray>

#include <variant>

inline constexpr const char* NsEnvelopeSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* NsCodificacaoSoap11 = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* NsXsd = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* NsXsi = "http://www.w3.org/2001/XMLSchema-instance";

// The arguments of an operation, in declared order: a text, an integer, a record (nullptr for
// none) or a list of records.
using TArgumentoSoap = std::variant<QString, qint32, const TRemotable*, const TListaRegistros*>;

// The request envelope of the operation of the registered interface. Throws
// ERemotableException for an unknown operation, a wrong number of arguments or an
// unregistered type.
QByteArray MontaEnvelopeSoap(const TRegistroSoap& registro, const TInterfaceRegistrada& interface,
                             const QString& sOperacao, const std::vector<TArgumentoSoap>& lArgumentos);

// The result of the operation read from an answer envelope: a text (QString), an integer
// (qint64), a record (unique_ptr, null for a nil or absent result) or a list. A fault is thrown.
TValorSoap LeRespostaSoap(const TRegistroSoap& registro, const TInterfaceRegistrada& interface,
                          const QString& sOperacao, const QByteArray& baResposta);

// Posts envelopes of one registered interface to an endpoint (http, or https with the peer
// verified), with the operation's SOAP action.
class TClienteSoap
{
public:
  // Throws std::invalid_argument when the interface is not registered.
  TClienteSoap(const TRegistroSoap& registro, const QString& sInterface, QString sUrl);
  // The account of the service, sent as HTTP basic authentication with every request; a client
  // with an account posts only over https. The password goes nowhere but that header.
  void DefineCredenciais(const QString& sUsuario, const QString& sSenha);
  // Transport failures and answers that are no envelope throw ESOAPHTTPException.
  TValorSoap Invoca(const QString& sOperacao, const std::vector<TArgumentoSoap>& lArgumentos) const;
  const TRegistroSoap& Registro() const { return *pPvRegistro; }

  // The result of Invoca as a record of class T (nullptr when none).
  template <typename T>
  static std::unique_ptr<T> ComoRegistro(TValorSoap v)
  {
    auto* p = std::get_if<std::unique_ptr<TRemotable>>(&v);
    return p && *p ? std::unique_ptr<T>(static_cast<T*>(p->release())) : nullptr;
  }
  template <typename T>
  static std::vector<std::unique_ptr<T>> ComoLista(TValorSoap v)
  {
    std::vector<std::unique_ptr<T>> l;
    if (auto* p = std::get_if<TListaRegistros>(&v))
      for (auto& item : *p)
        l.emplace_back(static_cast<T*>(item.release()));
    return l;
  }
  static QString ComoTexto(const TValorSoap& v)
  {
    const auto* p = std::get_if<QString>(&v);
    return p ? *p : QString();
  }

private:
  const TRegistroSoap* pPvRegistro;
  const TInterfaceRegistrada* pPvInterface;
  QString sPvUrl;
  QByteArray baPvAutorizacao;
};
