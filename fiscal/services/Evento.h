#pragma once
// TEvento: one NF-e event sent to the authority (recipient's manifestations, correction letter,
// cancellation, EPEC, interested party, ICMS extension, financial conciliation and the
// CBS/IBS events). Executa writes the envEvento request from the properties (MontaXMLEvento),
// hands it to the fiscal library, which puts the event layout version in place of "@Versao@",
// signs each infEvento with the dealership's certificate and sends it, and reads the answer.
// A copy of the request as sent is kept in the folder "work" beside the executable.
//
// The request is written by an XML writer: texts typed by the user (justification, correction)
// reach the document escaped, never as markup.

#include "fiscal/services/NfeObjeto.h"

#include <QDateTime>

#include <functional>

class TEvento : public TNfeObjeto
{
public:
  using TNfeObjeto::TNfeObjeto;
  bool Executa();

  // The envEvento request ("@Versao@" in place of the layout version). Throws EServicoFiscal
  // when a property cannot be written (event 110150 with a TpAutorizacao that is no integer).
  QString MontaXMLEvento() const;

  // ---- request
  int Sequencia = 1;
  // Time-zone offset of the dealership: above 0 it is used (60 or more: minutes, 1 to 5:
  // hours); otherwise the workstation's own (FusoHorarioLocal).
  int FusoLocal = 0;
  QDateTime DtHrRequisicao;
  QString WebServiceEnvio; // not used by any document
  int cCredPres = 0;
  QString TipoEvento;
  QString ChaveNfe;
  QString Ordem;
  QString Unidade;
  QString MotivoOUCorrecao;
  QString ProtAutNFe;
  QString Protocolo;
  double Lote = 0;
  QString UrlEvento;
  QString OrgaoRecepcaoEve;
  QDateTime DhEmissao;
  double vICMS = 0, vNF = 0, vST = 0;
  QString UF;
  QString IECliente;
  int TipoNota = 0;
  QString IEEmitente;
  QString TpAutorizacao;
  QString IndPag, CNPJPag, UFPag, CNPJIF, tBand, cAut, CNPJReceb, UFReceb, TPag;
  double vBC = 0, vIBS = 0, vCBS = 0, vQUANTIDADE = 0, vCRED_IBS = 0, vCRED_CBS = 0, pCRED_IBS = 0, pCRED_CBS = 0;
  double VPag = 0;
  QDateTime DPag;
  // A CPF when shorter than 12 characters (cut to 11, zeros on the left), else a CNPJ (cut to
  // 14, zeros on the left).
  QString CpfCnpj() const { return FCpfCnpj; }
  void SetCpfCnpj(const QString& Valor) { FCpfCnpj = CpfOuCnpj(Valor); }
  QString CpfCnpjAutorizado() const { return FCpfCnpjAutorizado; }
  void SetCpfCnpjAutorizado(const QString& Valor) { FCpfCnpjAutorizado = CpfOuCnpj(Valor); }

  // ---- results
  QString ProtocoloEvento() const { return FProtocoloEvento; }
  QDateTime DtHrRecebimento() const { return FDtHrRecebimento; }
  QString XmlEnvioEvento() const { return FXmlEnvioEvento; }
  QString XmlCompactado;
  QString Danfe;

  // ---- deployment values
  // Address text by which the national environment's event service is recognised.
  QString sPbDominioAmbienteNacional = QStringLiteral("www.nfe.fazenda.gov.br/");
  // Folder of the copies of the requests sent (default: "work" beside the executable).
  QString sPbPastaTrabalho;
  // The workstation's time-zone bias in minutes (UTC minus local time); tests replace it.
  std::function<int()> FusoHorarioLocal = FusoHorarioSistema;

  static int FusoHorarioSistema();
  static QString CpfOuCnpj(const QString& sValor);

private:
  // The time-zone suffix of dhEvento and dhEmi ("-03:00"), empty when there is none.
  QString SufixoFuso() const;
  QString OrgaoRecepcao() const;
  void GuardaCopiaEnvio() const;

  QString FCpfCnpj, FCpfCnpjAutorizado;
  QString FProtocoloEvento;
  QDateTime FDtHrRecebimento;
  QString FXmlEnvioEvento;
};
