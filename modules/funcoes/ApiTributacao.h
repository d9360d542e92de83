#pragma once
// The tax-calculation route of the suite's web API ("/api/fiscal/tributacao"): the request and
// answer records of one invoice item's CBS, IBS and IS, the error records, and the client object
// that posts a request and turns every failure into a logged, user-visible message.

#include "db/Marshal.h"
#include "modules/funcoes/ErroApiWeb.h"

#include <memory>
#include <vector>

class TAplicacao;
class TdmGeral;

// One entry of the tax calculation's day log: the time (ddmmyyyyhhnnss) with " Envio: " and the
// first text, then the time with " Erro.: " and the second; secrets and personal data of both
// texts are masked, lSegredos (what the request carried) by their value.
void GravaLogMovimentoImpostos(const QString& sTexto1, const QString& sTexto2, const QString& sArquivo,
                               const QStringList& lSegredos = {});

// One item's request; the keys travel in this order.
class TRequest_RetornaMovimentoImpostos : public TObjetoJson
{
public:
  int Empresa = 0;
  int Revenda = 0;
  QString OrigemDaTabelaImpostos;
  QString RealizaGravacao;
  int Contato = 0;
  // yyyy-mm-ddThh:mm:ss.zzz, local time.
  QString DataMovimentacao;
  int CodigoCliente = 0;
  QString UFCliente;
  QString CodMunicipioCliente;
  int CategoriaCliente = 0;
  QString VeiculoServico;
  QString NCM;
  int ItemEstoque = 0;
  double BaseCalculo = 0;
  QString TipoTransacao;
  int PropostaVeiculo = 0;
  int NegociacaoVeiculo = 0;
  int OrdemItem = 0;
  int NroOs = 0;
  int NroLancamento = 0;
  int NroSolicitacao = 0;
  int NroLancamentoSol = 0;
  double NBSServico = 0;
  double Quantidade = 0;

  QString ClassName() const override { return QStringLiteral("TRequest_RetornaMovimentoImpostos"); }
  void CamposJson(TCamposJson& c) override;
  QString ToJson();
};

// The computed taxes of one item.
class TResponse_GeraMovimentoImpostos : public TObjetoJson
{
public:
  int CstCbsIbs = 0, CodClassifIbsCbs = 0, CstIs = 0, CodClassTribIs = 0;
  double VItemRefTrib = 0, BaseCbsIbs = 0;
  double AliquotaCbs = 0, AliquotaEfetivaCbs = 0, ValorCbs = 0, ValorCbsIsento = 0;
  double AliquotaIbsEstadual = 0, AliquotaEfetivaIbsEstadual = 0, ValorIbsEstadual = 0;
  double AliquotaIbsMunicipal = 0, AliquotaEfetivaIbsMunicipal = 0, ValorIbsMunicipal = 0;
  double ValorIbsIsento = 0;
  double BaseIs = 0, AliquotaIs = 0, ValorIs = 0;
  double ReducaoAliquotaCbs = 0, ReducaoAliquotaIbsMun = 0, ReducaoAliquotaIbsEst = 0;
  double DiferimentoCbs = 0, DiferimentoIbsEstadual = 0, DiferimentoIbsMunicipal = 0;
  double ValorDiferimentoCbs = 0, ValorDiferimentoIbsEstadual = 0, ValorDiferimentoIbsMunicipal = 0;
  int CstReg = 0, ClassifTribReg = 0;
  double AliquotaIbsUfReg = 0, TribIbsUfReg = 0, AliquotaIbsMunReg = 0, TribIbsMunReg = 0, AliquotaCbsReg = 0,
         TribCbsReg = 0;
  double AliquotaIbsUfGov = 0, TribIbsUfGov = 0, AliquotaIbsMunGov = 0, TribIbsMunGov = 0, AliquotaCbsGov = 0,
         TribCbsGov = 0;
  bool EhSuframa = false, EhOrgaoPublico = false;
  int ServidorPublico = 0, TipoEnteGov = 0;
  double PercentualRedutorGov = 0;
  int TipoOperGov = 0;
  bool EhZonaFranca = false, EhPessoaJuridica = false;
  bool EhNullGrupoIs = false, EhNullGrupoRegular = false;
  int IdCstIs = 0, IdCstIbsCbs = 0, IdCstIbsCbsReg = 0;
  QString IdReferenciaCst;
  int CodClassifPresumido = 0;
  double PercentualCredPresIbs = 0, PercentualCredPresCbs = 0, BaseCalculoCredPresumido = 0, ValorCredPresIbs = 0,
         ValorCredPresCbs = 0;
  double ValorEstCredIbs = 0, ValorEstCredCbs = 0;
  QString LogNFChave;

  QString ClassName() const override { return QStringLiteral("TResponse_GeraMovimentoImpostos"); }
  void CamposJson(TCamposJson& c) override;
  // Reads the answer's JSON object; raises EDatabaseError when the text is no JSON object.
  void FromJson(const QString& sJson);
};

// The error records of the route.
struct TNomesErroMovimentoImpostos
{
  static constexpr const char* Linguagem = "TMovimentoImpostos";
  static constexpr const char* Modelo = "TMovimentoImpostosErrorModel";
  static constexpr const char* Erro = "TMovimentoImpostosError";
};
using TMovimentoImpostos = TLinguagemErroApi<TNomesErroMovimentoImpostos>;
using TMovimentoImpostosErrorModel = TModeloErroApi<TNomesErroMovimentoImpostos>;
using TMovimentoImpostosError = TErroApi<TNomesErroMovimentoImpostos>;

// The client of the route, made by its caller for one request. Failures are logged in the day's
// log file and shown: an HTTP error status comes back as the outcome ("... [Erro: <status>]"),
// an empty answer as an empty outcome; no answer at all (no connection, time-out) and a verb
// other than GET and POST end with EOperacaoCancelada after the messages were shown.
class TMovimentoImpostosMetodos : public TObjetoJson
{
public:
  TMovimentoImpostosMetodos(TAplicacao& apl, TdmGeral& geral);

  QString FResponse;
  std::unique_ptr<TMovimentoImpostosError> Error;

  QString BuscaMovimentoImpostos(const QString& PJSONEnvio, const QString& sPfFileLog);

  QString ClassName() const override { return QStringLiteral("TMovimentoImpostosMetodos"); }
  void CamposJson(TCamposJson& c) override;
  QString AsJSON();
  QJsonObject AsJSONObject();
  void AssignFromJSON(const QString& sJson);
  void AssignFromJSON(const QJsonObject& Json);

  // The marker file whose presence in the working folder makes every request and answer logged.
  static QString ArquivoDepuracao() { return QStringLiteral("orvaneFiscal.ini"); }
  // "[Erro 3801] ..." followed by the log file name.
  static QString MensagemErro3801(const QString& sPfFileLog);
  // "[Erro 3800] ..." followed by the 3801 message.
  static QString MensagemErro3800(const QString& sPfFileLog);

private:
  void ExecutaRequisicaoImpostos(const QString& sRota, const QString& sVerbo, const QString& sPfFileLog,
                                 const QString& sCorpo);
  void GravaLogImpostos(const QString& sTexto1, const QString& sTexto2, const QString& sPfFileLog);

  TAplicacao* pPvAplicacao;
  TdmGeral* pPvGeral;
};
