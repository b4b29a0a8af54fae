#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# when any is missing. Uses sudo when not run as root.
#
#   tools/install-deps.sh            the Linux build and its tests
#   tools/install-deps.sh --windows  only the 32-bit Windows cross build and
#                                    Wine to test it (tools/windows/test-windows.sh)
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# install_missing [APT-OPTION...] -- PACKAGE...: installs those not installed.
install_missing() {
  local options=() missing=() p
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${options[@]}" "${missing[@]}"
  fi
}

if [ "${1:-}" = --windows ]; then
  # The mingw-w64 cross compiler for i686, dpkg-source to unpack Debian's SDL
  # and GoogleTest sources (pinned to the host's libsdl1.2-dev and googletest),
  # and Wine. The program is 32-bit, so Wine needs its i386 half, wine32, and
  # dpkg the i386 architecture. Recommends are left out: Wine's are fonts,
  # graphics, sound and printing libraries the tests do not use.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    $sudo apt-get update
  fi
  install_missing --no-install-recommends -- \
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 \
    mingw-w64-i686-dev dpkg-dev make cmake libsdl1.2-dev googletest wine wine64 wine32:i386
  exit 0
fi
packages=(
  build-essential cmake pkg-config git
  libsdl1.2-dev libsdl-net1.2-dev libx11-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils x11-xkb-utils xkb-data locales
  console-data console-setup-linux imagemagick
  python3 desktop-file-utils mandoc file iproute2
)
install_missing -- "${packages[@]}"
