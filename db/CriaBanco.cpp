/*
 * Builds a Firebird database file and loads the schema scripts held in the program's resources.
 * The native API creates the file and changes its header settings, while a temporary Qt connection
 * runs the scripts and then the update of the database objects. Forced writes are off during the
 * load and come back on only after all of it succeeds. Failures return false, with a text for
 * callers that pass an error pointer. A failed load leaves the file in place, so another attempt
 * under that name stops at the existence check.
 */
#include "db/CriaBanco.h"

#include "app/DialetoBanco.h"
#include "db/MonitorSQL.h"
#include "db/ObjetosPrograma.h"
#include "db/SinalFirebird.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <ibase.h>

// Works line by line: a terminator counts only at the end of a line, so a ";" in the middle of one
// does not split it, and two commands on the same line come back as a single entry.
QStringList ComandosDoScript(const QString& sTexto)
{
  // The first group is lazy so that the old terminator may touch the new one: "SET TERM ^ ;" and
  // "SET TERM ^;" both capture "^".
  static const QRegularExpression reSetTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+?)\\s*(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
  QStringList lComandos;
  QString sTerminador = QStringLiteral(";");
  QString sAtual;
  const QStringList lLinhas = sTexto.split(QLatin1Char('\n'));
  for (QString sLinha : lLinhas) {
    sLinha.remove(QLatin1Char('\r'));
    const QString sLimpa = sLinha.trimmed();
    // Blank and comment lines are dropped only between commands; inside one, such as a procedure
    // body, they stay part of its text.
    if (sAtual.isEmpty() && (sLimpa.isEmpty() || sLimpa.startsWith(QLatin1String("--"))))
      continue;
    // "SET TERM ^ ;" is itself ended by the terminator in force.
    if (auto m = reSetTerm.match(sLimpa); m.hasMatch() && sAtual.isEmpty()) {
      sTerminador = m.captured(1);
      continue;
    }
    sAtual += sLinha + QLatin1Char('\n');
    if (sLimpa.endsWith(sTerminador)) {
      QString sComando = sAtual.trimmed();
      sComando.chop(sTerminador.size());
      sComando = sComando.trimmed();
      if (!sComando.isEmpty())
        lComandos << sComando;
      sAtual.clear();
    }
  }
  // A last command without a terminator is still returned.
  if (!sAtual.trimmed().isEmpty())
    lComandos << sAtual.trimmed();
  return lComandos;
}

QStringList ScriptsDoSchema()
{
  QDir dir(QStringLiteral(":/schema"));
  QStringList lScripts;
  // Sorted by name because AplicaScripts runs the scripts in list order: a script must sort after
  // those whose objects it uses.
  for (const QString& sNome : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(sNome));
    if (f.open(QIODevice::ReadOnly))
      lScripts << QString::fromUtf8(f.readAll());
  }
  return lScripts;
}

namespace {

QString TextoDoStatus(const ISC_STATUS* pStatus)
{
  QString sTexto;
  char buffer[512];
  // Each call writes one message and moves pStatus on to the next, returning 0 when none is left.
  while (fb_interpret(buffer, sizeof buffer, &pStatus))
    sTexto += QString::fromLocal8Bit(buffer) + QLatin1Char(' ');
  return sTexto.trimmed();
}

// Attaches to the file as SYSDBA with the settings of aAjustes (items of a database parameter
// block) added, which the engine then writes into the file's header, and detaches.
bool AjustaCabecalho(const QString& sArquivo, QByteArrayView aAjustes, QString* psErro)
{
  // After the version byte, which appears once, each item is a tag, a length and its value; 6 is
  // the length of SYSDBA. aAjustes therefore starts directly with a tag.
  const char aUsuario[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A'};
  const QByteArray aDpb = QByteArray(aUsuario, sizeof aUsuario).append(aAjustes);
  const QByteArray baNome = QFile::encodeName(sArquivo);
  ISC_STATUS_ARRAY status{};
  isc_db_handle hBanco = 0;
  // A name length of 0 tells the API that the path ends at its null character. A nonzero result
  // means failure, and there is then no attachment to release.
  if (isc_attach_database(status, 0, baNome.constData(), &hBanco, short(aDpb.size()), aDpb.constData())) {
    if (psErro)
      *psErro = TextoDoStatus(status);
    return false;
  }
  isc_detach_database(status, &hBanco);
  return true;
}

} // namespace

bool DefineEscritaForcada(const QString& sArquivo, bool bLigada, QString* psErro)
{
  const char aAjuste[] = {isc_dpb_force_write, 1, char(bLigada ? 1 : 0)};
  return AjustaCabecalho(sArquivo, QByteArrayView(aAjuste, sizeof aAjuste), psErro);
}

bool DefinePaginasEmCache(const QString& sArquivo, quint32 iPaginas, QString* psErro)
{
  // The number goes least significant byte first, whatever the machine's own order: 2048 (0x0800)
  // becomes 0, 8, 0, 0.
  const char aAjuste[] = {isc_dpb_set_page_buffers,      4,
                          char(iPaginas & 0xFF),         char((iPaginas >> 8) & 0xFF),
                          char((iPaginas >> 16) & 0xFF), char(iPaginas >> 24)};
  return AjustaCabecalho(sArquivo, QByteArrayView(aAjuste, sizeof aAjuste), psErro);
}

bool CriaArquivoFirebird(const QString& sArquivo, QString* sErro)
{
  if (QFile::exists(sArquivo)) {
    if (sErro)
      *sErro = QStringLiteral("O arquivo [%1] já existe.").arg(sArquivo);
    return false;
  }
  QString sCaminho = sArquivo;
  // The path stands inside a quoted SQL literal, so a quote in it is doubled: d'agua.fdb is sent
  // as d''agua.fdb.
  sCaminho.replace(QLatin1Char('\''), QLatin1String("''"));
  const QByteArray sql = QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 "
                                        "DEFAULT CHARACTER SET UTF8")
                             .arg(sCaminho)
                             .toUtf8();
  ISC_STATUS_ARRAY status{};
  isc_db_handle hBanco = 0;
  isc_tr_handle hTransacao = 0;
  TMonitorSQL::RegistraDoTipo(nullptr, QStringLiteral("INTERBASE"), QString::fromUtf8(sql));
  // Both handles start at zero because no database exists to attach to yet; CREATE DATABASE fills
  // hBanco with an attachment to the new file, which must be released below.
  if (isc_dsql_execute_immediate(status, &hBanco, &hTransacao, 0, sql.constData(), 3, nullptr)) {
    if (sErro)
      *sErro = TextoDoStatus(status);
    return false;
  }
  isc_detach_database(status, &hBanco);
  return true;
}

// Each command has its own transaction, so a failure undoes only the command that failed; those
// before it stay committed.
bool AplicaScripts(QSqlDatabase& db, const QStringList& lScripts, QString* sErro)
{
  for (const QString& sScript : lScripts) {
    for (const QString& sComando : ComandosDoScript(sScript)) {
      // DDL must be committed before the next statement can use the new object.
      db.transaction();
      QSqlQuery q(db);
      // The schema's scripts are Firebird DDL: the embedded database is the only one they build.
      TMonitorSQL::RegistraDoTipo(q.driver(), QStringLiteral("INTERBASE"), sComando);
      if (!q.exec(sComando)) {
        if (sErro)
          *sErro = q.lastError().text() + QStringLiteral("\n") + sComando;
        db.rollback();
        return false;
      }
      // Releases the statement first, so that no active query remains on the connection when its
      // transaction ends.
      q.finish();
      // Firebird runs the work of DDL at commit: that is where it fails.
      if (!db.commit()) {
        if (sErro)
          *sErro = db.lastError().text() + QStringLiteral("\n") + sComando;
        db.rollback();
        return false;
      }
    }
  }
  return true;
}

bool CriaBancoFirebird(const QString& sArquivo, QString* sErro)
{
  // The order matters: the header can be changed only once the file exists. With forced writes
  // off, the many small commits of the load need not each wait for the disk.
  if (!CriaArquivoFirebird(sArquivo, sErro) || !DefineEscritaForcada(sArquivo, false, sErro))
    return false;
  // Qt keeps connections in one table by name, and adding a name already there replaces the
  // earlier connection; the UUID keeps this one apart.
  const QString sConexao = QStringLiteral("cria-banco-") + QUuid::createUuid().toString(QUuid::Id128);
  bool bOk = false;
  {
    // db lives in its own block so that it is destroyed before removeDatabase, which expects no
    // remaining user of the connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), sConexao);
    db.setDatabaseName(sArquivo);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open()) {
      if (sErro)
        *sErro = db.lastError().text();
    } else {
      AnexoAberto(db);
      QStringList lCriados;
      // The object update runs only if every script was applied; AnexoFechado and the close follow
      // in either case.
      bOk = AplicaScripts(db, ScriptsDoSchema(), sErro) &&
            AtualizaBanco(db, TDialetoBanco::DoTipo(QStringLiteral("INTERBASE")), lCriados, sErro);
      AnexoFechado(db);
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(sConexao);
  // Runs after the connection is gone. If forced writes cannot be turned back on, the whole
  // creation reports failure although the schema is loaded.
  return bOk && DefineEscritaForcada(sArquivo, true, sErro);
}
