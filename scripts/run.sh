#!/usr/bin/env bash
# Sets up, builds (Release) and starts Glossdesk; arguments are passed on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLOSSDESK_TESTS=OFF >/dev/null
cmake --build build/release
if [[ ! -x build/release/bin/Glossdesk ]]; then
  echo "Glossdesk is not built yet: only its libraries and the error reporter exist so far." >&2
  exit 1
fi
exec build/release/bin/Glossdesk "$@"
