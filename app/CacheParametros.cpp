/*
 * Keeps parameter answers in a two-level hash and measures their age on a replaceable clock.
 */
#include "app/CacheParametros.h"

TDataStore::TDataStore(const QDateTime& dtAgora) : dtPvUltimaAlteracao(dtAgora.addSecs(-480 * 3600)) {}

void TDataStore::SetData(bool bValor, const QDateTime& dtAgora)
{
  SetData(bValor ? QStringLiteral("T") : QStringLiteral("F"), dtAgora);
}

void TDataStore::SetData(const QString& sValor, const QDateTime& dtAgora)
{
  sPvDado = sValor;
  dtPvUltimaAlteracao = dtAgora;
}

TCacheParametros::TCacheParametros(TRelogio Relogio) : fRelogio(std::move(Relogio)) {}

IDataStore TCacheParametros::Item(const QString& sGrupo, const QString& sItem, bool& bNovo)
{
  // Indexing inserts both levels when missing; the reference lets the assignment below fill the
  // slot itself, with an entry too old for Fresco until it is written.
  IDataStore& pDado = lstPvGrupos[sGrupo][sItem];
  bNovo = !pDado;
  if (bNovo)
    pDado = std::make_shared<TDataStore>(Agora());
  return pDado;
}

bool TCacheParametros::Fresco(const TDataStore& Dado) const
{
  return Agora() <= Dado.LastChange().addSecs(SegundosValidade);
}
