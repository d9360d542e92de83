#pragma once
// TNfeObjeto: the base of the service objects, one per exchange with the fiscal services
// (NfeDMSServer.h). The caller creates the object, fills its properties, runs Executa once,
// reads the results and frees it. Each call reaches the fiscal library (ITrovDmsNfeCon) once:
// an exception of the library never escapes, it becomes the "9000" envelope
// ("Erro ao executar módulo [TrovDmsNfeCon]" with the exception's text as detail); an answer
// that is not an envelope, an envelope without a status, or a "0000" envelope without the
// service's status (cStat), is turned into that failure too.
// The envelope is then read by TrataRetorno into Status, Motivo, Detalhe, XmlRetorno (from then
// on the fiscal XML the service returned) and XmlEnvio.

#include "fiscal/services/TrovDmsNfeCon.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

// "Erro ao executar módulo [TrovDmsNfeCon]"
QString MensagemErroModuloNfe();

// A status by which the authority refuses the request: the layouts' three-digit codes from 200
// up (rejections, denials, and the 9xx failures); the 1xx codes say that the request was
// processed. Any other text is no refusal of the authority.
bool StatusDeRecusa(const QString& sStatus);

// The envelope the system builds when a call of the library fails.
QString EnvelopeFalhaNfe(const QString& sMotivo, const QString& sDetalhe);

class TNfeObjeto
{
public:
  // The library every call of this object goes to (BibliotecaNfeConPadrao() by default).
  explicit TNfeObjeto(std::shared_ptr<ITrovDmsNfeCon> pBiblioteca = BibliotecaNfeConPadrao());
  virtual ~TNfeObjeto() = default;
  TNfeObjeto(const TNfeObjeto&) = delete;
  TNfeObjeto& operator=(const TNfeObjeto&) = delete;

  QString PasswordCertificado() const { return FPasswordCertificado; }
  void SetPasswordCertificado(const QString& Valor) { FPasswordCertificado = Valor; }
  QString PathCertificado() const { return FPathCertificado; }
  void SetPathCertificado(const QString& Valor) { FPathCertificado = Valor; }
  QString TipoServico() const { return FTipoServico; }
  void SetTipoServico(const QString& Valor) { FTipoServico = Valor; }
  QString UrlWebService() const { return FUrlWebService; }
  void SetUrlWebService(const QString& Valor) { FUrlWebService = Valor; }
  // Cut to 14 characters and padded on the left with "0" to 14.
  QString Cnpj() const { return FCnpj; }
  void SetCnpj(const QString& Valor);
  QString Detalhe() const { return FDetalhe; }
  QString XmlRetorno() const { return FXmlRetorno; }
  QString XmlEnvio() const { return FXmlEnvio; }
  QString SerialCertificado() const { return FSerialCertificado; }
  void SetSerialCertificado(const QString& Valor) { FSerialCertificado = Valor; }
  int CodigoUF() const { return FCodigoUF; }
  void SetCodigoUF(int Valor) { FCodigoUF = Valor; }
  int Ambiente() const { return FAmbiente; }
  void SetAmbiente(int Valor) { FAmbiente = Valor; }
  QString Motivo() const { return FMotivo; }
  QString Status() const { return FStatus; }
  QString Versao() const { return FVersao; }
  void SetVersao(const QString& Valor) { FVersao = Valor; }

protected:
  // Calls the library (pChamada writes the answer into its argument) and keeps the answer in
  // XmlRetorno; a failure keeps the envelope of EnvelopeFalhaNfe(sMotivoFalha, message).
  void ChamaBiblioteca(const std::function<void(ITrovDmsNfeCon&, QString&)>& pChamada,
                       const QString& sMotivoFalha = MensagemErroModuloNfe());
  // The answer as the library gave it, before TrataRetorno.
  const QString& RespostaBruta() const { return FXmlRetorno; }
  void TrataRetorno();
  // The standard rule: the status does not begin with "9".
  bool ResultadoPadrao() const { return !FStatus.startsWith(u'9'); }
  // Unpacks the compressed XML (kept as it is when that fails) and takes its nProt; an empty
  // compressed XML leaves the protocol alone.
  static void ObtemProtocolo(QString& sProtocolo, const QString& sXmlCompactado);
  // One element of an envelope or of a fiscal XML, by the plain tag extractor.
  static QString Tag(const QString& sTexto, const char* sTag);
  // Processing date of an answer ("yyyy-mm-ddThh:nn:ss"); the current moment when it does not
  // convert.
  static QDateTime DataHoraResposta(const QString& sTexto);

  ITrovDmsNfeCon& Biblioteca() const { return *FBiblioteca; }

  std::shared_ptr<ITrovDmsNfeCon> FBiblioteca;
  QString FPasswordCertificado;
  QString FPathCertificado;
  QString FTipoServico;
  QString FUrlWebService;
  QString FCnpj;
  QString FDetalhe;
  QString FXmlRetorno;
  QString FXmlEnvio;
  QString FSerialCertificado;
  int FCodigoUF = 0;
  int FAmbiente = 0;
  QString FMotivo;
  QString FStatus;
  QString FVersao;
};
