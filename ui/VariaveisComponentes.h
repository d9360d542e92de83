#pragma once
// Values the shared components copy from the host when they are created or run: the default
// route text (empty: the direct client-server route, the only one of this system), the
// default database kind, the number of the menu entry whose screen is open, and the lookup
// edits' cache of the last maintenance-screen answer.
//
// Start-up points `VariaveisComponentes` at the application's instance (the general module's
// connection check fills the database kind); tests point it at their own. With no instance
// set the components see the empty defaults.

#include <QString>

struct TVariaveisComponentes
{
  QString TecnologiaPadrao; // "DATASNAP" would select a remote route
  QString BancoDadosPadrao; // "ORACLE", "SQLSERVER", "INTERBASE", "DB2"
  int MenuAtual = 0;        // GER_MENU.MENU of the open screen; 0 when no host sets it
  // Lookup edits: the last menu number tested and whether it was a maintenance screen.
  int UltimoMenuTestado = 0;
  bool UltimoMenuManutencao = false;
};

extern TVariaveisComponentes* VariaveisComponentes;

// The instance in use, or a shared empty one when none is set.
TVariaveisComponentes& Variaveis();

// Route text that selects the remote application-server route.
inline const QString TecnologiaRemota = QStringLiteral("DATASNAP");
