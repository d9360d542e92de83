#pragma once
// Helpers of the writer tests: writing a model through the serializer, the schema check of a
// written NFe and reading elements of the written text.

#include "fiscal/model/NFeSerializer.h"
#include "fiscal/nfe400/procNFe_v400.h"

#include <pugixml.hpp>

#include <QString>

#include <functional>
#include <span>
#include <vector>

// The clock the tests give the serializer: 5 March 2024, 14:07:09.
QDateTime RelogioTeste();

// The result of one write.
struct TEscrita
{
  bool bOk = false;
  QString sXml;
  QString sErro;
};

// Writes the model with a serializer whose clock is RelogioTeste (writers registered).
TEscrita Escreve(TNotaFiscalEletronica& Nota);

// The minimal model of the layout (PreencheNotaMinima), changed by Ajusta, written.
TEscrita EscreveAjustada(TVersao Versao, const std::function<void(TNotaFiscalEletronica&)>& Ajusta);

// A model that the writers refuse: the layouts tried, the change to the minimal model, and the
// whole error text.
struct TRecusa
{
  const char* sNome;
  std::vector<TVersao> Layouts;
  std::function<void(TNotaFiscalEletronica&)> Ajusta;
  const char* sErro;
};

// Writes each case in each of its layouts (EscreveAjustada): no document, and the case's error
// text.
void VerificaRecusas(std::span<const TRecusa> Casos);

// In a written text, the text of the element at the path of tags below infNFe, or with "@filhos"
// as the last tag its child tags joined by blanks; "(ausente)" when the element is absent.
QString Obtido(const QString& sXml, std::vector<const char*> Caminho);

// The element's text as the node layer prints it (raw).
QString TextoDoNo(const pugi::xml_node& No);

// The written NFe as the schema wants a signed document: a placeholder ds:Signature closes it.
QString DocumentoParaEsquema(const QString& sXmlEscrito);

// The schema's complaints about the written NFe (DocumentoParaEsquema), empty when valid;
// bReforma chooses the schema of the consumption-tax reform.
QString ErrosEsquemaNFe(const QString& sDocumento, bool bReforma = false);

// The written text loaded for inspection; the root is the NFe.
class TXmlEscrito
{
public:
  explicit TXmlEscrito(const QString& sXml);
  procNFe_v400::TXMLInfNFe Inf();
  // Text of the element at the path of tags below infNFe; "(ausente)" when absent.
  QString Texto(std::initializer_list<const char*> Caminho);
  // The child tags of the element at the path, in order, joined by blanks.
  QString Filhos(std::initializer_list<const char*> Caminho);
  bool Existe(std::initializer_list<const char*> Caminho);

private:
  TXMLNode No(std::initializer_list<const char*> Caminho);
  TXMLDocument DocPv;
};

// A model that writes a small valid 4.00 document: issuer in SP (CRT 3), recipient company in SP,
// one item of ICMS00, PIS and COFINS 01, totals of that item, a technical person responsible.
void PreencheNotaMinima(TNotaFiscalEletronica& Nota);

// The same model in the layout given ("SEM GTIN", which came with layout 4.00, left out of the
// older ones).
void PreencheNotaMinima(TNotaFiscalEletronica& Nota, TVersao Versao);

// Appends a payment by bank slip (tPag 15) of 100 and one instalment ("1", 100, no due date).
TTitulo* DuplicataComPagamento(TNotaFiscalEletronica& Nota);

// Gives the item a whole vehicle (veicProd): operation "other", model year 999.
void PreencheVeiculo(TProduto& P);

// Gives the item the IBS/CBS group of the consumption-tax reform with its code and class alone
// (CST 000, class 000001): the group that stands in the item's imposto where no classic tax is
// written (a credit note of the reform, a document of the reform alone).
void ComIBSCBS(TProduto& Produto);

// Appends an item with what every layout requires of its product (code, description, NCM, CFOP,
// units, ICMS origin); its taxes are the caller's.
TProduto* NovoItem(TNotaFiscalEletronica& Nota, const QString& sCodigo);
