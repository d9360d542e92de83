#pragma once
// Layout 4.00 writer: GeraXML400 writes the NFe of a model whose Versao is tv400. The document
// writer writes the header groups itself (EscritorNFe400Cabecalho.cpp) and then calls the group
// writers in the order of the schema; all of them share the working state below.

#include "fiscal/model/NFeSerializer.h"
#include "fiscal/nfe400/procNFe_v400.h"

#include <QString>

// The working state of one layout 4.00 write.
struct TEscrita400
{
  // The model being written. The writers read it; the few values they change are named where
  // they change them (model code, access key, recipient's IE in homologation).
  TNotaFiscalEletronica& Nota;
  TNFeSerializer& Serializer;
  // The root nfeProc and the infNFe under it; values already written are read back through them.
  procNFe_v400::TXMLTNfeProc Proc;
  procNFe_v400::TXMLInfNFe Inf;
  // False only for a credit or debit note of the consumption-tax reform: the item writer then
  // leaves out ICMS, PIS, PISST, COFINS, COFINSST and ICMSUFDest.
  bool GeraGruposICMS = true;
  // The dhCont text written for a contingency emission (empty otherwise).
  QString sHoraContingencia;
};

// Writes Contexto.Nota as layout 4.00; true when written without error.
bool GeraXML400(TContextoNFe& Contexto);

// The header groups, in document order.
void GeraIde400(TEscrita400& Escrita);
void GeraEmitDest400(TEscrita400& Escrita);
void GeraLocais400(TEscrita400& Escrita);

// The eight-digit CNPJ root whose documents always go to the homologation environment.
inline constexpr const char* sRaizCNPJHomologacao = "99999999";
