#!/usr/bin/env bash
# Takes docs/main-window.png, the main window with the sample project open,
# on a private X server (Xvfb), so the README's picture stays current.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLOSSDESK_SANITIZE=ON >/dev/null
cmake --build build/test --target MainWindowScreenshot
world=$(mktemp -d)
trap 'rm -rf "$world"' EXIT
mkdir -p "$world/config" "$world/runtime" "$world/tmp"
chmod 700 "$world/runtime"
XDG_CONFIG_HOME="$world/config" XDG_RUNTIME_DIR="$world/runtime" TMP="$world/tmp" \
  QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  build/test/bin/MainWindowScreenshot "$PWD/examples/Notepad.ctrprj" "$PWD/docs/main-window.png"
echo "docs/main-window.png taken."
