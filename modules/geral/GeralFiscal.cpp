// Fiscal lookups of the general module: tax code and CFOP (general companion library), CST and
// substitution of a tax code, PIS/COFINS of an NCM range, IPI of a part, ICMS and FCP-ST rates,
// ISSQN rounding and the NF-e folders of the dealership. Values are bound, never pasted; texts
// are compared as wide texts, so a value longer than its column finds no row instead of failing.
#include "modules/geral/GeralServer.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"

#include <QDir>

namespace {

// Gives 0 when there is no row and also when the column is null, so a caller cannot tell a missing
// rate from a rate of zero.
double Numero(const std::optional<std::vector<QVariant>>& linha, size_t iColuna = 0)
{
  return linha ? linha->at(iColuna).toDouble() : 0;
}

} // namespace

// Takes the same path as RetornaCodTributacaoBenef and drops the benefit code, so both give the
// same tax code for the same input.
int TdmGeralServer::RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                                         int pCodCliente, const QString& NCM, int PIndicadorPresenca)
{
  QString sBeneficio;
  return RetornaCodTributacaoBenef(Empresa, Revenda, TipoTransacao, CodTributacao, sBeneficio, pCodCliente, NCM,
                                   PIndicadorPresenca);
}

int TdmGeralServer::RetornaCodTributacaoBenef(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                                              QString& vCodBeneficioFiscal, int pCodCliente, const QString& NCM,
                                              int PIndicadorPresenca)
{
  // The callback fills r by reference, and the caller's benefit code is written only after the
  // call has returned. An exception that leaves the call therefore keeps the caller's old text.
  TCodTributacaoGeral01 r;
  ChamaGeral01([&](TGeral01& g, TConexaoGeral01&) {
    r = g.DLL_RetornaCodTributacao(Empresa, Revenda, TipoTransacao, CodTributacao, pCodCliente, NCM, PIndicadorPresenca,
                                   iPvIDSessao);
  });
  vCodBeneficioFiscal = r.sCodBeneficioFiscal;
  return r.iCodTributacao;
}

int TdmGeralServer::RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                               int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio,
                               const QString& NCM, int PIndicadorPresenca, double EndClienteEmissaoNF)
{
  // Stays -1 unless the callback assigns a CFOP, so -1 must not be taken for a real code.
  int iCFOP = -1;
  ChamaGeral01([&](TGeral01& g, TConexaoGeral01&) {
    iCFOP = g.DLL_RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem, UFForaMunicipio, NCM,
                             PIndicadorPresenca, EndClienteEmissaoNF, iPvIDSessao);
  });
  return iCFOP;
}

int TdmGeralServer::PegaCodTributacaoPeca(const QString& ItemEstoque, const QString& EntradaSaida, double& PBasePis,
                                          double& PBaseCofins)
{
  // Tax code and both bases come from one library answer, so they belong together. The bases are
  // outputs only: what the caller had in them is overwritten.
  TBasesPisCofinsGeral01 r;
  ChamaGeral01(
      [&](TGeral01& g, TConexaoGeral01&) { r = g.DLL_PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, iPvIDSessao); });
  PBasePis = r.dBasePis;
  PBaseCofins = r.dBaseCofins;
  return r.iCodTributacao;
}

// Tax codes are kept per company, so no dealership is part of the key.
QString TdmGeralServer::RetornaCodigoCST(int PEmpresa, int PCodTributacao)
{
  return TextoDaLinha(PrimeiraLinha(
      QStringLiteral("select CODIGO_CST from GER_CODIGO_TRIBUTACAO where EMPRESA = :P1 and CODIGO_TRIBUTACAO = :P2"),
      {PEmpresa, PCodTributacao}));
}

QString TdmGeralServer::RetornaSubstituicao(int PEmpresa, int PCodTributacao)
{
  return TextoDaLinha(PrimeiraLinha(
      QStringLiteral("select SUBSTITUICAO from GER_CODIGO_TRIBUTACAO where EMPRESA = :P1 and CODIGO_TRIBUTACAO = :P2"),
      {PEmpresa, PCodTributacao}));
}

// The four figures are written only when the range query is reached. An unknown customer, a
// missing UF or NCM, or item type "S" returns early and leaves them as the caller passed them,
// while a query without a matching row sets them to 0. Callers must give them a starting value.
void TdmGeralServer::RetornaPctPisPctCofins(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao,
                                            int Cliente, int Tributacao, const QString& TipoItem,
                                            const QString& UFForaMunicipio, const QString& NCM, double& PctPISRefNCM,
                                            double& PctCOFINSRefNCM, double& PBasePISNCM, double& PBaseCOFINSNCM)
{
  const auto cliente =
      PrimeiraLinha(QStringLiteral("select UF_ENTREGA, CATEGORIA from FAT_CLIENTE where CLIENTE = :P1"), {Cliente});
  if (!cliente)
    return;
  // The UF is chosen in three steps: UFForaMunicipio wins when filled, then the customer's
  // delivery UF, then the UF parameter. With UF "SP" and a delivery UF "RJ" the result is "RJ";
  // with UFForaMunicipio "MG" as well it is "MG".
  QString sUF = TextoDaLinha(cliente, 0);
  if (sUF.isEmpty())
    sUF = UF;
  if (!UFForaMunicipio.isEmpty())
    sUF = UFForaMunicipio;
  const int iCategoria = cliente->at(1).toInt();
  if (sUF.isEmpty() || NCM.isEmpty() || TipoItem == u"S")
    return;
  // The NCM is bound as a number for the range test below. A text the library refuses raises its
  // own exception type, which is turned into EDatabaseError here, so callers need not know
  // EGeral01.
  qint64 iNCM = 0;
  try {
    iNCM = TGeral01::NCMNumerico(NCM);
  } catch (const EGeral01& e) {
    throw EDatabaseError(e.Mensagem());
  }
  // Both ends of the range count: a row from 84210000 to 84219999 matches 84210000, 84212300 and
  // 84219999. The other columns must match exactly, among them the customer's category read above.
  const auto ref = PrimeiraLinha(
      QStringLiteral("select PCT_PIS, PCT_COFINS, PCT_BASE_PIS, PCT_BASE_COFINS, CODFISCAL_OPERACAO "
                     "from FAT_REF_NCM_COD_TRIB where EMPRESA = :P1 and REVENDA = :P2 "
                     "and :P3 between NCM_INICIAL and NCM_FINAL and TIPO_TRANSACAO = cast(:P4 as varchar(60)) "
                     "and UF = cast(:P5 as varchar(60)) "
                     "and CATEGORIA = :P6 and COD_TRIBUTACAO_ORI = :P7"),
      {Empresa, Revenda, iNCM, TipoTransacao, sUF, iCategoria, Tributacao});
  PctPISRefNCM = Numero(ref, 0);
  PctCOFINSRefNCM = Numero(ref, 1);
  PBasePISNCM = Numero(ref, 2);
  PBaseCOFINSNCM = Numero(ref, 3);
}

// Only an exact "S" answers true; any other stored text means no IPI.
bool TdmGeralServer::ItemTributaIPI(int PEmpresa, int CodigoInterno)
{
  return TextoDaLinha(PrimeiraLinha(
             QStringLiteral("select IPI_VENDA from PEC_ITEM_ESTOQUE where EMPRESA = :P1 and ITEM_ESTOQUE = :P2"),
             {PEmpresa, CodigoInterno})) == u"S";
}

// Here -1 stands for the signed-in company or dealership, each tested by itself: pEmpresa -1 with
// pRevenda 3 looks in dealership 3 of the current company. The result is 0 when no row matches.
double TdmGeralServer::BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda)
{
  const int iEmpresa = pEmpresa == -1 ? pPvAplicacao->Empresa() : pEmpresa;
  const int iRevenda = pRevenda == -1 ? pPvAplicacao->Revenda() : pRevenda;
  return Numero(PrimeiraLinha(QStringLiteral("select ALIQUOTA_ICMS from FAT_CODFISCAL_OPERACAO "
                                             "where EMPRESA = :P1 and REVENDA = :P2 and CODFISCAL_OPERACAO = :P3"),
                              {iEmpresa, iRevenda, PCfop}));
}

// Company and dealership are bound as given; -1 has no special meaning here, unlike in
// BuscaAliquotaICMS. The rate depends on the supplier's UF too, and a missing row gives 0.
double TdmGeralServer::BuscaAliquotaFCPSTARecolher(int pEmpresa, int pRevenda, int PCFOP, const QString& PUFFornecedor)
{
  return Numero(
      PrimeiraLinha(QStringLiteral("select ALIQ_FCP_ST from FAT_CFOP_UF where EMPRESA = :P1 and "
                                   "REVENDA = :P2 and CODFISCAL_OPERACAO = :P3 and UF = cast(:P4 as varchar(60))"),
                    {pEmpresa, pRevenda, PCFOP, PUFFornecedor}));
}

double TdmGeralServer::ArredondamentoISSQN(const QString& PArredondaISSQN, double PBaseISSQN, double PAliquotaISSQN)
{
  // The rate is a percentage: a base of 333.50 at 5 gives 16.675, and the setting then decides
  // what becomes of the last digit. "S" and "C" choose the two roundings; any other text, an empty
  // one included, falls through to the truncation, which gives 16.67.
  const double dValor = PBaseISSQN * PAliquotaISSQN / 100;
  if (PArredondaISSQN == u"S")
    return Arredonda(dValor, -2);
  if (PArredondaISSQN == u"C")
    return ArredondaValor(dValor, 2, 0.00001);
  return TruncaCasasDecimais(2, dValor);
}

// True means that nothing stands in the way of the dealership, not that a folder was found: one
// that does not use NF-e passes without its path being looked at.
bool TdmGeralServer::AchouSchemaNfe()
{
  const auto linha = PrimeiraLinha(
      QStringLiteral("select USA_NFE, PATH_SCHEMA_NFE from GER_REVENDA where EMPRESA = :P1 and REVENDA = :P2"),
      {pPvAplicacao->Empresa(), pPvAplicacao->Revenda()});
  if (TextoDaLinha(linha, 0) != u"S")
    return true;
  const QString sPasta = TextoDaLinha(linha, 1);
  return !sPasta.isEmpty() && QDir(sPasta).exists();
}

// When the result is false, pPasta holds the configured folder for the caller's message; an empty
// text then means that none is configured.
bool TdmGeralServer::AchouDirNFe(QString& pPasta)
{
  // Cleared first, so a true result never leaves a folder name from an earlier call behind.
  pPasta.clear();
  const auto linha = PrimeiraLinha(
      QStringLiteral("select USA_NFE, PASTA_NFE_EMITIDA from GER_REVENDA where EMPRESA = :P1 and REVENDA = :P2"),
      {pPvAplicacao->Empresa(), pPvAplicacao->Revenda()});
  if (TextoDaLinha(linha, 0) != u"S")
    return true;
  const QString sPasta = TextoDaLinha(linha, 1);
  if (!sPasta.isEmpty() && QDir(sPasta).exists())
    return true;
  pPasta = sPasta;
  return false;
}
