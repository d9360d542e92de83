/*
 * Supplies the shared components' settings; without an instance, each call resets the fallback.
 */
#include "ui/VariaveisComponentes.h"

TVariaveisComponentes* VariaveisComponentes = nullptr;

TVariaveisComponentes& Variaveis()
{
  static TVariaveisComponentes vazias;
  if (VariaveisComponentes)
    return *VariaveisComponentes;
  vazias = TVariaveisComponentes();
  return vazias;
}
