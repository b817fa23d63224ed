#!/usr/bin/env bash
# Sets up, builds every library, program and test with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs all tests; then runs each fuzz target
# briefly when clang's libFuzzer is available.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
jobs=${JOBS:-$(nproc)}
scripts/check-format.sh

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLOSSDESK_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"
(cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

# The benchmarks must keep building, though they are measured only on request.
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLOSSDESK_TESTS=OFF -DGLOSSDESK_GUI=OFF \
      -DGLOSSDESK_BENCH=ON >/dev/null
cmake --build build/bench -j "$jobs"
# The windows' benchmarks, which need the GUI.
cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLOSSDESK_TESTS=OFF -DGLOSSDESK_GUI=ON \
      -DGLOSSDESK_BENCH=ON >/dev/null
cmake --build build/bench-gui -j "$jobs" --target GuiBenchmarks

if command -v clang++ >/dev/null && [[ -d tests/fuzz ]]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGLOSSDESK_TESTS=OFF -DGLOSSDESK_GUI=OFF -DGLOSSDESK_FUZZ=ON >/dev/null
  cmake --build build/fuzz -j "$jobs"
  tests/fuzz/run-all.sh build/fuzz "${FUZZ_SECONDS:-20}"
fi
echo "All tests passed."
