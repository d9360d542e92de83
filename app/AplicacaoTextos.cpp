// The Portuguese texts the application object installs into the grid and printing packs.

#include "app/Aplicacao.h"

#include "app/TextosPacote.h"

void TAplicacao::TraduzGrade()
{
  SubstituiTextosPacote(pcGrade, LinhasGradeFiltro());
  TraduzImpressao();
  SubstituiTextosPacote(pcGrade, LinhasEditorData());
  // Date editors already created take the new texts.
  NotificaFormatosPacote();
  SubstituiTextosPacote(pcGrade, LinhasMenuEdicao());
  InstalaTradutorPacote();
}

void TAplicacao::TraduzImpressao() { SubstituiTextosPacote(pcImpressao, LinhasImpressao()); }
