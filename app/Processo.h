#pragma once
// The running program and the programs it starts: executable name, starting a program and
// waiting for it, memory of the process, clean-up of old files.

#include <QString>
#include <QStringList>

// Full file name of the running executable.
QString NomeModulo();

// Starts the program (looked up in PATH when given without a folder) with its arguments,
// each passed as it stands (no shell), and waits for it to end, the window's loop running without
// the user's input: one wait of the thread up to iTempoLimiteMs, looking at once and every 50 ms.
// Returns 0 when it ended, the system error code (errno) when it could not be started, ETIMEDOUT
// when it is still running after iTempoLimiteMs, ECANCELED when the wait was cancelled (the user's
// Cancelar, the program's end by a signal) and EINTR when it was cut short (a wait it is in
// reached its deadline, or the thread's loops were told to leave); it is then left running.
int ExecutaEEspera(const QString& sPrograma, const QStringList& lArgumentos, int iTempoLimiteMs = 3600000);

// Whether the process of that id still runs (a process that ended but was not yet collected
// counts as ended). Linux: read from /proc.
bool ProcessoEmExecucao(qint64 iPid);

// Returns the memory the process no longer uses to the system, then lets the event loop run once.
void LiberaMemoria();
// Start-up setting of a program that reads document after document: the heap keeps what a
// document's read frees for the next one (glibc would hand its free top back to the system past
// 128 KiB and map it again at once, and would map every block from 128 KiB up on its own).
// LiberaMemoria still returns it when asked.
void AjustaHeapDoPrograma();
// Start-up setting of every program: a write past the process's file-size limit (ulimit -f) fails
// with the system's reason ("File too large"), told as any refused write, where SIGXFSZ would end
// the program without a word. The signal is caught by a handler that does nothing (not ignored),
// so the programs this one starts get it as usual.
void TrataLimiteDeArquivo();
// Resident memory of the process in KB; 0 when it cannot be read.
qint64 MemoriaProcessoKB();

// sMascara is a folder and a file pattern ("/dados/logs/*.log"). When more than iMaximo of the
// process's own files match, the first ones in name order are deleted, leaving iMaximo; another
// user's file and a link are neither counted nor deleted.
void LimpaArquivosAntigos(const QString& sMascara, int iMaximo);
