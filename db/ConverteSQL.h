#pragma once
// SQL dialect converter. The suite writes its queries close to Oracle's dialect (|| concatenation,
// SUBSTR, NUMBER, DATE, CURRENT_DATE, aggregates over correlated sub-selects, join conditions
// without parentheses); on SQL Server they are rewritten before they run. For every database kind
// the price columns of PEC_ITEM_ESTOQUE are first read from the dealership's price table.
// Pure text work: no state, no database, safe on any thread. Quoted literals and comments are
// left as they are.

#include <QString>

// sBancoDados is the application's database kind ("ORACLE", "SQLSERVER", "INTERBASE", "DB2",
// compared upper-cased); iRevenda the dealership whose price table is read; bPermiteParametros
// lets the price substitution run on texts that hold ":".
QString ConverteSQL(const QString& sSQL, const QString& sBancoDados, int iRevenda, bool bPermiteParametros);

// The shared components carry their own flavour of the converter: it glues the aggregate name to
// whatever follows its blank and wraps every ON condition, the last one included.
enum class TVarianteConversao { Conexao, Componentes };

QString ConverteSQLVariante(const QString& sSQL, const QString& sBancoDados, int iRevenda, bool bPermiteParametros,
                            TVarianteConversao variante);
