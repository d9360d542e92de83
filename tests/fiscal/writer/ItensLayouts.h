#pragma once
// The item writer run on a document of each layout: layout 4.00 through NotaToXML, layouts 3.10
// and 2.00 on a document whose ide, emit and dest hold what the items read back.

#include "fiscal/model/NFeSerializer.h"

#include <QString>

// The written NFe (root NFe) with the items of the model in the layout tv400, tv310 or tv200;
// an error of the writer ends up in psErro (empty text then).
QString EscreveItens(TVersao Versao, TNotaFiscalEletronica& Nota, QString* psErro = nullptr);

inline const char* NomeLayout(TVersao Versao) { return Versao == tv400 ? "4.00" : Versao == tv310 ? "3.10" : "2.00"; }
