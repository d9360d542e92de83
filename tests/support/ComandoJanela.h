#pragma once
// Window commands given as their user gives them, each returning once the command was handled:
// a test waits for the event it checks, never a fixed time. A mnemonic clicks its button through
// the button's click animation, some 100 ms of the event loop later, and later still on a loaded
// machine; a wait of a fixed time lets that click land inside the next step of the test.

#include "tests/support/Espera.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

// Alt+Tecla sent where the keyboard is (to pJanela when nothing has it), the mnemonic of pBotao
// (or a shortcut that clicks it from another tab). When pBotao is enabled it returns once the click
// was handled: the slots of its clicked signal ran and the events they posted were processed;
// false when no click came. A disabled button is never clicked: the key's own events are processed
// and it returns true.
bool ComandoPorAtalho(QAbstractButton* pBotao, Qt::Key Tecla, QWidget* pJanela);
// A click of the mouse on pBotao, the events it posted processed.
void ComandoPorClique(QAbstractButton* pBotao);
// A click of the mouse on the round or square box of an option (a radio button, a check box), the
// events it posted processed.
void ComandoPorCliqueNaMarca(QAbstractButton* pOpcao);
// Alt+Tecla where the keyboard is (to pJanela when nothing has it), for a mnemonic that is no
// button's click (a tab, a menu, a label's buddy): returns once fFeito holds, false when it did
// not within iEsperaTeste.
bool AtalhoAte(Qt::Key Tecla, QWidget* pJanela, const std::function<bool()>& fFeito);
// Processes the events posted so far (and those they post in turn) without waiting for more.
void ProcessaPostados();
