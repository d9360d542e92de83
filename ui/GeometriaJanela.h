#pragma once
// Window sizes and positions kept between runs, as Qt programs keep them: in the user's
// settings of the program (QSettings, organisation "TrovDMS", the application's name), group
// "Janelas", one key per window.

#include <QString>

class QWidget;

// Puts back the geometry kept under sChave (size, position, maximized state; a screen that went
// away is allowed for); false when none is kept, and the caller places the window.
bool RestauraGeometria(QWidget* pJanela, const QString& sChave);
// Keeps the window's geometry under sChave.
void GuardaGeometria(const QWidget* pJanela, const QString& sChave);
// Keeps it each time the window is hidden (closed, or a dialog ended) for as long as it lives.
void GuardaGeometriaAoFechar(QWidget* pJanela, const QString& sChave);
