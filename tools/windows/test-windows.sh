#!/usr/bin/env bash
# The 32-bit Windows build from a clean checkout, and its tests under Wine:
# installs what it needs, cross-builds SDL and GoogleTest (kept in the build
# tree for the next run), configures, builds and runs ctest.
#
#   tools/windows/test-windows.sh [BUILD_DIR]     (default build-windows)
#
# Fails when a test fails, and also when one is skipped: a skipped test under
# Wine is a Windows behaviour nobody checked.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(mkdir -p "${1:-build-windows}" && cd "${1:-build-windows}" && pwd)
jobs=${QUILLANE_JOBS:-4}
export QUILLANE_JOBS=$jobs

step() { echo "== $1 ($(date +%T))"; }
step "packages"
tools/install-deps.sh windows
step "SDL and GoogleTest"
tools/windows/build-deps.sh "$build/deps"
step "configure"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake \
  -DQUILLANE_WINDOWS_DEPS="$build/deps" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLANE_WERROR=ON
step "build"
cmake --build "$build" -j"$jobs"
# The Wine prefix is made before the tests: making it takes longer than the
# time ctest gives a test program to list its tests.
step "Wine prefix"
tools/windows/wine-run.sh --prepare "$build"
step "tests under Wine"
# No X display: the unit tests use SDL's dummy drivers, and must open no
# window on a developer's screen.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY ctest --test-dir "$build" --output-on-failure -j"$jobs" \
  | tee "$build/ctest.log" || status=$?
if grep -q "The following tests did not run" "$build/ctest.log"; then
  echo "Tests were skipped under Wine (see above)" >&2
  status=1
fi
step "done"
exit $status
