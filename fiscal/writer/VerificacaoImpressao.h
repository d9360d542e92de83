#pragma once
// The document check of the writers in one pass over the printed document, and the check of one
// text that it shares with the walk of the tree that words the messages (VerificacaoDocumento.cpp).

#include "fiscal/writer/TiposEsquemaNFe.h"

#include <QByteArray>

#include <string_view>

// The declaration of infNFe: complex type 0 of every layout.
inline constexpr TiposEsquemaNFe::TItem DeclaracaoInfNFe{"infNFe", 0};

// Makes sTexto, the value of element sNome, the text it becomes in the finished document; false
// for a value that leaves it: the text fix-ups empty the "-" placeholders of IE, cEAN, cEANTrib
// and CNPJ and drop a pMVAST of 0.00. In line, as Confere: the pass checks nearly every element
// with them.
inline bool TextoFinal(std::string_view sNome, std::string_view& sTexto)
{
  if (sTexto == "-" && (sNome == "IE" || sNome == "cEAN" || sNome == "cEANTrib" || sNome == "CNPJ"))
    sTexto = {};
  return sTexto != "0.00" || sNome != "pMVAST";
}

// The check of a text of the element or attribute that Declaracao declares: against its simple
// type, or, where it has none (null Declaracao or a complex type), for a character XML cannot
// carry.
inline TiposEsquemaNFe::TResultado Confere(const TiposEsquemaNFe::TItem* Declaracao, std::string_view sTexto)
{
  if (Declaracao && Declaracao->nTipo < 0)
    return TiposEsquemaNFe::ValorDoTipo(~Declaracao->nTipo, sTexto);
  return TiposEsquemaNFe::CaractereProibido(sTexto) ? TiposEsquemaNFe::TResultado::Proibido
                                                     : TiposEsquemaNFe::TResultado::Admitido;
}

// Whether the document check finds nothing in the element named sRaiz that is the first child of
// the element printed in Impresso (TXMLNode::XMLUtf8): every element declared where it stands,
// its children in the order and counts of its content model, its text and attributes admitted by
// their types. The pass reads what the print writes: it says false, as for a refusal, for
// anything else (CDATA, a comment, an entity it does not write), which the walk of the tree then
// decides.
bool ImpressaoAdmitida(const QByteArray& Impresso, std::string_view sRaiz, const TiposEsquemaNFe::TEsquema& Esquema);
