#pragma once
// Parts with two tax regimes: the records of the suite's web API that keeps the entry batches
// ("/Pecas/PecPecaDuasTributacoes/..."), its client with the process log and the error files,
// and the web consultation screen of the batches.

#include "db/Marshal.h"
#include "modules/funcoes/ErroApiWeb.h"

#include <memory>
#include <vector>

class TAplicacao;
class TdmGeral;

// Date-times of these records travel as text yyyy-mm-ddThh:mm:ss.zzz; an empty one as the
// platform's day zero.
class TRegistroBitributacao : public TObjetoJson
{
protected:
  static void CampoDataHora(TCamposJson& c, const QString& sNome, QDateTime& dt);
};

// An entry invoice.
class TNFRequest_bitributacao : public TRegistroBitributacao
{
public:
  int Empresa = 0;
  int Revenda = 0;
  double NumeroNotaFiscal = 0;
  QString SerieNotaFiscal;
  QString TipoTransacao;
  int Contador = 0;
  QString TipoAtendimento;
  QString StatusBitributacao;
  QDateTime DataEmissaoInicio;
  QDateTime DataEmissaoFim;

  QString ClassName() const override { return QStringLiteral("TNFRequest_bitributacao"); }
  void CamposJson(TCamposJson& c) override;
  QString ToJson();
};

// One batch.
class TPecPecaDuasTributacoes : public TRegistroBitributacao
{
public:
  int Empresa = 0, Revenda = 0, ItemEstoque = 0;
  QString ItemEstoquePublico;
  QDateTime DataHoraEntradaSaida;
  QString OperacaoEntradaSaida, TipoOperacao;
  QDateTime DataHoraDocumento;
  int NumeroNotaFiscal = 0;
  QString SerieNotaFiscal, TipoTransacao;
  int Contador = 0, OrdemItemNf = 0;
  QString CodigoFci, NfeChaveAcesso;
  double AliquotaIcms = 0, AliquotaIcmsRetido = 0;
  int CodigoTributacaoItem = 0, CodigoFiscalOperacao = 0;
  double QuantidadeNota = 0, QuantidadeSaldo = 0;
  QString Status;

  QString ClassName() const override { return QStringLiteral("TPecPecaDuasTributacoes"); }
  void CamposJson(TCamposJson& c) override;
};

// A pending invoice.
class TNotasPendentes : public TRegistroBitributacao
{
public:
  int Empresa = 0, Revenda = 0, NumeroNotaFiscal = 0;
  QString SerieNotaFiscal, TipoTransacao;
  int Contador = 0;
  QDateTime DataEntradaSaida;
  QString TipoAtendimento, TipoNota, SubTipoTransacao, StatusBitributacao;

  QString ClassName() const override { return QStringLiteral("TNotasPendentes"); }
  void CamposJson(TCamposJson& c) override;
};

// The answer of the routes (Codigo 0: success).
class TRetornoBitributacao : public TObjetoJson
{
public:
  int Codigo = 0;
  QString Mensagem;
  std::vector<TPecPecaDuasTributacoes> ItensNota;
  std::vector<TPecPecaDuasTributacoes> ItensNotaEntradaReferenciada;
  bool PermiteCancelarExcluirNota = false;
  std::vector<TPecPecaDuasTributacoes> ItensComMovimentacao;
  std::vector<TNotasPendentes> NotasPendentes;

  QString ClassName() const override { return QStringLiteral("TRetornoBitributacao"); }
  void CamposJson(TCamposJson& c) override;
  // Reads an answer; raises EDatabaseError when the text is no JSON object.
  void FromJson(const QString& sJson);
};

// A workshop order ("O") or budget line.
class TNFRequest_Bitrib_Oficina : public TObjetoJson
{
public:
  int Empresa = 0, Revenda = 0, Contato = 0, NroDocumento = 0, NroSolicitacao = 0, NroLancamento = 0;
  QString TipoAtendimento;
  QString AtendimentoVemDaOS;

  QString ClassName() const override { return QStringLiteral("TNFRequest_Bitrib_Oficina"); }
  void CamposJson(TCamposJson& c) override;
};

// Filters of the consultation screen: -1 in the integers is no filter.
class TFiltrosConsultaMovimentoBiTributacao : public TRegistroBitributacao
{
public:
  TFiltrosConsultaMovimentoBiTributacao(int iEmpresa, int iRevenda) : Empresa(iEmpresa), Revenda(iRevenda) {}
  int Empresa = 0, Revenda = 0, NumeroNotaFiscal = -1;
  QString SerieNotaFiscal, TipoTransacao;
  int Contador = -1, ItemEstoque = -1;
  QString ItemEstoquePublico, ItemDescricao;
  QDateTime DataInicial, DataFinal;

  QString ClassName() const override { return QStringLiteral("TFiltrosConsultaMovimentoBiTributacao"); }
  void CamposJson(TCamposJson& c) override;
};

// The error records of the routes.
struct TNomesErroBitributacao
{
  static constexpr const char* Linguagem = "TBitributacaoLanguage";
  static constexpr const char* Modelo = "TBitributacaoErrorModel";
  static constexpr const char* Erro = "TBitributacaoError";
};
using TBitributacaoLanguage = TLinguagemErroApi<TNomesErroBitributacao>;
using TBitributacaoErrorModel = TModeloErroApi<TNomesErroBitributacao>;
using TBitributacaoError = TErroApi<TNomesErroBitributacao>;

// The folder of the two-tax-regime logs: the dealership's file folder (the program's folder when
// it has none). The process log is "LogProcessoBitributacao.txt" there and the error files go to
// its "BitributacaoErrors" folder.
QString PastaLogBitributacao(TAplicacao& apl, TdmGeral& geral);
// One line of the process log (time stamp, the label, the text), secrets and personal data masked,
// lSegredos (what a request carried) by their value. A line the log refuses is answered with its
// refusal (MensagemGravacao), empty when it was written: the work it records goes on either way.
QString GravaLogBitributacao(const QString& sPasta, const QString& sRotulo, const QString& sTexto,
                             const QStringList& lSegredos = {});

// The client of the routes, made by its caller. A request never raises: every failure is logged
// (process log and an error file) and becomes an outcome beginning with "Código Erro:"; only
// failures without an HTTP status show a warning.
class TBitributacaoMetodos : public TObjetoJson
{
public:
  TBitributacaoMetodos(TAplicacao& apl, TdmGeral& geral);

  QString FResponse;
  std::unique_ptr<TBitributacaoError> Error;

  QString ExclusaoNotaEntrada(const QString& PJSONEnvio);
  QString GravaNotaPecPecaDuasTributacoes(const QString& PJSONEnvio);
  QString PermiteCancelarExcluirNotaPecPecaDuasTributacoes(const QString& PJSONEnvio);
  QString CancelaNotaPecPecaDuasTributacoes(const QString& PJSONEnvio);
  QString ReprocessaNotasPendentes(const QString& PJSONEnvio);
  QString SelecionaNotaBiTributacoesPendetes(const QString& PJSONEnvio);
  // Posts nothing.
  QString ChamaGravaOSOfiPecaDuasTributacoes(const QString& PJSONEnvio);

  // Batch balances of the general module, same parameters and results.
  void SomaQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                            const QString& SerieNotaFiscal, const QString& TipoTransacao, int Contador,
                                            int ItemEstoque, int OrdemItemNf, double quantidadeDevolvida);
  void SubtraiQuantidadePecPecaDuasTributacoes(int Empresa, int Revenda, int NumeroNotaFiscal,
                                               const QString& SerieNotaFiscal, const QString& TipoTransacao,
                                               int Contador, int ItemEstoque, int OrdemItemNf,
                                               double quantidadeUtilizada);
  bool DevolveItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento, double Quantidade);
  bool ExclusaoItemOS(int Empresa, int Revenda, int Contato, int NroSolicitacao, int NroLancamento);
  bool Orcamento_OperacoesNaPecPecaDuasTrib(int Empresa, int Revenda, int Contato, int NroOrcamento, int NroSolicitacao,
                                            int NroLancamento, int ItemEstoque, const QString& TipoOperacao);
  // Opens the web consultation of the batches in the browser, signed in by a short-lived token
  // of the web API (the password is not put into the browser's command line).
  void AbreTelaExternaConsultaMovimentoBiTributacao(TFiltrosConsultaMovimentoBiTributacao& Filtros);

  QString ClassName() const override { return QStringLiteral("TBitributacaoMetodos"); }
  void CamposJson(TCamposJson& c) override;
  QString AsJSON();
  QJsonObject AsJSONObject();
  void AssignFromJSON(const QString& sJson);
  void AssignFromJSON(const QJsonObject& Json);

  // The folder of the logs of this client (PastaLogBitributacao when made).
  QString sPbPastaLog;
  // Why the process log did not take the outcome of the last request (MensagemGravacao); empty
  // when it did.
  QString sPbLogRecusado;

private:
  QString ExecutaRequisicaoBitributacao(const QString& sRota, const QString& sVerbo, const QString& sCorpo);
  void GravaArquivoErroBitributacao(const QString& sEnviado, const QString& sErro);
  static QString GeraGuidSemChaves();

  TAplicacao* pPvAplicacao;
  TdmGeral* pPvGeral;
};
