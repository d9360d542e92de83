#pragma once
// Aggregates over correlated sub-selects, which SQL Server refuses, become aggregates over the
// value column of a left-joined derived table: SUM((SELECT SUM(B.Q) FROM TAB2 B WHERE B.K = A.K))
// reads SUM((T1.VALOR)) with "left outer join (select B.K, SUM(B.Q) VALOR FROM TAB2 B Group by B.K)
// T1 on (T1.K = A.K)" placed after the outer table A. A sub-select that cannot be joined (no
// correlation, or no place for the join) is left where it was.

#include <QString>

// Works on a text whose literals and comments are hidden (see ConverteSQLLiterais.h).
QString MoveSubSelectsAgregados(const QString& sTexto);
