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
  // they change them (model code, access key, recipient's IE in homologation, payments,
  // instalments and change).
  TNotaFiscalEletronica& Nota;
  TNFeSerializer& Serializer;
  // The error text of the write, for the group writer that records its own error and goes on.
  QString& ErroXML;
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
// Inside ide, after gCompraGov.
void GeraGPagAntecipado400(TEscrita400& Escrita, const procNFe_v400::TXMLIde& Ide);

// The groups after the places, in document order (autXML before the items, the rest after).
void GeraAutXML400(TEscrita400& Escrita);
void GeraTotal400(TEscrita400& Escrita);
void GeraTotaisReforma400(TEscrita400& Escrita);
void GeraTransp400(TEscrita400& Escrita);
// Reconciles the model's payments, instalments and change with the total (the values it changes
// stay in the model) and writes cobr and pag.
void GeraCobr400(TEscrita400& Escrita);
void GeraInfIntermed400(TEscrita400& Escrita);
// Catches its own errors: they are added to the error text and the document is still written.
void GeraInfAdic400(TEscrita400& Escrita);
void GeraCompra400(TEscrita400& Escrita);
void GeraInfRespTec400(TEscrita400& Escrita);

// The eight-digit CNPJ root whose documents always go to the homologation environment.
inline constexpr const char* sRaizCNPJHomologacao = "99999999";
