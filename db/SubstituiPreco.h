#pragma once
// Price columns of PEC_ITEM_ESTOQUE read from the dealership's price table.
// A query that reads PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_ALTERNATIVO or PRECO_A_VISTA
// of a stock item gets, in place of each reference, the item's price in the table that
// PEC_PARAMETRO names for that column and dealership, falling back to the item's own column.

#include <QString>

// The price expression that replaces one reference to sColuna; the item is read through
// sQualificador ("PEC_ITEM_ESTOQUE" when empty).
QString MontaSubSelectPreco(const QString& sColuna, const QString& sQualificador, int iRevenda);

// The statement with its price columns rewritten, or unchanged when it does not read
// PEC_ITEM_ESTOQUE, already reads the price table, or holds ":" without bPermiteParametros.
// Quoted literals and comments are left as they are.
QString SubstituiPrecoItem(const QString& sSQL, int iRevenda, bool bPermiteParametros);

// The same rewrite on a text whose literals and comments are already hidden.
QString SubstituiPrecoItemProtegido(const QString& sSQL, int iRevenda, bool bPermiteParametros);
