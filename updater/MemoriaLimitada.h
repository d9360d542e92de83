#pragma once
// A memo of lookups with a bound: values by key, at most twice nLimite entries, whatever the
// number of distinct keys a run meets.
//
// Two generations: entries go into the current one; once it holds nLimite entries it becomes
// the previous one (the previous one is dropped) and a new current one begins. A key found in
// the previous generation moves into the current one, so that the keys in use stay while the
// keys met once go with their generation. Every operation is a lookup or two in a hash map.

#include <cstddef>
#include <utility>

template <class TMapa>
class TMemoriaLimitada
{
public:
  using TChave = typename TMapa::key_type;
  using TValor = typename TMapa::mapped_type;

  explicit TMemoriaLimitada(std::size_t nLimite) : nPvLimite(nLimite > 0 ? nLimite : 1) {}

  // The value kept for the key; null when none is kept. Valid until the next Guarda.
  const TValor* Procura(const TChave& Chave)
  {
    if (const auto it = mPvAtual.find(Chave); it != mPvAtual.end())
      return &it->second;
    auto no = mPvAnterior.extract(Chave);
    if (no.empty())
      return nullptr;
    AbreEspaco();
    return &mPvAtual.insert(std::move(no)).position->second;
  }
  // Keeps the value of the key (a key already kept takes the new value); returns the kept value.
  const TValor& Guarda(const TChave& Chave, TValor Valor)
  {
    if (const auto it = mPvAtual.find(Chave); it != mPvAtual.end())
      return it->second = std::move(Valor);
    mPvAnterior.erase(Chave);
    AbreEspaco();
    return mPvAtual.emplace(Chave, std::move(Valor)).first->second;
  }
  void Limpa()
  {
    mPvAtual = TMapa();
    mPvAnterior = TMapa();
  }
  std::size_t Tamanho() const { return mPvAtual.size() + mPvAnterior.size(); }

private:
  // A full current generation becomes the previous one.
  void AbreEspaco()
  {
    if (mPvAtual.size() < nPvLimite)
      return;
    mPvAnterior = std::move(mPvAtual);
    mPvAtual = TMapa();
  }

  std::size_t nPvLimite;
  TMapa mPvAtual;
  TMapa mPvAnterior;
};
