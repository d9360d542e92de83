// Integer digits that the NF-e layouts (2.00, 3.10, 4.00 and its tax-reform groups) allow in
// each decimal element: the published schemas' TDec_IIDD types, the widest one where an element
// name has more than one type.
#include "fiscal/model/ConversaoLeitor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace {
// A row pairs an element name with the largest count of digits its value may have before the
// decimal point. Rows may stand in any order, because lookups go through PorHash, but a name must
// appear once: with two rows of one name, the sort would decide which is found.
struct TLimiteDecimal
{
  // Compared byte for byte, so case matters: "vBC" is found and "vbc" is not.
  const char* sElemento;
  // Above zero in every row, which leaves 0 free to mean an unknown element in
  // DigitosInteirosDoLayout.
  int nInteiros;
};

// clang-format off
constexpr TLimiteDecimal Limites[] = {
    {"adRemCBS", 3},  {"adRemCBSRet", 3},  {"adRemCBSReten", 3},  {"adRemIBS", 3},  {"adRemIBSRet", 3},
    {"adRemIBSReten", 3},  {"adRemICMS", 3},  {"adRemICMSDif", 3},  {"adRemICMSRet", 3},  {"adRemICMSReten", 3},
    {"pAliqCBS", 3},  {"pAliqEfet", 3},  {"pAliqEfetRegCBS", 3},  {"pAliqEfetRegIBSMun", 3},
    {"pAliqEfetRegIBSUF", 3},  {"pAliqIBSMun", 3},  {"pAliqIBSUF", 3},  {"pBCOp", 3},  {"pBio", 3},  {"pCBS", 3},
    {"pCOFINS", 3},  {"pCredPres", 3},  {"pCredPresumido", 3},  {"pCredSN", 3},  {"pDevol", 3},  {"pDif", 3},
    {"pDifCBS", 3},  {"pDifIBS", 3},  {"pFCP", 3},  {"pFCPDif", 3},  {"pFCPST", 3},  {"pFCPSTRet", 3},
    {"pFCPUFDest", 3},  {"pGLP", 3},  {"pGNi", 3},  {"pGNn", 3},  {"pIBSMun", 3},  {"pIBSUF", 3},  {"pICMS", 3},
    {"pICMSEfet", 3},  {"pICMSInterPart", 3},  {"pICMSRet", 3},  {"pICMSST", 3},  {"pICMSUFDest", 3},  {"pIPI", 3},
    {"pIS", 3},  {"pISEspec", 3},  {"pMVAST", 3},  {"pMixGN", 2},  {"pOrig", 3},  {"pPIS", 3},  {"pRedAdRem", 3},
    {"pRedAliq", 3},  {"pRedBC", 3},  {"pRedBCEfet", 3},  {"pRedBCST", 3},  {"pRedutor", 3},  {"pST", 3},
    {"pesoB", 12},  {"pesoL", 12},  {"qBCMono", 13},  {"qBCMonoDif", 11},  {"qBCMonoRet", 13},  {"qBCMonoReten", 13},
    {"qBCProd", 12},  {"qCom", 11},  {"qExport", 11},  {"qLote", 8},  {"qTemp", 12},  {"qTotAnt", 11},
    {"qTotGer", 11},  {"qTotMes", 11},  {"qTrib", 11},  {"qUnid", 12},  {"qVolEmb", 8},  {"qtde", 11},
    {"vAFRMM", 13},  {"vAliq", 3},  {"vAliqProd", 11},  {"vBC", 13},  {"vBCCredPres", 13},  {"vBCEfet", 13},
    {"vBCFCP", 13},  {"vBCFCPST", 13},  {"vBCFCPSTRet", 13},  {"vBCFCPUFDest", 13},  {"vBCIBSCBS", 13},
    {"vBCIRRF", 13},  {"vBCIS", 13},  {"vBCRet", 13},  {"vBCRetPrev", 13},  {"vBCST", 13},  {"vBCSTDest", 13},
    {"vBCSTRet", 13},  {"vBCUFDest", 13},  {"vCBS", 13},  {"vCBSEstCred", 13},  {"vCBSMono", 13},
    {"vCBSMonoDif", 13},  {"vCBSMonoRet", 13},  {"vCBSMonoReten", 13},  {"vCIDE", 13},  {"vCOFINS", 13},
    {"vCredICMSSN", 13},  {"vCredPres", 13},  {"vCredPresCondSus", 13},  {"vCredPresIBSZFM", 13},
    {"vCredPresumido", 13},  {"vDAR", 13},  {"vDed", 13},  {"vDeducao", 13},  {"vDesc", 13},  {"vDescCond", 13},
    {"vDescDI", 13},  {"vDescIncond", 13},  {"vDespAdu", 13},  {"vDevTrib", 13},  {"vDif", 13},  {"vDup", 13},
    {"vEncFin", 12},  {"vEncIni", 12},  {"vFCP", 13},  {"vFCPDif", 13},  {"vFCPEfet", 13},  {"vFCPST", 13},
    {"vFCPSTRet", 13},  {"vFCPUFDest", 13},  {"vFor", 13},  {"vFrete", 13},  {"vIBS", 13},  {"vIBSEstCred", 13},
    {"vIBSMono", 13},  {"vIBSMonoDif", 13},  {"vIBSMonoRet", 13},  {"vIBSMonoReten", 13},  {"vIBSMun", 13},
    {"vIBSUF", 13},  {"vICMS", 13},  {"vICMSDeson", 13},  {"vICMSDif", 13},  {"vICMSEfet", 13},  {"vICMSMono", 13},
    {"vICMSMonoDif", 13},  {"vICMSMonoOp", 13},  {"vICMSMonoRet", 13},  {"vICMSMonoReten", 13},  {"vICMSOp", 13},
    {"vICMSRet", 13},  {"vICMSST", 13},  {"vICMSSTDeson", 13},  {"vICMSSTDest", 13},  {"vICMSSTRet", 13},
    {"vICMSSubstituto", 13},  {"vICMSUFDest", 13},  {"vICMSUFRemet", 13},  {"vII", 13},  {"vIOF", 13},  {"vIPI", 13},
    {"vIPIDevol", 13},  {"vIRRF", 13},  {"vIS", 13},  {"vISS", 13},  {"vISSQN", 13},  {"vISSRet", 13},  {"vItem", 13},
    {"vLiq", 13},  {"vLiqFor", 13},  {"vNF", 13},  {"vNFTot", 13},  {"vOrig", 13},  {"vOutro", 13},  {"vPIS", 13},
    {"vPMC", 13},  {"vPag", 13},  {"vPart", 13},  {"vProd", 13},  {"vRetCOFINS", 13},  {"vRetCSLL", 13},
    {"vRetPIS", 13},  {"vRetPrev", 13},  {"vST", 13},  {"vSeg", 13},  {"vServ", 13},  {"vTotCBSMonoItem", 13},
    {"vTotDed", 13},  {"vTotIBSMonoItem", 13},  {"vTotTrib", 13},  {"vTribCBS", 13},  {"vTribIBSMun", 13},
    {"vTribIBSUF", 13},  {"vTribRegCBS", 13},  {"vTribRegIBSMun", 13},  {"vTribRegIBSUF", 13},  {"vTroco", 13},
    {"vUnCom", 11},  {"vUnTrib", 11},  {"vUnid", 11},
};
// clang-format on

// The table by the hash of the names (XMLHashNome), so that a lookup compares numbers and then
// one name.
struct TPorHash
{
  // Sort key of the index. Different names may share a hash, so an equal value is only a candidate
  // until the names are compared.
  unsigned nHash;
  // Position of the row in Limites, kept beside the hash so that it still leads to the right row
  // after sorting.
  unsigned nIndice;
};
// The lambda runs during compilation, so the index costs nothing at start-up and does not depend
// on initialization order. XMLHashNome therefore has to stay constexpr.
constexpr auto PorHash = [] {
  std::array<TPorHash, std::size(Limites)> a{};
  for (size_t i = 0; i < a.size(); ++i)
    a[i] = {XMLHashNome(Limites[i].sElemento), unsigned(i)};
  // The binary search needs this order, which also puts equal hashes side by side for the scan
  // that follows it.
  std::sort(a.begin(), a.end(), [](const TPorHash& x, const TPorHash& y) { return x.nHash < y.nHash; });
  return a;
}();
} // namespace

// Hashes the name, searches the sorted index and confirms the name in the table. For example
// "pMixGN" gives 2, "vBC" gives 13, and "xNome", which has no row, gives 0. The name must be
// null-terminated, as strcmp needs.
int DigitosInteirosDoLayout(const char* sElemento)
{
  const unsigned nHash = XMLHashNome(sElemento);
  // Stops at the first entry whose hash is not below the wanted one; the comparison takes an entry
  // and a bare number.
  const auto* p = std::lower_bound(PorHash.begin(), PorHash.end(), nHash,
                                   [](const TPorHash& t, unsigned n) { return t.nHash < n; });
  // Tries the entries of the same hash until a name matches. When the hash is absent, p is already
  // at the end or at a larger hash and the loop body does not run.
  for (; p != PorHash.end() && p->nHash == nHash; ++p)
    if (std::strcmp(Limites[p->nIndice].sElemento, sElemento) == 0)
      return Limites[p->nIndice].nInteiros;
  return 0;
}
