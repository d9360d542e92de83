#pragma once
// Writes kept apart from a connection's transaction, for what a rollback of the work in
// progress must not undo (the mark of something that already left the system). The statements
// run on a connection of their own, a clone of the given one, in one transaction of their own
// that Comita commits; one that was not committed is rolled back when the object ends.
//
// A row that another open transaction holds is not waited for: the statement raises
// EDatabaseError at once (Conflito tells that error). The transaction waited for could be the
// given connection's own, which cannot end while its thread waits here. Firebird starts the
// transaction without waiting on locks; SQL Server and DB2 get their kind's session setting
// (TDialetoBanco::SemEsperaDeBloqueio). Oracle has no such setting for row locks: there a held
// row is waited for.

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class TDialetoBanco;
class TSQLConnection;
class TTransacaoFirebird;

class TEscritaApartada
{
public:
  // Opens the clone of con and starts its transaction. Raises EDatabaseError.
  TEscritaApartada(const TSQLConnection& con, const TDialetoBanco& dialeto);
  ~TEscritaApartada();
  TEscritaApartada(const TEscritaApartada&) = delete;
  TEscritaApartada& operator=(const TEscritaApartada&) = delete;

  // Runs a statement ("?" markers, the values bound in order); answers the rows it wrote.
  int Executa(const QString& sComando, const std::vector<QVariant>& vValores = {});
  // The first row of a query; nullopt when it has none.
  std::optional<std::vector<QVariant>> PrimeiraLinha(const QString& sComando,
                                                     const std::vector<QVariant>& vValores = {});
  // The transaction holds its rows for the length of a work nobody else may do meanwhile (a
  // schedule's run, whose other runs fail on them at once), not for a write others wait for: a
  // file's lock is waited for meanwhile as outside a transaction.
  void Reserva();
  // Commits what was written. Raises EDatabaseError (nothing is kept then).
  void Comita();

  // Whether a database error is a row another transaction holds or changed: the same write
  // may succeed once that transaction ends.
  static bool Conflito(const QString& sErro);

private:
  std::unique_ptr<TSQLConnection> pPvConexao;
  std::unique_ptr<TTransacaoFirebird> pPvTransacaoFirebird; // Firebird: the client API's transaction
};
