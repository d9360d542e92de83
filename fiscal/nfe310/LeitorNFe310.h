#pragma once
// Reader of NF-e layout 3.10 (bare NFe or nfeProc, also inside an nfeProcB2B envelope) into the
// document model. The serializer hands it the documents whose NFe carries versao="3.10".

#include "fiscal/model/NFeSerializer.h"

// Fills Contexto.Nota (Versao tv310) from the whole XML text; on any failure sets
// Contexto.ErroXML to "Erro ao montar Nota" and leaves in the document what was read before it.
// Never throws.
void LeXML310(const QString& Xml, TContextoNFe& Contexto);
