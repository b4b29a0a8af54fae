#!/bin/sh
# The fatal error box under Wine, on an X server of the test's own: it opens
# (with an empty caption) and holds the program until the user presses
# Return, after which the program goes on. Runs on the host, which starts
# the probe program under Wine and types into the box as a user would.
#
#   error_box_test.sh WINE_RUN PLATFORM_PROBE WINE_PREFIX
#
# Wine's desktop process, which every window of a prefix's session goes
# through, takes the display of the session's first program: the test runs
# alone, in a session of its own that it starts with its X server and lets
# end before it stops that server.
set -eu
wine_run=$1 probe=$2
WINEPREFIX=${WINEPREFIX:-$3}
export WINEPREFIX
dir=$(mktemp -d "${TMPDIR:-/tmp}/quillane-box-XXXXXX")
xvfb=
program=
cleanup() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  wineserver -w
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The session of the tests before ends (a few seconds after its last
# program).
wineserver -w

# The display number comes back through a file, once the server listens.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  sleep 0.1
done
[ -s "$dir/display" ] || fail "Xvfb did not start"
DISPLAY=:$(head -1 "$dir/display")
export DISPLAY

"$wine_run" "$probe" box "Vorl: the file is missing" >"$dir/output" 2>&1 &
program=$!

# The box: the probe's only window on the screen.
box=
for _ in $(seq 300); do
  box=$(xdotool search --onlyvisible --classname '^platform_probe\.exe$' 2>/dev/null | tail -1) || true
  [ -n "$box" ] && break
  kill -0 "$program" 2>/dev/null || fail "the program ended without a box: $(cat "$dir/output")"
  sleep 0.1
done
[ -n "$box" ] || fail "no box appeared"
[ -z "$(xdotool getwindowname "$box")" ] || fail "the box has the caption \"$(xdotool getwindowname "$box")\""

# It waits for the user.
sleep 1
kill -0 "$program" 2>/dev/null || fail "the program went on without the user"

# Return, typed into the focused box through the X test extension.
for _ in $(seq 50); do
  xdotool windowactivate --sync "$box" >/dev/null 2>&1 || xdotool windowfocus "$box" >/dev/null 2>&1 || true
  xdotool key Return
  sleep 0.2
  kill -0 "$program" 2>/dev/null || break
done
status=0
wait "$program" || status=$?
program=
[ "$status" = 7 ] || fail "the program ended with status $status, not 7 after the box: $(cat "$dir/output")"
