#pragma once
// The Portuguese texts of the grid, filter, date-editor, edit-menu and printing packs. The
// application object installs them once at creation (TraduzGrade). Components ask TextoPacote
// for the text of each of their built-in English texts; Qt's own widgets (edit menus, dialog
// buttons, print dialogs) receive them through the translator the installation puts in place.

#include <QString>

#include <functional>
#include <span>

enum TPacote { pcGrade, pcImpressao };

// One row: the English text of the resource string and the text that replaces it.
struct TLinhaPacote
{
  const char* sIngles;
  const char* sPortugues;
};

// The rows in order of installation: the grid and filter pack (109), the printing pack (836),
// then, in the grid pack again, the date editors (25) and the edit menus (6).
std::span<const TLinhaPacote> LinhasGradeFiltro();
std::span<const TLinhaPacote> LinhasImpressao();
std::span<const TLinhaPacote> LinhasEditorData();
std::span<const TLinhaPacote> LinhasMenuEdicao();

// The packs' replacement routine: from now on the resource string shows sNovo (a later
// replacement overwrites it).
void SubstituiTextoPacote(TPacote Pacote, const QString& sIngles, const QString& sNovo);
void SubstituiTextosPacote(TPacote Pacote, std::span<const TLinhaPacote> lstLinhas);
// The text a resource string shows: its replacement, or its English text.
QString TextoPacote(TPacote Pacote, const QString& sIngles);

// Date editors already created re-read their texts when the formats are announced.
int RegistraOuvinteFormatos(std::function<void()> fnOuvinte);
void RemoveOuvinteFormatos(int iOuvinte);
void NotificaFormatosPacote();

// Puts the packs' texts into Qt's own widgets (once per process; nothing without an application).
void InstalaTradutorPacote();
