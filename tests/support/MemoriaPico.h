#pragma once
// The peak of the test process's resident memory over a piece of work: the kernel's high-water
// mark (VmHWM) is set back to the resident size before (Linux, /proc/self/clear_refs) and read
// after, so earlier tests of the same process do not count.
//
// AddressSanitizer keeps every freed block in its quarantine (up to 256 MiB) to catch late uses;
// a test that streams a large body calls LiberaQuarentena as it goes, so that the peak measured
// is the program's and not the sanitizer's. Outside the sanitizer it does nothing.

#include <QtGlobal>

#include <functional>

// The resident size before fTrabalho and the peak it reached during it, in MiB; both -1 when the
// kernel's figures cannot be read or reset.
struct TMemoriaDoTrabalho
{
  double dAntesMiB = -1;
  double dPicoMiB = -1;
};
TMemoriaDoTrabalho MemoriaDoTrabalho(const std::function<void()>& fTrabalho);
// The rise of the peak over the resident size before fTrabalho, in MiB (0 when none); -1 only when
// the kernel's figures cannot be read or reset.
double PicoDeMemoriaMiB(const std::function<void()>& fTrabalho);
// The rise of the peak of what fTrabalho's allocations hold, in MiB: PicoDeMemoriaMiB, but under
// AddressSanitizer its allocator's count of the bytes given and not yet taken back, its peak followed
// by hooks on every allocation and release, so that the blocks its quarantine keeps are not counted
// (a work that releases large blocks as it goes, a pass after another, is measured as it runs in
// the program); -1 when that count cannot be followed.
double PicoDeAlocacaoMiB(const std::function<void()>& fTrabalho);
void LiberaQuarentena();
// LiberaQuarentena while a resident-memory peak is measured (MemoriaDoTrabalho), nothing
// otherwise: what another thread of the test releases meanwhile (the time's looks, TempoMedido.h)
// stays out of the peak, and outside such a measure no thread is held up by the allocator's
// purge.
void LiberaQuarentenaSeMedindo();
