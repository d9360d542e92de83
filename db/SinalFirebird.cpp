#include "db/SinalFirebird.h"

#include "db/ComandoFirebird.h"
#include "network/EncerramentoPorSinal.h"

#include <QSqlDatabase>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <vector>

#include <ibase.h>

namespace {

// Firebird's client asks before its end: not by a signal.
int ConfirmaFim(const int iMotivo, const int, void*) { return iMotivo == fb_shutrsn_signal ? 1 : 0; }

// The attachments the program opened. Never destroyed: the stop's thread may cut them while the
// process's exit destroys the statics.
struct TAnexos
{
  std::mutex Trava;
  std::vector<isc_db_handle> vAnexos;
};
TAnexos& Anexos()
{
  static auto* const p = new TAnexos;
  return *p;
}

// Called with the list's lock held: an attachment's close waits for it, never the reverse, and a
// cut and a change of what the attachment takes are told to the client one after the other. False
// when the attachment runs nothing ("nothing to cancel").
bool Cancela(isc_db_handle hAnexo, const int iComo)
{
  ISC_STATUS_ARRAY aStatus = {};
  fb_cancel_operation(aStatus, &hAnexo, ISC_USHORT(iComo));
  return !(aStatus[0] == 1 && aStatus[1] == isc_nothing_to_cancel);
}

void CortaAnexos(TCorteDoFim Corte)
{
  const std::lock_guard<std::mutex> Guarda(Anexos().Trava);
  for (const isc_db_handle hAnexo : Anexos().vAnexos)
    if (Cancela(hAnexo, fb_cancel_raise) && Corte == TCorteDoFim::Conexao)
      Cancela(hAnexo, fb_cancel_abort);
}

// The signals the program's starter left ignored, which the client took at its first attachment:
// ignored again.
void DevolveSinaisIgnorados()
{
  for (const int iSinal : {SIGINT, SIGTERM})
    if (SinalIgnoradoNoInicio(iSinal))
      signal(iSinal, SIG_IGN);
}

} // namespace

void InstalaEncerramentoDoPrograma(std::function<void(int iSinal)> fPedido)
{
  InstalaEncerramentoPorSinal(std::move(fPedido));
  static std::once_flag Feito;
  std::call_once(Feito, [] {
    ISC_STATUS_ARRAY aStatus = {};
    fb_shutdown_callback(aStatus, &ConfirmaFim, fb_shut_confirmation, nullptr);
    AoCortarNoEncerramento(&CortaAnexos);
  });
}

void AnexoAberto(const QSqlDatabase& db)
{
  if (const isc_db_handle hAnexo = HandleAnexoFirebird(db)) {
    DevolveSinaisIgnorados();
    const std::lock_guard<std::mutex> Guarda(Anexos().Trava);
    Anexos().vAnexos.push_back(hAnexo);
  }
}

void AnexoFechado(const QSqlDatabase& db)
{
  if (const isc_db_handle hAnexo = HandleAnexoFirebird(db)) {
    const std::lock_guard<std::mutex> Guarda(Anexos().Trava);
    std::erase(Anexos().vAnexos, hAnexo);
  }
}

TSemCorteNoFim::TSemCorteNoFim(const QSqlDatabase& db) : hPvAnexo(HandleAnexoFirebird(db))
{
  const std::lock_guard<std::mutex> Guarda(Anexos().Trava);
  if (hPvAnexo)
    Cancela(hPvAnexo, fb_cancel_disable);
}

TSemCorteNoFim::~TSemCorteNoFim()
{
  const std::lock_guard<std::mutex> Guarda(Anexos().Trava);
  if (hPvAnexo)
    Cancela(hPvAnexo, fb_cancel_enable);
}
