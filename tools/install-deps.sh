#!/usr/bin/env bash
# Installs the Debian packages that are missing, in one of three sets:
#
#   tools/install-deps.sh run      what building and running the program
#                                  needs (tools/run.sh), without recommended
#                                  packages
#   tools/install-deps.sh          all of it: the tests, the sanitizer build,
#                                  the fuzzers, the Debian package and its
#                                  checks (tools/test-all.sh)
#   tools/install-deps.sh windows  only the 32-bit Windows cross build and
#                                  Wine to test it (tools/windows/test-windows.sh)
#
# Uses sudo when not run as root; without either it says what to run.
set -euo pipefail
mode="${1:-all}"
run_packages=(
  build-essential cmake pkg-config python3-minimal
  libsdl1.2-dev libsdl-net1.2-dev libx11-dev libncurses-dev
)
test_packages=(
  git python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils x11-xkb-utils xkb-data locales
  console-data console-setup-linux imagemagick
  desktop-file-utils mandoc file iproute2
  lintian appstream libsdl1.2-compat tmux
)
# The mingw-w64 cross compiler for i686, dpkg-source to unpack Debian's SDL
# and GoogleTest sources (pinned to the host's libsdl1.2-dev and googletest),
# and Wine. The program is 32-bit, so Wine needs its i386 half, wine32, and
# dpkg the i386 architecture. Recommends are left out: Wine's are fonts,
# graphics, sound and printing libraries the tests do not use.
windows_packages=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  mingw-w64-i686-dev dpkg-dev make cmake libsdl1.2-dev googletest wine wine64 wine32:i386
  # the desktop tests' X server with a German keyboard
  xvfb x11-xkb-utils xkb-data
)
case "$mode" in
  run)
    packages=("${run_packages[@]}")
    apt_options=(--no-install-recommends)
    ;;
  all)
    packages=("${run_packages[@]}" "${test_packages[@]}")
    apt_options=()
    ;;
  windows | --windows)
    packages=("${windows_packages[@]}")
    apt_options=(--no-install-recommends)
    ;;
  *)
    echo "usage: $0 [run|all|windows]" >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo > /dev/null; then
  sudo=(sudo)
else
  sudo=none
fi

if [ "$mode" != run ] && [ "$mode" != all ] &&
  ! dpkg --print-foreign-architectures | grep -qx i386; then
  if [ "${sudo[*]}" = none ]; then
    echo "Run as root: dpkg --add-architecture i386, then this again." >&2
    exit 1
  fi
  "${sudo[@]}" dpkg --add-architecture i386
  "${sudo[@]}" apt-get update
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

install=(apt-get install -y "${apt_options[@]}" "${missing[@]}")
if [ "${sudo[*]}" = none ]; then
  # A minimal system has no sudo: the user becomes root some other way.
  echo "These packages are missing: ${missing[*]}" >&2
  echo "Install them as root (for example after su -), then run this again:" >&2
  echo "  apt-get update && ${install[*]}" >&2
  exit 1
fi
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
