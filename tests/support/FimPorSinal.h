#pragma once
// A program a test started, sent the signals of a stop and awaited within the cap: how it ended,
// and how long after the first signal, measured before it is reaped (what its main thread waited for
// a processor is gone once it is).

#include "tests/support/Espera.h"
#include "tests/support/TempoMedido.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <chrono>
#include <csignal>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

// A signal of a stop, sent iMsDepois after the first.
struct TSinalEnviado
{
  int iSinal;
  int iMsDepois = 0;
};

// The end of process iProcesso, a child of this one, sent the signals at their pace: whether it
// ended within the cap, and how long after the first signal, less what its path (this thread and
// the process: TTempoMedido) waited for a processor meanwhile. It is left to reap.
struct TFimMedido
{
  bool bTerminou = false;
  qint64 iMs = -1;
  qint64 iMsSemFila = -1;
  std::string sConta; // the time and its discount told (TTempoMedido::Conta)
};
inline TFimMedido SinalizaEMede(qint64 iProcesso, const std::vector<TSinalEnviado>& lSinais)
{
  TFimMedido f;
  const TTempoMedido Relogio(TCaminhoDoFim().Processo(iProcesso));
  const auto Inicio = std::chrono::steady_clock::now();
  for (const TSinalEnviado& Sinal : lSinais) {
    // The pace of the signals is what is tested.
    std::this_thread::sleep_until(Inicio + std::chrono::milliseconds(Sinal.iMsDepois));
    kill(pid_t(iProcesso), Sinal.iSinal);
  }
  f.bTerminou = AguardaOFimSemColher(iProcesso, iEsperaTeste);
  f.iMs = Relogio.Ms();
  f.iMsSemFila = Relogio.SemFila();
  f.sConta = Relogio.Conta();
  return f;
}

struct TFimPorSinal
{
  bool bTerminou = false; // by itself, within the cap (killed past it)
  bool bNormal = false;   // by its own exit, not by a signal
  int iCodigo = -1;
  qint64 iMs = -1;        // from the first signal to its end
  qint64 iMsSemFila = -1; // the same, less what its path waited for a processor (TFimMedido)
  std::string sConta;     // the time and its discount told
  QString sSaida;         // its standard output and error output
  QString sErro;
};

// Sends the signals to p one right after the other.
inline TFimPorSinal EncerraPorSinal(QProcess& p, std::initializer_list<int> lSinais)
{
  TFimPorSinal f;
  std::vector<TSinalEnviado> lEnviados;
  for (const int iSinal : lSinais)
    lEnviados.push_back({iSinal});
  const TFimMedido Medida = SinalizaEMede(p.processId(), lEnviados);
  f.bTerminou = Medida.bTerminou;
  f.iMs = Medida.iMs;
  f.iMsSemFila = Medida.iMsSemFila;
  f.sConta = Medida.sConta;
  if (!f.bTerminou)
    p.kill();
  p.waitForFinished(iEsperaTeste);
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
  EXPECT_LT(f.iMsSemFila, iMsLimite) << "ended late: " << f.sConta;
}
