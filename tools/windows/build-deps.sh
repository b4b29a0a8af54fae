#!/usr/bin/env bash
# Cross-builds the libraries the Windows build needs, SDL 1.2 and GoogleTest,
# for i686 from Debian's own source packages, at the versions this machine
# has installed for its own build, so both builds use the same code.
#
#   tools/windows/build-deps.sh DEPS_DIR
#
# Installs into DEPS_DIR/sdl and DEPS_DIR/googletest. Each result is kept
# with a stamp naming its version and is reused while the version stays the
# same. The sources come only from the Debian mirror this machine already
# uses, through a private apt configuration inside DEPS_DIR: the machine's
# own apt sources and state are left as they are.
set -euo pipefail
deps=$(mkdir -p "$1" && cd "$1" && pwd)
host=i686-w64-mingw32
jobs=${QUILLANE_JOBS:-4}

# The version of the source package a host package was built from.
source_version() {
  dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null ||
    { echo "$1 is not installed: run tools/install-deps.sh" >&2; exit 1; }
}

# A private apt that only knows the machine's Debian mirror, as deb-src.
apt_dir=$deps/apt
private_apt() {
  if [ ! -f "$apt_dir/sources.list.d/debian-src.sources" ]; then
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
    # The same mirrors and suites as the machine's own list, in either format.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources
    fi > "$apt_dir/sources.list.d/debian-src.sources"
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list 2>/dev/null > "$apt_dir/sources.list" || true
  fi
  # apt downloads as its own unprivileged user when run as root, and that
  # user may not write into this tree: these files are unpacked, never
  # installed, so they are fetched as whoever runs this.
  apt-get -o Dir::Etc::SourceList="$apt_dir/sources.list" \
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
    -o Dir::State="$apt_dir/state" -o Dir::Cache="$apt_dir/cache" \
    -o APT::Sandbox::User="$(id -un)" -qq "$@"
}

# fetch_source PACKAGE VERSION: unpacks Debian's source, patches applied,
# into $deps/src/PACKAGE-VERSION, which it leaves in $src.
updated=
fetch_source() {
  src=$deps/src/$1-$2
  if [ ! -d "$src" ]; then
    [ -n "$updated" ] || { private_apt update; updated=1; }
    rm -rf "$deps/src/tmp" && mkdir -p "$deps/src/tmp"
    (cd "$deps/src/tmp" && private_apt source "$1=$2")
    mv "$(find "$deps/src/tmp" -mindepth 1 -maxdepth 1 -type d | head -1)" "$src"
    rm -rf "$deps/src/tmp"
  fi
}

# SDL 1.2, as a DLL only: the program and the tests link its import library.
# Its own stdio redirection is off: the program decides where its output goes.
# libgcc is linked in (given with the compiler, so libtool keeps it), so that
# SDL.dll needs no compiler DLL beside it.
sdl_version=$(source_version libsdl1.2-dev)
if [ "$(cat "$deps/sdl/.version" 2>/dev/null)" != "$sdl_version" ]; then
  fetch_source libsdl1.2 "$sdl_version"
  rm -rf "$deps/sdl" "$deps/build-sdl" && mkdir -p "$deps/build-sdl"
  (cd "$deps/build-sdl" &&
    "$src/configure" --host=$host --prefix="$deps/sdl" \
      CC="$host-gcc-posix -static-libgcc" CXX="$host-g++-posix -static-libgcc" \
      --enable-shared --disable-static --disable-stdio-redirect >configure.log 2>&1 &&
    make -j"$jobs" >make.log 2>&1 && make install >install.log 2>&1) ||
    { echo "SDL did not build: see $deps/build-sdl/*.log" >&2; exit 1; }
  echo "$sdl_version" > "$deps/sdl/.version"
fi

# GoogleTest with GoogleMock, static, with the project's own toolchain.
gtest_version=$(source_version googletest)
if [ "$(cat "$deps/googletest/.version" 2>/dev/null)" != "$gtest_version" ]; then
  fetch_source googletest "$gtest_version"
  rm -rf "$deps/googletest" "$deps/build-googletest"
  toolchain=$(cd "$(dirname "$0")/../../cmake" && pwd)/i686-w64-mingw32.cmake
  (cmake -S "$src" -B "$deps/build-googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/googletest" \
      -Dgtest_disable_pthreads=OFF >"$deps/configure-googletest.log" 2>&1 &&
    cmake --build "$deps/build-googletest" -j"$jobs" >"$deps/make-googletest.log" 2>&1 &&
    cmake --install "$deps/build-googletest" >/dev/null) ||
    { echo "GoogleTest did not build: see $deps/*-googletest.log" >&2; exit 1; }
  echo "$gtest_version" > "$deps/googletest/.version"
fi
