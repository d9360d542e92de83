#include "tests/support/LinhaPresa.h"

#include "tests/support/Espera.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <chrono>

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

// Cancels the statement the attachment iConexao is running (one that waits on a row ends then).
void CancelaComando(const QString& sBanco, qint64 iConexao)
{
  const QString sNome = QUuid::createUuid().toString();
  {
    QSqlDatabase db = Conexao(sBanco, sNome);
    if (db.open()) {
      QSqlQuery q(db);
      q.prepare("delete from MON$STATEMENTS where MON$ATTACHMENT_ID = ? and MON$STATE = 1");
      q.addBindValue(iConexao);
      q.exec();
      db.commit();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(sNome);
}

} // namespace

bool EsperaOuCancela(std::future<bool>& fFeito, const std::function<void()>& fCancela, int iPrazoMs)
{
  const auto prazo = std::chrono::milliseconds(iPrazoMs);
  if (fFeito.wait_for(prazo) == std::future_status::timeout) {
    fCancela();
    if (fFeito.wait_for(prazo) == std::future_status::timeout)
      qFatal("%s: a write of another workstation did not end %d ms after it was cancelled", NomeDoTeste().c_str(),
             iPrazoMs);
  }
  return fFeito.get();
}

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
    : sPvEsperado(sEsperado)
{
  std::future<bool> fPresa = prPvPresa.get_future();
  tPv = std::thread([this, sBanco, sComando, sEsperado] {
    const QString sNome = QUuid::createUuid().toString();
    {
      QSqlDatabase db = Conexao(sBanco, sNome);
      QSqlDatabase monitor = Conexao(sBanco, sNome + "m");
      bool bAbriu = db.open() && monitor.open();
      QSqlQuery q(db);
      bAbriu = bAbriu && q.exec("select CURRENT_CONNECTION from RDB$DATABASE") && q.next();
      if (bAbriu)
        iPvConexao = q.value(0).toLongLong();
      q.finish();
      const bool bPrendeu = bAbriu && db.transaction() && q.exec(sComando);
      prPvPresa.set_value(bPrendeu);
      // The rows are let go at the cap even when nothing waited on them and the test did not let
      // them go: a statement that waits on them unseen (its text no longer the one looked for)
      // then meets the conflict instead of waiting for ever, and Libera fails the test.
      QDeadlineTimer prazo(iEsperaTeste);
      while (bPrendeu && !bPvLiberar) {
        if (ComandoRodando(monitor, sEsperado)) {
          bPvEsperada = true;
          break;
        }
        if (prazo.hasExpired()) {
          bPvPrazoEsgotado = true;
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
  // The write waits when another transaction holds its rows (one the test's own thread holds
  // would never end): past the cap it is cancelled, and the rows are not held.
  bPvPresa = EsperaOuCancela(fPresa, [&] { CancelaComando(sBanco, iPvConexao); });
}

TLinhaPresa::~TLinhaPresa() { Libera(); }

void TLinhaPresa::Libera()
{
  bPvLiberar = true;
  // The thread looks every iIntervaloMs and stops at its cap.
  if (tPv.joinable())
    tPv.join();
  if (bPvPrazoEsgotado.exchange(false))
    ADD_FAILURE() << "rows held for " << iEsperaTeste << " ms were let go: no statement holding \""
                  << sPvEsperado.toStdString() << "\" waited on them and the test did not let them go";
}
