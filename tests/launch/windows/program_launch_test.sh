#!/bin/sh
# The Windows program under Wine running the game, on an X server of the
# test's own: a copy named for Vorl in a folder with a Cyrillic name,
# beside the stand-in game. The mouse page's test run gives the game the
# temporary copies of the settings while the program's window stays open,
# answering and dropping what is typed at it. Started again with arguments
# that hold "é" and a blank, its main menu's launch entry saves the
# settings in the working folder, runs the game with the response file from
# the user's temporary folder and ends with status 0.
#
#   program_launch_test.sh WINE_RUN PROGRAM STAND_IN WINE_PREFIX
#
# Run alone: Wine's desktop process takes the display of the session's
# first program (see tests/platform/error_box_test.sh).
set -eu
wine_run=$1 program=$2 standin=$3
WINEPREFIX=${WINEPREFIX:-$4}
export WINEPREFIX
# In the build tree, where the Wine launcher finds SDL and the prefix.
dir=$(mktemp -d "$(dirname "$program")/launch-test-XXXXXX")
xvfb=
running=
cleanup() {
  [ -z "$running" ] || kill "$running" 2>/dev/null || true
  wineserver -w
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  printf 'FAILED: %s\n' "$*" >&2
  [ ! -f "$dir/output" ] || sed 's/^/  program: /' "$dir/output" >&2
  [ ! -f "$dir/screen" ] || sed 's/^/  screen: /' "$dir/screen" >&2
  exit 1
}
# Wine's drive Z: is the host's root.
windows() { printf 'Z:%s' "$1" | tr / '\\'; }

bin="$dir/Вася"
data="$dir/café"
mkdir -p "$bin" "$data" "$dir/work" "$dir/record"
cp "$program" "$bin/quillane-vorl-setup.exe"
cp "$standin" "$bin/quillane-vorl.exe"

wineserver -w
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  sleep 0.1
done
[ -s "$dir/display" ] || fail "Xvfb did not start"
DISPLAY=:$(head -1 "$dir/display")
export DISPLAY

# Starts the program in the working folder with the arguments given. The
# variables reach it through Wine, which gives Windows programs the host's
# environment (but for TMP and TEMP, which it sets to the prefix's folder).
start() {
  rm -f "$dir/screen"
  (cd "$dir/work" &&
    QUILLANE_STANDIN_RECORD=$(windows "$dir/record") QUILLANE_STANDIN_STATUS=3 \
    GLYPHDECK_SCREEN_DUMP=$(windows "$dir/screen") SDL_VIDEODRIVER=windib LANG=C.UTF-8 \
    exec "$wine_run" "$bin/quillane-vorl-setup.exe" "$@") >"$dir/output" 2>&1 &
  running=$!
}
# Waits until the screen shows the text (with "not", until it does not).
screen_shows() {
  for _ in $(seq 600); do
    if [ -f "$dir/screen" ] && grep -q "$1" "$dir/screen"; then
      [ "${2:-}" = not ] || return 0
    elif [ "${2:-}" = not ] && [ -f "$dir/screen" ]; then
      return 0
    fi
    kill -0 "$running" 2>/dev/null || fail "the program ended while waiting for \"$1\""
    sleep 0.1
  done
  fail "the screen never showed${2:+ no} \"$1\""
}
# Types the keys at the program's window.
type_keys() {
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --classname 'quillane-vorl-setup' 2>/dev/null | tail -1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window found"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" >/dev/null 2>&1 || true
  sleep 0.5
  xdotool key --delay 100 "$@"
}
# Waits for the program's end; fails unless its status is 0.
ended() {
  for _ in $(seq 300); do
    kill -0 "$running" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$running" 2>/dev/null && fail "the program did not end $1"
  status=0
  wait "$running" || status=$?
  running=
  [ "$status" = 0 ] || fail "the program ended with status $status $1, not 0"
}

# The test run of the mouse page (the menu's fourth entry): the game gets
# the temporary copies of the settings while the window stays open. The
# game sends to the window, which answers, and types Escape at it, which is
# dropped: the page is still there after the run.
QUILLANE_STANDIN_WINDOW=SDL_app start
screen_shows "Save parameters and launch VORL"
type_keys Down Down Down Return
screen_shows "Mouse configuration"
type_keys t
# The box that says the game is starting is shown while it runs, too
# briefly to be caught: the game's record tells that it ran.
for _ in $(seq 300); do
  [ -s "$dir/record/window" ] && break
  sleep 0.1
done
[ -s "$dir/record/window" ] || fail "the test run's game did not run"
screen_shows "Starting Vorl" not
sleep 1
grep -q "Mouse configuration" "$dir/screen" || fail "the page is gone after the test run"
[ "$(cat "$dir/record/window")" = answered ] || fail "the window did not answer while the game ran"
rsp=$(tr -d '\r' <"$dir/record/rsp")
case "$rsp" in
  "-testcontrols
-config \"C:\\users\\"*"\\Temp\\tmp.cfg\"
-extraconfig \"C:\\users\\"*"\\Temp\\extratmp.cfg\"") ;;
  *) fail "the test run's response file held: $rsp" ;;
esac
type_keys Escape Escape
screen_shows "Exiting setup."
type_keys Return
ended "after quitting"
rm -f "$dir/record/"*

# The launch from the main menu (its seventh entry) with the program's own
# arguments: one holds "é" and a blank.
QUILLANE_STANDIN_WINDOW= start -nosound "$(windows "$data")\\two words.wad"
screen_shows "Save parameters and launch VORL"
type_keys Down Down Down Down Down Down Return
ended "after the launch"

# What the game was given, in the ANSI code page (1252): "é" is the byte
# 0xE9, and the Cyrillic folder the game lies in is named by its short form.
[ -f "$dir/record/args" ] || fail "the game did not run"
expected_rsp=$(printf -- '-nosound\r\n"%s\\two words.wad"\r\n' "$(windows "$data")" | iconv -f UTF-8 -t CP1252)
[ "$(cat "$dir/record/rsp")" = "$expected_rsp" ] || fail "the response file held: $(od -c "$dir/record/rsp")"
# "@" and the response file in the user's temporary folder, on the
# prefix's drive C:, gone after the game.
second=$(sed -n 2p "$dir/record/args")
case "$second" in
  @C:\\users\\*\\Temp\\quillane.rsp) ;;
  *) fail "the game's argument was $second" ;;
esac
response=$WINEPREFIX/drive_c/$(printf '%s' "${second#@C:\\}" | tr '\\' /)
[ -d "$(dirname "$response")" ] || fail "no folder $(dirname "$response")"
[ ! -e "$response" ] || fail "the response file is left behind"
first=$(sed -n 1p "$dir/record/args")
# The short form of the whole path: every name in it shortened.
case "$first" in
  Z:\\*.EXE) ;;
  *) fail "the game's own path was $first" ;;
esac
! printf '%s' "$first" | LC_ALL=C grep -q '[^ -~]' || fail "the game's own path is not plain text: $first"
[ -f "$dir/work/default.cfg" ] && [ -f "$dir/work/quillane-vorl.cfg" ] || fail "the settings were not saved"
printf 'The game was launched from the menu: %s\n' "$first"
