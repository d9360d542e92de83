#pragma once
// Every file the program writes: written whole, or not at all; a byte the system refuses fails the
// write, with the system's reason in the program's words (MotivoDoSistema), and is never told saved.
//
// A regular file (or a new one) is written beside as a file without a name (O_TMPFILE; where the
// file system has none, under a hidden name made exclusively), synced, and given the file's name
// only when whole (renamed over the old one), then its folder is synced: refused or killed, the
// file before stays as it was and nothing is left beside it (a hidden name a writer killed at its
// last step left is removed by the next write that replaces the file). The hidden names are
// ".<name>.~grava0" to "~grava7"; where entries another user put there (links in a shared folder)
// hold all eight, a name with random letters after the mark, made exclusively, which nobody could
// prepare. The new file takes the old one's owner, group and mode (a file of the service's user
// rewritten by the superuser stays the service's; the user's own file in a group the user is not
// in takes the user's group where its mode gives the group nothing); where the file system keeps
// no mode of its own (it refuses the change), the new file takes the place only when its mode is
// the old one's. An existing file the user may not write is refused, as QSaveFile does.
//
// Where the owner cannot be kept (a user rewriting another user's file it may write), or the folder
// takes no new file but the file may be written, the file is written in place, held against every
// other writer of this program (flock) and every read of it (LeituraArquivo.h) from the reading of
// its old bytes to the last sync (a lock another program holds waited for iEsperaTravaArquivo at
// most, then the write refused): the new
// bytes are gathered first and the old ones kept in memory; the room the new ones need is reserved
// without changing the size, they are written over the old ones and synced, and only then is the
// file cut to their length and synced again. Refused at any step (the room, a write, the sync, the
// cut), every old byte changed is put back, the old length too, and synced: the file is then the
// old one byte for byte, or the new one whole and told written. Only a file of up to 32 MiB is
// written so, and never one that holds a secret: those are refused before a byte is written, with
// the reason. A kill is the one thing that can leave such a file mixed: one in the middle of the
// new bytes' write leaves them written part-way over the old ones, and one between that write and
// the cut of a shorter file leaves the new bytes followed by the old ones past their length.
// A file that is not regular (a device, a pipe) is written in place: replacing it would put a
// regular file where it stood; it is opened without waiting, so a pipe nobody reads is refused at
// once instead of holding the caller. A link is followed to its target.

#include <QString>

#include <functional>
#include <memory>

class QByteArray;
class QIODevice;
class QTemporaryFile;

namespace GravacaoArquivo {
struct TDadosArquivoNovo;
}

// Who may read a file the write creates: the users the process's umask lets (a report, an export),
// or its owner alone (a file that holds a secret). A file that already holds a secret keeps its
// owner and group, and loses what others could do with it.
enum class TLeituraArquivo { Todos, SoDono };

// Writes every byte to a device opened unbuffered; false when it does not take them all. A write
// the system takes only in part (a full disk) is tried again with the rest, so that the one refused
// leaves the system's reason in the device's errorString() (Qt gives none for a part taken).
bool EscreveTudo(QIODevice& Destino, const QByteArray& ba);

// The longest a lock another program holds on a file is waited for (ms) by a write in place, an
// append and a read (LeArquivo), the window painting meanwhile: any program that may read a file
// can hold it locked against a write, and only one that may write it can hold it against a read;
// the write or read is then refused, saying so. A lock that is free is taken at the first look,
// whatever the thread's waits are in (a cancel, the program's end). Time enough for another
// writer of this program to end what it holds a file for (an append; a rewrite in place of up to
// 32 MiB and its two syncs), short enough for a user who waits at the window. A log whose lock
// outlasted it is not waited for again by the process: a later append looks once, written when the
// log is free (from then on waited for again, should another program take it again), refused at
// once while it is held. A read and a write in place wait each time: each is an act of its own (a
// second Abrir or Salvar of the user's). Nothing of the program's own stays locked once a write
// or a read returns.
inline constexpr int iEsperaTravaArquivo = 5000;
// The same wait while a database transaction is open on the thread (TTransacaoNaThread): the
// rows the transaction holds, which other workstations may be waiting for, are never held for
// seconds by another program's lock on a log.
inline constexpr int iEsperaTravaEmTransacao = 500;

// A database transaction is open on the calling thread while this lives (the database layer
// keeps one with each transaction it opens): a lock another program holds on a file is waited for
// iEsperaTravaEmTransacao at most there.
class TTransacaoNaThread
{
public:
  TTransacaoNaThread();
  ~TTransacaoNaThread();
  TTransacaoNaThread(const TTransacaoNaThread&) = delete;
  TTransacaoNaThread& operator=(const TTransacaoNaThread&) = delete;

  // Whether one lives on the calling thread.
  static bool Aberta();

private:
  int* pPvContador; // the counter of the thread it was made on
};

// What the user is told of a file not written: "Não foi possível gravar o arquivo [name]: reason.".
QString MensagemGravacao(const QString& sArquivo, const QString& sMotivo);

// The reason the user reads for a system error code (errno): the program's own Portuguese words,
// whatever the machine's locale, for every code of the system's C library; a code it does not know
// is told with its number ("erro desconhecido do sistema (código 41)"), never in the library's own
// English.
QString MotivoDoSistema(int iErro);

// A file being written whole, for a writer that makes it piece by piece (an export, row by row):
// Abre, then write into Destino(), then Conclui. A file not concluded (an error, an exception that
// leaves the writer) is discarded: the one before stays.
class TArquivoNovo
{
public:
  explicit TArquivoNovo(const QString& sArquivo, TLeituraArquivo Leitura = TLeituraArquivo::Todos);
  ~TArquivoNovo();
  TArquivoNovo(const TArquivoNovo&) = delete;
  TArquivoNovo& operator=(const TArquivoNovo&) = delete;

  // False, with Erro(), when the file cannot be made.
  bool Abre();
  // The open device, unbuffered: a byte refused fails where it is written.
  QIODevice& Destino();
  // Puts the file written in its place; false, with Erro(), when it is not there whole.
  bool Conclui();
  // Gives the file up for what the writer found wrong (a line it could not read, a write refused):
  // the one before stays, and Erro() tells the reason.
  void Recusa(const QString& sMotivo);
  // MensagemGravacao of the refusal.
  const QString& Erro() const { return sPvErro; }
  // After Conclui: the file is in place, but its folder did not confirm the new name on the disk
  // (a folder the user may not read cannot be synced); empty when it did.
  const QString& Aviso() const { return sPvAviso; }

private:
  std::unique_ptr<GravacaoArquivo::TDadosArquivoNovo> d;
  QString sPvErro;
  QString sPvAviso;
};

// Writes a file with what fEscreve writes into the device it is given (TArquivoNovo). fEscreve
// returns false when a write failed, and may give its reason (the device's is told otherwise).
// False, with MensagemGravacao in *psErro, when the file was not written whole; true when it was,
// with TArquivoNovo::Aviso() in *psAviso (empty unless the folder's sync was not confirmed; not
// touched on a refusal).
using TEscritaArquivo = std::function<bool(QIODevice& Destino, QString& sMotivo)>;
bool SubstituiArquivo(const QString& sArquivo, const TEscritaArquivo& fEscreve, QString* psErro = nullptr,
                      TLeituraArquivo Leitura = TLeituraArquivo::Todos, QString* psAviso = nullptr);
// The same for the whole content.
bool SubstituiArquivo(const QString& sArquivo, const QByteArray& baConteudo, QString* psErro = nullptr,
                      TLeituraArquivo Leitura = TLeituraArquivo::Todos, QString* psAviso = nullptr);

// Writes sDestino as a copy of sOrigem (SubstituiArquivo).
bool CopiaArquivo(const QString& sOrigem, const QString& sDestino, QString* psErro = nullptr,
                  TLeituraArquivo Leitura = TLeituraArquivo::Todos);

// A private copy of sOrigem: Copia (not yet open, its name a QTemporaryFile template) is made
// fresh, readable by its owner only, and given a name nobody could prepare (made exclusively from
// the template) only when whole; never written in place or through a link. It is kept when closed
// (the caller removes it) and left open at its start. False, with MensagemGravacao (naming the
// template) in *psErro and nothing left, when it is not copied whole.
bool CopiaPrivada(const QString& sOrigem, QTemporaryFile& Copia, QString* psErro = nullptr);

// What an append adds: the bytes as they are, or a line, which begins with a line break where
// the file's last line lacks one (its last byte read under the append's lock, where the user may
// read the file).
enum class TAcrescimo { Bytes, Linha };

// Appends the bytes at the end of a log (created when missing, exclusively: never through a link
// that leads nowhere): the lines before are never rewritten, and bytes the file takes only in
// part are taken back, unless another writer's bytes already follow them (appenders of this
// program wait for each other: flock; a lock another program holds is waited for
// iEsperaTravaArquivo at most, and the bytes are then refused; once so refused, the log is looked
// at once, without a wait, until an append finds it free). False, with
// MensagemGravacao in *psErro, when the file does not take them all. A pipe nobody reads is
// refused at once.
bool AcrescentaArquivo(const QString& sArquivo, const QByteArray& ba, QString* psErro = nullptr,
                       TLeituraArquivo Leitura = TLeituraArquivo::Todos, TAcrescimo Acrescimo = TAcrescimo::Bytes);

// A file that lives in memory only (memfd), the process's own, for a library that writes a file
// by its name and cannot be given a device (the spreadsheet library, the print engine): it writes
// Nome(), and what it wrote is then checked piece by piece (Le) and copied, block by block, into
// the device of SubstituiArquivo (Copia): never read whole into the process's memory. A full
// temporary folder does not touch it. Where the process does not see /proc (and so cannot name
// it), it is a private file of the temporary folder instead ("arquivo.~grava" and random letters):
// made exclusively under a name nobody could prepare, readable by its owner only, held locked
// while the object lives and removed with it; one a process killed left (its owner's, no longer
// locked) is removed when the same user makes the next one.
class TArquivoEmMemoria
{
public:
  TArquivoEmMemoria();
  ~TArquivoEmMemoria();
  TArquivoEmMemoria(const TArquivoEmMemoria&) = delete;
  TArquivoEmMemoria& operator=(const TArquivoEmMemoria&) = delete;

  // False, with the system's reason in sMotivo, when it could not be made.
  bool Criado(QString& sMotivo) const;
  // The name under which the process opens it (/proc/self/fd/N, or the private file's).
  QString Nome() const;
  // Its size; -1, with the reason in sMotivo, when it cannot be told.
  qint64 Tamanho(QString& sMotivo) const;
  // Up to iTamanho bytes from iInicio (fewer only at its end); false, with the reason in sMotivo,
  // when they cannot be read.
  bool Le(qint64 iInicio, qint64 iTamanho, QByteArray& ba, QString& sMotivo) const;
  // Writes what it holds into the device (EscreveTudo), block by block; false, with the reason in
  // sMotivo, when it is not read or written whole.
  bool Copia(QIODevice& Destino, QString& sMotivo) const;
  // Adds the bytes at its end (a writer of the program's own, a log gathered before it is written
  // through SubstituiArquivo); false, with the reason in sMotivo, when it does not take them all.
  bool Acrescenta(const QByteArray& ba, QString& sMotivo);

private:
  int fd = -1;
  int iErro = 0;
  QByteArray baNome; // the private file's, where there is no /proc
};
