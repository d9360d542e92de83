#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test; then builds the tests again with
# AddressSanitizer and UBSan (build-asan) and runs them once more: any report from the project's
# code fails the run (tests/sanitizers holds the system libraries' suppressions).
# The first run is in UTC, the machines' zone, the second in America/Sao_Paulo, the users' own:
# every test must hold in both (a test that needs a zone of its own sets it itself). Both builds
# treat every compiler warning as an error.
#
# The sanitizer build uses clang 19 and its runtime: GCC 12's LeakSanitizer misreads the dynamic
# TLS block of a library loaded at run time (the embedded Firebird engine) whenever glibc places
# that block 16 bytes past a page boundary, and its exit check then crashes; clang 19's runtime
# reads the block from its allocator instead. clang also compiles the unoptimised, instrumented
# code in less than half GCC's time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Both builds are configured without ccache (EIS_CCACHE=OFF: no unit runs through it): on a clean
# clone its cache is empty, and filling it costs a build from nothing about a tenth more processor
# time (CMakeLists.txt).
# Each target is compiled as one unit (cmake/Eis.cmake: the least processor time for a build from
# nothing; a build folder configured without it compiles batches that rebuild less after a change).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DEIS_UNITY_LOTE=0 -DEIS_CCACHE=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build
TZ=UTC QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"

# The sanitizer build: unoptimised, line tables only (reports name file and line), the test
# executables only (no program, tools or benchmarks).
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DEIS_ASAN=ON -DEIS_BENCH=OFF -DEIS_UNITY_LOTE=0 \
  -DEIS_CCACHE=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1"
# clang takes its memory through malloc: with glibc's heap on transparent huge pages (where the
# kernel offers them on request) it faults some seven times fewer pages and compiles the
# sanitizer build in about a fifth less processor time. GCC keeps a heap of its own: no gain there.
GLIBC_TUNABLES=glibc.malloc.hugetlb=1 cmake --build build-asan --target testes
TZ=America/Sao_Paulo QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
