#pragma once
// What the benchmarks that compare in rounds share: the median of the rounds and the rate of a
// round in the thread's processor time.

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <vector>

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double Mediana(std::vector<double> lValores)
{
  if (lValores.empty())
    return 0;
  std::sort(lValores.begin(), lValores.end());
  const std::size_t n = lValores.size();
  return n % 2 ? lValores[n / 2] : (lValores[n / 2 - 1] + lValores[n / 2]) / 2;
}

// Seconds of processor time of this thread: on a shared machine a round is not charged the time
// the thread waited for a processor.
inline double TempoDaThread()
{
  timespec Agora{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Agora);
  return double(Agora.tv_sec) + double(Agora.tv_nsec) * 1e-9;
}

// Documents per second of nCiclos passes over nDocumentos documents with Faz(index).
template <class TFaz>
double Taxa(int nCiclos, std::size_t nDocumentos, TFaz Faz)
{
  const double dInicio = TempoDaThread();
  for (int c = 0; c < nCiclos; ++c)
    for (std::size_t i = 0; i < nDocumentos; ++i)
      Faz(i);
  return double(nCiclos) * double(nDocumentos) / (TempoDaThread() - dInicio);
}
