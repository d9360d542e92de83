#pragma once
// The memory watch of the connection module: every 150000 ms, a process whose resident memory
// passes 120000 KB gives back what it no longer uses.

#include <QObject>

#include <functional>

class QTimer;

class TMonitorMemoria : public QObject
{
public:
  static constexpr int IntervaloMs = 150000;
  static constexpr qint64 LimiteKB = 120000;

  explicit TMonitorMemoria(QObject* pOwner = nullptr);

  QTimer* tmrMemoria;
  // How the memory is read and given back (tests replace them).
  std::function<qint64()> MemoriaKB;
  std::function<void()> Libera;

  void tmrMemoriaTimer();
};
