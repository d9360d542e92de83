#pragma once
// Creation of a Firebird database file with the dealer schema.
// The schema scripts are compiled into the db library (resource folder ":/schema"),
// applied in file-name order; they follow isql syntax, SET TERM included.

#include <QString>
#include <QStringList>

class QSqlDatabase;

// Splits an isql script into its statements (comments dropped, SET TERM honoured).
QStringList ComandosDoScript(const QString& sTexto);

// Texts of the compiled-in schema scripts, in the order they must run.
QStringList ScriptsDoSchema();

// Creates an empty database file (embedded engine, UTF8). Fails if the file exists.
bool CriaArquivoFirebird(const QString& sArquivo, QString* sErro);

// Switches the engine's forced writes of an embedded database file on or off (off: a commit does
// not wait for the disk). No attachment of another process may be open. False with the engine's
// message in psErro.
bool DefineEscritaForcada(const QString& sArquivo, bool bLigada, QString* psErro = nullptr);

// Sets how many pages of an embedded database file the engine keeps in memory while it is open
// (its header's page buffers; 0: the engine's configured DefaultDbCachePages). No attachment of
// another process may be open. False with the engine's message in psErro.
bool DefinePaginasEmCache(const QString& sArquivo, quint32 iPaginas, QString* psErro = nullptr);

// Runs every statement of the given scripts on an open connection, each committed on its own.
bool AplicaScripts(QSqlDatabase& db, const QStringList& lScripts, QString* sErro);

// Creates the file and applies the whole dealer schema to it, then the objects the program adds
// to it (ObjetosPrograma.h). The schema is applied with forced writes off, each of its many
// commits then not waiting for the disk, and they are switched on at the end: the file is whole
// only once the call returned true.
bool CriaBancoFirebird(const QString& sArquivo, QString* sErro);
