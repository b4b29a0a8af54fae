#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine: CMake's emulator for the
# Windows build, so that ctest (and GoogleTest's listing of a program's
# tests) runs the test programs here.
#
#   tools/windows/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#   tools/windows/wine-run.sh --prepare BUILD_DIR   only makes the prefix
#   tools/windows/wine-run.sh --private-network PROGRAM.exe [ARGUMENTS...]
#       runs the program in a network namespace of its own (see below)
#
# Each build tree has its own Wine prefix, "wine" beside its CMakeCache.txt,
# made on first use; WINEPREFIX set by the caller wins. SDL.dll is found in
# the cross-built SDL the build tree was configured with.
set -euo pipefail
private_network=
if [ "$1" = --private-network ]; then
  private_network=1
  shift
fi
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
    # The server writes the registry's files only as it ends: a private
    # network's prefix (below) copies them, so they must be there.
    wineserver -w 9>&-
    touch "$WINEPREFIX/.quillane-ready"
  fi
  if [ -z "$private_network" ] && wineserver -p5 9>&-; then
    wine cmd /c exit 9>&-
  fi
} </dev/null >/dev/null 2>&1
exec 9>&-
[ -z "$prepare" ] || exit 0
[ -n "$private_network" ] || exec wine "$@"

# A network test's own network: a namespace with only the loopback device,
# up, and a route for broadcasts over it, and a Wine prefix and server of
# its own started inside it. Wine's server opens the sockets of the programs
# it serves, so a server started outside (the shared prefix's) would send
# their datagrams into the machine's network. The private prefix is the
# shared one's files linked (the registry copied, since Wine saves it), made
# in a moment and removed with its server at the end. The program learns
# from QUILLANE_TEST_PRIVATE_NETWORK that its network is private.
shared=$WINEPREFIX
exec unshare --net -- bash -euo pipefail -c '
  ip link set lo up
  ip route add 255.255.255.255/32 dev lo
  shared=$1; shift
  export WINEPREFIX
  WINEPREFIX=$(mktemp -d "$shared.net.XXXXXX")
  cleanup() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  }
  trap cleanup EXIT
  # Tests running beside this one make and remove their temporary folders
  # in the shared prefix while it is linked: files that vanish there are
  # no fault, any other failure is.
  if ! cp -al "$shared/." "$WINEPREFIX/" 2>"$WINEPREFIX.copy"; then
    if grep -v "/drive_c/users/[^/]*/Temp/" "$WINEPREFIX.copy" | grep -q .; then
      cat "$WINEPREFIX.copy" >&2
      rm -f "$WINEPREFIX.copy"
      exit 1
    fi
  fi
  rm -f "$WINEPREFIX.copy"
  for reg in "$shared"/*.reg; do
    cp --remove-destination "$reg" "$WINEPREFIX/"
  done
  # Started with their output going nowhere, as above.
  { wineserver -p5 && wine cmd /c exit; } </dev/null >/dev/null 2>&1
  status=0
  QUILLANE_TEST_PRIVATE_NETWORK=1 wine "$@" || status=$?
  exit $status
' bash "$shared" "$@"
