#include "db/SinalFirebird.h"

#include <ibase.h>

namespace {

// Firebird's client asks before its end: not by a signal.
int ConfirmaFim(const int iMotivo, const int, void*) { return iMotivo == fb_shutrsn_signal ? 1 : 0; }

} // namespace

void DeixaSinaisAoPrograma()
{
  ISC_STATUS_ARRAY aStatus = {};
  fb_shutdown_callback(aStatus, &ConfirmaFim, fb_shut_confirmation, nullptr);
}
