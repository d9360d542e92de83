#pragma once
// Inactive-record filter of the record pickers. Any table may carry a column
// INATIVO_CONSULTAS where "S" marks an inactive record; on a maintenance screen (a GER_MENU
// entry whose TIPO_TELA is "M") the pickers rewrite their SELECT so that inactive records of
// every queried table that has the column are left out:
//   select c.cod, c.nome from CLIENTE c where c.tipo = 1 order by c.nome
//   -> SELECT C.COD, C.NOME FROM CLIENTE C  WHERE C.TIPO = 1  AND ( coalesce(C.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY
//   C.NOME
// Which tables have the column is asked of the database catalogue, table by table. The
// statement is cut at its top-level keywords; string literals and quoted names are left as
// written, tables joined with JOIN count like comma-separated ones, and a WHERE condition
// with a top-level OR is put in parentheses before the filter is added.
//
// Two variants: the picker's dialog asks the menu table on every call ("MOBILE" screens never
// count as maintenance) and follows UNION to the next FROM; the lookup edit keeps the last
// answer per menu number (shared by all lookup edits) and also knows the kind "INTERBASE".
// Errors raise EDatabaseError; the picker swallows them, the lookup edit lets them through.

#include <QString>
#include <QStringList>

class TSQLConnection;

enum class TVarianteFiltroInativo { Dialogo, EditSel };

// Whether the open screen (the shared current-menu number) is a maintenance screen.
bool VerificaTelaManutencao(TSQLConnection* pConexao, const QString& sTecnologia, TVarianteFiltroInativo eVariante);

// The statement with the filter, assuming a maintenance screen. sBancoDados is the database
// kind or driver name; empty takes the connection's driver name (dialog) or the shared
// default kind (lookup edit).
QString AplicaFiltroInativo(const QString& sComando, TSQLConnection* pConexao, const QString& sBancoDados,
                            TVarianteFiltroInativo eVariante);

// The catalogue question for a kind, with the table as the parameter :TABELA; empty for a
// kind without one (such tables get no condition).
QString ComandoColunaInativo(const QString& sBancoDados, TVarianteFiltroInativo eVariante);

// Tables of the statement's FROM list with their aliases ("TABELA;ALIAS"), as the filter sees
// them. The statement is expected upper-cased outside its quotes.
QStringList TabelasDoComando(const QString& sComando, TVarianteFiltroInativo eVariante);
