#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine: CMake's emulator for the
# Windows build, so that ctest (and GoogleTest's listing of a program's
# tests) runs the test programs here.
#
#   tools/windows/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#
# Each build tree has its own Wine prefix, "wine" beside its CMakeCache.txt,
# made on first use; WINEPREFIX set by the caller wins. SDL.dll is found in
# the cross-built SDL the build tree was configured with.
set -euo pipefail
program=$1

# The build tree the program belongs to.
root=$(cd "$(dirname "$program")" && pwd)
while [ ! -f "$root/CMakeCache.txt" ]; do
  [ "$root" != / ] || { echo "wine-run: $program lies in no build tree" >&2; exit 1; }
  root=$(dirname "$root")
done
deps=$(sed -n 's/^QUILLANE_WINDOWS_DEPS:[A-Z]*=//p' "$root/CMakeCache.txt")

export WINEPREFIX=${WINEPREFIX:-$root/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# Mono and Gecko are never installed or asked for: the tests need neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Wine's drive Z: is the host's root directory.
sdl_bin=$deps/sdl/bin
export WINEPATH="Z:${sdl_bin//\//\\}"

# Make the 64-bit prefix once; parallel tests wait for the first to finish.
if [ ! -f "$WINEPREFIX/.quillane-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.quillane-ready" ]; then
    rm -rf "$WINEPREFIX"
    WINEARCH=win64 wineboot --init >/dev/null 2>&1
    # A crashing program ends with its status instead of opening a dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    touch "$WINEPREFIX/.quillane-ready"
  fi
  exec 9>&-
fi
# Wine starts its server for each program and stops it 3 s after the last one
# ends; starting it afresh costs seconds. One that lingers for 5 s, started
# here unless one runs, serves a whole ctest run.
wineserver -p 5 2>/dev/null || true
exec wine "$@"
