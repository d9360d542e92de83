#pragma once
// What the user reads for a database error: a row another open transaction holds (another
// workstation running over the same invoices, or the same schedule) becomes what to do, followed
// by the database's own message; any other error is its own message. Every place that shows the
// user a database error of a write (the run log, the reconcile question, the sign-in, a stored
// schedule) reads it here, so a lock reads as a lock wherever it is met; a statement the program's
// stop cut, or whose connection it closed, reads as the stop.

#include <QString>

#include <exception>
#include <optional>

// The lock text for an error that is such a row (TEscritaApartada::Conflito); nullopt otherwise.
std::optional<QString> MensagemOutraEstacao(const QString& sErroBanco);
// Whether the error is the program's stop's: a statement it cut, or whose connection it closed.
bool ErroDoEncerramento(const QString& sErroBanco);
// The lock text for such an error, the stop's for a statement it cut, the error itself otherwise.
QString MensagemErroBanco(const QString& sErroBanco);
// What the user reads for an error a command raised: a database error's as above, any other in its
// own words.
QString MensagemExcecao(const std::exception& e);
