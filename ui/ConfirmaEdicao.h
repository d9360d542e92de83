#pragma once
// A command reads what its fields show, however it was started. Some controls read the text the
// user types only when they are left or on Enter: the date picker (TDatePicker), the record
// picker's code (TEditSelRegistro) and, for a text that is not yet a whole value, the spin and
// date edits (QAbstractSpinBox). A mnemonic, a shortcut, a menu entry or the default button
// leaves the keyboard where it is, so every command that reads a window's fields first calls
// ConfirmaEdicao on that window:
//
//   void TfrmExemplo::btnOkClick()
//   {
//     if (!ConfirmaEdicao(this))
//       return; // the user was told; the field keeps his text and the keyboard
//     ... dtpData->Date() is the date the picker shows
//   }

class QWidget;

// Each such control inside pJanela reads the text typed in it, as leaving it would. False when a
// text is no valid value: the user was told, the control still shows that text, the focus is on
// it and the command must not go on.
bool ConfirmaEdicao(QWidget* pJanela);
