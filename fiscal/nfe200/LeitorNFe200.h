#pragma once
// Reader of NF-e layout 2.00 (bare NFe or nfeProc, also inside an nfeProcB2B envelope) into the
// document model; documents of layout 1.10 are read through it as well. The serializer hands it
// every document whose NFe carries neither versao="3.10" nor versao="4.00".

#include "fiscal/model/NFeSerializer.h"

// Fills Contexto.Nota (Versao tv200) from the whole XML text; on any failure sets
// Contexto.ErroXML to "Erro ao montar Nota" and leaves in the document what was read before it.
// Never throws.
void LeXML200(const QString& Xml, TContextoNFe& Contexto);

// The text with every CDATA section replaced by its content written as escaped text, so that a
// value made of text and CDATA reads as one text. A section without its end stays as it is.
QString TextoSemCDATA(const QString& Xml);
