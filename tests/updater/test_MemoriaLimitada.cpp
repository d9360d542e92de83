#include "updater/MemoriaLimitada.h"

#include <QString>

#include <algorithm>
#include <map>
#include <unordered_map>

#include <gtest/gtest.h>

namespace {

using TMemoria = TMemoriaLimitada<std::unordered_map<QString, int>>;

QString Codigo(int i) { return QStringLiteral("C%1").arg(i); }

// However many distinct keys come, at most two generations of the limit are kept.
TEST(MemoriaLimitada, NuncaPassaDeDuasGeracoes)
{
  TMemoria m(100);
  std::size_t nMaior = 0;
  for (int i = 0; i < 10000; ++i) {
    EXPECT_EQ(m.Procura(Codigo(i)), nullptr);
    EXPECT_EQ(m.Guarda(Codigo(i), i), i);
    nMaior = std::max(nMaior, m.Tamanho());
  }
  EXPECT_EQ(nMaior, 200u);
  // The newest keys are there, the oldest went.
  ASSERT_NE(m.Procura(Codigo(9999)), nullptr);
  EXPECT_EQ(*m.Procura(Codigo(9999)), 9999);
  EXPECT_EQ(m.Procura(Codigo(0)), nullptr);
  EXPECT_EQ(m.Procura(Codigo(9700)), nullptr);
}

// A key in use moves into the current generation whenever it is found in the previous one, and
// stays while the keys met once come and go.
TEST(MemoriaLimitada, ChaveEmUsoFica)
{
  TMemoria m(10);
  m.Guarda(u"USADA"_qs, 7);
  for (int i = 0; i < 1000; ++i) {
    m.Guarda(Codigo(i), i);
    const int* p = m.Procura(u"USADA"_qs);
    ASSERT_NE(p, nullptr) << i;
    EXPECT_EQ(*p, 7);
  }
  EXPECT_LE(m.Tamanho(), 20u);
}

// A key kept again takes the new value, in either generation; Limpa forgets everything.
TEST(MemoriaLimitada, GuardarDeNovoELimpar)
{
  TMemoriaLimitada<std::map<int, QString>> m(2);
  m.Guarda(1, u"um"_qs);
  m.Guarda(1, u"UM"_qs);
  EXPECT_EQ(*m.Procura(1), u"UM"_qs);
  m.Guarda(2, u"dois"_qs);
  m.Guarda(3, u"três"_qs); // 1 and 2 become the previous generation
  m.Guarda(2, u"DOIS"_qs);
  EXPECT_EQ(*m.Procura(2), u"DOIS"_qs);
  EXPECT_EQ(m.Tamanho(), 3u);
  m.Limpa();
  EXPECT_EQ(m.Tamanho(), 0u);
  EXPECT_EQ(m.Procura(1), nullptr);
  EXPECT_EQ(m.Procura(3), nullptr);
}

} // namespace
