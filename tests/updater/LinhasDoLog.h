#pragma once
// The run log read back whole, for a test to compare (the program reads it a line at a time).

#include "updater/LogExecucao.h"

#include <QStringList>

inline QStringList LinhasDoLog(const TLogExecucao& log)
{
  QStringList l;
  for (qsizetype i = 0; i < log.Tamanho(); ++i)
    l << log.Linha(i);
  return l;
}
