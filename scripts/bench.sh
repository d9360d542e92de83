#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the test run). Arguments name benchmark programs of
# bench/ (for example: scripts/bench.sh bench_leitor bench_atualiza); none runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
# The benchmarks that open a window-less application need no display.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
nomes=("$@")
if [ ${#nomes[@]} -eq 0 ]; then
  for f in bench/*.cpp; do nomes+=("$(basename "$f" .cpp)"); done
fi
cmake --build build --target "${nomes[@]}"
for n in "${nomes[@]}"; do
  echo "== $n"
  build/bench/"$n"
done
