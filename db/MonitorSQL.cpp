/*
 * Passes each reported statement to the process-wide observer, then to the active monitors whose
 * open connection uses the same driver. SetActive maintains the shared list of monitors and its
 * atomic count. A matching monitor masks the statement, appends it to TraceList and calls its
 * handler, which may trim the list or save it with SalvaTrace.
 */
#include "db/MonitorSQL.h"

#include "app/GravacaoArquivo.h"
#include "db/SQLConnection.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <atomic>
#include <utility>
#include <vector>

namespace {

// Active monitors; statements pay one load of the counter when there are none.
std::vector<TMonitorSQL*> lstMonitoresAtivos;
std::atomic<int> iMonitoresAtivos = 0;
std::function<void(const QString&, const QString&)> fObservadorComandos;

} // namespace

TMonitorSQL::TMonitorSQL(QObject* pOwner) : QObject(pOwner) {}

// The shared list holds plain pointers, so the monitor must leave it before it is gone.
TMonitorSQL::~TMonitorSQL() { SetActive(false); }

void TMonitorSQL::SetActive(bool bAtivo)
{
  if (bAtivo == bPvAtivo)
    return;
  bPvAtivo = bAtivo;
  if (bAtivo) {
    lstMonitoresAtivos.push_back(this);
  } else {
    std::erase(lstMonitoresAtivos, this);
    // Forgetting the saved position makes the next SalvaTrace replace the file instead of
    // appending.
    iPvLinhasGravadas = 0;
    sPvArquivoGravado.clear();
  }
  iMonitoresAtivos = int(lstMonitoresAtivos.size());
}

std::function<void(const QString&, const QString&)>
TMonitorSQL::DefineObservador(std::function<void(const QString&, const QString&)> fObservador)
{
  return std::exchange(fObservadorComandos, std::move(fObservador));
}

void TMonitorSQL::Registra(const QSqlDriver* pDriver, const QString& sComando)
{
  RegistraDoTipo(pDriver, QString(), sComando);
}

void TMonitorSQL::RegistraDoTipo(const QSqlDriver* pDriver, const QString& sTipo, const QString& sComando)
{
  // The observer gets the unmasked text, even with no monitor active.
  if (fObservadorComandos)
    fObservadorComandos(sTipo, sComando);
  if (iMonitoresAtivos.load(std::memory_order_relaxed) == 0)
    return;
  // Iterates over a copy because a handler may switch monitors on or off, changing the shared
  // list.
  const std::vector<TMonitorSQL*> lstMonitores = lstMonitoresAtivos;
  for (TMonitorSQL* pMonitor : lstMonitores) {
    TSQLConnection* pConexao = pMonitor->pPvConexao;
    if (pConexao && pConexao->Connected() && pConexao->Banco().driver() == pDriver)
      pMonitor->Adiciona(sComando);
  }
}

void TMonitorSQL::Adiciona(const QString& sComando)
{
  // The handler's own statements are not traced.
  if (bPvNoManipulador)
    return;
  TraceList.append(ComandoParaTrace(sComando));
  if (!OnLogTrace)
    return;
  bPvNoManipulador = true;
  try {
    OnLogTrace(this);
  } catch (...) {
    // Without this reset, one throwing handler would silence the monitor for good.
    bPvNoManipulador = false;
    throw;
  }
  bPvNoManipulador = false;
}

void TMonitorSQL::SalvaTrace(const QString& sArquivo)
{
  // With 10 lines saved and 12 in the list, only the last two are appended; if the handler cut it
  // to 8, the file is replaced.
  const bool bSoAcrescenta =
      sArquivo == sPvArquivoGravado && iPvLinhasGravadas > 0 && iPvLinhasGravadas <= TraceList.size();
  QByteArray baTexto;
  for (qsizetype i = bSoAcrescenta ? iPvLinhasGravadas : 0; i < TraceList.size(); ++i)
    baTexto += TraceList.at(i).toUtf8() + '\n';
  // A trace the file refuses (a full disk) is written whole the next time.
  if (!(bSoAcrescenta ? AcrescentaArquivo(sArquivo, baTexto) : SubstituiArquivo(sArquivo, baTexto))) {
    iPvLinhasGravadas = 0;
    return;
  }
  sPvArquivoGravado = sArquivo;
  iPvLinhasGravadas = TraceList.size();
}

QString ComandoParaTrace(const QString& sComando)
{
  static const QRegularExpression reSenha(QStringLiteral("SENHA|PASSW|PWD|SECRET|TOKEN"),
                                          QRegularExpression::CaseInsensitiveOption);
  // A doubled quote stays inside the literal: 'a''b' becomes a single '***'.
  static const QRegularExpression reLiteral(QStringLiteral("'(?:[^']|'')*'"));
  if (!sComando.contains(reSenha))
    return sComando;
  return QString(sComando).replace(reLiteral, QStringLiteral("'***'"));
}

QString LimpaLinhaTrace(const QString& sLinha)
{
  QString sLimpa = sLinha;
  // One pass only halves a run: four blanks become two, then one.
  while (sLimpa.contains(QLatin1String("  ")))
    sLimpa.replace(QLatin1String("  "), QLatin1String(" "));
  return sLimpa.trimmed();
}

bool LinhaInternaDriver(const QString& sLinha)
{
  for (const char* sPrefixo : {"OCI", "INTER", "OLEDB", "DB2 -"})
    if (sLinha.startsWith(QLatin1String(sPrefixo)))
      return true;
  return false;
}
