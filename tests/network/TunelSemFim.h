#pragma once
// A call made through Qt's proxy when the proxy, a server of the test, answers the tunnel to the
// server with 407 and a body without end (TunelRecusadoSemFim: announced as 1 GiB, or chunked),
// faster than libcurl reads it, with and without a user and password: four calls in turn (and one
// before them). fChamada makes the call and checks what it tells; here the call must end at once
// (1.5 s), with little processor time of its thread (0.5 s) and memory (16 MiB), the figures
// recorded by way.

#include <functional>

void ChamadasPorTunelSemFim(const std::function<void()>& fChamada);
