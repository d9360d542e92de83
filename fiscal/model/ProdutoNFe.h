/*
 * Holds what was read from, or is to be written to, one det as plain storage: the EIS_PROPRIEDADE
 * setters keep what they are given, with no check or calculation across fields. A caller starts at
 * TProduto and follows pointers, for example Imposto()->ICMS()->SetvBC(). Except for Red of
 * TImposto, these groups are members by value, so they exist from construction with zero or empty
 * fields, and a non-null pointer does not show that the document had the group. The pointers stay
 * valid only as long as the TProduto they came from.
 */
#pragma once
// Items of an electronic invoice: one TProduto per det, with its vehicle, fuel, import
// declaration, returned-tax and referenced-document data and every tax group of the item.

#include "fiscal/model/Propriedades.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Values count from 0 in the order written, so miValorOperacao is 3. A modBC that was never set
// reads as miMargemValorAgregado, the same as a real 0.
enum TModDetBaseCalculoICMS : int { miMargemValorAgregado, miPauta, miPrecoTabelado, miValorOperacao };

// The order fixes the numbers (msMargemValorAgregado is 4, msPauta 5), so a new entry put in the
// middle would renumber those after it. An unset modBCST reads as msPrecoTabelado.
enum TModDetBaseCalculoICMSST : int {
  msPrecoTabelado,
  msListaNegativa,
  msListaPositiva,
  msListaNeutra,
  msMargemValorAgregado,
  msPauta,
  msValorOperacao
};

// The numbers are positions, not the layout's codes: toOutros is 3 here, while the layout uses 0
// for it. Converting by a plain cast would change the meaning.
enum TTipoOperacaoVeic : int { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };

// Vehicle data of an item. Most codes are kept as text, which preserves leading zeros; the int
// fields read 0 when unset, so absence and a real 0 look alike.
class TVeiculos
{
  // Kept as a number, so leading zeros are lost and whoever writes it as text has to restore the
  // width needed.
  EIS_PROPRIEDADE(double, RENAVAM)
  EIS_PROPRIEDADE(int, anoMod)
  EIS_PROPRIEDADE(int, anoFab)
  EIS_PROPRIEDADE(QString, nSerie)
  EIS_PROPRIEDADE(QString, tpComb)
  EIS_PROPRIEDADE(QString, pot)
  EIS_PROPRIEDADE_TRATADA(QString, xCor)
  EIS_PROPRIEDADE(QString, CMKG)
  EIS_PROPRIEDADE(QString, tpPint)
  EIS_PROPRIEDADE(QString, chassi)
  EIS_PROPRIEDADE(QString, CM3)
  EIS_PROPRIEDADE(QString, dist)
  EIS_PROPRIEDADE(QString, nMotor)
  EIS_PROPRIEDADE(QString, pesoB)
  EIS_PROPRIEDADE(QString, cCor)
  EIS_PROPRIEDADE(QString, pesoL)
  EIS_PROPRIEDADE(TTipoOperacaoVeic, tpOp)
  EIS_PROPRIEDADE(int, espVeic)
  EIS_PROPRIEDADE(QString, cMod)
  EIS_PROPRIEDADE(int, condVeic)
  EIS_PROPRIEDADE(int, tpVeic)
  EIS_PROPRIEDADE(QString, VIN)
  EIS_PROPRIEDADE(QString, cCorDENATRAN)
  EIS_PROPRIEDADE(int, tpRest)
  EIS_PROPRIEDADE(int, lota)
};

// One import declaration with one addition.
class TDI
{
  // TProduto has one TDI and no list, so a second declaration or addition has no place of its own.
  // The two dates start as invalid QDateTime values, which tells "not given" apart, unlike the
  // numbers that start at 0.
  EIS_PROPRIEDADE(QString, cExportador)
  EIS_PROPRIEDADE(QString, xLocDesemb)
  EIS_PROPRIEDADE(QString, nDI)
  EIS_PROPRIEDADE(QString, UFDesemb)
  EIS_PROPRIEDADE(QDateTime, dDesemb)
  EIS_PROPRIEDADE(QDateTime, dDI)
  EIS_PROPRIEDADE(int, nSeqAdic)
  EIS_PROPRIEDADE(int, nAdicao)
  EIS_PROPRIEDADE(QString, cFabricante)
  EIS_PROPRIEDADE(double, vDescDI)
  EIS_PROPRIEDADE(QString, CNPJ)
  EIS_PROPRIEDADE(QString, tpIntermedio)
  EIS_PROPRIEDADE(QString, tpViaTransp)
  EIS_PROPRIEDADE(double, vAFRMM)
  EIS_PROPRIEDADE(QString, UFTerceiro)
};

// Only the ICMS amounts of the fuel are here; its ANP code and description are cProdANP and
// descANP of TProduto.
class TCombustivel
{
  EIS_PROPRIEDADE(double, vBCICMS)
  EIS_PROPRIEDADE(double, vICMSST)
  EIS_PROPRIEDADE(double, vICMS)
  EIS_PROPRIEDADE(double, vBCICMSST)
};

// Returned IPI: the percentage and the amount are set separately, and neither is derived from the
// other.
class TImpostoDevolvido
{
  EIS_PROPRIEDADE(double, vIPIDevol)
  EIS_PROPRIEDADE(double, pDevol)
};

// An empty ChaveAcesso means that no document was set. NItem belongs to the referenced document,
// not to this one, whose position is nItem of TProduto.
class TDFeReferenciado
{
  EIS_PROPRIEDADE(QString, ChaveAcesso)
  EIS_PROPRIEDADE(int, NItem)
};

// ICMS, ICMS-ST, FCP, deferral, relief and effective ICMS of one item.
class TIcms
{
  // One flat record serves every CST and CSOSN group, so CST is what tells which fields have a
  // meaning. A group fills only its own fields: after reading just an ICMS00, the ST fields are
  // still 0. Reusing the object for another item would leave old values in the fields the new
  // group does not set.
  EIS_PROPRIEDADE(double, vICMSST)
  EIS_PROPRIEDADE(double, pICMSST)
  EIS_PROPRIEDADE(double, pMVAST)
  EIS_PROPRIEDADE(double, vBCST)
  EIS_PROPRIEDADE(double, pRedBC)
  EIS_PROPRIEDADE(double, pRedBCST)
  EIS_PROPRIEDADE(double, vICMS)
  EIS_PROPRIEDADE(double, pICMS)
  EIS_PROPRIEDADE(double, vBC)
  EIS_PROPRIEDADE(TModDetBaseCalculoICMSST, modBCST)
  EIS_PROPRIEDADE(TModDetBaseCalculoICMS, modBC)
  // A CSOSN (3 characters) is kept whole; a CST is cut to 2 and zero-filled.
  EIS_PROPRIEDADE_TRATADA(QString, CST)
  EIS_PROPRIEDADE(QString, orig)
  EIS_PROPRIEDADE(double, vBCSTRet)
  EIS_PROPRIEDADE(QString, motDesICMS)
  EIS_PROPRIEDADE(QString, indDeduzDeson)
  EIS_PROPRIEDADE(double, pBCOp)
  EIS_PROPRIEDADE(double, vICMSSTDest)
  EIS_PROPRIEDADE(double, pCredSN)
  EIS_PROPRIEDADE(double, vBCSTDest)
  EIS_PROPRIEDADE(double, vCredICMSSN)
  EIS_PROPRIEDADE(double, vICMSSTRet)
  EIS_PROPRIEDADE(QString, UFST)
  EIS_PROPRIEDADE(double, vICMSDeson)
  EIS_PROPRIEDADE(double, vICMSOp)
  EIS_PROPRIEDADE(double, pDif)
  EIS_PROPRIEDADE(double, vICMSDif)
  EIS_PROPRIEDADE(double, pFCPDif)
  EIS_PROPRIEDADE(double, vFCPDif)
  EIS_PROPRIEDADE(double, vFCPEfet)
  EIS_PROPRIEDADE(double, pFCP)
  EIS_PROPRIEDADE(double, vFCP)
  EIS_PROPRIEDADE(double, vBCFCPST)
  EIS_PROPRIEDADE(double, vBCFCPSTRet)
  EIS_PROPRIEDADE(double, pST)
  EIS_PROPRIEDADE(double, vBCFCP)
  EIS_PROPRIEDADE(double, pFCPST)
  EIS_PROPRIEDADE(double, pFCPSTRet)
  EIS_PROPRIEDADE(double, vFCPST)
  EIS_PROPRIEDADE(double, vFCPSTRet)
  EIS_PROPRIEDADE(double, pICMSEfet)
  EIS_PROPRIEDADE(double, vICMSEfet)
  EIS_PROPRIEDADE(double, vBCEfet)
  EIS_PROPRIEDADE(double, pRedBCEfet)
  EIS_PROPRIEDADE(double, vICMSSubstituto)
};

// The padding of CST happens in its setter alone, so an IPI that was never filled has an empty
// CST, not "00".
class TIPI
{
  EIS_PROPRIEDADE(double, pIPI)
  EIS_PROPRIEDADE(double, vIPI)
  EIS_PROPRIEDADE(double, vBC)
  EIS_PROPRIEDADE(double, qSelo)
  EIS_PROPRIEDADE(QString, clEnq)
  // Cut to 2 characters and zero-filled.
  EIS_PROPRIEDADE_TRATADA(QString, CST)
  EIS_PROPRIEDADE(QString, CNPJProd)
  EIS_PROPRIEDADE(QString, cEnq)
  EIS_PROPRIEDADE(QString, cSelo)
};

class TII
{
  EIS_PROPRIEDADE(double, vDespAdu)
  EIS_PROPRIEDADE(double, vII)
  EIS_PROPRIEDADE(double, vBC)
  EIS_PROPRIEDADE(double, vIOF)
};

// CST is stored as given here, unlike those of TIcms and TIPI: a "1" stays "1", so callers must
// pass both digits.
class TPIS
{
  EIS_PROPRIEDADE(double, pPIS)
  EIS_PROPRIEDADE(double, vPIS)
  EIS_PROPRIEDADE(double, vBC)
  EIS_PROPRIEDADE(QString, CST)
  // Quantity form (CST 03): the quantity sold and the amount per unit.
  EIS_PROPRIEDADE(double, qBCProd)
  EIS_PROPRIEDADE(double, vAliqProd)
};

// Shares the names vPIS, pPIS and vBC with TPIS but has its own storage; setting one leaves the
// other untouched.
class TPISST
{
  EIS_PROPRIEDADE(double, vPIS)
  EIS_PROPRIEDADE(double, pPIS)
  EIS_PROPRIEDADE(double, vBC)
  EIS_PROPRIEDADE(QString, indSomaPISST)
};

// Like TPIS, keeps CST without padding and has room for both the percentage and the quantity form;
// the fields of the form not used stay 0.
class TCOFINS
{
  EIS_PROPRIEDADE(double, pCOFINS)
  EIS_PROPRIEDADE(double, vCOFINS)
  EIS_PROPRIEDADE(double, vBC)
  EIS_PROPRIEDADE(QString, CST)
  // Quantity form (CST 03): the quantity sold and the amount per unit.
  EIS_PROPRIEDADE(double, qBCProd)
  EIS_PROPRIEDADE(double, vAliqProd)
};

class TCOFINSST
{
  EIS_PROPRIEDADE(double, vCOFINS)
  EIS_PROPRIEDADE(double, pCOFINS)
  EIS_PROPRIEDADE(double, vBC)
  EIS_PROPRIEDADE(QString, indSomaCOFINSST)
};

// vAliq is the rate despite its prefix. cMunFG is a number and reads 0 when unset, whereas cMun is
// text and reads empty.
class TISSQN
{
  EIS_PROPRIEDADE(double, vISSQN)
  EIS_PROPRIEDADE(double, vBC)
  EIS_PROPRIEDADE(double, vAliq)
  EIS_PROPRIEDADE(QString, cListServ)
  EIS_PROPRIEDADE(int, cMunFG)
  EIS_PROPRIEDADE(QString, cSitTrib)
  EIS_PROPRIEDADE(QString, nProcesso)
  EIS_PROPRIEDADE(int, indISS)
  EIS_PROPRIEDADE(QString, cPais)
  EIS_PROPRIEDADE(int, indISSRet)
  EIS_PROPRIEDADE(int, indIncentivo)
  EIS_PROPRIEDADE(QString, cServico)
  EIS_PROPRIEDADE(QString, cMun)
  EIS_PROPRIEDADE(double, vISSRet)
  EIS_PROPRIEDADE(double, vDescCond)
  EIS_PROPRIEDADE(double, vOutro)
  EIS_PROPRIEDADE(double, vDescIncond)
  EIS_PROPRIEDADE(double, vDeducao)
};

// The FCP has a basis of its own, vBCFCPUFDest; setting vBCUFDest does not fill it.
class TICMSUFDest
{
  EIS_PROPRIEDADE(double, vFCPUFDest)
  EIS_PROPRIEDADE(double, vICMSUFRemet)
  EIS_PROPRIEDADE(double, vBCUFDest)
  EIS_PROPRIEDADE(double, pICMSInter)
  EIS_PROPRIEDADE(double, pICMSUFDest)
  EIS_PROPRIEDADE(double, vICMSUFDest)
  EIS_PROPRIEDADE(double, pFCPUFDest)
  EIS_PROPRIEDADE(double, pICMSInterPart)
  EIS_PROPRIEDADE(double, vBCFCPUFDest)
};

// Selective tax (IS).
class TIS
{
  // Two ways of taxing share this record: pIS applies to vBCIS, while pISEspec is an amount per
  // unit and goes with uTrib and qTrib.
  EIS_PROPRIEDADE(QString, CSTIS)
  EIS_PROPRIEDADE(QString, CClassTribIS)
  EIS_PROPRIEDADE(double, vBCIS)
  EIS_PROPRIEDADE(double, pIS)
  EIS_PROPRIEDADE(double, pISEspec)
  EIS_PROPRIEDADE(QString, uTrib)
  EIS_PROPRIEDADE(double, qTrib)
  EIS_PROPRIEDADE(double, vIS)
};

// Deferral of IBS/CBS: each owner uses the set of fields named after it.
class TDif
{
  // TIBSUF, TIBSMun and TCBS each hold a whole TDif, so a value set through the wrong owner
  // compiles but is not found through the right one. Capitals differ between the names:
  // SetPDifIBSUF, but SetpDifIBSMun.
  EIS_PROPRIEDADE(double, PDifIBSUF)
  EIS_PROPRIEDADE(double, VDifIBSUF)
  EIS_PROPRIEDADE(double, pDifIBSMun)
  EIS_PROPRIEDADE(double, vDifIBSMun)
  EIS_PROPRIEDADE(double, PDifCBS)
  EIS_PROPRIEDADE(double, VDifCBS)
};

// Rate reduction of IBS/CBS: each owner uses the set of fields named after it.
class TRed
{
  // The effective rate is not calculated: setting pRedAliqUF to 60 leaves pAliqEfetUF at 0 until
  // it is set too.
  EIS_PROPRIEDADE(double, pRedAliqUF)
  EIS_PROPRIEDADE(double, pAliqEfetUF)
  EIS_PROPRIEDADE(double, pRedAliqMun)
  EIS_PROPRIEDADE(double, pAliqEfetMun)
  EIS_PROPRIEDADE(double, PRedAliqCBS)
  EIS_PROPRIEDADE(double, PAliqEfetCBS)
};

class TIBSUF
{
  EIS_PROPRIEDADE(double, pIBSUF)
  EIS_PARTE(TDif, Dif)
  EIS_PARTE(TRed, Red)
  EIS_PROPRIEDADE(double, vIBSUF)
};

class TIBSMun
{
  EIS_PROPRIEDADE(double, pIBSMun)
  EIS_PARTE(TDif, Dif)
  EIS_PARTE(TRed, Red)
  EIS_PROPRIEDADE(double, vIBSMun)
};

class TCBS
{
  EIS_PROPRIEDADE(double, pCBS)
  EIS_PARTE(TDif, Dif)
  EIS_PARTE(TRed, Red)
  EIS_PROPRIEDADE(double, vCBS)
};

class TTribRegular
{
  EIS_PROPRIEDADE(QString, CSTReg)
  EIS_PROPRIEDADE(QString, cClassTribReg)
  EIS_PROPRIEDADE(double, pAliqEfetRegIBSUF)
  EIS_PROPRIEDADE(double, vTribRegIBSUF)
  EIS_PROPRIEDADE(double, pAliqEfetRegIBSMun)
  EIS_PROPRIEDADE(double, vTribRegIBSMun)
  EIS_PROPRIEDADE(double, pAliqEfetRegCBS)
  EIS_PROPRIEDADE(double, vTribRegCBS)
};

class TTribCompraGov
{
  EIS_PROPRIEDADE(double, pAliqIBSUF)
  EIS_PROPRIEDADE(double, vTribIBSUF)
  EIS_PROPRIEDADE(double, pAliqIBSMun)
  EIS_PROPRIEDADE(double, vTribIBSMun)
  EIS_PROPRIEDADE(double, pAliqCBS)
  EIS_PROPRIEDADE(double, vTribCBS)
};

// vBC is the one basis for the state, municipal and CBS parts below. vIBS is stored apart from
// vIBSUF and vIBSMun and does not follow them when they change.
class TIBSCBS
{
  EIS_PROPRIEDADE(double, vBC)
  EIS_PARTE(TIBSUF, IBSUF)
  EIS_PARTE(TIBSMun, IBSMun)
  EIS_PROPRIEDADE(double, vIBS)
  EIS_PROPRIEDADE(double, vIBSEstCred)
  EIS_PROPRIEDADE(double, vCBSEstCred)
  EIS_PARTE(TCBS, CBS)
  EIS_PARTE(TTribRegular, TribRegular)
  EIS_PARTE(TTribCompraGov, TribCompraGov)
};

// The IBSCBS group of an item. Its gIBSCBS values are the item's one TIBSCBS, which TImposto
// also hands out as IBSCBS: the reader and the writer meet in the same object.
class TTribNFe
{
  // CST is kept unpadded here. The vIBS of this class and the one inside GIBSCBS are two fields,
  // so setting one does not change the other.
  EIS_PROPRIEDADE(QString, CST)
  EIS_PROPRIEDADE(QString, cClassTrib)
  EIS_PROPRIEDADE(QString, IndDoacao)
  EIS_PROPRIEDADE(double, vIsento)
  EIS_PROPRIEDADE(double, vIBS)
  EIS_PARTE(TIBSCBS, GIBSCBS)
};

class TCredPres
{
  EIS_PROPRIEDADE(double, pCredPres)
  EIS_PROPRIEDADE(double, vCredPres)
  EIS_PROPRIEDADE(double, vCredPresCondSus)
};

// One basis and one code serve both credits, while IBS and CBS each have their own rate and
// amounts. The code is an int, so "01" is held as 1.
class TCredPresOper
{
  EIS_PROPRIEDADE(double, vBCCredPres)
  EIS_PROPRIEDADE(int, cCredPres)
  EIS_PARTE(TCredPres, IBSCredPres)
  EIS_PARTE(TCredPres, CBSCredPres)
};

// The taxes of one item.
class TImposto
{
public:
  // Declared for the reform layout but never created: null until a caller sets one.
  TRed* Red() { return FRed.get(); }
  const TRed* Red() const { return FRed.get(); }
  // Takes ownership and frees the previous part, so pointers got earlier from Red() become
  // invalid. Passing null removes the part.
  void SetRed(std::unique_ptr<TRed> Parte) { FRed = std::move(Parte); }

  EIS_PARTE(TIcms, ICMS)
  EIS_PARTE(TIPI, IPI)
  EIS_PARTE(TII, II)
  EIS_PARTE(TCOFINS, Cofins)
  EIS_PARTE(TCOFINSST, CofinsST)
  EIS_PARTE(TISSQN, ISSQN)
  EIS_PARTE(TPIS, Pis)
  EIS_PARTE(TPISST, PisST)
  EIS_PROPRIEDADE(double, vTotTrib)
  EIS_PROPRIEDADE(QString, competApur)
  EIS_PARTE(TICMSUFDest, ICMSUFDest)
  EIS_PARTE(TIS, ISel)
  EIS_PARTE(TTribNFe, TribNFe)
public:
  // The gIBSCBS values of TribNFe, under the name the writers give them.
  TIBSCBS* IBSCBS() { return FTribNFe.GIBSCBS(); }
  // FTribNFe is const inside a const method, so this picks the const GIBSCBS and gives read-only
  // access to that same object.
  const TIBSCBS* IBSCBS() const { return FTribNFe.GIBSCBS(); }
  // These two parts are separate objects from TribRegular and TribCompraGov inside IBSCBS(): a
  // value set on one is not seen through the other, so reader and writer must take the same path.
  EIS_PARTE(TTribRegular, TribRegular)
  EIS_PARTE(TTribCompraGov, TribCompraGov)
  EIS_PARTE(TCredPresOper, CredPresOper)
  EIS_PROPRIEDADE(int, IND_GCREDPRESIBSZFM)
  EIS_PROPRIEDADE(int, IND_GRED)
  EIS_PROPRIEDADE(int, IND_CRED_PRES)
  EIS_PROPRIEDADE(int, IND_GIBSCBSMONO)
  EIS_PROPRIEDADE(int, IND_G_TRIB_REGULAR)
  EIS_PROPRIEDADE(int, IND_GDIF)
  EIS_PROPRIEDADE(int, IND_GTRANSFCRED)
  EIS_PROPRIEDADE(int, IND_GESTORNOCRED)
  EIS_PROPRIEDADE(int, IND_GAJUSTECOMPET)
  EIS_PROPRIEDADE(int, IND_GIBSCBS)

private:
  // Being a unique_ptr, this makes TImposto, and with it TProduto, movable but not copyable.
  std::unique_ptr<TRed> FRed;
};

// One item (det) of the document.
class TProduto
{
  // Commercial (qCom, vUnCom) and taxable (qTrib, vUnTrib) quantities and prices are independent,
  // and totals are not derived: qCom 2 with vUnCom 10 leaves vProd at 0 until SetvProd is called.
  EIS_PROPRIEDADE(double, vUnCom)
  EIS_PROPRIEDADE(double, vSeg)
  EIS_PROPRIEDADE(double, qTrib)
  EIS_PROPRIEDADE(double, vDesc)
  EIS_PROPRIEDADE(double, vFrete)
  EIS_PROPRIEDADE(double, vProd)
  EIS_PROPRIEDADE(double, vUnTrib)
  EIS_PROPRIEDADE(double, qCom)
  EIS_PROPRIEDADE(QString, uTrib)
  EIS_PROPRIEDADE(QString, EXTIPI)
  EIS_PROPRIEDADE_TRATADA(QString, xProd)
  EIS_PROPRIEDADE(QString, genero)
  EIS_PROPRIEDADE(QString, cEAN)
  EIS_PROPRIEDADE(QString, cEANTrib)
  EIS_PROPRIEDADE(QString, cBarra)
  EIS_PROPRIEDADE(QString, cBarraTrib)
  EIS_PROPRIEDADE_TRATADA(QString, cProd)
  // At most 8 characters: a longer value keeps its first 8.
  EIS_PROPRIEDADE_TRATADA(QString, NCM)
  EIS_PROPRIEDADE(QString, CFOP)
  EIS_PROPRIEDADE(QString, uCom)
  EIS_PARTE(TCombustivel, Combustivel)
  EIS_PARTE(TImposto, Imposto)
  // Cleaned keeping ".", "," and "%".
  EIS_PROPRIEDADE_TRATADA(QString, infAdProd)
  EIS_PROPRIEDADE(double, vItem)
  EIS_PARTE(TVeiculos, veicProd)
  EIS_PARTE(TDI, DI)
  EIS_PROPRIEDADE(QString, nFCI)
  EIS_PROPRIEDADE(int, indTot)
  EIS_PROPRIEDADE(QString, indBemMovelUsado)
  EIS_PROPRIEDADE(double, vOutro)
  EIS_PROPRIEDADE_TRATADA(QString, xPed)
  EIS_PROPRIEDADE(QString, nItemPed)
  EIS_PROPRIEDADE(QString, cProdANP)
  EIS_PROPRIEDADE(QString, CEST)
  EIS_PROPRIEDADE(QStringList, NVE)
  EIS_PROPRIEDADE(bool, IndicadorEscala)
  EIS_PROPRIEDADE(QString, CodBeneficioFiscal)
  EIS_PROPRIEDADE(QString, CCredPresumido)
  EIS_PROPRIEDADE(double, PCredPresumido)
  EIS_PROPRIEDADE(double, VCredPresumido)
  EIS_PROPRIEDADE(QString, CodBenefFiscalRBC)
  EIS_PROPRIEDADE(QString, CNPJFab)
  EIS_PROPRIEDADE(QString, descANP)
  EIS_PARTE(TImpostoDevolvido, ImpostoDevolvido)
  EIS_PARTE(TDFeReferenciado, DFeReferenciado)
  // Position of the det in its document (the nItem attribute); 0 when not read from a document.
  EIS_PROPRIEDADE(int, nItem)

public:
  // The macro starts a bool as false, so the true default has to be assigned here; an item whose
  // IndicadorEscala is never set reads true.
  TProduto() { FIndicadorEscala = true; }
};
