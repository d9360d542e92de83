/*
 * Serves a fixed table of style sheets in two steps: AssignSkins gives the resource names, and
 * Recurso turns one of them into its style sheet.
 */
#include "platform/Skins.h"

#include <stdexcept>

namespace {

struct TSkin
{
  const char* sNome;
  const char* sRecurso;
  const char* sFolha;
};

// The skins the library offers: a few plain looks of the suite's screens.
const TSkin lSkins[] = {
    {"Claro", "SKIN_CLARO",
     "QWidget { background-color: #f4f6f8; color: #1d2733; } "
     "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox { background-color: #ffffff; }"},
    {"Escuro", "SKIN_ESCURO",
     "QWidget { background-color: #2b2f36; color: #e6e6e6; } "
     "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox { background-color: #3a3f47; }"},
    {"Azul", "SKIN_AZUL",
     "QWidget { background-color: #e8f0fb; color: #10243e; } "
     "QHeaderView::section { background-color: #c5d8f2; }"},
};

} // namespace

// Appends to the list without clearing it, with entries such as "Claro=SKIN_CLARO". Recurso
// expects the part after the equals sign.
void TSkins::AssignSkins(QStringList& Lista) const
{
  for (const TSkin& s : lSkins)
    Lista << QString::fromLatin1(s.sNome) + QLatin1Char('=') + QString::fromLatin1(s.sRecurso);
}

QByteArray TSkins::Recurso(const QString& sNome, const QString& sTipo) const
{
  // Type and name are compared exactly, case included; another type skips the search and ends in
  // the same exception as an unknown name.
  if (sTipo == QLatin1String("DXSKINS"))
    for (const TSkin& s : lSkins)
      if (sNome == QLatin1String(s.sRecurso))
        return QByteArray(s.sFolha);
  throw std::runtime_error("Resource " + sNome.toStdString() + " not found");
}
