#pragma once
// Statements of an update run are kept prepared on the shared connection (db/ComandoPreparado.h):
// they are prepared again by themselves once an invoice's transaction is over.

#include "db/ComandoPreparado.h"

#include <QString>
#include <QVariant>

// "?, ?, ?" for a list of n bound values.
QString MarcadoresLista(qsizetype n);
// An invoice's code value (CFOP, origin, CST) for an integer column: null when empty, the
// number when it is one, the text otherwise (the database then refuses it).
QVariant ValorCodigo(const QString& sCodigo);
