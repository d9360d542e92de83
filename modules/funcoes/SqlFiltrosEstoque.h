#pragma once
// Pieces shared by the stock statements: the CEST of a fiscal classification and the check of
// the filters callers hand in as text.

#include "modules/funcoes/SqlPecasTerceiros.h"

#include <QString>

// The CEST of the classification and segment (segment 1 when none) of the row of sAlias.
QString SubconsultaCEST(const QString& sAlias);

// The filters checked against their domain and put in the form the statements write: the
// dealership list of numbers, date literals, group and brand lists of literals, "<table> PIR"
// (PEC_ITEM_REVENDA when empty, and then no period condition) and period conditions made only of
// " AND PIR.<column> <comparison> <literal>". Throws std::invalid_argument for anything else.
TFiltroPecasSQL FiltroVerificado(const TFiltroPecasSQL& filtro);
