#!/usr/bin/env bash
# Makes the sample project examples/Notepad.ctrprj anew from its sources in
# examples/Notepad (form files, a text list); a test checks it is current.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLOSSDESK_TESTS=OFF >/dev/null
cmake --build build/release --target exampleproject
build/release/tools/exampleproject/exampleproject examples/Notepad examples/Notepad.ctrprj
echo "examples/Notepad.ctrprj made."
