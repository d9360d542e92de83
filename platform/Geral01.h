#pragma once
// Our own general companion library, the suite's VQGeral01: numbering from GER_NUMERADOR, the
// database clock, internal messages in GER_MENSAGEM, and the tax-code and CFOP rules read from
// the dealer's reference tables. The general data module calls it after handing it the
// application object and the connection (DLL_AtualizaTAplicacaoGeral01) for its session id.
//
// Tax-code and CFOP rule (one rule, shared by the invoice updater and the tax rules):
//   1. The operation's state and customer category come from the customer (FAT_CLIENTE):
//      UF_ENTREGA when filled, else the state the caller gives (for the tax code, which has
//      none, the dealership's GER_REVENDA.UF); a filled out-of-town state wins over both.
//      A missing customer gives category 0.
//   2. With an NCM (digits, dots allowed) and an item that is not a service, the NCM reference
//      FAT_REF_NCM_COD_TRIB row of the company, dealership, transaction type, state, category
//      and origin tax code (COD_TRIBUTACAO_ORI) whose range NCM_INICIAL..NCM_FINAL holds the
//      NCM decides: COD_TRIBUTACAO_DEST and COD_BENEF_FISCAL_RBC for the tax code,
//      CODFISCAL_OPERACAO for the CFOP (a null column does not decide).
//   3. Otherwise the CFOP reference FAT_REF_CODIGO_FISCAL row of the same keys
//      (CODIGO_TRIBUTACAO_ORI) decides: CODIGO_TRIBUTACAO with COD_BENEF_FISCAL_RBC, and
//      CODFISCAL_OPERACAO.
//   4. Without a rule the tax code is the one given (no benefit code) and the CFOP is -1.
// The presence indicator and the customer's invoice address take no part in this rule.

#include "platform/Geral01Contexto.h"

// Version of this library; the database versions it fits follow VersaoBDCompativel.
inline constexpr const char* VersaoGeral01Padrao = "2025.01.1";

struct TCodTributacaoGeral01
{
  int iCodTributacao = 0;
  QString sCodBeneficioFiscal;
};

struct TBasesPisCofinsGeral01
{
  int iCodTributacao = 0;
  double dBasePis = 0;
  double dBaseCofins = 0;
};

class TGeral01
{
public:
  explicit TGeral01(QString sVersao = QString::fromLatin1(VersaoGeral01Padrao));

  // Session: opens it when the library fits the database version.
  bool DLL_InicializaGeral01(const QString& sVersaoBD, int iIDSessao);
  QString DLL_VersaoGeral01() const { return sessoesPv.Versao(); }
  void DLL_FinalizaGeral01(int iIDSessao);
  // Hands the library the application and the connection for the calls that follow.
  void DLL_AtualizaTAplicacaoGeral01(const TAplicacaoGeral01& aplicacao, TConexaoGeral01& conexao, int iIDSessao);

  // Takes iIncremento numbers of the counter (company, dealership, table, column) and answers
  // the first of them; a counter not yet in GER_NUMERADOR starts at 1. Safe between
  // connections: the counter row is locked by the update that takes the numbers.
  // A failure is told through the callback ("mtError#$#...") and answers -1.
  int DLL_BuscaProximoNumero(int iEmpresa, int iRevenda, const QString& sTabela, const QString& sCampo,
                             const TCallbackGeral01& cbMensagem, int iIncremento, const QString& sBancoDados,
                             int iVersaoSQLServer, int iIDSessao);
  // The same on the caller's connection and inside its transaction; a failure throws EGeral01.
  int DLL_BuscaProximoNumeroTran(TConexaoGeral01& conexao, int iEmpresa, int iRevenda, const QString& sTabela,
                                 const QString& sCampo, int iIncremento, const QString& sBancoDados,
                                 int iVersaoSQLServer, int iIDSessao);

  QDateTime DLL_DataHoraBD(bool bDataBanco, bool bFusoHorario, int iIDSessao);
  // One unread GER_MENSAGEM row from the sender to the recipient, stamped with the application
  // clock (moved on by a millisecond while that instant is taken for the pair).
  void DLL_GravaMensagem(int iUsuarioOrigem, int iUsuarioDestino, const QString& sAssunto, const QString& sMensagem,
                         int iIDSessao);

  // Tax code and CFOP by the rule above.
  TCodTributacaoGeral01 DLL_RetornaCodTributacao(int iEmpresa, int iRevenda, const QString& sTipoTransacao,
                                                 int iCodTributacao, int iCodCliente, const QString& sNCM,
                                                 int iIndicadorPresenca, int iIDSessao);
  int DLL_RetornaCFO(int iEmpresa, int iRevenda, const QString& sUF, const QString& sTipoTransacao, int iCliente,
                     int iTributacao, const QString& sTipoItem, const QString& sUFForaMunicipio, const QString& sNCM,
                     int iIndicadorPresenca, double dEndClienteEmissaoNF, int iIDSessao);
  // The stock part's entry ("E") or exit (anything else) tax code, with its PIS and COFINS
  // base percentages (PEC_ITEM_ESTOQUE of the current company); all 0 for an unknown part.
  TBasesPisCofinsGeral01 DLL_PegaCodTributacaoPeca(const QString& sItemEstoque, const QString& sEntradaSaida,
                                                   int iIDSessao);

  // ICMS, ICMS-ST, PIS and COFINS of an item of an invoice adjustment (rule in Geral01Ajuste.cpp).
  struct TEntradaAjuste
  {
    int iCodTributacao = 0;
    int iCodFiscalOperacao = 0;
    double dMargemLucro = 0;
    double dValorItem = 0;
    bool bEstPecasST = false;
    QString sEntradaSaida;
    QString sCalculaPisCofins;
    double dPctPis = 0;
    double dPctCofins = 0;
    double dPercentPis = 0;
    double dPercentCofins = 0;
  };
  struct TImpostosAjuste
  {
    double dBaseICMS = 0, dAliqICMS = 0, dValorICMS = 0, dIsento = 0, dOutros = 0;
    double dBaseICMSRet = 0, dValorICMSRet = 0;
    double dBaseICMSOutros = 0, dAliqICMSOutros = 0, dValorICMSOutros = 0;
    double dBasePis = 0, dValorPis = 0, dBaseCofins = 0, dValorCofins = 0;
  };
  TImpostosAjuste DLL_CalculaImpostoNFAjuste(const TEntradaAjuste& e, int iIDSessao);
  // Replacement cost of a part: its public price less the purchase discount of its discount
  // group (PEC_GRUPO_DESCONTO.PCT_DESCONTO), to the cent; 0 for an unknown part.
  double DLL_CalculaCustoReposicao(int iEmpresa, int iRevenda, int iItem, int iIDSessao);
  // Records a post-sale contact: a new CAC_CONTATO row (number from the counter CONTATO of
  // CAC_CONTATO, ORIGEM 'P', open) for the customer, linked from the contact it follows.
  void DLL_GravaContatoPosVenda(int iEmpresa, int iRevenda, int iCliente, int iContato, int iUsuario,
                                const QString& sTipo, const QString& sBanco, const QString& sTipoServicoOS,
                                const QString& sTipoVeiculo, const QString& sChassi, int iIDSessao);

  // An NCM as the reference tables hold it: the digits of a text that may carry dots;
  // 0 for an empty text. Throws EGeral01 for any other text.
  static qint64 NCMNumerico(const QString& sNCM);

private:
  TSessaoGeral01& Sessao(int iIDSessao) { return sessoesPv.Sessao(iIDSessao); }

  // Takes the numbers inside the transaction already open and answers the first.
  static qint64 TomaNumeros(const QSqlDatabase& db, int iEmpresa, int iRevenda, const QString& sTabela,
                            const QString& sCampo, int iIncremento);
  int ProximoNumero(TConexaoGeral01& conexao, int iEmpresa, int iRevenda, const QString& sTabela, const QString& sCampo,
                    int iIncremento);
  struct TReferencia;
  static QString ComandoCliente();
  static QString ComandoRevenda();
  static QString ComandoReferencia(bool bComNCM);
  TReferencia BuscaReferencia(TConexaoGeral01& conexao, int iEmpresa, int iRevenda, const QString& sUF,
                              const QString& sTipoTransacao, int iCliente, int iCodTributacao,
                              const QString& sUFForaMunicipio, const QString& sNCM, bool bUsaNCM);

  TSessoesGeral01 sessoesPv;
  // The lookups of the tax-code and CFOP rule, run through the connection, which keeps them
  // prepared (TConexaoGeral01::ExecutaMantido).
  const QString sPvComandoCliente;
  const QString sPvComandoRevenda;
  const QString sPvComandoReferenciaCFOP;
  const QString sPvComandoReferenciaNCM;
};
