#pragma once
// A box or a list of entries shows each entry whole in its window as laid out. Called once the
// entries are in: its least width becomes its widest entry's (it never narrows again), and a
// window already on screen widens to hold it, its other controls keeping the widths they prefer.

class QComboBox;
class QListWidget;

void MostraEntradasInteiras(QComboBox* pCaixa);
// The widest entry with its check box, and room for the scroll bar the entries may need.
void MostraEntradasInteiras(QListWidget* pLista);
