/*
 * Holds one invoice in memory as a tree rooted in TNotaFiscalEletronica, with single parts for
 * groups such as issuer and totals, and lists for items, payments and references. Members come
 * from the EIS_ macros; those marked TRATADA have setters that normalise the value in the .cpp, so
 * what is read back can differ from what was assigned. The serializer sets Versao, lets a layout
 * reader fill the fields and then calls GeraChave, while writing goes the other way and picks the
 * writer by Versao. The access key depends on other fields, so those must be filled before it is
 * built.
 */
#pragma once
// Document model of an electronic invoice (NF-e model 55, NFC-e 65, and the 59 documents),
// independent of the XML layout it came from: filled by the readers, read by the invoice updater
// and by the writers.

#include "fiscal/model/ProdutoNFe.h"
#include "fiscal/model/Propriedades.h"

#include <QDateTime>
#include <QString>

// The values index the serializer's layout table, which has tv400 + 1 places. They must stay
// consecutive from 0, and a version added after tv400 needs that table enlarged.
enum TVersao : int { tv110, tv200, tv300, tv310, tv400 };

// The positions 0, 1 and 2 are also the indPag codes of the XML, so the order matters.
enum TFormaPagamento : int { fpAVista, fpAPrazo, fpOutros };

// The positions equal the tpNF codes: 0 for entry and 1 for exit.
enum TTipoNota : int { tnEntrada, tnSaida };

// The positions start at 0 while the tpImp codes for portrait and landscape are 1 and 2, so a
// plain cast would give the wrong code.
enum TTipoImpressao : int { tiRetrato, tiPaisagem };

// These positions are not the tpEmis codes and need a mapping in both directions: feNormal is 0
// here and 1 in the XML, and feSVCAN is 4 here and 6 there.
enum TFormaEmissao : int {
  feNormal,
  feContingenciaOFF,
  feContingenciaSCAN,
  feDPEC,
  feSVCAN,
  feSVCRS,
  feContingenciaNFCE,
  // Security-form contingency (FS-DA), code 5.
  feContingenciaFSDA
};

// One below the tpAmb codes: production is 0 here and 1 in the XML. A cast without the offset
// would turn homologation into production.
enum TTipoAmbiente : int { taProducao, taHomologacao };

// One below the finNFe codes, so fnDevolucaoRetorno is 3 here and 4 in the XML.
enum TFinalidade : int { fnNormal, fnComplementar, fnAjuste, fnDevolucaoRetorno, fnCredito, fnDebito };

enum TProcessoEmissao : int { peAplicativoContribuinte, peAvusaFisco, peAvulsaSiteFisco, peAvulsaAplicativoFisco };

// Decides how CNPJCPF of TDestinatario and CNPFCPF of TFrete are filled: tpPessoaJuridica to 14
// characters, the other two to 11.
enum TTipoPessoa : int { tpPessoaJuridica, tpPessoaFisica, tpOutros };

// The first five positions, 0 to 4, equal the modFrete codes.
enum TModalidadeFrete : int {
  pcEmitente,
  pcDestinatario,
  pcTerceito,
  pcProprioRemetente,
  pcProprioDestinataio,
  // Its position is 5 while the modFrete code for no freight is 9, so this one cannot be cast to
  // or from the XML value.
  pcSemFrete
};

// First 14 characters of the text, left-filled with "0" to 14.
QString CompletaCNPJ(const QString& Valor);
// First 11 characters of the text, left-filled with "0" to 11.
QString CompletaCPF(const QString& Valor);

// ---- Identification ----

class TGCompraGov
{
  EIS_PROPRIEDADE(int, tpEnteGov)
  EIS_PROPRIEDADE(double, pRedutor)
  EIS_PROPRIEDADE(int, tpOperGov)
};

class TGPagAntecipado
{
  // Separate from the refNFe of the NFref entries; setting one does not touch the other.
  EIS_PROPRIEDADE(QString, refNFe)
};

// Identifies an invoice by its separate fields instead of by an access key. AAMM is text, so a
// year and month such as "0905" keeps its leading zero.
class TRefNF
{
  EIS_PROPRIEDADE(int, cUF)
  EIS_PROPRIEDADE(QString, AAMM)
  EIS_PROPRIEDADE(QString, CNPJ)
  EIS_PROPRIEDADE(QString, modelo)
  EIS_PROPRIEDADE(int, serie)
  EIS_PROPRIEDADE(int, nNF)
};

// CNPJCPF is a plain property here, so the number is kept without the zero filling that the
// recipient's number gets.
class TRefNFP
{
  EIS_PROPRIEDADE(int, cUF)
  EIS_PROPRIEDADE(QString, AAMM)
  EIS_PROPRIEDADE(QString, CNPJCPF)
  EIS_PROPRIEDADE(QString, IE)
  EIS_PROPRIEDADE(QString, modelo)
  EIS_PROPRIEDADE(int, serie)
  EIS_PROPRIEDADE(int, nNF)
};

class TRefECF
{
  EIS_PROPRIEDADE(QString, modelo)
  EIS_PROPRIEDADE(QString, nECF)
  EIS_PROPRIEDADE(QString, nCOO)
};

// A referenced document; it always has all three sub-objects.
class TNFref
{
  // Since the three parts exist in every entry, their presence says nothing about which kind of
  // reference this is; that has to be judged from the contents.
  EIS_PROPRIEDADE(QString, refNFe)
  EIS_PROPRIEDADE(QString, refCTe)
  EIS_PARTE(TRefNF, RefNF)
  EIS_PARTE(TRefECF, RefECF)
  EIS_PARTE(TRefNFP, RefNFP)
  EIS_PROPRIEDADE(QString, RefNFeSig)
};

class TIde
{
  // A double holds whole numbers exactly up to 2^53, far above the eight digits of cNF and the
  // nine of nNF.
  EIS_PROPRIEDADE(double, cNF)
  EIS_PROPRIEDADE(int, cUF)
  EIS_PROPRIEDADE_TRATADA(QString, natOp)
  EIS_PROPRIEDADE(TFormaPagamento, indPag)
  EIS_PROPRIEDADE(int, serie)
  EIS_PROPRIEDADE(QString, modNF)
  EIS_PROPRIEDADE(double, nNF)
  EIS_PROPRIEDADE(QDateTime, dhEmi)
  EIS_PROPRIEDADE(QDateTime, dhSaiEnt)
  EIS_PROPRIEDADE(QDateTime, dtPrevEntrega)
  EIS_PROPRIEDADE(TTipoNota, tpNF)
  EIS_PROPRIEDADE(int, cMunFG)
  EIS_PROPRIEDADE(int, cDV)
  EIS_PROPRIEDADE(QString, verProc)
  EIS_PARTE(TGCompraGov, gCompraGov)
  EIS_PROPRIEDADE(TFinalidade, finNFe)
  EIS_PROPRIEDADE(TFormaEmissao, tpEmis)
  EIS_PROPRIEDADE(TProcessoEmissao, procEmi)
  EIS_PROPRIEDADE(TTipoAmbiente, tpAmb)
  EIS_PROPRIEDADE(TTipoImpressao, tpImp)
  EIS_PROPRIEDADE_TRATADA(QString, xJust)
  EIS_PROPRIEDADE(QDateTime, dhCont)
  EIS_LISTA(TNFref, NFref)
  EIS_PROPRIEDADE(int, idDest)
  EIS_PROPRIEDADE(QString, indPres)
  EIS_PROPRIEDADE(QString, indFinal)
  EIS_PROPRIEDADE(int, indIntermed)
  EIS_PROPRIEDADE(QString, tpNFCredito)
  EIS_PROPRIEDADE(QString, tpNFDebito)
  EIS_PARTE(TGPagAntecipado, gPagAntecipado)
};

// ---- Parties and places ----

// Address of the issuer and of the recipient.
class TEndereco
{
  // The codes kept as int lose leading zeros: the CEP 01001000 is held as 1001000, so it must be
  // padded to eight digits when shown or written. TLocal keeps its CEP as text and has no such
  // step.
  EIS_PROPRIEDADE(int, cMun)
  EIS_PROPRIEDADE(int, CEP)
  EIS_PROPRIEDADE(int, cPais)
  EIS_PROPRIEDADE_TRATADA(QString, xCpl)
  EIS_PROPRIEDADE_TRATADA(QString, nro)
  EIS_PROPRIEDADE_TRATADA(QString, xLgr)
  EIS_PROPRIEDADE_TRATADA(QString, xMun)
  EIS_PROPRIEDADE_TRATADA(QString, UF)
  EIS_PROPRIEDADE(QString, fone)
  EIS_PROPRIEDADE_TRATADA(QString, xBairro)
  EIS_PROPRIEDADE_TRATADA(QString, xPais)
};

// CNPJ and CPF are separate fields and each setter fills its own. An empty text assigned to CNPJ
// becomes fourteen zeros, so call only the setter for the number the issuer really has.
class TEmitente
{
  EIS_PROPRIEDADE_TRATADA(QString, xNome)
  EIS_PROPRIEDADE_TRATADA(QString, xFant)
  EIS_PROPRIEDADE_TRATADA(QString, CNPJ)
  EIS_PROPRIEDADE_TRATADA(QString, CPF)
  EIS_PROPRIEDADE(QString, IE)
  EIS_PROPRIEDADE(QString, IM)
  EIS_PROPRIEDADE(QString, IEST)
  EIS_PARTE(TEndereco, enderEmit)
  EIS_PROPRIEDADE(QString, CNAE)
  EIS_PROPRIEDADE_TRATADA(QString, Email)
  EIS_PROPRIEDADE(QString, CRT)
};

class TDestinatario
{
  // Filled to 14 for tpPessoaJuridica, to 11 otherwise: set TipoPessoa first.
  EIS_PROPRIEDADE_TRATADA(QString, CNPJCPF)
  EIS_PROPRIEDADE_TRATADA(QString, IE)
  EIS_PROPRIEDADE_TRATADA(QString, xNome)
  EIS_PROPRIEDADE(QString, ISUF)
  EIS_PARTE(TEndereco, enderDest)
  EIS_PROPRIEDADE(TTipoPessoa, TipoPessoa)
  EIS_PROPRIEDADE_TRATADA(QString, Email)
  EIS_PROPRIEDADE(QString, idEstrangeiro)
  EIS_PROPRIEDADE(QString, IM)
  EIS_PROPRIEDADE(QString, indIEDest)
  EIS_PROPRIEDADE(bool, TpFisProdRural)
};

// A person allowed to download the XML. With no TipoPessoa, the setter tells CPF from CNPJ by the
// length of the text.
class TautXML
{
  EIS_PROPRIEDADE_TRATADA(QString, CNPJCPF)
};

// Pick-up (retirada) and delivery (entrega) places.
class TLocal
{
  // Only the TRATADA members are cleaned. CpfCnpj is stored as given, neither cut nor filled, and
  // so is UF, which TEndereco does clean.
  EIS_PROPRIEDADE_TRATADA(QString, Logradouro)
  EIS_PROPRIEDADE(QString, Email)
  EIS_PROPRIEDADE_TRATADA(QString, Bairro)
  EIS_PROPRIEDADE(QString, UF)
  EIS_PROPRIEDADE(QString, CodMunicipio)
  EIS_PROPRIEDADE_TRATADA(QString, NomeMunicipio)
  EIS_PROPRIEDADE(QString, CEP)
  EIS_PROPRIEDADE(QString, CpfCnpj)
  EIS_PROPRIEDADE(QString, IE)
  EIS_PROPRIEDADE(QString, Numero)
  EIS_PROPRIEDADE(QString, CodPais)
  EIS_PROPRIEDADE_TRATADA(QString, Complemento)
  EIS_PROPRIEDADE(QString, NomePais)
  EIS_PROPRIEDADE_TRATADA(QString, Nome)
  EIS_PROPRIEDADE(QString, Telefone)
};

class TRespTec
{
  // Everything here is stored as given, so the CNPJ must arrive already complete.
  EIS_PROPRIEDADE(QString, Fone)
  EIS_PROPRIEDADE(QString, IdCSRT)
  EIS_PROPRIEDADE(QString, CNPJ)
  EIS_PROPRIEDADE(QString, Email)
  EIS_PROPRIEDADE(QString, XContato)
  EIS_PROPRIEDADE(QString, CSRT)
};

// Only xPed is cleaned on assignment. The document also has xNEmp, xPedEmp and xCont of its own,
// which are separate fields from these.
class TCompra
{
  EIS_PROPRIEDADE(QString, xNEmp)
  EIS_PROPRIEDADE_TRATADA(QString, xPed)
  EIS_PROPRIEDADE(QString, xCont)
};

class TExporta
{
  EIS_PROPRIEDADE(QString, UFEmbarq)
  EIS_PROPRIEDADE(QString, xLocEmbarq)
};

class TInfIntermed
{
  EIS_PROPRIEDADE(QString, CNPJ)
  EIS_PROPRIEDADE(QString, idCadIntTran)
};

// ---- Totals ----

class TTotalICMS
{
  // The totals are stored values, not sums worked out from Produtos: whoever changes an item must
  // also update them.
  EIS_PROPRIEDADE(double, vFrete)
  EIS_PROPRIEDADE(double, vDesc)
  EIS_PROPRIEDADE(double, vOutro)
  EIS_PROPRIEDADE(double, vIPI)
  EIS_PROPRIEDADE(double, vBCST)
  EIS_PROPRIEDADE(double, vII)
  EIS_PROPRIEDADE(double, vProd)
  EIS_PROPRIEDADE(double, vBC)
  EIS_PROPRIEDADE(double, vNF)
  EIS_PROPRIEDADE(double, vICMS)
  EIS_PROPRIEDADE(double, vSeg)
  EIS_PROPRIEDADE(double, vST)
  EIS_PROPRIEDADE(double, vCOFINS)
  EIS_PROPRIEDADE(double, vPIS)
  EIS_PROPRIEDADE(double, vICMSDeson)
  EIS_PROPRIEDADE(double, vFCPUFDest)
  EIS_PROPRIEDADE(double, vICMSUFRemet)
  EIS_PROPRIEDADE(double, vICMSUFDest)
  EIS_PROPRIEDADE(double, vFCP)
  EIS_PROPRIEDADE(double, vIPIDevol)
  EIS_PROPRIEDADE(double, vFCPST)
  EIS_PROPRIEDADE(double, vFCPSTRet)
  EIS_PROPRIEDADE(double, vBCFCPUFDest)
};

// Several names, such as vBC, vPIS and vCOFINS, also exist in TTotalICMS, but these belong to the
// services part of the invoice, so check which total a value comes from.
class TTotalISSQN
{
  EIS_PROPRIEDADE(double, vCOFINS)
  EIS_PROPRIEDADE(double, vServ)
  EIS_PROPRIEDADE(double, vPIS)
  EIS_PROPRIEDADE(double, vBC)
  EIS_PROPRIEDADE(double, vISS)
  EIS_PROPRIEDADE(QDateTime, dCompet)
  EIS_PROPRIEDADE(double, vISSRet)
  EIS_PROPRIEDADE(double, vDescCond)
  EIS_PROPRIEDADE(double, vOutro)
  EIS_PROPRIEDADE(QString, cRegTrib)
  EIS_PROPRIEDADE(double, vDescIncond)
  EIS_PROPRIEDADE(double, vDeducao)
};

class TTotalRetencaoTributos
{
  EIS_PROPRIEDADE(double, vRetCOFINS)
  EIS_PROPRIEDADE(double, vRetPrev)
  EIS_PROPRIEDADE(double, vIRRF)
  EIS_PROPRIEDADE(double, vRetPIS)
  EIS_PROPRIEDADE(double, vBCRetPrev)
  EIS_PROPRIEDADE(double, vBCIRRF)
  EIS_PROPRIEDADE(double, vRetCSLL)
};

// vIS exists here and again in TTotalIBSCBSTot; the two are independent and must be set
// separately.
class TTotalISeletivo
{
  EIS_PROPRIEDADE(double, vIS)
};

// Flattens nested XML groups. The suffixes keep apart elements that repeat under one name: vDif
// occurs for the state, the municipality and the CBS. The digit limits are listed under the XML
// name, so look up "vDif" and not "vDif_IBSUF", which would give 0.
class TTotalIBSCBSTot
{
  EIS_PROPRIEDADE(double, vIS)
  EIS_PROPRIEDADE(double, vBCIBSCBS)
  EIS_PROPRIEDADE(double, vNFTot)
  EIS_PROPRIEDADE(double, vDif_IBSUF)
  EIS_PROPRIEDADE(double, vDevTrib_IBSUF)
  EIS_PROPRIEDADE(double, vIBSUF)
  EIS_PROPRIEDADE(double, vDif_IBSMun)
  EIS_PROPRIEDADE(double, vDevTrib_IBSMun)
  EIS_PROPRIEDADE(double, vIBSMun)
  EIS_PROPRIEDADE(double, vIBS)
  EIS_PROPRIEDADE(double, vCredPresIBS)
  EIS_PROPRIEDADE(double, vCredPresCondSusIBS)
  EIS_PROPRIEDADE(double, vDif_CBS)
  EIS_PROPRIEDADE(double, vDevTrib_CBS)
  EIS_PROPRIEDADE(double, vCBS)
  EIS_PROPRIEDADE(double, vCredPresCBS)
  EIS_PROPRIEDADE(double, vCredPresCondSusCBS)
  EIS_PROPRIEDADE(double, vIBSEstCred)
  EIS_PROPRIEDADE(double, vCBSEstCred)
};

// ---- Transport ----

class TFrete
{
  // Carrier, vehicle, volumes and retained ICMS share this one flat class. UF belongs to the
  // carrier and UFPlaca to the plate. TipoPessoa is declared last but must be set before CNPFCPF,
  // whose setter reads it.
  EIS_PROPRIEDADE(double, pesoL)
  EIS_PROPRIEDADE(double, pesoB)
  EIS_PROPRIEDADE(double, vServ)
  EIS_PROPRIEDADE(double, vBCRet)
  EIS_PROPRIEDADE(double, pICMSRet)
  EIS_PROPRIEDADE(double, vICMSRet)
  EIS_PROPRIEDADE(int, cMunFG)
  EIS_PROPRIEDADE(int, qVol)
  EIS_PROPRIEDADE_TRATADA(QString, xMun)
  EIS_PROPRIEDADE_TRATADA(QString, xEnder)
  EIS_PROPRIEDADE(QString, placa)
  EIS_PROPRIEDADE(QString, marca)
  // Filled by TipoPessoa like TDestinatario.CNPJCPF; a value of blanks only is ignored.
  EIS_PROPRIEDADE_TRATADA(QString, CNPFCPF)
  EIS_PROPRIEDADE(QString, esp)
  EIS_PROPRIEDADE(QString, nVol)
  EIS_PROPRIEDADE(QString, UFPlaca)
  EIS_PROPRIEDADE(QString, RNTC)
  EIS_PROPRIEDADE(QString, UF)
  EIS_PROPRIEDADE_TRATADA(QString, IE)
  EIS_PROPRIEDADE(QString, CFOP)
  EIS_PROPRIEDADE_TRATADA(QString, xNome)
  EIS_PROPRIEDADE(TModalidadeFrete, modFrete)
  EIS_PROPRIEDADE(TTipoPessoa, TipoPessoa)
};

// ---- Billing, payment, observations, protocol ----

class TTitulo
{
  // nDup is text, so an instalment number such as "001" keeps its zeros.
  EIS_PROPRIEDADE(double, vDup)
  EIS_PROPRIEDADE(QString, nDup)
  EIS_PROPRIEDADE(QDateTime, dVenc)
};

class Tcard
{
  EIS_PROPRIEDADE(QString, CNPJ)
  EIS_PROPRIEDADE(QString, cAut)
  EIS_PROPRIEDADE(int, tBand)
  EIS_PROPRIEDADE(int, tpIntegra)
  EIS_PROPRIEDADE(QString, CNPJReceb)
  EIS_PROPRIEDADE(QString, idTermPag)
};

// The card part belongs to every payment, whatever its method, so its contents and not its
// existence show whether card data was given. tPag is a number: the code "01" is held as 1 and
// needs padding to two digits.
class TTPag
{
  EIS_PROPRIEDADE(double, vPag)
  EIS_PROPRIEDADE(int, tPag)
  EIS_PARTE(Tcard, card)
  EIS_PROPRIEDADE(QString, xPag)
  EIS_PROPRIEDADE(QString, CNPJPag)
  EIS_PROPRIEDADE(QString, UFPag)
  EIS_PROPRIEDADE(QDateTime, dPag)
};

class TObsCont
{
  EIS_PROPRIEDADE(QString, xCampo)
  EIS_PROPRIEDADE(QString, xTexto)
};

// Has the same fields as TObsCont but is its own type, so an entry for the tax authority cannot be
// put into the taxpayer's list by mistake.
class TObsFisco
{
  EIS_PROPRIEDADE(QString, xCampo)
  EIS_PROPRIEDADE(QString, xTexto)
};

class TProtocolo
{
  // Null when the document carries no protocol.
  EIS_PROPRIEDADE(QDateTime, DtHrAutorizacao)
  EIS_PROPRIEDADE(QString, nProt)
  EIS_PROPRIEDADE(QString, CMsg)
  EIS_PROPRIEDADE(QString, XMsg)
};

// ---- The document ----

class TNotaFiscalEletronica
{
public:
  // Sets PreencherXPag to true and ImpCRT to "N"; a caller that wants otherwise must change them
  // after construction.
  TNotaFiscalEletronica();
  // With copying deleted and no move declared, a document cannot be returned from a named variable
  // or stored by value in a container that relocates it; pass it by reference, as the serializer
  // does.
  TNotaFiscalEletronica(const TNotaFiscalEletronica&) = delete;
  TNotaFiscalEletronica& operator=(const TNotaFiscalEletronica&) = delete;

  // The 44-digit access key; built from the document's fields first when it is empty.
  // Empty when the fields cannot form a key (a non-digit among them).
  QString ChaveDeAcesso();
  // The key as stored, without building it.
  const QString& ChaveArmazenada() const { return FChaveDeAcesso; }
  // Checks neither length nor digits. A stored key stops GeraChave from building one, so after
  // changing a field that goes into the key, assign an empty text here to have it rebuilt.
  void SetChaveDeAcesso(const QString& Valor) { FChaveDeAcesso = Valor; }

  // Builds the key and its check digit (Identificacao.cDV) when the stored key is empty.
  // False when a field of the key holds a non-digit: the key then stays empty.
  bool GeraChave();

  // The 36-digit contingency text, computed on every read; empty when a field holds a non-digit.
  QString DadosAdicionais() const;

  // Among the members below, Versao decides which writer NotaToXML uses; when none is registered
  // for that layout, the call returns false.
  EIS_PARTE(TIde, Identificacao)
  EIS_PARTE(TEmitente, Emitente)
  EIS_PARTE(TDestinatario, Destinatario)
  EIS_PARTE(TTotalICMS, TotalICMS)
  EIS_PARTE(TTotalISSQN, TotalISSQN)
  EIS_PARTE(TExporta, Exporta)
  EIS_PARTE(TTotalRetencaoTributos, TotalRetencaoTributos)
  EIS_PARTE(TTotalISeletivo, TotalISeletivo)
  EIS_PARTE(TTotalIBSCBSTot, TotalIBSCBSTot)
  EIS_PARTE(TFrete, Frete)
  // Cleaned keeping the ampersand.
  EIS_PROPRIEDADE_TRATADA(QString, infAdFisco)
  EIS_PROPRIEDADE_TRATADA(QString, infCpl)
  EIS_LISTA(TTitulo, Titulos)
  EIS_LISTA(TProduto, Produtos)
  EIS_PARTE(TProtocolo, Protocolo)
  EIS_LISTA(TObsCont, ObsCont)
  EIS_PROPRIEDADE(bool, ImpValDesc)
  EIS_PROPRIEDADE(bool, ImpTotDesc)
  EIS_PROPRIEDADE(bool, ImpPerDesc)
  EIS_PROPRIEDADE(bool, NaoImpIPIItem)
  EIS_PROPRIEDADE(bool, PreencherXPag)
  EIS_PROPRIEDADE(TVersao, Versao)
  EIS_PROPRIEDADE(QString, TranspBranco)
  EIS_PROPRIEDADE(bool, ImpDtHrSaida)
  EIS_PROPRIEDADE(QString, ImpCRT)
  EIS_PROPRIEDADE(QString, RegDpec)
  EIS_LISTA(TautXML, AutXML)
  EIS_LISTA(TTPag, Pag)
  EIS_LISTA(TInfIntermed, InfIntermed)
  EIS_PROPRIEDADE(int, TimeZone)
  EIS_PROPRIEDADE(QString, xNEmp)
  EIS_PROPRIEDADE(QString, xPedEmp)
  EIS_PROPRIEDADE(QString, xCont)
  EIS_PROPRIEDADE(double, vTroco)
  EIS_PARTE_TROCAVEL(TRespTec, RespTecnico)
  EIS_PARTE_TROCAVEL(TLocal, LocalEntrega)
  EIS_PARTE_TROCAVEL(TLocal, LocalRetirada)
  EIS_PARTE_TROCAVEL(TCompra, Compra)
  EIS_PROPRIEDADE(bool, GeraIndSomaPISCOFINSST)
  EIS_PROPRIEDADE(bool, GeraCBarra)
  EIS_PROPRIEDADE(bool, GeraICMSPART)
  EIS_PROPRIEDADE(bool, Vigencia_NT2021_004)
  EIS_PROPRIEDADE(bool, Vigencia_NT2019_001)
  EIS_PROPRIEDADE(bool, Vigencia_NT2023_004)
  EIS_PROPRIEDADE(bool, UsaTrovTef)
  EIS_PROPRIEDADE(bool, MeioPOSConnect)
  EIS_PROPRIEDADE(QString, NProc)
  EIS_PROPRIEDADE(int, IndProc)
  EIS_PROPRIEDADE(QString, TpAto)
  EIS_LISTA(TObsFisco, ObsFisco)
  EIS_PROPRIEDADE(bool, GeraTagsReforma)
  EIS_PROPRIEDADE(QString, Modalidade)
  EIS_PROPRIEDADE(bool, DeveGerarTotaisCBSIBS)
  EIS_PROPRIEDADE(bool, DeveGerarTotaisEstCred)
  EIS_PROPRIEDADE(bool, DeveGerarTotaisIS)
  EIS_PROPRIEDADE(bool, EhOrgaoPublico)
  EIS_PROPRIEDADE(bool, DeveGerarIBSeCBSNosTotais)

private:
  // Filled by SetChaveDeAcesso or by GeraChave. It does not follow later changes to the fields it
  // was built from, and ChaveDeAcesso is not const because it may have to fill it.
  QString FChaveDeAcesso;
};
