#pragma once
// Qt's own texts in the user's language: the standard dialogs (files, printing and its
// preview, message boxes, context menus of the edits) speak Brazilian Portuguese once Qt's
// translation "qtbase_pt_BR" (Debian qt6-translations-l10n) is installed into the application.

class QObject;
class QTranslator;

// Loads "qtbase_pt_BR" from Qt's translations folder and installs it, owned by pDono (the
// application). nullptr when the translation is not installed on this machine: the dialogs then
// keep Qt's English texts. Deleting the translator takes its texts out again.
QTranslator* InstalaTraducoesQt(QObject* pDono);
