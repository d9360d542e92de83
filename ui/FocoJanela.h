#pragma once
// Focus changes that count as the user entering or leaving a control: moves within the
// window, not another window, a pop-up or a dialog taking the focus for a while.

#include <QFocusEvent>

inline bool FocoDentroDaJanela(const QFocusEvent* pEvento)
{
  return pEvento->reason() != Qt::ActiveWindowFocusReason && pEvento->reason() != Qt::PopupFocusReason;
}
