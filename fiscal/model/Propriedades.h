#pragma once
// Property declarations of the document model: each field is private, read through a getter of
// its own name and written through Set<Name>. Owned parts live inside their owner and are handed
// out as pointers; lists own their entries.

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace eis::modelo {
template <typename T>
using TValorLido = std::conditional_t<std::is_scalar_v<T>, T, const T&>;
}

// A value stored unchanged. The setter takes its value by value and moves it in, so that a
// value made for it (a text just read) is stored without another reference count.
// clang-format off
#define EIS_PROPRIEDADE(Tipo, Nome)                                                                \
public:                                                                                            \
  eis::modelo::TValorLido<Tipo> Nome() const { return F##Nome; }                                   \
  void Set##Nome(Tipo Valor) { F##Nome = std::move(Valor); }                                       \
                                                                                                   \
private:                                                                                           \
  Tipo F##Nome{};
// clang-format on

// A value whose write accessor cleans, pads or cuts it (Set<Name> is defined in the .cpp).
// clang-format off
#define EIS_PROPRIEDADE_TRATADA(Tipo, Nome)                                                        \
public:                                                                                            \
  eis::modelo::TValorLido<Tipo> Nome() const { return F##Nome; }                                   \
  void Set##Nome(eis::modelo::TValorLido<Tipo> Valor);                                             \
                                                                                                   \
private:                                                                                           \
  Tipo F##Nome{};
// clang-format on

// A part created with its owner, never absent.
// clang-format off
#define EIS_PARTE(Tipo, Nome)                                                                      \
public:                                                                                            \
  Tipo* Nome() { return &F##Nome; }                                                                \
  const Tipo* Nome() const { return &F##Nome; }                                                    \
                                                                                                   \
private:                                                                                           \
  Tipo F##Nome;
// clang-format on

// A part created with its owner that a caller may replace by an object of its own.
// clang-format off
#define EIS_PARTE_TROCAVEL(Tipo, Nome)                                                             \
public:                                                                                            \
  Tipo* Nome() { return F##Nome.get(); }                                                           \
  const Tipo* Nome() const { return F##Nome.get(); }                                               \
  void Set##Nome(std::unique_ptr<Tipo> Parte) { F##Nome = std::move(Parte); }                      \
                                                                                                   \
private:                                                                                           \
  std::unique_ptr<Tipo> F##Nome = std::make_unique<Tipo>();
// clang-format on

// An ordered list that owns its entries.
// clang-format off
#define EIS_LISTA(Tipo, Nome)                                                                      \
public:                                                                                            \
  TListaObjetos<Tipo>* Nome() { return &F##Nome; }                                                 \
  const TListaObjetos<Tipo>* Nome() const { return &F##Nome; }                                     \
                                                                                                   \
private:                                                                                           \
  TListaObjetos<Tipo> F##Nome;
// clang-format on

// Ordered list of model objects; the list frees its entries.
template <typename T>
class TListaObjetos
{
public:
  int Count() const { return static_cast<int>(lPvItens.size()); }
  bool isEmpty() const { return lPvItens.empty(); }
  T* Items(int Indice) const { return lPvItens.at(static_cast<size_t>(Indice)).get(); }
  T* operator[](int Indice) const { return Items(Indice); }
  T* First() const { return lPvItens.front().get(); }
  T* Last() const { return lPvItens.back().get(); }

  // Appends an entry and takes it over.
  T* Add(std::unique_ptr<T> Item)
  {
    lPvItens.push_back(std::move(Item));
    return lPvItens.back().get();
  }
  // Appends a new entry made by the entry's constructor.
  T* Novo() { return Add(std::make_unique<T>()); }
  void Delete(int Indice) { lPvItens.erase(lPvItens.begin() + Indice); }
  void Clear() { lPvItens.clear(); }

  auto begin() const { return lPvItens.begin(); }
  auto end() const { return lPvItens.end(); }

private:
  std::vector<std::unique_ptr<T>> lPvItens;
};
