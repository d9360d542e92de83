#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test; then builds the tests again with
# AddressSanitizer and UBSan (build-asan) and runs them once more: any report from the project's
# code fails the run (tests/sanitizers holds the system libraries' suppressions).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"

# The sanitizer build: unoptimised (instrumented code at -O1 takes twice the compile time of the
# Release build, at -O0 a quarter more), line tables only (reports name file and line), no
# benchmarks.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DEIS_ASAN=ON -DEIS_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1"
cmake --build build-asan
QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
