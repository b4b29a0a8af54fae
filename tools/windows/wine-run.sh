#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine: CMake's emulator for the
# Windows build, so that ctest (and GoogleTest's listing of a program's
# tests) runs the test programs here.
#
#   tools/windows/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#   tools/windows/wine-run.sh --prepare BUILD_DIR   only makes the prefix
#
# Each build tree has its own Wine prefix, "wine" beside its CMakeCache.txt,
# made on first use; WINEPREFIX set by the caller wins. SDL.dll is found in
# the cross-built SDL the build tree was configured with.
set -euo pipefail
if [ "$1" = --prepare ]; then
  prepare=1 root=$(cd "$2" && pwd)
else
  prepare= root=$(cd "$(dirname "$1")" && pwd)
fi

# The build tree the program belongs to.
while [ ! -f "$root/CMakeCache.txt" ]; do
  [ "$root" != / ] || { echo "wine-run: $1 lies in no build tree" >&2; exit 1; }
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

# Wine's server, and the system programs it starts with the first program
# (services, devices, plug and play), outlive the program they came with.
# They are started here, one caller at a time, with their output going
# nowhere: they must not hold the output of whoever started this script
# (ctest waits until it closes), nor the lock. The server lingers 5 s after
# the last program, so that a ctest run does not pay seconds for starting it
# afresh for each test.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
{
  # The 64-bit prefix, made once.
  if [ ! -f "$WINEPREFIX/.quillane-ready" ]; then
    rm -rf "$WINEPREFIX"
    WINEARCH=win64 wineboot --init 9>&-
    # A crashing program ends with its status instead of opening a dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f 9>&-
    touch "$WINEPREFIX/.quillane-ready"
  fi
  if wineserver -p5 9>&-; then
    wine cmd /c exit 9>&-
  fi
} </dev/null >/dev/null 2>&1
exec 9>&-
[ -z "$prepare" ] || exit 0
exec wine "$@"
