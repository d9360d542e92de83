#pragma once
// SQL text literals and the filters built from lists of codes, for the WHERE clauses the
// data modules write. A value never ends its literal: text values are quoted with their
// quotes doubled, and a value that must be a number is refused (std::invalid_argument)
// when it is not one.

#include <QString>
#include <QStringList>

// The text as an SQL string literal: between single quotes, each quote inside doubled.
QString QuotedStr(const QString& sTexto);

// Filter "column in (...)" from a comma list, at most iPorGrupo values per IN list (groups
// joined by "or"); a single value gives "column = value". With bAspas every value is a text
// literal (quotes around a value are the caller's and are taken off), otherwise a number.
// An empty list without bAspas gives an empty text. A group size below 1 counts as 1.
QString MontaFiltroIn(const QString& sColuna, const QString& sLista, int iPorGrupo, bool bAspas);
QString MontaFiltroIn(const QString&, const QString&, bool, int) = delete; // group size comes first

// The same with the operator ("in", "not in" ...); groups of an operator with NOT are joined
// by "and".
QString MontaFiltroLista(const QString& sColuna, const QString& sLista, const QString& sOperador, int iPorGrupo,
                         bool bAspas);
QString MontaFiltroLista(const QString&, const QString&, const QString&, bool, int) = delete;

// Tuples of a comma list whose numeric values are joined by ".", compared column by column:
// "((A = 1 and B = 2 ) or ( A = 3 and B = 4))".
QString MontaFiltroChaves(const QStringList& lColunas, const QString& sLista);

// Comma list of company.dealership pairs ("1.1,1.2,2.1"): option 0 one comparison per pair
// joined by "or", option 1 the companies in one IN list, option 2 one IN list of dealerships
// per company (at most 900 values each).
QString SQLEmpresaRevenda(const QString& sListaEmpresas, const QString& sCampoEmpresa, const QString& sCampoRevenda,
                          int iOpcao);

// Composite keys: records separated by sSeparadorRegistros, their values by sSeparadorCampos,
// fields named in sCampos separated by ";". sFormatos gives one letter per field ("S" text,
// others numbers); without it a field written between double quotes is text. Two fields
// without formats give one IN list (at most 951 values) per first value.
QString SQLChaveComposta(const QString& sLista, const QString& sCampos, const QString& sSeparadorCampos,
                         const QString& sSeparadorRegistros, const QString& sFormatos);

// Lists and literals that callers hand to the SQL builders as text, checked against their domain
// before they are written into a statement; anything else is refused (std::invalid_argument).
// A comma list of integers, rewritten "1,2,3"; an empty or blank list gives an empty text.
QString ListaNumerosSQL(const QString& sLista);
// A comma list whose items are text literals ('A', with inner quotes doubled) or numbers,
// rewritten with every literal quoted again; an empty or blank list gives an empty text.
QString ListaLiteraisSQL(const QString& sLista);
// A date or date-time literal as DataPSql and DataHoraPSql write it for any database kind
// (TO_DATE('31/01/2024', 'DD/MM/YYYY'), CAST('2024-01-31' AS DATE), ...), holding a real date;
// returned trimmed. An empty text stays empty.
QString LiteralDataSQL(const QString& sLiteral);
