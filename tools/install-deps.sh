#!/usr/bin/env bash
# Installs the Debian packages that are missing, in one of two sets:
#
#   tools/install-deps.sh run   what building and running the program needs
#                               (tools/run.sh), without recommended packages
#   tools/install-deps.sh       all of it: the tests, the sanitizer build,
#                               the fuzzers, the Debian package and its checks
#                               (tools/test-all.sh)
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
  lintian appstream libsdl1.2-compat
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
  *)
    echo "usage: $0 [run|all]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

install=(apt-get install -y "${apt_options[@]}" "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo > /dev/null; then
  sudo=(sudo)
else
  # A minimal system has no sudo: the user becomes root some other way.
  echo "These packages are missing: ${missing[*]}" >&2
  echo "Install them as root (for example after su -), then run this again:" >&2
  echo "  apt-get update && ${install[*]}" >&2
  exit 1
fi
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
