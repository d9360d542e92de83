#pragma once
// Reader of NF-e layout 4.00 (bare NFe or nfeProc) into the document model.

#include "fiscal/model/NFeSerializer.h"

// Fills Contexto.Nota from the whole XML text; on any failure sets Contexto.ErroXML to
// "Erro ao montar Nota" and leaves in the document what was read before it. Never throws.
void LeXML400(const QString& Xml, TContextoNFe& Contexto);
// The same from the text's UTF-8 bytes, which the reader parses in place (no copy).
void LeXML400Utf8(QByteArray XmlUtf8, TContextoNFe& Contexto);
