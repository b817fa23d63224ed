#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as .clang-format lays it out, and
# names each such file; `clang-format -i FILE` mends it. Without clang-format
# it says so and passes.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed: the format is not checked."
  exit 0
fi
report=$(git ls-files -z -- '*.cpp' '*.h' |
         xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 >/dev/null) || true
if [[ -n "$report" ]]; then
  echo "Not formatted as .clang-format says (run clang-format -i on them):"
  grep -oE '^[^: ]+\.(cpp|h):' <<<"$report" | tr -d ':' | sort -u | sed 's/^/  /'
  exit 1
fi
