#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Usage: scripts/setup.sh [--tests|--bench]   (--tests adds what the tests
# need, --bench the peer tools that scripts/bench-peers.sh times beside ours)
set -euo pipefail

# libxcb1-dev: the class library makes round trips on Qt's X connection.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libexpat1-dev libjpeg62-turbo-dev
          libxcb1-dev libgtest-dev libgmock-dev libbenchmark-dev)
if [[ "${1:-}" == "--tests" ]]; then
  # clang with its runtime builds the libFuzzer targets; Xvfb is the real X
  # display on which the reporter is run, and xdotool types on it; twm and
  # openbox are window managers started on it, xprop reads what they see
  # of a window (x11-utils) and xrandr splits its screen into monitors
  # (x11-xserver-utils); mkfs.ext4 and mkfs.btrfs make the small
  # disks of the file tests (they skip them where mounting is not allowed);
  # clang-format checks the layout of the sources; lld links the many test
  # programs faster than the default linker; Xlib with XFixes reads the
  # cursor that the server shows; dbus-daemon runs the private session bus
  # on which at-spi2-core's launcher starts the accessibility bus that the
  # screen-reader test reads the editor's windows from; orca is the screen
  # reader itself, whose speech that test reads back (it runs on Xvfb and
  # that bus without a speech server; its Python and GTK libraries come
  # with the package).
  packages+=(clang libclang-rt-14-dev lld xvfb xdotool twm openbox x11-utils x11-xserver-utils e2fsprogs btrfs-progs
            clang-format libx11-dev libxfixes-dev dbus-daemon at-spi2-core orca)
elif [[ "${1:-}" == "--bench" ]]; then
  # lconvert and lrelease read the same strings as Qt's .ts files.
  packages+=(qt6-l10n-tools)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
else
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
