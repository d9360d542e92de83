#pragma once
// The service objects: one class per exchange with the fiscal services, each calling one
// operation of the fiscal library (TNfeObjeto, TrovDmsNfeCon.h), and the routines of the
// availability check.
//
//     TDistribuicaoDFe dist(pBiblioteca);
//     dist.SetultNSU(iNSU);
//     dist.SetCnpj(apl.CNPJ());
//     dist.SeturlDistribuicaoDFe(apl.WsNfeDistribuicaoDFe());
//     ...                                  // environment, state, certificate, kind, version
//     if (dist.Executa() && dist.Status() == u"138")
//       Processa(dist.XmlRetorno());       // the retDistDFeInt answer

#include "fiscal/services/Evento.h"
#include "fiscal/services/Inutilizacao.h"
#include "fiscal/services/NfeObjeto.h"

#include <QDateTime>

class TConsultaBanco;

// Query of one document by its access key.
class TConsultaNFe : public TNfeObjeto
{
public:
  using TNfeObjeto::TNfeObjeto;
  bool Executa();

  QString Protocolo() const { return FProtocolo; }
  QString ChaveNfe() const { return FChaveNfe; }
  void SetChaveNfe(const QString& Valor) { FChaveNfe = Valor; }
  QDateTime DtHrProcessamento() const { return FDtHrProcessamento; }
  QString UrlConsultaNfe() const { return FUrlConsultaNfe; }
  void SetUrlConsultaNfe(const QString& Valor) { FUrlConsultaNfe = Valor; }
  QString UrlDanfe() const { return FUrlDanfe; }
  void SetUrlDanfe(const QString& Valor) { FUrlDanfe = Valor; }
  QString XmlCompactado() const { return FXmlCompactado; }
  void SetXmlCompactado(const QString& Valor) { FXmlCompactado = Valor; }
  QString Danfe() const { return FDanfe; }
  void SetDanfe(const QString& Valor) { FDanfe = Valor; }
  QString nCFe() const { return FnCFe; }
  void SetnCFe(const QString& Valor) { FnCFe = Valor; }
  QString nSerieSAT() const { return FnSerieSAT; }
  void SetnSerieSAT(const QString& Valor) { FnSerieSAT = Valor; }

private:
  QString FProtocolo, FChaveNfe, FUrlConsultaNfe, FUrlDanfe, FXmlCompactado, FDanfe, FnCFe, FnSerieSAT;
  QDateTime FDtHrProcessamento;
};

// Status of the authoriser's service: True only for a status of exactly 3 characters that does
// not begin with "9".
class TConsultaServico : public TNfeObjeto
{
public:
  using TNfeObjeto::TNfeObjeto;
  bool Executa();

  QString UrlConsultaServico() const { return FUrlConsultaServico; }
  void SetUrlConsultaServico(const QString& Valor) { FUrlConsultaServico = Valor; }

private:
  QString FUrlConsultaServico;
};

// NF-e distribution after the last NSU received (Executa), or the alternative distribution
// call (ExecutaVarn), which answers False for "null" without reading anything.
class TDistribuicaoDFe : public TNfeObjeto
{
public:
  using TNfeObjeto::TNfeObjeto;
  bool Executa();
  bool ExecutaVarn();

  qint64 ultNSU() const { return FultNSU; }
  void SetultNSU(qint64 Valor) { FultNSU = Valor; }
  QString urlDistribuicaoDFe() const { return FurlDistribuicaoDFe; }
  void SeturlDistribuicaoDFe(const QString& Valor) { FurlDistribuicaoDFe = Valor; }
  int VarnEmpresa() const { return FVarnEmpresa; }
  void SetVarnEmpresa(int Valor) { FVarnEmpresa = Valor; }
  int VarnRevenda() const { return FVarnRevenda; }
  void SetVarnRevenda(int Valor) { FVarnRevenda = Valor; }
  QString VarnCorpoJson() const { return FVarnCorpoJson; }
  void SetVarnCorpoJson(const QString& Valor) { FVarnCorpoJson = Valor; }

private:
  qint64 FultNSU = 0;
  QString FurlDistribuicaoDFe;
  int FVarnEmpresa = 0;
  int FVarnRevenda = 0;
  QString FVarnCorpoJson;
};

// CT-e distribution after the last NSU received.
class TDistribuicaoCTe : public TNfeObjeto
{
public:
  using TNfeObjeto::TNfeObjeto;
  bool Executa();

  qint64 ultNSU() const { return FultNSU; }
  void SetultNSU(qint64 Valor) { FultNSU = Valor; }
  QString urlDistribuicaoCTe() const { return FurlDistribuicaoCTe; }
  void SeturlDistribuicaoCTe(const QString& Valor) { FurlDistribuicaoCTe = Valor; }

private:
  qint64 FultNSU = 0;
  QString FurlDistribuicaoCTe;
};

// Card payment start of an MF-e sale at the fiscal integrator: True when the integrator
// handed back a client reference. The answer text is kept in XmlRetorno, unread.
class TIniciaVendaVexaSat : public TNfeObjeto
{
public:
  using TNfeObjeto::TNfeObjeto;
  bool Executa();

  QString ChaveRequisicao, Estabelecimento, SerialPos;
  // This object's own CNPJ, as given (the inherited one is padded).
  QString CnpjVenda;
  double IcmsBase = 0;
  double ValorTotalVenda = 0;
  QString HabilitarMultiplosPagamentos, HabilitarControleAntiFraude, CodigoMoeda, EmitirCupomNFCE, OrigemPagamento;
  QString UrlServico;
  QString IdPagamento() const { return FIdPagamento; }
  QString IdReferenciaClient() const { return FIdReferenciaClient; }

private:
  QString FIdPagamento, FIdReferenciaClient;
};

// Conciliation query of an MF-e coupon: True when the integrator answered something.
class TConciliarCFeMFE : public TNfeObjeto
{
public:
  using TNfeObjeto::TNfeObjeto;
  bool Executa();

  QString UrlGetConciliacao;
  QString Chave;
  QString Retorno;
};

// DANFE print settings of a dealership (GER_REVENDA.LOGOMARCA and USAR_4DECIMAIS_PECAS), read
// once on creation through the given query route; no row leaves the logo empty and the flag off.
class TImprimeDanfe
{
public:
  TImprimeDanfe(int PEmpresa, int PRevenda, TConsultaBanco& PConexao, const QString& PChaveNfe);

  QString Logotipo() const { return FLogotipo; }
  // Never filled.
  QString MarcaDagua() const { return QString(); }
  bool Utiliza4DecimaisPecas() const { return FUtiliza4DecimaisPecas; }
  int Empresa() const { return FEmpresa; }
  int Revenda() const { return FRevenda; }
  QString ChaveNfe() const { return FChaveNfe; }

private:
  int FEmpresa;
  int FRevenda;
  QString FChaveNfe;
  QString FLogotipo;
  bool FUtiliza4DecimaisPecas = false;
};

// True when the library answers "S" for the kind of integration and its service address; a
// failing call answers False with "Erro ao executar módulo [TrovDmsNfeCon]: " + its message.
bool VerificaAcessoInternet(const QString& sTipoUtilizacao, const QString& sWsIntegracao, QString& sMensagem,
                            std::shared_ptr<ITrovDmsNfeCon> pBiblioteca = BibliotecaNfeConPadrao());

// Status of the authoriser's service through a TConsultaServico; its status and reason are
// handed back whatever the result.
void ConsultaStatusServico(const QString& sVersao, const QString& sUrlStatus, int iAmbiente, int iCodigoUF,
                           const QString& sWsIntegracao, const QString& sCnpj, const QString& sCertificado,
                           const QString& sPathCertificado, const QString& sPasswordCertificado,
                           const QString& sTipoUtilizacao, QString& sStatus, QString& sMotivo,
                           std::shared_ptr<ITrovDmsNfeCon> pBiblioteca = BibliotecaNfeConPadrao());
