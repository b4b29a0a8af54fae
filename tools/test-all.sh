#!/usr/bin/env bash
# Sets everything up and runs every test: the plain build, then the build
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the optimised
# build with its Debian package, then the fuzzers for a short, fixed time
# each, then the 32-bit Windows build and its tests under Wine. Compiler
# warnings are errors in all of them. The end-to-end tests
# run a second time against sdl12-compat (SDL 1.2 on SDL 2), which several
# distributions ship as their only SDL 1.2.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh all
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLANE_WERROR=ON -DQUILLANE_TESTS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# Debian installs sdl12-compat's library apart from the classic one; the
# loader is pointed at it for this run. Every test of the end-to-end test
# program carries its label, so new ones join this run by themselves.
compat=/usr/lib/x86_64-linux-gnu/sdl12-compat
LD_LIBRARY_PATH="$compat" ldd build/quillane-setup | grep -q " => $compat/libSDL-1.2.so.0 " || {
  echo "sdl12-compat's libSDL-1.2.so.0 is not what the program would load" >&2
  exit 1
}
LD_LIBRARY_PATH="$compat" QUILLANE_EXPECT_SDL_DIR="$compat" \
  ctest --test-dir build --output-on-failure -j"$jobs" -L '^e2e_tests$'

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLANE_SANITIZE=ON -DQUILLANE_BENCHMARKS=OFF -DQUILLANE_WERROR=ON -DQUILLANE_TESTS=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The optimised build a packager makes, and the Debian package from it,
# made as the README says, with a maintainer named: lintian finds nothing
# to warn about.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUILLANE_WERROR=ON \
  -DQUILLANE_PACKAGE_MAINTAINER="${QUILLANE_PACKAGE_MAINTAINER:-quillane-setup CI <ci@example.org>}"
cmake --build build-release -j"$jobs"
(cd build-release && cpack -G DEB)
lintian --fail-on error,warning build-release/quillane-setup_*.deb

tools/run-fuzzers.sh

# The Windows build players run, cross-built and tested under Wine; it adds
# dpkg's i386 architecture for Wine's 32-bit half.
# Its tests run at most 8 at a time: each is a Wine process of its own.
QUILLANE_JOBS=$((jobs < 8 ? jobs : 8)) tools/windows/test-windows.sh build-windows
