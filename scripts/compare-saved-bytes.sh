#!/usr/bin/env bash
# Shows that the model's code in this tree stores exactly the bytes that the
# code of an earlier revision stores, on the full-size sample project (200
# forms x 50 components with captions and hints, 20,000 texts, 2,000
# messages, 6 languages): the project as created, opened and saved in full
# with Save As, saved after one changed text, and its language database
# export. Both sides run this tree's bench/Translation/PeerWork.cpp and
# tests/support/SampleProject.h, built once against each revision's library,
# and every side works on the same input file. The small fixtures' saves and
# exports are compared by the SavedBytes tests (TranslationExchangeTests).
# Usage: scripts/compare-saved-bytes.sh [BASE]   (default: main)
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-main}
base_commit=$(git rev-parse --verify "$base^{commit}")

configure() { # source folder, build folder
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLOSSDESK_TESTS=OFF -DGLOSSDESK_GUI=ON \
        -DGLOSSDESK_BENCH=ON >/dev/null
  cmake --build "$2" --target PeerWork >/dev/null
}

# The earlier revision's sources, kept beside the builds so that a second
# run against the same revision builds nothing again.
base_src=build/bytes-base/src
if [[ "$(cat build/bytes-base/commit 2>/dev/null || true)" != "$base_commit" ]]; then
  rm -rf "$base_src"
  mkdir -p "$base_src"
  git archive "$base_commit" | tar -x -C "$base_src"
  echo "$base_commit" >build/bytes-base/commit
fi
cp bench/Translation/PeerWork.cpp "$base_src/bench/Translation/PeerWork.cpp"
cp tests/support/SampleProject.h "$base_src/tests/support/SampleProject.h"
echo "building PeerWork at $base ($base_commit) and in this tree"
configure "$base_src" build/bytes-base/build
configure . build/bench
old=build/bytes-base/build/bin/PeerWork
new=build/bench/bin/PeerWork

work=$(mktemp -d "${TMPDIR:-/tmp}/saved-bytes-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
same() { # what, first file, second file
  if cmp -s "$2" "$3"; then
    echo "same bytes: $1 ($(stat -c %s "$2") bytes)"
  else
    echo "DIFFERENT:  $1 ($2 and $3)"
    cmp "$2" "$3" | head -1 || true
    failed=1
  fi
}

"$old" write "$work/old" >/dev/null
"$new" write "$work/new" >/dev/null
same "project as created" "$work/old/large.ctrprj" "$work/new/large.ctrprj"

input="$work/old/large.ctrprj"
for side in old new; do
  program=${!side}
  cp "$input" "$work/$side-save.ctrprj"
  "$program" save "$work/$side-save.ctrprj" "$work/$side.saved-as.ctrprj" >/dev/null
  cp "$input" "$work/$side-edit.ctrprj"
  "$program" edit "$work/$side-edit.ctrprj" "$work/$side.edited.ctrprj" >/dev/null
  cp "$input" "$work/$side-export.ctrprj"
  "$program" export "$work/$side-export.ctrprj" "$work/$side.cldb" >/dev/null
done
same "opened, saved in full, Save As" "$work/old.saved-as.ctrprj" "$work/new.saved-as.ctrprj"
same "saved after one changed text" "$work/old.edited.ctrprj" "$work/new.edited.ctrprj"
same "language database export" "$work/old.cldb" "$work/new.cldb"
if [[ $failed -ne 0 ]]; then
  echo "the stored bytes differ from $base"
  exit 1
fi
echo "every stored byte is as $base stores it"
