#pragma once
// The last look of every layout writer at the document it built, before the text is taken: an
// element that stands empty where the layout wants a value, one that the layout requires and the
// writer left out (a value the model does not have), one out of the layout's order or count, or
// one holding a value the writer could not write (see ValorInvalido of FormatoNFe.h) or a
// character XML cannot carry is never handed out as a document.

#include "fiscal/writer/TiposEsquemaNFe.h"
#include "fiscal/xml/XMLNode.h"

// The text of the document NFe (TXMLNode::XML), whose infNFe is Inf, once checked against the
// layout Esquema. Raises EEscritorNFe naming, by its path below infNFe
// ("det[2]/prod/DI/tpViaTransp"; infNFe itself by its name), every element without children whose
// text is empty, every child that the content model of its group requires and the group lacks,
// every element that stands where the content model refuses it (out of the layout's order, one
// more than its maxOccurs, or not declared there), every element holding a value that could not be
// written, every text or attribute holding a character that XML cannot carry (a control
// character), and every text or attribute that the simple type Esquema declares for it refuses (a
// sign, digits or decimals the type has not, a length outside its bounds, a date outside its
// years, a code outside its pattern or enumeration); one line for each, in document order. The
// empty elements that the layouts allow (cEAN, cEANTrib, the recipient's IE and CNPJ of layout
// 2.00) still hold their "-" placeholder here, which the text fix-ups empty afterwards: their type
// is checked on the empty text.
QString TextoVerificado(const TXMLNode& NFe, const TXMLNode& Inf, const TiposEsquemaNFe::TEsquema& Esquema);

// The message of a model value for which the layout has no code (sElemento: its path below
// infNFe, sLeiaute: "3.10" ...).
QString SemCodigoNoLeiaute(const QString& sElemento, const QString& sLeiaute);
