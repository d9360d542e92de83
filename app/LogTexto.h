#pragma once
// Text logs: whole-file logs such as logeis.txt, and growing logs set aside past a size.

#include <QString>

// Appends "[dd/mm/yyyy] [HH:mm:ss] : " + text as one line (the file is created when missing)
// and answers "NULL". Earlier lines are never rewritten. Throws std::runtime_error when the
// file cannot be written, with MensagemGravacao (the file and the reason).
QString GravaLogTexto(const QString& sArquivo, const QString& sTexto);
// The line GravaLogTexto appends for the text now, without its line break.
QString LinhaLogTexto(const QString& sTexto);

// Appends "yyyy/mm/dd - HH:nn:ss:zzz : " + text + extra text as one line. Once the file passes
// 500,000 bytes (counted in whole 128-byte blocks) it is renamed to "Log" + time stamp + ".txt"
// in its folder and the next call starts a new file. Never raises: a line the file refuses (another
// program holds it locked, a full disk) is answered with its refusal (MensagemGravacao), empty when
// it was written.
QString GravaLogArquivo(const QString& sArquivo, const QString& sTexto, const QString& sTextoExtra);

// Appends one line to a text file (AcrescentaArquivo), adding the line break a previous last line
// may lack (looked at under the append's lock). False, with MensagemGravacao in *psErro, when the file could not be
// written; what it held before is kept.
bool AcrescentaLinha(const QString& sArquivo, const QString& sLinha, QString* psErro = nullptr);
