#!/usr/bin/env bash
# Sets up, builds (Release) and starts Glossdesk; arguments are passed on,
# file names taken from the folder the script was started in.
set -euo pipefail
here=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLOSSDESK_TESTS=OFF >/dev/null
cmake --build build/release
cd "$here"
exec "$root/build/release/bin/Glossdesk" "$@"
