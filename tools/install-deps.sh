#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# when any is missing. Uses sudo when not run as root.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libsdl1.2-dev libsdl-net1.2-dev libx11-dev libncurses-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils x11-xkb-utils xkb-data locales
  console-data console-setup-linux imagemagick
  python3 desktop-file-utils mandoc file iproute2
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
