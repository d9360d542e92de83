#pragma once
// The heap of a benchmark: set as the program sets it at start-up (AjustaHeapDoPrograma, glibc's
// trimming thresholds raised) unless the argument "--heap-padrao" asks for glibc's own; that
// argument is taken out of the list, and the choice is printed.
#include "app/Processo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

inline void AjustaHeapDoBenchmark(int& argc, char** argv)
{
  bool bHeapPadrao = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--heap-padrao") == 0) {
      bHeapPadrao = true;
      std::copy(argv + i + 1, argv + argc, argv + i);
      --argc;
      break;
    }
  if (!bHeapPadrao)
    AjustaHeapDoPrograma();
  std::printf("heap: %s\n", bHeapPadrao ? "limites do glibc" : "como o programa o ajusta");
}
