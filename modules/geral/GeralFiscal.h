/*
 * Gives client code its tax figures by handing each question to the server half through
 * pPvServidor, which therefore has to be set before a forwarding method is called. The inline
 * methods add no checks, defaults or caching, so the rules for missing rows, special values and
 * errors are those of the server methods. Where one return value is not enough, the caller's
 * variables are passed on by reference and the server writes straight into them. The class
 * declares no fields of its own, so one call leaves nothing here that a later one depends on.
 */
#pragma once
// The fiscal lookups of the general module's client half (TdmGeral, Geral.h): tax code and CFOP,
// CST and substitution, PIS/COFINS, IPI, ICMS and ISSQN figures, the transaction type of another
// dealership, the presence indicator, final consumer and tax-benefit codes, the last purchase
// invoice and the invoice tax adjustments; most forward to the server half.

#include "modules/geral/GeralParte.h"

// The base is virtual, as in TGeralEmail and TGeralDireitos, so a class that joins these parts
// holds a single TParteGeral and all of them reach the same server half. Without virtual, each
// part would bring its own copy.
class TGeralFiscal : public virtual TParteGeral
{
public:
  // Fiscal lookups (forwarded).
  int RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao, int pCodCliente,
                           const QString& NCM, int PIndicadorPresenca)
  {
    return pPvServidor->RetornaCodTributacao(Empresa, Revenda, TipoTransacao, CodTributacao, pCodCliente, NCM,
                                             PIndicadorPresenca);
  }
  // Differs from the overload above by the benefit code in fifth place, which is an output and
  // needs a QString variable. The server half has this variant under another name,
  // RetornaCodTributacaoBenef.
  int RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                           QString& vCodBeneficioFiscal, int pCodCliente, const QString& NCM, int PIndicadorPresenca)
  {
    return pPvServidor->RetornaCodTributacaoBenef(Empresa, Revenda, TipoTransacao, CodTributacao, vCodBeneficioFiscal,
                                                  pCodCliente, NCM, PIndicadorPresenca);
  }
  // The item type is a single character here but a text on the server, hence the QString around
  // it. A null QChar becomes a text of length one, not an empty one.
  int RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente, int Tributacao,
                 QChar TipoItem, const QString& UFForaMunicipio, const QString& NCM, int PIndicadorPresenca,
                 double EndClienteEmissaoNF)
  {
    return pPvServidor->RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, QString(TipoItem),
                                   UFForaMunicipio, NCM, PIndicadorPresenca, EndClienteEmissaoNF);
  }
  // Both bases are pure outputs and are replaced together with the returned tax code.
  int PegaCodTributacaoPeca(const QString& ItemEstoque, const QString& EntradaSaida, double& PBasePis,
                            double& PBaseCofins)
  {
    return pPvServidor->PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, PBasePis, PBaseCofins);
  }
  QString RetornaCodigoCST(int PEmpresa, int PCodTributacao)
  {
    return pPvServidor->RetornaCodigoCST(PEmpresa, PCodTributacao);
  }
  QString RetornaSubstituicao(int PEmpresa, int PCodTributacao)
  {
    return pPvServidor->RetornaSubstituicao(PEmpresa, PCodTributacao);
  }
  // Set the four figures before calling: the server returns without touching them when, for
  // example, the NCM is empty. Unlike in RetornaCFO, the item type is a text here.
  void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                              int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio,
                              const QString& NCM, double& PctPISRefNCM, double& PctCOFINSRefNCM, double& PBasePISNCM,
                              double& PBaseCOFINSNCM)
  {
    pPvServidor->RetornaPctPisPctCofins(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem,
                                        UFForaMunicipio, NCM, PctPISRefNCM, PctCOFINSRefNCM, PBasePISNCM,
                                        PBaseCOFINSNCM);
  }
  // The item is given by its number, while PegaCodTributacaoPeca takes its item as text.
  bool ItemTributaIPI(int PEmpresa, int CodigoInterno) { return pPvServidor->ItemTributaIPI(PEmpresa, CodigoInterno); }
  // The CFOP comes first, before company and dealership. All three are int, so a wrong order still
  // compiles. A -1 for company or dealership means the current one.
  double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda)
  {
    return pPvServidor->BuscaAliquotaICMS(PCfop, pEmpresa, pRevenda);
  }
  // PArredondaISSQN knows "S" and "C"; every other text cuts the value instead of rounding it.
  double ArredondamentoISSQN(const QString& PArredondaISSQN, double PBaseISSQN, double PAliquotaISSQN)
  {
    return pPvServidor->ArredondamentoISSQN(PArredondaISSQN, PBaseISSQN, PAliquotaISSQN);
  }
  // Asked of the server half at each call; no answer is kept here.
  bool UtilizaNovaRefCTCFOP() const { return pPvServidor->UtilizaNovaRefCTCFOP(); }
  QString RetornaTipoTransacao(int pfEmpresa, int pfRevendaOrigem, int pfRevendaDestino,
                               const QString& pfTipoTransacaoOrigem);
  QString RetornaCNPJAPlicacao() const;

  // Presence indicator, final consumer and tax-benefit codes (forwarded).
  void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, const QString& PUFRevenda, int& PIndPres,
                                QString& PConsFinal, bool& PEhZonaFrancaManaus)
  {
    pPvServidor->RetornaIndPresEConsFinal(PEmpresa, PRevenda, PContato, PUFRevenda, PIndPres, PConsFinal,
                                          PEhZonaFrancaManaus);
  }
  bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato)
  {
    return pPvServidor->ExisteIndicadorPresenca(PEmpresa, PRevenda, PContato);
  }
  // Customer and tax code stand side by side as int, in the opposite order to
  // RetornaCodTributacao, where the tax code comes first. Swapped arguments compile without a
  // warning, so check the order when moving a call from one to the other.
  QString RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                   const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                                   int PIndicadorPresenca)
  {
    return pPvServidor->RetornaCodBenefFiscalRBC(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF,
                                                 PNCM, PIndicadorPresenca);
  }
  // Takes the same eight parameters in the same order as RetornaCodBenefFiscalRBC, so the compiler
  // cannot catch a call to the wrong one of the two.
  QString RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                       const QString& pTipoTransacao, const QString& pUF, const QString& PNCM,
                                       int PIndicadorPresenca)
  {
    return pPvServidor->RetornaCodBenefCredPresumido(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao, pUF,
                                                     PNCM, PIndicadorPresenca);
  }
  // The ICMS figures go in by value and cannot change for the caller; only the last two parameters
  // carry results back.
  void CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS, double pValICMS, int PCodFiscal,
                                 double& pAliqICMSEFetiva, double& pValCredPresumido)
  {
    pPvServidor->CalculaValorCredPresumido(pBaseICMS, pAliqICMS, pValICMS, PCodFiscal, pAliqICMSEFetiva,
                                           pValCredPresumido);
  }

  // Last purchase invoice and invoice tax adjustments (forwarded).
  TPacoteDados BuscaUltimaNotaCompra(int PEmpresa, int PRevenda, const QString& PCodigoProduto,
                                     const QString& PTipoProduto, const QDateTime& PDataEntSai)
  {
    return pPvServidor->BuscaUltimaNotaCompra(PEmpresa, PRevenda, PCodigoProduto, PTipoProduto, PDataEntSai);
  }
  void AtualizaTotalOutros(const QString& PNrContato, const QString& PNrNota, const QString& PTransacao,
                           const QString& PSerie, const QStringList& PValores)
  {
    pPvServidor->AtualizaTotalOutros(PNrContato, PNrNota, PTransacao, PSerie, PValores);
  }
  // Input and result are one structure each, so a new figure in them needs no change to this
  // signature.
  TGeral01::TImpostosAjuste CalculaImpostoNFAjuste(const TGeral01::TEntradaAjuste& Entrada)
  {
    return pPvServidor->CalculaImpostoNFAjuste(Entrada);
  }
};
