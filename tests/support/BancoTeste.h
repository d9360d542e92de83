#pragma once
// A fresh embedded Firebird database for one test, made from the project's schema.
// The schema is applied once per build folder into a template file (build/modelo_banco, named by
// what the schema is made of, so that a changed schema makes a new one); each TBancoTeste copies
// that template into its own temporary folder.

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

// Absolute path of a file under the shared fixtures folder.
QString ArquivoFixture(const QString& sRelativo);
