/*
 * Runs statements in a separate transaction on a cloned connection, by one of two routes chosen in
 * the constructor. For Firebird a TTransacaoFirebird is created and statements go through
 * TComandoFirebird; otherwise QSqlQuery runs on the clone. The other instance methods tell the
 * routes apart by whether pPvTransacaoFirebird is set. Statements take effect for others only
 * after Comita; the destructor rolls back what is still open.
 */
#include "db/EscritaApartada.h"

#include "app/DialetoBanco.h"
#include "db/ComandoFirebird.h"
#include "db/SQLConnection.h"

#include <QSqlQuery>
#include <QSqlRecord>

TEscritaApartada::TEscritaApartada(const TSQLConnection& con, const TDialetoBanco& dialeto)
    : pPvConexao(con.CloneConnection())
{
  pPvConexao->Open();
  if (ConexaoFirebird(*pPvConexao)) {
    pPvTransacaoFirebird =
        std::make_unique<TTransacaoFirebird>(*pPvConexao, TTransacaoFirebird::TBloqueio::Falha);
    pPvTransacaoFirebird->Inicia();
    // No transaction is begun on the clone itself here; the statements use the one just started.
    return;
  }
  pPvConexao->BeginTransaction();
  // An empty text means the dialect offers no such setting, and nothing is sent.
  if (const QString sSemEspera = dialeto.SemEsperaDeBloqueio(); !sSemEspera.isEmpty())
    pPvConexao->ExecuteDirect(sSemEspera);
}

TEscritaApartada::~TEscritaApartada()
{
  // The transaction ends before its connection; what was not committed is undone.
  pPvTransacaoFirebird.reset();
  try {
    // On the Firebird route the work was already ended by the reset above.
    if (pPvConexao->InTransaction())
      pPvConexao->Rollback(0);
  } catch (const std::exception&) {
    // The connection closes next, which undoes it as well.
  }
}

void TEscritaApartada::Reserva()
{
  if (pPvTransacaoFirebird)
    pPvTransacaoFirebird->SoReserva();
  else
    pPvConexao->SoReserva();
}

int TEscritaApartada::Executa(const QString& sComando, const std::vector<QVariant>& vValores)
{
  if (pPvTransacaoFirebird) {
    TComandoFirebird cmd(sComando);
    cmd.Executa(*pPvTransacaoFirebird, vValores);
    return cmd.LinhasAfetadas();
  }
  QSqlQuery q(pPvConexao->Banco());
  ExecutaComandoQt(q, sComando, vValores);
  return q.numRowsAffected();
}

std::optional<std::vector<QVariant>> TEscritaApartada::PrimeiraLinha(const QString& sComando,
                                                                     const std::vector<QVariant>& vValores)
{
  std::vector<QVariant> vLinha;
  if (pPvTransacaoFirebird) {
    TComandoFirebird cmd(sComando);
    cmd.Executa(*pPvTransacaoFirebird, vValores);
    if (!cmd.Proxima())
      return std::nullopt;
    for (int i = 0; i < cmd.Colunas(); ++i)
      vLinha.push_back(cmd.Valor(i));
    // The values are already in vLinha, so the cursor can be closed with further rows unread.
    cmd.Fecha();
    return vLinha;
  }
  QSqlQuery q(pPvConexao->Banco());
  ExecutaComandoQt(q, sComando, vValores);
  if (!q.next())
    return std::nullopt;
  for (int i = 0; i < q.record().count(); ++i)
    vLinha.push_back(q.value(i));
  return vLinha;
}

void TEscritaApartada::Comita()
{
  if (pPvTransacaoFirebird)
    pPvTransacaoFirebird->Comita();
  else
    pPvConexao->Commit(0);
}

// The decision rests on the message text, ignoring case: "ORA-00054: resource busy" gives true, a
// duplicate key message without these marks gives false. A new database kind needs its mark added
// to the list.
bool TEscritaApartada::Conflito(const QString& sErro)
{
  // Firebird (lock conflict, update conflict, deadlock), SQL Server (lock time-out, error
  // 1222), DB2 (SQL0911N, deadlock or time-out) and Oracle (ORA-00054, a row held when NOWAIT
  // asked not to wait).
  for (const char* sMarca :
       {"lock conflict", "update conflicts", "deadlock", "Lock request time out", "SQL0911N", "ORA-00054"})
    if (sErro.contains(QLatin1String(sMarca), Qt::CaseInsensitive))
      return true;
  return false;
}
