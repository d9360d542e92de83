#pragma once
// A fresh embedded Firebird database for one test, made from the project's schema.
// The schema is applied once per build folder into a template file (build/modelo_banco, named by
// what the schema is made of and by the library that makes it, so that a changed schema or a
// changed way of making it makes a new one); each TBancoTeste copies that template into its own
// temporary folder.

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

class TBancoTeste
{
public:
  TBancoTeste();
  // A copy of another database file instead of the schema's template (a benchmark's filled
  // database, say); an empty name is the template.
  explicit TBancoTeste(const QString& sModelo);
  ~TBancoTeste();
  TBancoTeste(const TBancoTeste&) = delete;
  TBancoTeste& operator=(const TBancoTeste&) = delete;

  // Path of the database file (an embedded database name).
  QString Arquivo() const { return sPvArquivo; }
  // Folder of the test, free for configuration files and logs.
  QString Pasta() const { return dirPv.path(); }
  // A Qt connection of its own to the test database (opened on first use).
  QSqlDatabase Conexao();
  // Runs statements on Conexao(), each committed; fails the test on error.
  void Executa(const QStringList& lComandos);
  // Closes the connection of Conexao(): the file is then whole for a copy.
  void Fecha();

private:
  QTemporaryDir dirPv;
  QString sPvArquivo;
  QString sPvNomeConexao;
};

// Copies the schema's template to sArquivo: a database of the schema without data, as
// CriaBancoFirebird makes one but with the test databases' settings (forced writes off, 64 pages
// in memory); a TCriaBancoDemo for CriaPastaDemo.
bool CopiaModeloBanco(const QString& sArquivo, QString* psErro);

// The SHA-256 (hex) of the bytes of the db library this program links, whose CriaBancoFirebird
// makes the template.
QByteArray CriadorModeloBanco();
// The file name of the template made by the db library of that SHA-256: it keys the library, the
// schema's scripts, the statements of the objects the program adds, the Firebird client (the engine
// that writes the file) and the settings of its header, so that a change to any of them names
// another template.
QString NomeModeloBanco(const QByteArray& aCriador);

// Absolute path of a file under the shared fixtures folder.
QString ArquivoFixture(const QString& sRelativo);
