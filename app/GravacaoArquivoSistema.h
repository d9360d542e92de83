#pragma once
// The system calls the roads of the write routine (GravacaoArquivo.h) share: a new file beside
// the old one, a write in place, an append, a read.

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QString>

#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

struct TLimiteLeitura;
enum class TFimEspera;

namespace GravacaoArquivo {

// Random names tried before the folder is taken for one that takes none (mkstemp's way).
constexpr int iSorteios = 100;

// Calls f again while the system interrupts it (EINTR).
int Repete(const std::function<int()>& f);

int AbreEm(int iPasta, const QByteArray& baNome, int iModo, mode_t iPermissoes = 0);

// Opened without waiting for a reader (a pipe nobody reads refuses at once: ENXIO); the writes then
// wait for a reader that takes them, as a pipe's writer does.
int AbreSemEsperar(int iPasta, const QByteArray& baNome, int iModo, mode_t iPermissoes = 0);

bool Sincroniza(int fd);

// Writes iTamanho bytes of ba from its iInicio at the same place of the file, counting in iFeito
// those it took; false, with errno, when it refuses one.
bool EscreveEm(int fd, const QByteArray& ba, qint64 iInicio, qint64 iTamanho, qint64& iFeito);

// Up to iTamanho bytes of the file from iInicio into ba (fewer only at its end); false, with
// errno, when one cannot be read.
bool LeDe(int fd, qint64 iInicio, qint64 iTamanho, QByteArray& ba);

// A file without a name is given one through its descriptor's name (/proc/self/fd/N), where the
// process sees /proc.
bool DescritoresComNome();

// The letters of a name made exclusively, drawn from the system's random source: nobody can
// foresee them.
constexpr QByteArrayView Letras("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
constexpr qsizetype iLetrasSorteadas = 8;
QByteArray LetrasSorteadas();

// The mark of the names the routine makes for files of its own beside others (".<name>.~grava0",
// "arquivo.~grava" and random letters in the temporary folder).
constexpr char aMarcaVaga[] = ".~grava";

// A file made exclusively under baNome in the folder iPasta (never through a link), opened with
// iModo and held locked (flock) while its descriptor is open, so that RemoveAbandonado leaves it;
// -1, with errno, when it is not made (EEXIST also when it was taken for abandoned before it was
// locked).
int CriaTravado(int iPasta, const QByteArray& baNome, int iModo, mode_t iPermissoes);

// A file a maker of the routine left under baNome in the folder iPasta (killed while it held it):
// a regular file of this user's, or of iOutroDono's, that no process holds locked, is removed. True
// when the name is free now.
bool RemoveAbandonado(int iPasta, const QByteArray& baNome, uid_t iOutroDono);

// Every name of the folder that is baPrefixo followed by random letters, and that a maker left
// (RemoveAbandonado), removed.
void RemoveAbandonados(int iPasta, const QByteArray& baPrefixo, uid_t iOutroDono);

// A descriptor as a device that writes unbuffered: a byte the system refuses fails where it is
// written, with the program's words for the system's reason in errorString().
class TDescritor : public QIODevice
{
public:
  explicit TDescritor(int fd) : fd(fd) {}

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* p, qint64 n) override;

private:
  int fd;
};

// What a wait for a lock another program holds on sArquivo waits for, in the user's words.
QString EsperaDaTrava(const QString& sArquivo);

// What a lock on a file is taken for, and so what it holds off.
enum class TTrava {
  // A read: a shared lock of the file's bytes (a lock of the open file description, fcntl
  // F_OFD_SETLK, F_RDLCK), which only a write lock holds off. Only a program that may write the
  // file can take one (a writer in place of this program): another that may only read it, as any
  // user may read a settings file or a document of the input folder, cannot stop the read.
  Leitura,
  // An append: the file held against the other appenders and writers in place of this program
  // (flock, LOCK_EX), which any program that may read the file can take too.
  Acrescimo,
  // A write in place: held against them (flock) and against the reads (F_WRLCK).
  NoLugar,
};

// Looks whether fPronto holds at once and, while it does not, every 50 ms until Prazo, the calling
// thread's loop running (EsperaCondicao: the window paints and, after a moment, tells that it waits
// for sDescricao; its Cancelar or SIGTERM ends the wait; a wait it is in keeps its deadline); a
// program without an event loop sleeps between looks. Terminou when it held, Prazo when Prazo
// passed first, else Interrompida or Cancelada.
TFimEspera EsperaOuDorme(const std::function<bool()>& fPronto, const QDeadlineTimer& Prazo, const QString& sDescricao);

// Takes the lock Trava on the open file fd of sArquivo: 0 when taken. It is looked at once before
// anything else, whatever the thread's waits are in (a cancel, the program's end: a free lock is
// taken). While another process holds it, it is waited for (EsperaOuDorme) up to
// iEsperaTravaArquivo (iEsperaTravaEmTransacao inside a database transaction): EWOULDBLOCK when it
// is still held then or the wait was cut short, with the reason in sMotivo. A log whose append lock
// another program held past such a wait is not waited for again: an append to it looks once, and
// is refused at once while it is held, until one finds it free (it is then waited for as any file).
// A read and a write in place are each the act of their own that asks for them (a user's Abrir or
// Salvar): each waits. The process keeps no descriptor of a file once the call that took its lock
// returned it. Another errno (a file system that keeps no locks) when the system refused it, with
// its reason; a file system that keeps no record locks leaves the reads and writes in place
// without theirs.
int TravaArquivo(int fd, TTrava Trava, const QString& sArquivo, QString& sMotivo);

// sArquivo opened to be read (LeituraArquivo.h): without waiting, a regular file of at most
// pLimite->iBytes (of any size without one), locked for a read (TTrava::Leitura). Its descriptor,
// and in Aberto the file as it stood when it was opened; -1, with the reason in sMotivo, when it
// is not.
int AbreParaLeitura(const QString& sArquivo, const TLimiteLeitura* pLimite, QString& sMotivo, struct stat& Aberto);

// Copies the file open in fdOrigem (sOrigem, as the user names it) into the device, block by block.
bool CopiaDoDescritor(int fdOrigem, const QString& sOrigem, QIODevice& Destino, QString& sMotivo);

} // namespace GravacaoArquivo
