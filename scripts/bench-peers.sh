#!/usr/bin/env bash
# Times the model's open, save and export of a large project beside the
# tools translators use today on the same strings: writes the sample project
# (200 forms x 50 components with captions and hints, 20,000 texts, 2,000
# messages, 6 languages) and its strings as Qt .ts files, one per translated
# language, then runs lconvert (reading each file alone; reading and writing
# it), lrelease (one call on every file) and our work in interleaved rounds,
# each in a process of its own, and prints the medians, the ratios of CPU time and of wall time
# (each the median of the rounds' own ratios) and the yardsticks (a plain
# read, expat with empty handlers, a plain copy + fsync).
# Usage: scripts/bench-peers.sh [rounds]   (default 5; ROUNDS may be odd or even)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
scripts/setup.sh --bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLOSSDESK_TESTS=OFF -DGLOSSDESK_GUI=ON \
      -DGLOSSDESK_BENCH=ON >/dev/null
cmake --build build/bench --target PeerWork >/dev/null
qt_bin=$(dirname "$(dpkg -L qt6-l10n-tools | grep '/lconvert$' | head -1)")
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-peers-XXXXXX")
trap 'rm -rf "$work"' EXIT
build/bench/bin/PeerWork write "$work"
build/bench/bin/PeerWork compare "$work" "$rounds" "$qt_bin/lconvert" "$qt_bin/lrelease"
