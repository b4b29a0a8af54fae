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
# Wine 8 can kill a process whose thread it is still setting up as the
# process ends (GoogleTest's helper thread did that under a heavy load, and
# the test programs now start it first: tests/support/windows_helper_thread.cpp).
# Against that race in a thread the tests do not know of, the failed tests
# run once more, one at a time, and are named here: a failure that comes
# back still fails the run, and one that does not is seen in the log.
if [ $status -ne 0 ] && ! grep -q "The following tests did not run" "$build/ctest.log"; then
  echo "== failed tests, run once more ($(date +%T)):" >&2
  grep -E '^[[:space:]]+[0-9]+ - ' "$build/ctest.log" >&2 || true
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY ctest --test-dir "$build" --output-on-failure --rerun-failed \
    | tee "$build/ctest-rerun.log" || status=$?
fi
if grep -q "The following tests did not run" "$build/ctest.log"; then
  echo "Tests were skipped under Wine (see above)" >&2
  status=1
fi
step "done"
exit $status
