#pragma once
// Statement capture of the test suite: when the environment variable EIS_CAPTURA_SQL names a
// file, every distinct statement the database layer sends in this process is written to it (the
// file starts empty), one JSON array a line:
//
//   ["text"]          a statement sent on the test's Firebird connection, written for the kind
//                     the program is set to; the other kinds' texts are derived from it;
//   ["KIND", "text"]  a text written for that kind only (ORACLE, SQLSERVER, DB2, or INTERBASE
//                     for Firebird-only DDL), as the module or the database layer built it.
//
// The check of the other database kinds' dialects (scripts/confere_dialetos_sql.py) reads these
// files.

#include <QString>

void InstalaCapturaComandos();

// Writes a text a module builds for another database kind (its builder run with that kind set,
// the text not sent here) to the capture, as ["KIND", "text"], the text as that kind receives it;
// nothing while no capture is on.
void CapturaTextoDoTipo(const QString& sTipo, const QString& sTexto);
// The same for a statement a dataset sends: its named values (:NOME) become "?" markers, as the
// database layer sends them.
void CapturaConsultaDoTipo(const QString& sTipo, const QString& sTexto);
