#pragma once
// How long a test waits for what it checks. A test waits for the event it checks, never a fixed
// time; this cap is only where a wait gives up, long enough for a loaded machine (copies of the
// suites at once, the sanitizer build): a test that passes never waits it out.

inline constexpr int iEsperaTeste = 60000;

// A whole run of a program a test starts and waits for (the program over the demo's documents,
// atualizabanco, gbak): many steps, each of which a wait's cap would cover, so twice the cap.
inline constexpr int iEsperaPrograma = 2 * iEsperaTeste;
