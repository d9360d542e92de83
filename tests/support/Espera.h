#pragma once
// How long a test waits for what it checks. A test waits for the event it checks, never a fixed
// time; this cap is only where a wait gives up, long enough for a loaded machine (copies of the
// suites at once, the sanitizer build): a test that passes never waits it out.

#include <gtest/gtest.h>

#include <string>

inline constexpr int iEsperaTeste = 60000;

// A whole run of a program a test starts and waits for (the program over the demo's documents,
// atualizabanco, gbak): many steps, each of which a wait's cap would cover, so twice the cap.
inline constexpr int iEsperaPrograma = 2 * iEsperaTeste;

// A test as "Suite.Name" ("?" outside a test): the name a wait that gives up fails by.
inline std::string NomeDoTeste(const ::testing::TestInfo* pTeste)
{
  return pTeste ? std::string(pTeste->test_suite_name()) + "." + pTeste->name() : "?";
}
// The test running now.
inline std::string NomeDoTeste() { return NomeDoTeste(::testing::UnitTest::GetInstance()->current_test_info()); }
