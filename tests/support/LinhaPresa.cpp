#include "tests/support/LinhaPresa.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

TLinhaPresa::TLinhaPresa(const QString& sBanco, const QString& sComando, const QString& sEsperado)
{
  std::future<bool> fPresa = prPvPresa.get_future();
  tPv = std::thread([this, sBanco, sComando, sEsperado] {
    const QString sNome = QUuid::createUuid().toString();
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", sNome);
      db.setDatabaseName(sBanco);
      db.setUserName("SYSDBA");
      QSqlDatabase monitor = QSqlDatabase::addDatabase("QIBASE", sNome + "m");
      monitor.setDatabaseName(sBanco);
      monitor.setUserName("SYSDBA");
      const bool bAbriu = db.open() && monitor.open() && db.transaction();
      QSqlQuery q(db);
      const bool bPrendeu = bAbriu && q.exec(sComando);
      prPvPresa.set_value(bPrendeu);
      // Each look at the monitoring tables in a snapshot of its own.
      while (bPrendeu && !bPvLiberar) {
        QSqlQuery m(monitor);
        m.exec("select count(*) from MON$STATEMENTS where MON$STATE = 1 and MON$ATTACHMENT_ID <> "
               "CURRENT_CONNECTION and upper(MON$SQL_TEXT) containing '" +
               sEsperado.toUpper() + "'");
        const bool bEsperando = m.next() && m.value(0).toInt() > 0;
        m.finish();
        monitor.commit();
        if (bEsperando) {
          bPvEsperada = true;
          break;
        }
        QThread::msleep(50);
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
