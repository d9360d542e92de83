#pragma once
// The fiscal web services of the general-functions server module: the dealership's NF-e
// settings and the availability check of the services, and the download of the NF-e and CT-e
// documents addressed to the dealership from the national distribution services into
// FAT_NFE_DOWNLOAD and FAT_XMLNFE_RECEBIDO (the table the invoice tax updater reads).
// TdmFuncoesGeraisServer owns one and forwards its operations of the same names.
//
// The download, per call: the documents after the stored NSU (GER_NUMERADOR 'ULTIMO_NSU' /
// 'FAT_NFE_DOWNLOAD' or 'FAT_CTE_DOWNLOAD' of the company and dealership) are asked once; with
// the status "138" each docZip of the batch is unpacked and filtered, and each document's rows
// are written together with the NSU it reaches, in one transaction (joining the caller's when
// one is open). A document that cannot be unpacked or read stops the batch before it: nothing
// of it is stored and the NSU stays on the previous one, so the next call asks for it again.
// XML_NOTA holds the document exactly as received (its UTF-8 text); CT-e rows carry
// CONHECIMENTO_FRETE 'S' and NF-e rows 'N'.

#include "fiscal/services/TrovDmsNfeCon.h"

#include <QString>

#include <memory>

class TAplicacao;
class TdmConexao;
class TdmGeralServer;
class TDBXCallback;

class TServicosFiscais
{
public:
  TServicosFiscais(TAplicacao& apl, TdmConexao& con, TdmGeralServer& geral,
                   std::shared_ptr<ITrovDmsNfeCon> pBiblioteca = BibliotecaNfeConPadrao());

  // The 8-digit CNPJ root of the test dealerships: a dealership whose CNPJ begins with it
  // always gets the homologation addresses. A deployment value.
  QString sPbRaizCnpjTeste = QStringLiteral("99999999");

  // ---- settings and availability
  // Loads the dealership's NF-e settings and service addresses into the application object.
  // pTipoNota: "NFe", "NFCe" or "CFe". Database errors raise.
  void CarregaParamNfeRevenda(int pEmpresa, int pRevenda, const QString& pTipoNota);
  // Loads the settings, then checks the middleware (NFC-e), the internet and the authoriser's
  // status; False when the services may not be used, with the status and its text.
  bool VerificaServidoNFeZEP(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE,
                             bool pEmissaoNfe, const QString& pTipoNota);

  // ---- download
  // One request of the documents after the stored NSU (pNSU other than 0 replaces it for this
  // request); pCNPJ is the CNPJ the filters compare with (empty: the dealership's). pStatus and
  // pMotivo receive the service's status and reason. False when the request failed (the
  // library's "9..." status) or a document of the batch could not be read (pMotivo then says
  // which); database errors raise after pStatus and pMotivo were set.
  bool DistribuicaoDFe(int pEmpresa, int pRevenda, int pNSU, TDBXCallback* cbPfMensagem, QString& pStatus,
                       QString& pMotivo, const QString& pCNPJ);
  bool DistribuicaoCTe(int pEmpresa, int pRevenda, int pNSU, TDBXCallback* cbPfMensagem, QString& pStatus,
                       QString& pMotivo, const QString& pCNPJ);

  std::shared_ptr<ITrovDmsNfeCon> Biblioteca() const { return pPvBiblioteca; }

private:
  enum class TDocumentos { NFe, CTe };
  struct TLote;
  bool Distribui(TDocumentos tipo, int pEmpresa, int pRevenda, int pNSU, QString& pStatus, QString& pMotivo,
                 const QString& pCNPJ);
  qint64 LeUltimoNSU(int pEmpresa, int pRevenda, const QString& sTabela);
  // Runs the batch; an empty text when it went through, else why it stopped.
  QString ProcessaLote(TDocumentos tipo, const QString& sResposta, TLote& lote);
  // Status of the middleware probe and its reason.
  QString ConsultaStatusNfceTeste(QString& sMotivo);

  TAplicacao& aplPv;
  TdmConexao& conPv;
  TdmGeralServer& geralPv;
  std::shared_ptr<ITrovDmsNfeCon> pPvBiblioteca;
};
