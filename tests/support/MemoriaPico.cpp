#include "tests/support/MemoriaPico.h"

#include <QFile>

#include <algorithm>
#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EIS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define EIS_ASAN 1
#endif
#ifdef EIS_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// How many MemoriaDoTrabalho are measuring now.
std::atomic<int> iMedindo = 0;

#ifdef EIS_ASAN
// The bytes the allocator gave since the count began, less those taken back, and their peak.
std::atomic<bool> bContaAlocacoes = false;
std::atomic<qint64> iAlocados = 0;
std::atomic<qint64> iPicoAlocados = 0;

void AoAlocar(const volatile void*, size_t iTamanho)
{
  if (!bContaAlocacoes)
    return;
  const qint64 i = iAlocados += qint64(iTamanho);
  for (qint64 iPico = iPicoAlocados; i > iPico && !iPicoAlocados.compare_exchange_weak(iPico, i);) {
  }
}

void AoLiberar(const volatile void* p)
{
  if (bContaAlocacoes)
    iAlocados -= qint64(__sanitizer_get_allocated_size(p));
}
#endif

// A "Vm...:  1234 kB" line of /proc/self/status, in KiB; -1 when absent.
qint64 LinhaStatus(const QByteArray& baNome)
{
  QFile arq(QStringLiteral("/proc/self/status"));
  if (!arq.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& baLinha : arq.readAll().split('\n'))
    if (baLinha.startsWith(baNome + ':'))
      return baLinha.mid(baNome.size() + 1).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

} // namespace

TMemoriaDoTrabalho MemoriaDoTrabalho(const std::function<void()>& fTrabalho)
{
  LiberaQuarentena();
  QFile arq(QStringLiteral("/proc/self/clear_refs"));
  const bool bZerou = arq.open(QIODevice::WriteOnly) && arq.write("5") == 1;
  arq.close();
  const qint64 iAntes = LinhaStatus("VmRSS");
  struct TMedindo
  {
    TMedindo() { ++iMedindo; }
    ~TMedindo() { --iMedindo; }
  };
  {
    const TMedindo Medindo;
    fTrabalho();
  }
  const qint64 iPico = LinhaStatus("VmHWM");
  if (!bZerou || iAntes < 0 || iPico < 0)
    return {};
  return {double(iAntes) / 1024.0, double(iPico) / 1024.0};
}

double PicoDeMemoriaMiB(const std::function<void()>& fTrabalho)
{
  const TMemoriaDoTrabalho m = MemoriaDoTrabalho(fTrabalho);
  if (m.dPicoMiB < 0)
    return -1;
  // The kernel's figures are approximate (the pages a thread maps or frees reach them late): a peak
  // read below the size read before it is no rise.
  return std::max(m.dPicoMiB - m.dAntesMiB, 0.0);
}

double PicoDeAlocacaoMiB(const std::function<void()>& fTrabalho)
{
#ifdef EIS_ASAN
  static const bool bGanchos = __sanitizer_install_malloc_and_free_hooks(AoAlocar, AoLiberar) != 0;
  if (!bGanchos)
    return -1;
  iAlocados = 0;
  iPicoAlocados = 0;
  bContaAlocacoes = true;
  fTrabalho();
  bContaAlocacoes = false;
  return double(iPicoAlocados) / (1024.0 * 1024.0);
#else
  return PicoDeMemoriaMiB(fTrabalho);
#endif
}

void LiberaQuarentena()
{
#ifdef EIS_ASAN
  __sanitizer_purge_allocator();
#endif
}

void LiberaQuarentenaSeMedindo()
{
  if (iMedindo > 0)
    LiberaQuarentena();
}
