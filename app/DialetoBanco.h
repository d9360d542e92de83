#pragma once
// What differs between the database kinds the suite runs on, one small class per kind made
// by one factory from the kind's name. A per-kind branch is a call on the dialect; a new
// kind is one new class.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

class TDialetoBanco
{
public:
  virtual ~TDialetoBanco() = default;

  // The kind's name as the configuration writes it: "ORACLE", "SQLSERVER", "INTERBASE", "DB2".
  virtual QString Nome() const = 0;
  // A complete date literal, usable right after a comparison operator. A null date is day 0.
  virtual QString DataPSql(const QDate& dData) const = 0;
  // The same with the time of day (to the second).
  virtual QString DataHoraPSql(const QDateTime& dtDataHora) const = 0;

  // The query of the database clock (one row, one column) and whether that column is text
  // ("dd/mm/yyyy hh:nn:ss") rather than a timestamp.
  virtual QString ComandoDataHora() const;
  virtual bool DataHoraEmTexto() const { return false; }
  // Catalogue queries with the table name as the one bound parameter ("?"): the primary-key
  // columns in key order, and every column in table order.
  virtual QString ComandoChavePrimaria() const = 0;
  virtual QString ComandoColunas() const = 0;
  // Catalogue query of the most characters a text column holds (one row, one column), with the
  // table's and the column's names as its two bound parameters.
  virtual QString ComandoTamanhoTexto() const = 0;

  // The database clock now, as an SQL expression.
  virtual QString DataHoraAtual() const = 0;
  // The database clock plus some minutes, as an SQL expression.
  virtual QString DataHoraAtualMaisMinutos(int iMinutos) const = 0;
  // A query whose first column is the database's number of this connection (its session).
  virtual QString ConsultaIdSessao() const = 0;
  // A query whose first column is the database's identifier of this connection.
  virtual QString ConsultaIdConexao() const { return ConsultaIdSessao(); }
  // A condition true when the comma list held by sColuna contains the item of the parameter
  // sParametro (":MARCA"), bound wrapped in commas (",FIAT,").
  virtual QString CondicaoItemLista(const QString& sColuna, const QString& sParametro) const = 0;
  // The query (beginning with SELECT) limited to its first iLinhas rows, in its order.
  virtual QString PrimeirasLinhas(const QString& sConsulta, int iLinhas) const = 0;
  // A query whose one row and column is the next value of the sequence (a generator on
  // Firebird): taken outside any transaction, never handed out twice.
  virtual QString ProximoValorSequencia(const QString& sSequencia) const = 0;
  // A query that moves the sequence iPassos values on at once and answers values drawn by that
  // move (one row or several): the largest of them is at least the value the sequence had plus
  // iPassos, and no other draw, on any connection, gets it.
  virtual QString AvancaSequencia(const QString& sSequencia, qint64 iPassos) const = 0;

  // A statement that makes the connection's statements raise at once, instead of waiting, on a
  // row another open transaction holds; empty when the kind has none (Oracle: a row lock is
  // waited for) or sets it elsewhere (Firebird: when its transaction starts).
  virtual QString SemEsperaDeBloqueio() const { return QString(); }
  // A query of the rows of one table that the condition picks which holds them for the
  // transaction until it ends: another transaction that holds one of them, or writes one, makes
  // it raise at once on a connection that does not wait (above; Firebird: the transaction's own
  // setting), and it always raises at once on Oracle (NOWAIT).
  virtual QString ConsultaComBloqueio(const QString& sColunas, const QString& sTabela,
                                      const QString& sCondicao) const = 0;

  // The statements that set a savepoint of that name in the current transaction, and that undo
  // the work done since it (the transaction goes on). A savepoint set again under the same name
  // takes the place of the earlier one.
  virtual QString AbreSavepoint(const QString& sNome) const;
  virtual QString DesfazSavepoint(const QString& sNome) const;

  // Catalogue queries: the count of sequences of the bound name, and the indexes of the bound
  // table (two columns: index name, column name; ordered by index and by position in it).
  virtual QString ComandoSequencia() const = 0;
  virtual QString ComandoIndices() const = 0;

  // Definitions of objects. A column type is written as Firebird writes it (INTEGER, BIGINT,
  // VARCHAR(n), CHAR(n), TIMESTAMP, optionally followed by NOT NULL); TipoColuna gives the
  // kind's own. A table's columns are name and type pairs; its primary key is named PK_ + table.
  virtual QString TipoColuna(const QString& sTipo) const { return sTipo; }
  QString CriaTabela(const QString& sTabela, const QList<QPair<QString, QString>>& lColunas,
                     const QString& sChave) const;
  QString AcrescentaColuna(const QString& sTabela, const QString& sColuna, const QString& sTipo) const;
  QString CriaIndice(const QString& sIndice, const QString& sTabela, const QString& sColunas) const;
  // A sequence whose first value drawn is iPrimeiro.
  virtual QString CriaSequencia(const QString& sSequencia, qint64 iPrimeiro) const;

  // The dialect of a kind (name in any case, blanks around it ignored).
  // Throws std::invalid_argument for a name that is no known kind.
  static const TDialetoBanco& DoTipo(const QString& sBancoDados);
};

class TDialetoOracle final : public TDialetoBanco
{
public:
  QString Nome() const override;
  QString DataPSql(const QDate& dData) const override;
  QString DataHoraPSql(const QDateTime& dtDataHora) const override;
  QString ComandoDataHora() const override;
  bool DataHoraEmTexto() const override { return true; }
  QString ComandoChavePrimaria() const override;
  QString ComandoColunas() const override;
  QString ComandoTamanhoTexto() const override;
  QString DataHoraAtual() const override;
  QString DataHoraAtualMaisMinutos(int iMinutos) const override;
  QString ConsultaIdSessao() const override;
  QString ConsultaIdConexao() const override;
  QString CondicaoItemLista(const QString& sColuna, const QString& sParametro) const override;
  QString PrimeirasLinhas(const QString& sConsulta, int iLinhas) const override;
  QString ProximoValorSequencia(const QString& sSequencia) const override;
  QString AvancaSequencia(const QString& sSequencia, qint64 iPassos) const override;
  QString ConsultaComBloqueio(const QString& sColunas, const QString& sTabela, const QString& sCondicao) const override;
  QString ComandoSequencia() const override;
  QString ComandoIndices() const override;
  QString TipoColuna(const QString& sTipo) const override;
};

class TDialetoSQLServer final : public TDialetoBanco
{
public:
  QString Nome() const override;
  QString DataPSql(const QDate& dData) const override;
  QString DataHoraPSql(const QDateTime& dtDataHora) const override;
  QString ComandoDataHora() const override;
  bool DataHoraEmTexto() const override { return true; }
  QString ComandoChavePrimaria() const override;
  QString ComandoColunas() const override;
  QString ComandoTamanhoTexto() const override;
  QString DataHoraAtual() const override;
  QString DataHoraAtualMaisMinutos(int iMinutos) const override;
  QString ConsultaIdSessao() const override;
  QString CondicaoItemLista(const QString& sColuna, const QString& sParametro) const override;
  QString PrimeirasLinhas(const QString& sConsulta, int iLinhas) const override;
  QString ProximoValorSequencia(const QString& sSequencia) const override;
  QString AvancaSequencia(const QString& sSequencia, qint64 iPassos) const override;
  QString AbreSavepoint(const QString& sNome) const override;
  QString DesfazSavepoint(const QString& sNome) const override;
  QString SemEsperaDeBloqueio() const override { return QStringLiteral("SET LOCK_TIMEOUT 0"); }
  QString ConsultaComBloqueio(const QString& sColunas, const QString& sTabela, const QString& sCondicao) const override;
  QString ComandoSequencia() const override;
  QString ComandoIndices() const override;
  QString TipoColuna(const QString& sTipo) const override;
  QString CriaSequencia(const QString& sSequencia, qint64 iPrimeiro) const override;
};

class TDialetoInterbase final : public TDialetoBanco
{
public:
  QString CriaSequencia(const QString& sSequencia, qint64 iPrimeiro) const override;
  QString Nome() const override;
  QString DataPSql(const QDate& dData) const override;
  QString DataHoraPSql(const QDateTime& dtDataHora) const override;
  QString ComandoChavePrimaria() const override;
  QString ComandoColunas() const override;
  QString ComandoTamanhoTexto() const override;
  QString DataHoraAtual() const override;
  QString DataHoraAtualMaisMinutos(int iMinutos) const override;
  QString ConsultaIdSessao() const override;
  QString CondicaoItemLista(const QString& sColuna, const QString& sParametro) const override;
  QString PrimeirasLinhas(const QString& sConsulta, int iLinhas) const override;
  QString ProximoValorSequencia(const QString& sSequencia) const override;
  QString AvancaSequencia(const QString& sSequencia, qint64 iPassos) const override;
  QString ConsultaComBloqueio(const QString& sColunas, const QString& sTabela, const QString& sCondicao) const override;
  QString ComandoSequencia() const override;
  QString ComandoIndices() const override;
};

class TDialetoDB2 final : public TDialetoBanco
{
public:
  QString Nome() const override;
  QString DataPSql(const QDate& dData) const override;
  QString DataHoraPSql(const QDateTime& dtDataHora) const override;
  QString ComandoChavePrimaria() const override;
  QString ComandoColunas() const override;
  QString ComandoTamanhoTexto() const override;
  QString DataHoraAtual() const override;
  QString DataHoraAtualMaisMinutos(int iMinutos) const override;
  QString ConsultaIdSessao() const override;
  QString CondicaoItemLista(const QString& sColuna, const QString& sParametro) const override;
  QString PrimeirasLinhas(const QString& sConsulta, int iLinhas) const override;
  QString ProximoValorSequencia(const QString& sSequencia) const override;
  QString AvancaSequencia(const QString& sSequencia, qint64 iPassos) const override;
  QString AbreSavepoint(const QString& sNome) const override;
  QString SemEsperaDeBloqueio() const override { return QStringLiteral("SET CURRENT LOCK TIMEOUT NOT WAIT"); }
  QString ConsultaComBloqueio(const QString& sColunas, const QString& sTabela, const QString& sCondicao) const override;
  QString ComandoSequencia() const override;
  QString ComandoIndices() const override;
  QString CriaSequencia(const QString& sSequencia, qint64 iPrimeiro) const override;
};
