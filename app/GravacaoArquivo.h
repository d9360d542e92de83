#pragma once
// Files written whole: a byte the system refuses fails the write, with the system's reason, and is
// never told saved.

#include <QString>

#include <functional>

class QByteArray;
class QIODevice;

// Writes every byte to a device opened unbuffered; false when it does not take them all. A write
// the system takes only in part (a full disk) is tried again with the rest, so that the one refused
// leaves the system's reason in the device's errorString() (Qt gives none for a part taken).
bool EscreveTudo(QIODevice& Destino, const QByteArray& ba);

// What the user is told of a file not written: "Não foi possível gravar o arquivo [name]: reason".
QString MensagemGravacao(const QString& sArquivo, const QString& sMotivo);

// Writes a file with what fEscreve writes into the device it is given (opened unbuffered: a byte the
// disk refuses fails where it is written, where Qt's save file, buffered, commits as saved a file
// whose last buffer the disk refused at its close). A regular file, or none, is written beside and
// takes its place only when whole: refused, the file before stays as it was. One that is not
// regular (a device, a pipe) is written in place: replacing it would put a regular file where it
// stood. fEscreve returns false when a write failed, and may give its reason (the device's is told
// otherwise). False, with MensagemGravacao in *psErro, when the file was not written whole.
using TEscritaArquivo = std::function<bool(QIODevice& Destino, QString& sMotivo)>;
bool SubstituiArquivo(const QString& sArquivo, const TEscritaArquivo& fEscreve, QString* psErro = nullptr);
// The same for the whole content.
bool SubstituiArquivo(const QString& sArquivo, const QByteArray& baConteudo, QString* psErro = nullptr);
