#pragma once
// What the benchmarks that compare in rounds share: interleaved rounds whose order turns from
// round to round, the median of the rounds with their least and greatest values, the rate of a
// round in the thread's processor time, and the line that scripts/bench.sh gathers into its table.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <functional>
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

// The median of the rounds with the least and the greatest of them.
struct TFaixa
{
  double dMediana = 0;
  double dMenor = 0;
  double dMaior = 0;
  std::size_t nRodadas = 0;
};

inline TFaixa Faixa(const std::vector<double>& lValores)
{
  if (lValores.empty())
    return {};
  const auto [itMenor, itMaior] = std::minmax_element(lValores.begin(), lValores.end());
  return {Mediana(lValores), *itMenor, *itMaior, lValores.size()};
}

// nRodadas rounds, each running every side once; round r starts with side r (modulo their
// number) and goes on in the list's order, so no side always runs first, or always right after
// the same other. FimDaRodada, when given, runs after each round (to take its ratios).
inline void Intercala(int nRodadas, const std::vector<std::function<void()>>& lLados,
                      const std::function<void()>& FimDaRodada = {})
{
  const std::size_t n = lLados.size();
  for (int r = 0; r < nRodadas && n > 0; ++r) {
    for (std::size_t k = 0; k < n; ++k)
      lLados[(std::size_t(r) + k) % n]();
    if (FimDaRodada)
      FimDaRodada();
  }
}

// A ratio of the rounds as the line scripts/bench.sh gathers into its table:
//   "razão <nome>: <mediana> (<menor>-<maior>, <n> rodadas)"
inline void ImprimeRazao(const char* sNome, const std::vector<double>& lRazoes)
{
  const TFaixa f = Faixa(lRazoes);
  std::printf("razão %s: %.3f (%.3f-%.3f, %zu rodadas)\n", sNome, f.dMediana, f.dMenor, f.dMaior, f.nRodadas);
  std::fflush(stdout);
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
