#pragma once
// The suite's fiscal service library (TrovDmsNfeCon): the operations the service objects call,
// with their arguments in the library's order, the answer handed back in the first argument.
// Envelope operations answer the text of a TrovDmNfeRet envelope:
//
//   <TrovDmNfeRet><NfeStatus>0000</NfeStatus><NfeMotivo>..</NfeMotivo>
//     <NfeDetalhe><![CDATA[..]]></NfeDetalhe><NfeCStat>138</NfeCStat><NfeXMotivo>..</NfeXMotivo>
//     <NfeXml><![CDATA[answer of the service]]></NfeXml><NfeEnv><![CDATA[request sent]]></NfeEnv>
//   </TrovDmNfeRet>
//
// "0000" means that the call went through and the service's own status is in NfeCStat; an
// operation that cannot be done throws (EServicoFiscal or any std::exception): the service
// objects turn that into the "9000" envelope (TNfeObjeto).
//
// TTrovDmsNfeCon is this system's own implementation. It speaks to the state and national
// services directly: SOAP 1.2 over TLS (peer verified, TLS 1.2 or later) with the dealership's
// client certificate, read from its PKCS#12 file and password, always in the services' current
// layouts whatever version the caller hands it (NF-e 4.00, events 1.00, distribution 1.01 and
// 1.00). Implemented: the availability check, the NF-e service status, the query of a document,
// the events (the request's "@Versao@" becomes "1.00" and each infEvento is signed), the voiding
// (infInut wrapped in inutNFe and signed), the NF-e and CT-e distribution, and, at the suite's
// NF-e middleware over https, the MF-e card payment start (POST of a JSON request to
// "Integrador/IniciaVenda" under the service address, answering IdPagamento and
// IdReferenciaClient) and the conciliation query (GET of the address followed by the key).
// Every operation of the middleware route (kinds "MI", "MD", "SS": status, query, events,
// voiding, NF-e and CT-e distribution) and the alternative distribution throw with the reason,
// before any connection. A client certificate outside its dates is refused before connecting.

#include "fiscal/services/NFeUtil.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <memory>

class ITrovDmsNfeCon
{
public:
  virtual ~ITrovDmsNfeCon() = default;

  // "S" when the service address given answers a connection.
  virtual void AcessoInternet(QString& Retorno, const QString& TipoUtilizacao, const QString& WsIntegracao) = 0;
  virtual void ConsultaNfe(QString& Retorno, const QString& Versao, const QString& TipoServico,
                           const QString& UrlWebService, int Ambiente, int CodigoUF, const QString& UrlConsulta,
                           const QString& SerialCertificado, const QString& PathCertificado,
                           const QString& PasswordCertificado, const QString& ChaveNfe) = 0;
  virtual void EventoNfe(QString& Retorno, const QString& Versao, const QString& TipoServico,
                         const QString& UrlWebService, int Ambiente, int CodigoUF, const QString& UrlEvento,
                         const QString& SerialCertificado, const QString& PathCertificado,
                         const QString& PasswordCertificado, const QString& XmlEvento) = 0;
  virtual void InutilizaNfe(QString& Retorno, const QString& Versao, const QString& TipoServico,
                            const QString& UrlWebService, int Ambiente, int CodigoUF, const QString& UrlInutilizacao,
                            const QString& SerialCertificado, const QString& PathCertificado,
                            const QString& PasswordCertificado, const QString& XmlInutilizacao) = 0;
  virtual void ConsultaStatus(QString& Retorno, const QString& Versao, const QString& TipoServico,
                              const QString& UrlWebService, int Ambiente, int CodigoUF, const QString& UrlStatus,
                              const QString& SerialCertificado, const QString& PathCertificado,
                              const QString& PasswordCertificado) = 0;
  virtual void DistribuicaoNFe(QString& Retorno, const QString& Versao, const QString& TipoServico,
                               const QString& UrlWebService, int Ambiente, int CodigoUF, qint64 UltNSU,
                               const QString& Cnpj, const QString& UrlDistribuicao, const QString& SerialCertificado,
                               const QString& PathCertificado, const QString& PasswordCertificado) = 0;
  virtual void DistribuicaoCTe(QString& Retorno, const QString& Versao, const QString& TipoServico,
                               const QString& UrlWebService, int Ambiente, int CodigoUF, qint64 UltNSU,
                               const QString& Cnpj, const QString& UrlDistribuicao, const QString& SerialCertificado,
                               const QString& PathCertificado, const QString& PasswordCertificado) = 0;
  // An envelope, or "null" when there is nothing.
  virtual void DistribuicaoVarn(QString& Retorno, int Empresa, int Revenda, const QString& UrlWebService,
                                const QString& TipoServico, const QString& Cnpj, const QString& CorpoJson) = 0;
  virtual void IniciaVendaVexaSat(QString& Retorno, const QString& UrlServico, const QString& ChaveRequisicao,
                                  const QString& Estabelecimento, const QString& SerialPos, const QString& Cnpj,
                                  double IcmsBase, double ValorTotalVenda, const QString& HabilitarMultiplosPagamentos,
                                  const QString& HabilitarControleAntiFraude, const QString& CodigoMoeda,
                                  const QString& EmitirCupomNFCE, const QString& OrigemPagamento, QString& IdPagamento,
                                  QString& IdReferenciaClient) = 0;
  virtual void ConciliarCFeMFE(QString& Retorno, const QString& UrlGetConciliacao, const QString& Chave,
                               QString& RetornoConciliacao) = 0;
};

// The envelope text of a call: status and reason, detail, the service's status and reason, the
// XML received and the XML sent. Texts in CDATA sections keep any "]]>" they hold.
QString MontaEnvelopeNfeCon(const QString& sStatus, const QString& sMotivo, const QString& sDetalhe,
                            const QString& sCStat = QString(), const QString& sXMotivo = QString(),
                            const QString& sXml = QString(), const QString& sEnv = QString(),
                            const QString& sChave = QString(), const QString& sProtocolo = QString(),
                            const QString& sDtHrProcessamento = QString());

class TTrovDmsNfeCon : public ITrovDmsNfeCon
{
public:
  // lCAsAdicionais: authorities trusted besides the system's (the chain of the fiscal
  // services' certificates, or a test's own authority).
  explicit TTrovDmsNfeCon(QList<QSslCertificate> lCAsAdicionais = {});

  // Seconds a request may go without progress before it is abandoned, and seconds the whole
  // request may last (a service that trickles its answer is abandoned then).
  int iPbTempoLimite = 60;
  int iPbTempoLimiteTotal = 300;

  void AcessoInternet(QString& Retorno, const QString& TipoUtilizacao, const QString& WsIntegracao) override;
  void ConsultaNfe(QString& Retorno, const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                   int Ambiente, int CodigoUF, const QString& UrlConsulta, const QString& SerialCertificado,
                   const QString& PathCertificado, const QString& PasswordCertificado,
                   const QString& ChaveNfe) override;
  void EventoNfe(QString& Retorno, const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                 int Ambiente, int CodigoUF, const QString& UrlEvento, const QString& SerialCertificado,
                 const QString& PathCertificado, const QString& PasswordCertificado, const QString& XmlEvento) override;
  void InutilizaNfe(QString& Retorno, const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                    int Ambiente, int CodigoUF, const QString& UrlInutilizacao, const QString& SerialCertificado,
                    const QString& PathCertificado, const QString& PasswordCertificado,
                    const QString& XmlInutilizacao) override;
  void ConsultaStatus(QString& Retorno, const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                      int Ambiente, int CodigoUF, const QString& UrlStatus, const QString& SerialCertificado,
                      const QString& PathCertificado, const QString& PasswordCertificado) override;
  void DistribuicaoNFe(QString& Retorno, const QString& Versao, const QString& TipoServico,
                       const QString& UrlWebService, int Ambiente, int CodigoUF, qint64 UltNSU, const QString& Cnpj,
                       const QString& UrlDistribuicao, const QString& SerialCertificado, const QString& PathCertificado,
                       const QString& PasswordCertificado) override;
  void DistribuicaoCTe(QString& Retorno, const QString& Versao, const QString& TipoServico,
                       const QString& UrlWebService, int Ambiente, int CodigoUF, qint64 UltNSU, const QString& Cnpj,
                       const QString& UrlDistribuicao, const QString& SerialCertificado, const QString& PathCertificado,
                       const QString& PasswordCertificado) override;
  void DistribuicaoVarn(QString& Retorno, int Empresa, int Revenda, const QString& UrlWebService,
                        const QString& TipoServico, const QString& Cnpj, const QString& CorpoJson) override;
  void IniciaVendaVexaSat(QString& Retorno, const QString& UrlServico, const QString& ChaveRequisicao,
                          const QString& Estabelecimento, const QString& SerialPos, const QString& Cnpj,
                          double IcmsBase, double ValorTotalVenda, const QString& HabilitarMultiplosPagamentos,
                          const QString& HabilitarControleAntiFraude, const QString& CodigoMoeda,
                          const QString& EmitirCupomNFCE, const QString& OrigemPagamento, QString& IdPagamento,
                          QString& IdReferenciaClient) override;
  void ConciliarCFeMFE(QString& Retorno, const QString& UrlGetConciliacao, const QString& Chave,
                       QString& RetornoConciliacao) override;

  // The distribution request (distDFeInt) for the NF-e or the CT-e service: exposed for the
  // schema check of what is sent.
  static QString MontaDistDFeInt(bool bCTe, int Ambiente, int CodigoUF, const QString& Cnpj, qint64 UltNSU);

private:
  // The distribution request of either service, posted, and its answer in the envelope.
  QString Distribui(bool bCTe, int Ambiente, int CodigoUF, qint64 UltNSU, const QString& Cnpj,
                    const QString& UrlDistribuicao, const QString& PathCertificado, const QString& PasswordCertificado);

  QList<QSslCertificate> lPvCAs;
};

// The library the program uses: this system's implementation, trusting besides the system's
// authorities those of "cadeia-fiscal.pem" beside the executable when that file exists.
std::shared_ptr<ITrovDmsNfeCon> BibliotecaNfeConPadrao();
