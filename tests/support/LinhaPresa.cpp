#include "tests/support/LinhaPresa.h"

#include "tests/support/Espera.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace {

// Whether a statement of another attachment whose text holds sTrecho is running now; each look in
// a snapshot of its own.
bool ComandoRodando(QSqlDatabase& monitor, const QString& sTrecho)
{
  QSqlQuery m(monitor);
  m.prepare("select count(*) from MON$STATEMENTS where MON$STATE = 1 and MON$ATTACHMENT_ID <> "
            "CURRENT_CONNECTION and upper(MON$SQL_TEXT) containing ?");
  m.addBindValue(sTrecho.toUpper());
  const bool bRodando = m.exec() && m.next() && m.value(0).toInt() > 0;
  m.finish();
  monitor.commit();
  return bRodando;
}

QSqlDatabase Conexao(const QString& sBanco, const QString& sNome)
{
  QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", sNome);
  db.setDatabaseName(sBanco);
  db.setUserName("SYSDBA");
  return db;
}

// The pause between two looks at the monitoring tables: a poll, not a wait for the event.
constexpr int iIntervaloMs = 50;

} // namespace

bool ComandoEmEspera(const QString& sBanco, const QString& sTrecho)
{
  const QString sNome = QUuid::createUuid().toString();
  bool bVisto = false;
  {
    QSqlDatabase monitor = Conexao(sBanco, sNome);
    QDeadlineTimer prazo(iEsperaTeste);
    if (monitor.open())
      while (!(bVisto = ComandoRodando(monitor, sTrecho)) && !prazo.hasExpired())
        QThread::msleep(iIntervaloMs);
    monitor.close();
  }
  QSqlDatabase::removeDatabase(sNome);
  return bVisto;
}

TLinhaPresa::TLinhaPresa(const QString& sBanco, const QString& sComando, const QString& sEsperado)
{
  std::future<bool> fPresa = prPvPresa.get_future();
  tPv = std::thread([this, sBanco, sComando, sEsperado] {
    const QString sNome = QUuid::createUuid().toString();
    {
      QSqlDatabase db = Conexao(sBanco, sNome);
      QSqlDatabase monitor = Conexao(sBanco, sNome + "m");
      const bool bAbriu = db.open() && monitor.open() && db.transaction();
      QSqlQuery q(db);
      const bool bPrendeu = bAbriu && q.exec(sComando);
      prPvPresa.set_value(bPrendeu);
      while (bPrendeu && !bPvLiberar) {
        if (ComandoRodando(monitor, sEsperado)) {
          bPvEsperada = true;
          break;
        }
        QThread::msleep(iIntervaloMs);
      }
      q.finish();
      db.commit();
      db.close();
      monitor.close();
    }
    QSqlDatabase::removeDatabase(sNome);
    QSqlDatabase::removeDatabase(sNome + "m");
  });
  bPvPresa = fPresa.get();
}

TLinhaPresa::~TLinhaPresa() { Libera(); }

void TLinhaPresa::Libera()
{
  bPvLiberar = true;
  if (tPv.joinable())
    tPv.join();
}
