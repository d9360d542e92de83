#pragma once
// Item writer of layout 4.00: the groups of the consumption-tax reform (IS and IBSCBS).

#include "fiscal/model/NotaFiscalEletronica.h"
#include "fiscal/nfe400/procNFe_v400.h"

// Writes the IS group and the IBSCBS group of one item (nItem counts from 1), with the sub-groups
// that the item's indicators choose. A sub-group that would stand in an IBSCBS without its CST,
// or a regular-taxation or government-purchase group without the gIBSCBS values, raises an error.
void GeraReforma400(const TNotaFiscalEletronica& Nota, const TProduto& Produto, const procNFe_v400::TXMLDet& Det,
                    int nItem);
