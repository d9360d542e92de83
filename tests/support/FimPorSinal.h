#pragma once
// A program a test started, sent the signals of a stop and awaited within the cap: how it ended,
// and how long after the first signal.

#include "tests/support/Espera.h"
#include "tests/support/TempoMedido.h"

#include <QProcess>
#include <QString>

#include <csignal>
#include <initializer_list>

struct TFimPorSinal
{
  bool bTerminou = false; // by itself, within the cap (killed past it)
  bool bNormal = false;   // by its own exit, not by a signal
  int iCodigo = -1;
  qint64 iMs = -1;        // from the first signal to its end
  qint64 iMsSemFila = -1; // the same, less what the threads of the test and of the program waited for a processor
  QString sSaida;         // its standard output and error output
  QString sErro;
};

// Sends the signals to p one right after the other.
inline TFimPorSinal EncerraPorSinal(QProcess& p, std::initializer_list<int> lSinais)
{
  TFimPorSinal f;
  TTempoMedido Relogio(TCaminhoDoFim().Processo(p.processId()));
  for (const int iSinal : lSinais)
    kill(pid_t(p.processId()), iSinal);
  f.bTerminou = p.waitForFinished(iEsperaTeste);
  f.iMs = Relogio.Ms();
  f.iMsSemFila = Relogio.SemFila();
  if (!f.bTerminou) {
    p.kill();
    p.waitForFinished(iEsperaTeste);
  }
  f.bNormal = p.exitStatus() == QProcess::NormalExit;
  f.iCodigo = p.exitCode();
  f.sSaida = QString::fromLocal8Bit(p.readAllStandardOutput());
  f.sErro = QString::fromLocal8Bit(p.readAllStandardError());
  return f;
}

// It ended by itself with 128 plus iSinal, within iMsLimite less the wait for a processor.
inline void ConfereFimPorSinal(const TFimPorSinal& f, int iSinal, qint64 iMsLimite)
{
  EXPECT_TRUE(f.bTerminou) << "the program did not end";
  EXPECT_TRUE(f.bNormal) << "ended by a signal itself";
  EXPECT_EQ(f.iCodigo, 128 + iSinal) << f.sErro.toStdString();
  EXPECT_LT(f.iMsSemFila, iMsLimite) << "ended late";
}
