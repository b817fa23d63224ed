#!/usr/bin/env bash
# Sets up, checks the sources' layout, builds every library, program and test
# with AddressSanitizer and UndefinedBehaviorSanitizer, and runs all tests;
# builds every library, program and benchmark again in Release with GCC, with
# the tests whose findings change with the build type, and runs those; then
# runs each fuzz target briefly when clang's libFuzzer is available. JOBS sets
# how many builds and tests run at once (default: one per core). Every build
# here fails on a compiler warning; scripts/run.sh does not, as a newer
# compiler may warn where these do not. It takes about 28 minutes on two
# cores (README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
jobs=${JOBS:-$(nproc)}
scripts/check-format.sh
werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON
# Of debug information, the sanitizers' reports need line tables only.
lines=-DGLOSSDESK_LINE_TABLES_ONLY=ON

# Each step is told with the minutes since the start.
step() { printf '== %s (at %dm%02ds)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }

# Builds in the background at the lowest priority while tests run: it takes
# the cores whenever the tests wait (on an X server, a child process, the
# disk), and gives them back as soon as a test computes. Its output goes to
# build/<name>.log, of which its errors are shown when it fails.
background_build() {
  local name=$1
  shift
  nice -n 19 "$@" >"build/$name.log" 2>&1 &
  background=$!
}
finish_background_build() {
  local name=$1
  if ! wait "$background"; then
    grep -v '^\[[0-9]*/[0-9]*\] ' "build/$name.log" | tail -n 200
    echo "The $name build failed (build/$name.log)." >&2
    return 1
  fi
}

# Runs the tests of the build in $1 that ctest's further arguments choose.
# The tests on a real X server and its window manager run in the same ctest
# as the others, no more at once than the cores: run beside a second ctest,
# a window manager's answer came late under that load.
run_tests() {
  local build=$1
  shift
  (cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "$@")
}

# clang builds and runs the tests, sanitized: it builds them in half the time
# GCC takes.
step "sanitized build"
CC=clang CXX=clang++ cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLOSSDESK_SANITIZE=ON \
      "$werror" "$lines" >/dev/null
cmake --build build/test -j "$jobs"

# GCC builds every library, program and benchmark again in the Release
# configuration, where its optimiser's warnings show that clang's sanitized
# build does not; the benchmarks must keep building, though they are measured
# only on request. It builds while the sanitized tests run. Of the tests, it
# builds and runs those whose findings change with the build type (label
# "build-type", cmake/Project.cmake): the real crash handler, which the
# sanitized build leaves to the sanitizers, on every fatal road; NDEBUG; the
# layer check, which reads the objects of that build, the benchmarks' too.
# The rest find the same in both builds, and the sanitized build finds more;
# building them again would take as long as all the rest of this build.
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLOSSDESK_TESTS=ON -DGLOSSDESK_GUI=ON \
      -DGLOSSDESK_BENCH=ON -DGLOSSDESK_BUILD_TYPE_TESTS_ONLY=ON "$werror" >/dev/null
background_build bench cmake --build build/bench -j "$jobs"
step "sanitized tests, beside the Release build"
status=0
run_tests build/test || status=1
step "the rest of the Release build"
finish_background_build bench || exit 1
[[ $status -eq 0 ]] || exit 1

fuzz=0
if command -v clang++ >/dev/null && [[ -d tests/fuzz ]]; then
  fuzz=1
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGLOSSDESK_TESTS=OFF -DGLOSSDESK_GUI=OFF -DGLOSSDESK_FUZZ=ON "$werror" "$lines" >/dev/null
  background_build fuzz cmake --build build/fuzz -j "$jobs"
fi
if ((fuzz)); then
  step "Release tests of the build type, beside the fuzz build"
else
  step "Release tests of the build type"
fi
run_tests build/bench -L build-type || status=1
if ((fuzz)); then
  step "the rest of the fuzz build"
  finish_background_build fuzz || exit 1
  [[ $status -eq 0 ]] || exit 1
  step "fuzz targets"
  tests/fuzz/run-all.sh build/fuzz "${FUZZ_SECONDS:-20}" "$jobs"
fi
[[ $status -eq 0 ]] || exit 1
step "done"
echo "All tests passed."
