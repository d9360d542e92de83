/*
 * Builds the SQL text that differs between Oracle, SQL Server, Interbase/Firebird and DB2; nothing
 * here runs a query. DoTipo picks one of four shared constant dialect objects by name, and the
 * caller then asks it for date literals, catalogue queries, row locks, sequence steps or DDL.
 * TDialetoBanco holds the common wording, and a dialect overrides it where its syntax differs.
 * Names, column lists and conditions go into the text exactly as given, while the catalogue
 * queries take theirs through ? markers, bound in the order written.
 */
#include "app/DialetoBanco.h"

#include "platform/Utilitarios.h"

#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace {

// A null date would format as an empty text and leave the literal without a value, so DataZero
// stands in for it.
QDate Dia(const QDate& dData) { return dData.isNull() ? Utilitarios::DataZero() : dData; }

QDateTime Momento(const QDateTime& dtDataHora)
{
  return dtDataHora.isNull() ? QDateTime(Utilitarios::DataZero(), QTime(0, 0)) : dtDataHora;
}

QString Texto(const QDate& dData, const char* sFormato) { return Dia(dData).toString(QLatin1String(sFormato)); }

QString Texto(const QDateTime& dtDataHora, const char* sFormato)
{
  return Momento(dtDataHora).toString(QLatin1String(sFormato));
}

// The query with sLimite right after its leading SELECT.
QString AposSelect(const QString& sConsulta, const QString& sLimite)
{
  // Trimming first puts the keyword in characters 0 to 5, so the cut at 6 falls right behind it:
  // "select A from B" with "TOP 5" becomes "select TOP 5 A from B". A query that opens with WITH
  // is refused.
  const QString sAparada = sConsulta.trimmed();
  if (!sAparada.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
    throw std::invalid_argument("A consulta limitada deve começar por SELECT.");
  return sAparada.left(6) + u' ' + sLimite + sAparada.mid(6);
}

} // namespace

const TDialetoBanco& TDialetoBanco::DoTipo(const QString& sBancoDados)
{
  // Function-local statics are built once, on the first call, and live until the program ends, so
  // the returned reference can be kept. A new dialect needs its object here and its address in
  // tipos.
  static const TDialetoOracle oracle;
  static const TDialetoSQLServer sqlServer;
  static const TDialetoInterbase interbase;
  static const TDialetoDB2 db2;
  static const TDialetoBanco* const tipos[] = {&oracle, &sqlServer, &interbase, &db2};
  // Case and outer blanks do not matter: " oracle " finds ORACLE.
  const QString sNome = sBancoDados.trimmed().toUpper();
  for (const TDialetoBanco* pTipo : tipos)
    if (pTipo->Nome() == sNome)
      return *pTipo;
  // There is no default dialect; the message quotes the name as received, before trimming.
  throw std::invalid_argument(
      QStringLiteral("Tipo de banco de dados desconhecido: '%1'.").arg(sBancoDados).toStdString());
}

// SQL Server words both savepoint commands differently; DB2 replaces only this one and shares
// DesfazSavepoint.
QString TDialetoBanco::AbreSavepoint(const QString& sNome) const { return QStringLiteral("SAVEPOINT ") + sNome; }

QString TDialetoBanco::DesfazSavepoint(const QString& sNome) const
{
  return QStringLiteral("ROLLBACK TO SAVEPOINT ") + sNome;
}

QString TDialetoOracle::Nome() const { return QStringLiteral("ORACLE"); }

QString TDialetoOracle::DataPSql(const QDate& dData) const
{
  // The mask travels with the value, so the session's NLS_DATE_FORMAT plays no part.
  return QStringLiteral("TO_DATE('%1', 'DD/MM/YYYY')").arg(Texto(dData, "dd/MM/yyyy"));
}

QString TDialetoOracle::DataHoraPSql(const QDateTime& dtDataHora) const
{
  // The two masks spell minutes differently: Qt's mm is Oracle's MI, since MM means the month in
  // both. HH without an AM/PM mark is Qt's 24-hour clock, hence HH24.
  return QStringLiteral("TO_DATE('%1', 'DD/MM/YYYY HH24:MI:SS')").arg(Texto(dtDataHora, "dd/MM/yyyy HH:mm:ss"));
}

QString TDialetoSQLServer::Nome() const { return QStringLiteral("SQLSERVER"); }

QString TDialetoSQLServer::AbreSavepoint(const QString& sNome) const
{
  return QStringLiteral("SAVE TRANSACTION ") + sNome;
}

QString TDialetoSQLServer::DesfazSavepoint(const QString& sNome) const
{
  return QStringLiteral("ROLLBACK TRANSACTION ") + sNome;
}

QString TDialetoSQLServer::DataPSql(const QDate& dData) const
{
  // Style 112 is yyyymmdd, which reads the same under any language or DATEFORMAT setting of the
  // session.
  return QStringLiteral("CONVERT(DATETIME, '%1', 112)").arg(Texto(dData, "yyyyMMdd"));
}

QString TDialetoSQLServer::DataHoraPSql(const QDateTime& dtDataHora) const
{
  // Style 126 is the ISO form with a T between date and time; the quotes in the Qt format make
  // that T a plain letter.
  return QStringLiteral("CONVERT(DATETIME, '%1', 126)").arg(Texto(dtDataHora, "yyyy-MM-dd'T'HH:mm:ss"));
}

QString TDialetoInterbase::Nome() const { return QStringLiteral("INTERBASE"); }

QString TDialetoInterbase::DataPSql(const QDate& dData) const
{
  return QStringLiteral("CAST('%1' AS DATE)").arg(Texto(dData, "yyyy-MM-dd"));
}

QString TDialetoInterbase::DataHoraPSql(const QDateTime& dtDataHora) const
{
  return QStringLiteral("CAST('%1' AS TIMESTAMP)").arg(Texto(dtDataHora, "yyyy-MM-dd HH:mm:ss"));
}

QString TDialetoDB2::Nome() const { return QStringLiteral("DB2"); }

QString TDialetoDB2::AbreSavepoint(const QString& sNome) const
{
  // DB2 does not accept a SAVEPOINT without its ON ROLLBACK RETAIN CURSORS clause.
  return QStringLiteral("SAVEPOINT %1 ON ROLLBACK RETAIN CURSORS").arg(sNome);
}

QString TDialetoDB2::DataPSql(const QDate& dData) const
{
  return QStringLiteral("DATE('%1')").arg(Texto(dData, "yyyy-MM-dd"));
}

QString TDialetoDB2::DataHoraPSql(const QDateTime& dtDataHora) const
{
  return QStringLiteral("TIMESTAMP('%1')").arg(Texto(dtDataHora, "yyyy-MM-dd-HH.mm.ss"));
}

// Asks for the database server's clock, not the workstation's. This form returns a timestamp
// value, while the Oracle and SQL Server overrides return text as dd/mm/yyyy hh:mm:ss, so the
// reader of the result must cope with both. It gives one row for each GER_DBVERSAO row with VERSAO
// filled.
QString TDialetoBanco::ComandoDataHora() const
{
  return QStringLiteral("SELECT CURRENT_TIMESTAMP Campo1 from GER_DBVERSAO where VERSAO is not null");
}

QString TDialetoOracle::ComandoDataHora() const
{
  return QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from DUAL");
}

// Returns the key's columns in key order, one per row. The name is compared as the catalogue
// stores it, which for an Oracle table created without quotes is upper case.
QString TDialetoOracle::ComandoChavePrimaria() const
{
  return QStringLiteral("select ACC.COLUMN_NAME from USER_CONS_COLUMNS ACC      inner join USER_CONSTRAINTS ACO on  "
                        "        (ACC.TABLE_NAME = ACO.TABLE_NAME       and ACC.CONSTRAINT_NAME = ACO.CONSTRAINT_NAME) "
                        "where ACO.TABLE_NAME = ? and ACO.CONSTRAINT_TYPE = 'P' order by POSITION");
}

QString TDialetoOracle::ComandoColunas() const
{
  return QStringLiteral("select COLUMN_NAME from USER_TAB_COLUMNS where TABLE_NAME = ? order by COLUMN_ID");
}

QString TDialetoOracle::ComandoTamanhoTexto() const
{
  // CHAR_LENGTH counts characters; DATA_LENGTH would count bytes, which differ in a multi-byte
  // character set.
  return QStringLiteral("select CHAR_LENGTH from USER_TAB_COLUMNS where TABLE_NAME = ? and COLUMN_NAME = ?");
}

QString TDialetoSQLServer::ComandoDataHora() const
{
  // Style 103 gives dd/mm/yyyy and 108 gives hh:mi:ss, so the joined text reads like "31/01/2024
  // 10:20:30", the same form as Oracle's.
  return QStringLiteral(
      "SELECT convert(varchar, CURRENT_TIMESTAMP, 103) + ' ' + convert(varchar, CURRENT_TIMESTAMP, 108) "
      "Campo1 from GER_DBVERSAO where VERSAO is not null");
}

QString TDialetoSQLServer::ComandoChavePrimaria() const
{
  // KEY_COLUMN_USAGE also lists unique and foreign keys, so IsPrimaryKey has to filter them out.
  // QUOTENAME lets OBJECT_ID resolve a constraint name with unusual characters.
  return QStringLiteral(
      "select COLUMN_NAME from INFORMATION_SCHEMA.KEY_COLUMN_USAGE where "
      "OBJECTPROPERTY(OBJECT_ID(CONSTRAINT_SCHEMA + '.' + QUOTENAME(CONSTRAINT_NAME)), 'IsPrimaryKey') = 1 "
      "and TABLE_NAME = ? order by ORDINAL_POSITION");
}

QString TDialetoSQLServer::ComandoColunas() const
{
  return QStringLiteral(
      "select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = ? order by ORDINAL_POSITION");
}

QString TDialetoSQLServer::ComandoTamanhoTexto() const
{
  // The answer is -1 for a VARCHAR(MAX) column and NULL for one that holds no text, so it cannot
  // be used as a length unchecked.
  return QStringLiteral(
      "select CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = ? and COLUMN_NAME = ?");
}

QString TDialetoInterbase::ComandoChavePrimaria() const
{
  // The key's columns are found through the index that backs the constraint. System names are
  // stored padded with blanks, and without trim they would not equal the plain column names in a
  // comparison made by the program.
  return QStringLiteral("select trim(S.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS C "
                        "inner join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                        "where C.RDB$RELATION_NAME = ? and C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                        "order by S.RDB$FIELD_POSITION");
}

QString TDialetoInterbase::ComandoColunas() const
{
  return QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? "
                        "order by RDB$FIELD_POSITION");
}

QString TDialetoInterbase::ComandoTamanhoTexto() const
{
  // A column holds no length of its own here: RDB$FIELD_SOURCE names the domain, declared or
  // automatic, whose RDB$FIELDS row has it.
  return QStringLiteral("select F.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS R "
                        "inner join RDB$FIELDS F on F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                        "where R.RDB$RELATION_NAME = ? and R.RDB$FIELD_NAME = ?");
}

// The join needs constraint, schema and table together, because a DB2 constraint name is unique
// only within its table.
QString TDialetoDB2::ComandoChavePrimaria() const
{
  // The primary key of the table of that name in the connection's own schema.
  return QStringLiteral("select K.COLNAME from SYSCAT.KEYCOLUSE K "
                        "inner join SYSCAT.TABCONST C on C.CONSTNAME = K.CONSTNAME and C.TABSCHEMA = K.TABSCHEMA "
                        "and C.TABNAME = K.TABNAME "
                        "where C.TABNAME = ? and C.TABSCHEMA = CURRENT SCHEMA and C.TYPE = 'P' order by K.COLSEQ");
}

QString TDialetoDB2::ComandoColunas() const
{
  return QStringLiteral("select COLNAME from SYSCAT.COLUMNS where TABNAME = ? order by COLNO");
}

QString TDialetoDB2::ComandoTamanhoTexto() const
{
  // The column of that name in the connection's own schema.
  return QStringLiteral(
      "select LENGTH from SYSCAT.COLUMNS where TABSCHEMA = CURRENT SCHEMA and TABNAME = ? and COLNAME = ?");
}

// ---- clock, connection number and list items -------------------------------------------

QString TDialetoOracle::DataHoraAtual() const { return QStringLiteral("SYSDATE"); }

// Oracle adds numbers to a date as days, and 1/24/60 of a day is one minute: 30 gives 30/1440, or
// half an hour.
QString TDialetoOracle::DataHoraAtualMaisMinutos(int iMinutos) const
{
  return QStringLiteral("SYSDATE + (1/24/60*%1)").arg(iMinutos);
}

// V$MYSTAT has one row per statistic, all with the session's own SID; DISTINCT reduces them to
// one. The other dialects alias their number as SID, so the column has the same name everywhere.
QString TDialetoOracle::ConsultaIdSessao() const { return QStringLiteral("SELECT DISTINCT SID FROM V$MYSTAT"); }

// This is the audit session number, a different value from the SID of ConsultaIdSessao; the two
// must not be compared. GV$SESSION covers all instances of a cluster.
QString TDialetoOracle::ConsultaIdConexao() const
{
  return QStringLiteral("select AUDSID from GV$SESSION where AUDSID = userenv('sessionid')");
}

// Tests whether a comma-separated column holds an item. The column gets a comma at both ends, so a
// parameter bound with its own commas matches whole items only: ",5," is not in ",15,25,", though
// a bare "5" would be. sParametro is the marker's text, not the value.
QString TDialetoOracle::CondicaoItemLista(const QString& sColuna, const QString& sParametro) const
{
  return QStringLiteral("INSTR(',' || %1 || ',', %2) > 0").arg(sColuna, sParametro);
}

QString TDialetoSQLServer::DataHoraAtual() const { return QStringLiteral("CURRENT_TIMESTAMP"); }

QString TDialetoSQLServer::DataHoraAtualMaisMinutos(int iMinutos) const
{
  return QStringLiteral("dateadd(minute,%1,CURRENT_TIMESTAMP)").arg(iMinutos);
}

QString TDialetoSQLServer::ConsultaIdSessao() const { return QStringLiteral("SELECT @@SPID SID"); }

QString TDialetoSQLServer::CondicaoItemLista(const QString& sColuna, const QString& sParametro) const
{
  // CHARINDEX takes the sought text first, the reverse of INSTR, so the markers change places
  // while the arguments keep their order. LOCATE in DB2 works the same way.
  return QStringLiteral("CHARINDEX(%2, ',' + %1 + ',') > 0").arg(sColuna, sParametro);
}

QString TDialetoInterbase::DataHoraAtual() const { return QStringLiteral("CURRENT_TIMESTAMP"); }

QString TDialetoInterbase::DataHoraAtualMaisMinutos(int iMinutos) const
{
  return QStringLiteral("dateadd(minute,%1,CURRENT_TIMESTAMP)").arg(iMinutos);
}

QString TDialetoInterbase::ConsultaIdSessao() const
{
  // Firebird requires a FROM clause; RDB$DATABASE serves because it has exactly one row.
  return QStringLiteral("SELECT CURRENT_CONNECTION SID FROM RDB$DATABASE");
}

QString TDialetoInterbase::CondicaoItemLista(const QString& sColuna, const QString& sParametro) const
{
  // The cast gives the parameter a declared type, so the bound text, with any commas around it,
  // must fit in 100 characters.
  return QStringLiteral("POSITION(CAST(%2 AS VARCHAR(100)) IN ',' || %1 || ',') > 0").arg(sColuna, sParametro);
}

QString TDialetoDB2::DataHoraAtual() const { return QStringLiteral("CURRENT_TIMESTAMP"); }

QString TDialetoDB2::DataHoraAtualMaisMinutos(int iMinutos) const
{
  // The parentheses keep the sum whole when the caller places it inside a larger expression.
  return QStringLiteral("(CURRENT_TIMESTAMP + %1 MINUTES)").arg(iMinutos);
}

QString TDialetoDB2::ConsultaIdSessao() const
{
  return QStringLiteral("SELECT MON_GET_APPLICATION_HANDLE() SID FROM SYSIBM.SYSDUMMY1");
}

QString TDialetoDB2::CondicaoItemLista(const QString& sColuna, const QString& sParametro) const
{
  return QStringLiteral("LOCATE(%2, ',' || %1 || ',') > 0").arg(sColuna, sParametro);
}

QString TDialetoOracle::PrimeirasLinhas(const QString& sConsulta, int iLinhas) const
{
  // ROWNUM is given out before the ORDER BY of its own query level. Wrapping the query makes the
  // limit count rows already sorted; added to its WHERE, it would sort an arbitrary few.
  return QStringLiteral("SELECT * FROM (%1) WHERE ROWNUM <= %2").arg(sConsulta.trimmed()).arg(iLinhas);
}

QString TDialetoSQLServer::PrimeirasLinhas(const QString& sConsulta, int iLinhas) const
{
  // TOP, like Interbase's FIRST, belongs right behind SELECT, so AposSelect's exception for other
  // openings applies to both dialects.
  return AposSelect(sConsulta, QStringLiteral("TOP %1").arg(iLinhas));
}

QString TDialetoInterbase::PrimeirasLinhas(const QString& sConsulta, int iLinhas) const
{
  return AposSelect(sConsulta, QStringLiteral("FIRST %1").arg(iLinhas));
}

QString TDialetoDB2::PrimeirasLinhas(const QString& sConsulta, int iLinhas) const
{
  // The limit stands at the very end, after any ORDER BY, so the given query must not end in a
  // semicolon.
  return QStringLiteral("%1 FETCH FIRST %2 ROWS ONLY").arg(sConsulta.trimmed()).arg(iLinhas);
}

// ---- rows held ---------------------------------------------------------------------------

QString TDialetoOracle::ConsultaComBloqueio(const QString& sColunas, const QString& sTabela,
                                            const QString& sCondicao) const
{
  // With nowait, a row held by another session gives an error at once instead of a wait, so the
  // caller must expect that failure. In all four dialects the lock lasts only as long as the
  // transaction, so one must be open before the query runs.
  return QStringLiteral("select %1 from %2 where %3 for update nowait").arg(sColunas, sTabela, sCondicao);
}

QString TDialetoSQLServer::ConsultaComBloqueio(const QString& sColunas, const QString& sTabela,
                                               const QString& sCondicao) const
{
  // updlock keeps the lock until the transaction ends, and rowlock asks for single rows instead of
  // pages. Without nowait, a held row makes this query wait as long as the session's lock timeout
  // allows.
  return QStringLiteral("select %1 from %2 with (updlock, rowlock) where %3").arg(sColunas, sTabela, sCondicao);
}

QString TDialetoInterbase::ConsultaComBloqueio(const QString& sColunas, const QString& sTabela,
                                               const QString& sCondicao) const
{
  // Whether a held row causes a wait or an immediate error depends on the transaction's own wait
  // setting.
  return QStringLiteral("select %1 from %2 where %3 with lock").arg(sColunas, sTabela, sCondicao);
}

// Update locks kept to the end of the transaction: the reads of other transactions go on.
QString TDialetoDB2::ConsultaComBloqueio(const QString& sColunas, const QString& sTabela,
                                         const QString& sCondicao) const
{
  return QStringLiteral("select %1 from %2 where %3 with rs use and keep update locks")
      .arg(sColunas, sTabela, sCondicao);
}

// ---- sequences ---------------------------------------------------------------------------

QString TDialetoOracle::ProximoValorSequencia(const QString& sSequencia) const
{
  // A drawn value is not given back by a rollback, here or in the other dialects, so numbers can
  // have gaps.
  return QStringLiteral("SELECT %1.NEXTVAL FROM DUAL").arg(sSequencia);
}

QString TDialetoSQLServer::ProximoValorSequencia(const QString& sSequencia) const
{
  return QStringLiteral("SELECT NEXT VALUE FOR %1").arg(sSequencia);
}

QString TDialetoInterbase::ProximoValorSequencia(const QString& sSequencia) const
{
  // GEN_ID adds the step first and returns the result, so this is the new value, not the previous
  // one.
  return QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(sSequencia);
}

QString TDialetoDB2::ProximoValorSequencia(const QString& sSequencia) const
{
  return QStringLiteral("SELECT NEXT VALUE FOR %1 FROM SYSIBM.SYSDUMMY1").arg(sSequencia);
}

// The shape of the answer depends on the dialect. For a sequence of step 1 standing at 10, iPassos
// 3 gives rows 11, 12 and 13 in Oracle and DB2, but the single row 13 in SQL Server and Interbase;
// the caller must read on to the last row. iPassos has to be at least 1: with 0, Oracle and DB2
// still draw one value.
QString TDialetoOracle::AvancaSequencia(const QString& sSequencia, qint64 iPassos) const
{
  // One value per row: NEXTVAL cannot be summed up inside the query.
  return QStringLiteral("SELECT %1.NEXTVAL FROM DUAL CONNECT BY LEVEL <= %2").arg(sSequencia).arg(iPassos);
}

QString TDialetoSQLServer::AvancaSequencia(const QString& sSequencia, qint64 iPassos) const
{
  // The range is reserved in one call; its last value is the answer.
  return QStringLiteral("SET NOCOUNT ON; DECLARE @ULTIMO SQL_VARIANT; "
                        "EXEC sp_sequence_get_range @sequence_name = N'%1', @range_size = %2, "
                        "@range_last_value = @ULTIMO OUTPUT; SELECT CAST(@ULTIMO AS BIGINT)")
      .arg(sSequencia)
      .arg(iPassos);
}

QString TDialetoInterbase::AvancaSequencia(const QString& sSequencia, qint64 iPassos) const
{
  return QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(sSequencia).arg(iPassos);
}

QString TDialetoDB2::AvancaSequencia(const QString& sSequencia, qint64 iPassos) const
{
  // One value per row of a counted list.
  return QStringLiteral("WITH PASSOS (I) AS (SELECT 1 FROM SYSIBM.SYSDUMMY1 UNION ALL SELECT I + 1 FROM PASSOS "
                        "WHERE I < %2) SELECT NEXT VALUE FOR %1 FROM PASSOS")
      .arg(sSequencia)
      .arg(iPassos);
}

// ---- objects of the dealer schema --------------------------------------------------------

QString TDialetoBanco::CriaTabela(const QString& sTabela, const QList<QPair<QString, QString>>& lColunas,
                                  const QString& sChave) const
{
  // In Oracle, table X with CODIGO INTEGER and NOME VARCHAR(40), keyed on CODIGO, becomes "CREATE
  // TABLE X (CODIGO NUMBER(10), NOME VARCHAR2(40), CONSTRAINT PK_X PRIMARY KEY (CODIGO))". sChave
  // may list several columns with commas. DB2 demands NOT NULL on key columns, so it must be part
  // of their type text.
  QStringList l;
  for (const auto& [sColuna, sTipo] : lColunas)
    l << sColuna + u' ' + TipoColuna(sTipo);
  l << QStringLiteral("CONSTRAINT PK_%1 PRIMARY KEY (%2)").arg(sTabela, sChave);
  return QStringLiteral("CREATE TABLE %1 (%2)").arg(sTabela, l.join(QLatin1String(", ")));
}

QString TDialetoBanco::AcrescentaColuna(const QString& sTabela, const QString& sColuna, const QString& sTipo) const
{
  // The word COLUMN is left out because Oracle and SQL Server reject it after ADD.
  return QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(sTabela, sColuna, TipoColuna(sTipo));
}

QString TDialetoBanco::CriaIndice(const QString& sIndice, const QString& sTabela, const QString& sColunas) const
{
  return QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(sIndice, sTabela, sColunas);
}

// Of the four dialects, only Oracle uses this wording; the others override it.
QString TDialetoBanco::CriaSequencia(const QString& sSequencia, qint64 iPrimeiro) const
{
  return QStringLiteral("CREATE SEQUENCE %1 START WITH %2").arg(sSequencia).arg(iPrimeiro);
}

// On Firebird 3, iPrimeiro 100 writes START WITH 99, and the first GEN_ID step of 1 then returns
// 100.
QString TDialetoInterbase::CriaSequencia(const QString& sSequencia, qint64 iPrimeiro) const
{
  // Firebird 3 takes the start value for the value already handed out: its first draw is the
  // next one.
  return QStringLiteral("CREATE SEQUENCE %1 START WITH %2").arg(sSequencia).arg(iPrimeiro - 1);
}

QString TDialetoSQLServer::CriaSequencia(const QString& sSequencia, qint64 iPrimeiro) const
{
  return QStringLiteral("CREATE SEQUENCE %1 AS BIGINT START WITH %2").arg(sSequencia).arg(iPrimeiro);
}

QString TDialetoDB2::CriaSequencia(const QString& sSequencia, qint64 iPrimeiro) const
{
  // Without a type, a DB2 sequence is INTEGER and ends at 2147483647.
  return QStringLiteral("CREATE SEQUENCE %1 AS BIGINT START WITH %2").arg(sSequencia).arg(iPrimeiro);
}

namespace {

// A Firebird column type with the base types renamed by the table (the length, the scale and
// NOT NULL kept).
QString TrocaTipo(const QString& sTipo, std::initializer_list<std::pair<const char*, const char*>> lTrocas)
{
  // The base type ends at the first blank or parenthesis: "VARCHAR(40) NOT NULL" splits into
  // "VARCHAR" and "(40) NOT NULL", and Oracle gets "VARCHAR2(40) NOT NULL". With neither present,
  // the whole text is the base.
  const qsizetype iFim = sTipo.indexOf(QRegularExpression(QStringLiteral("[ (]")));
  const QString sBase = iFim < 0 ? sTipo : sTipo.left(iFim);
  // The whole base must match, in any case, so VARCHAR never changes part of a longer type name. A
  // type absent from the table passes through unchanged.
  for (const auto& [sDe, sPara] : lTrocas)
    if (sBase.compare(QLatin1String(sDe), Qt::CaseInsensitive) == 0)
      return QLatin1String(sPara) + (iFim < 0 ? QString() : sTipo.mid(iFim));
  return sTipo;
}

} // namespace

QString TDialetoOracle::TipoColuna(const QString& sTipo) const
{
  // Ten and nineteen digits hold the full 32-bit and 64-bit integer ranges. An Oracle DATE
  // includes the time to the second, the same precision DataHoraPSql writes; fractions are not
  // kept.
  return TrocaTipo(
      sTipo, {{"INTEGER", "NUMBER(10)"}, {"BIGINT", "NUMBER(19)"}, {"VARCHAR", "VARCHAR2"}, {"TIMESTAMP", "DATE"}});
}

QString TDialetoSQLServer::TipoColuna(const QString& sTipo) const
{
  // In SQL Server TIMESTAMP is a row version number, not a date and time, so leaving it unchanged
  // would create the wrong kind of column.
  return TrocaTipo(sTipo, {{"INTEGER", "INT"}, {"TIMESTAMP", "DATETIME"}});
}

QString TDialetoOracle::ComandoSequencia() const
{
  // A count always gives one row, so a sequence that does not exist reads as 0 instead of an empty
  // result.
  return QStringLiteral("select count(*) from USER_SEQUENCES where SEQUENCE_NAME = ?");
}

QString TDialetoOracle::ComandoIndices() const
{
  // Gives one row per indexed column; the order keeps an index's columns together and in index
  // order, so a reader can start a new index whenever the name changes.
  return QStringLiteral("select INDEX_NAME, COLUMN_NAME from USER_IND_COLUMNS where TABLE_NAME = ? "
                        "order by INDEX_NAME, COLUMN_POSITION");
}

QString TDialetoSQLServer::ComandoSequencia() const
{
  return QStringLiteral("select count(*) from sys.sequences where name = ?");
}

QString TDialetoSQLServer::ComandoIndices() const
{
  // Included columns are only stored with the index and are not part of its key, so they are left
  // out. A table without a clustered index has a nameless entry in sys.indexes; it has no index
  // columns, and the inner join drops it.
  return QStringLiteral("select I.name, C.name from sys.indexes I "
                        "inner join sys.index_columns IC on IC.object_id = I.object_id and IC.index_id = I.index_id "
                        "inner join sys.columns C on C.object_id = IC.object_id and C.column_id = IC.column_id "
                        "where I.object_id = OBJECT_ID(?) and IC.is_included_column = 0 "
                        "order by I.name, IC.key_ordinal");
}

QString TDialetoInterbase::ComandoSequencia() const
{
  return QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = ?");
}

QString TDialetoInterbase::ComandoIndices() const
{
  // An index on an expression has no segments, so the inner join leaves it out of the list.
  return QStringLiteral("select trim(I.RDB$INDEX_NAME), trim(S.RDB$FIELD_NAME) from RDB$INDICES I "
                        "inner join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                        "where I.RDB$RELATION_NAME = ? order by I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION");
}

QString TDialetoDB2::ComandoSequencia() const
{
  // CURRENT SCHEMA follows the session's SET SCHEMA, so the same name in another schema is not
  // counted.
  return QStringLiteral("select count(*) from SYSCAT.SEQUENCES where SEQNAME = ? and SEQSCHEMA = CURRENT SCHEMA");
}

QString TDialetoDB2::ComandoIndices() const
{
  // Index names are unique only within a schema, so the join compares both parts.
  return QStringLiteral("select I.INDNAME, U.COLNAME from SYSCAT.INDEXES I "
                        "inner join SYSCAT.INDEXCOLUSE U on U.INDSCHEMA = I.INDSCHEMA and U.INDNAME = I.INDNAME "
                        "where I.TABNAME = ? and I.TABSCHEMA = CURRENT SCHEMA order by I.INDNAME, U.COLSEQ");
}
