#pragma once
// How long a test waits for what it checks. A test waits for the event it checks, never a fixed
// time; this cap is only where a wait gives up, long enough for a loaded machine (copies of the
// suites at once, the sanitizer build): a test that passes never waits it out.

inline constexpr int iEsperaTeste = 60000;
