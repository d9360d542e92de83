#pragma once
// The objects this program adds to the dealer schema: tables, columns, indexes and sequences
// that a dealership's existing database does not hold until it is brought up to date. One list
// (ObjetosPrograma.cpp) serves the creation of a new database (CriaBancoFirebird, so the demo
// too), the upgrade command (atualizabanco), the check at sign-in and the features that need
// them. The rest of the dealer schema lives in db/schema and is never changed by the program.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlDatabase;
class TDialetoBanco;
class TdmConexao;

// The features that need objects of the list: each refuses, with MensagemObjetosFaltantes,
// before its first statement when one of them is missing.
enum class TRecursoBanco {
  Nenhum,               // an index: the program works without it, only slower
  DownloadDFe,          // DF-e download (documents left out, pacing of the national service)
  PeriodosExportacao,   // export periods and screen snapshots (their IDs)
  DistribuicaoContatos, // round robin of the CRM contact distribution
  DataLakeVeiculos,     // data-lake marks of vehicles and labour services
  CreditoERP,           // the ERP credit check (the command an answer belongs to)
};

struct TObjetoPrograma
{
  enum class TTipo {
    Tabela,    // sDefinicao: the primary-key columns; its columns are the Coluna entries of it
    Coluna,    // sNome: the column; sDefinicao: its type as Firebird writes it
    Indice,    // sNome: the index; sDefinicao: its columns
    Sequencia, // sNome: the sequence; sDefinicao: the ID column of sTabela it numbers
  };
  TTipo Tipo;
  QString sTabela;
  QString sNome;
  QString sDefinicao;
  TRecursoBanco Recurso;

  // How messages and the upgrade name it ("tabela FAT_NFE_DOWNLOAD_FALHA").
  QString Rotulo() const;
};

// The list, in the order its objects are created (a table before its indexes).
const QList<TObjetoPrograma>& ObjetosPrograma();

// The objects of the list the database lacks (all of them, or those a feature needs), read from
// its catalogue in the dialect's queries. A column of a missing table is not named apart: it
// comes with its table. Raises EDatabaseError when a catalogue query fails.
QList<TObjetoPrograma> ObjetosFaltantes(const QSqlDatabase& db, const TDialetoBanco& dialeto,
                                        std::optional<TRecursoBanco> recurso = std::nullopt);

// The statement that creates an object in the dialect's text: a table with every column the list
// gives it, a sequence whose first value drawn is iPrimeiro.
QString ComandoDoObjeto(const TObjetoPrograma& o, const TDialetoBanco& dialeto, qint64 iPrimeiro = 1);

// Brings a database up to the list: creates every object of it the database lacks, in one
// transaction, a sequence starting past the largest ID of its table. lCriados: the label of each
// object created (empty when nothing was missing). False with the object and the engine's
// message in psErro; the database is then left as it was.
bool AtualizaBanco(const QSqlDatabase& db, const TDialetoBanco& dialeto, QStringList& lCriados, QString* psErro);

// Whether a database error is the engine reporting the database's catalogue or pages damaged
// (Firebird's words for a failed consistency check, a corrupt page, system table, relation or
// index, and "cannot create index" for an index whose table the catalogue does not hold as it
// should, as a commit of new objects killed midway leaves it): no command of the program mends
// that; a backup restored into a new database rebuilds the catalogue.
bool CatalogoDanificado(const QString& sErroBanco);

// What atualizabanco says when the database could not be opened or brought up to date: the
// error, that the database is as it was, and how to go on with Firebird's gbak (sUsuario its
// login): the backup to take before running it again and how to restore it, or, for a damaged
// catalogue, the backup and its restore into a new database to run it on instead.
QString MensagemFalhaAtualizaBanco(const QString& sBanco, const QString& sErro, const QString& sUsuario);

// The one message that names the missing objects and the command that creates them.
QString MensagemObjetosFaltantes(const QList<TObjetoPrograma>& lFaltantes);

// That message for the connection's database (the objects a feature needs, or all of them);
// empty when it has them. Raises EDatabaseError when the catalogue cannot be read.
QString ObjetosFaltantesNaConexao(TdmConexao& con, std::optional<TRecursoBanco> recurso = std::nullopt);

// Raises EDatabaseError with that message when the connection's database lacks an object the
// feature needs: the feature calls it before its first statement.
void ExigeObjetos(TdmConexao& con, TRecursoBanco recurso);
