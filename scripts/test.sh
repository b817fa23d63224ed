#!/usr/bin/env bash
# Sets up, checks the sources' layout, builds every library, program and test
# with AddressSanitizer and UndefinedBehaviorSanitizer, and runs all tests;
# builds the benchmarks and runs all tests again in that Release build; then
# runs each fuzz target briefly when clang's libFuzzer is available. JOBS sets
# how many builds and tests run at once (default: one per core). Every build
# here fails on a compiler warning; scripts/run.sh does not, as a newer
# compiler may warn where these do not.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
jobs=${JOBS:-$(nproc)}
scripts/check-format.sh
werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON
# Of debug information, the sanitizers' reports need line tables only.
lines=-DGLOSSDESK_LINE_TABLES_ONLY=ON

# clang builds and runs the tests, sanitized: it builds them in half the time
# GCC takes. GCC builds every library, program, benchmark and test in the
# Release configuration below, where its optimizer's warnings show; the tests
# it builds only, on top of the libraries that configuration builds anyway.
CC=clang CXX=clang++ cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLOSSDESK_SANITIZE=ON \
      "$werror" "$lines" >/dev/null
cmake --build build/test -j "$jobs"
(cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

# The benchmarks must keep building, though they are measured only on request:
# the model's and the windows' in one Release configuration, with the tests.
# The tests run there too, as the optimiser and the real crash handler (which
# the sanitized build leaves to the sanitizers) meet them; the layer check
# there reads the benchmarks' objects as well.
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLOSSDESK_TESTS=ON -DGLOSSDESK_GUI=ON \
      -DGLOSSDESK_BENCH=ON "$werror" >/dev/null
cmake --build build/bench -j "$jobs"
(cd build/bench && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

if command -v clang++ >/dev/null && [[ -d tests/fuzz ]]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGLOSSDESK_TESTS=OFF -DGLOSSDESK_GUI=OFF -DGLOSSDESK_FUZZ=ON "$werror" "$lines" >/dev/null
  cmake --build build/fuzz -j "$jobs"
  tests/fuzz/run-all.sh build/fuzz "${FUZZ_SECONDS:-20}" "$jobs"
fi
echo "All tests passed."
