# One session of the Windows program under Wine on an X server of the
# test's own, for the end-to-end drivers beside this file (sourced by them):
# a copy of the program named for Vorl beside the stand-in game, a working
# folder, the screen read from the screen dump the program rewrites after
# every change, keys typed with xdotool into its focused window.
#
# The driver sets wine_run, program and standin (the launcher, the .exe and
# the stand-in game) and WINEPREFIX before sourcing this. Every run passes
# -nogui: a fatal error goes to standard error, no message box waits.
set -eu
export WINEPREFIX WINEDEBUG=-all

# In the build tree, where the Wine launcher finds SDL and the prefix.
dir=$(mktemp -d "$(dirname "$program")/e2e-XXXXXX")
bin="$dir/bin" work="$dir/work" record="$dir/record" screen="$dir/screen"
mkdir -p "$bin" "$work" "$record"
cp "$standin" "$bin/quillane-vorl.exe"
xvfb= running= window=

# The program's copy in the session's folder, named NAME.exe: its name
# chooses the game (quillane-setup offers those installed).
ws_program() {
  name=$1
  cp "$program" "$bin/$name.exe"
}
ws_program quillane-vorl-setup

ws_cleanup() {
  [ -z "$running" ] || kill "$running" 2>/dev/null || true
  # The server of the test's own prefix only; the shared one's lingers.
  [ -z "$own_prefix" ] || wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
own_prefix=

# A Wine prefix of the test's own, for a test that changes its registry:
# the shared one's files linked, its registry files copied (Wine rewrites
# them), made in a moment and removed at the end. Called before ws_xserver.
ws_own_prefix() {
  shared=$WINEPREFIX
  # Made by the Windows run before its tests; made here only when a driver
  # runs alone, never inside a private network (its server would stay there).
  if [ ! -f "$shared/.quillane-ready" ]; then
    [ -z "${QUILLANE_E2E_PRIVATE_NETWORK:-}" ] || fail "no Wine prefix $shared made"
    "$wine_run" --prepare "$(dirname "$shared")"
  fi
  own_prefix="$dir/prefix"
  WINEPREFIX=$own_prefix
  cp -al "$shared/." "$WINEPREFIX/"
  for reg in "$shared"/*.reg; do
    cp --remove-destination "$reg" "$WINEPREFIX/"
  done
  { wineserver -p5 && wine cmd /c exit; } </dev/null >/dev/null 2>&1
}

# Adds a value to the registry of the test's prefix, as `reg add` takes it.
ws_reg_add() {
  wine reg add "$@" /f >/dev/null 2>&1 || fail "reg add $*"
}
trap ws_cleanup EXIT

fail() {
  printf 'FAILED: %s\n' "$*" >&2
  [ ! -f "$dir/output" ] || sed 's/^/  program: /' "$dir/output" >&2
  [ ! -f "$screen" ] || head -25 "$screen" | sed 's/^/  screen: /' >&2
  exit 1
}

# A host path as the program names it: Wine's drive Z: is the host's root.
windows() { printf 'Z:%s' "$1" | tr / '\\'; }

# The X server, one for the whole driver; -noreset, since SDL opens the
# display more than once and a reset between refuses it. The argument:
# the screen's size and depth (WxHxD).
ws_xserver() {
  wineserver -w 2>/dev/null || true
  Xvfb -displayfd 3 -noreset -screen 0 "${1:-1024x768x24}" -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  [ -s "$dir/display" ] || fail "Xvfb did not start"
  DISPLAY=:$(head -1 "$dir/display")
  export DISPLAY
}

# Starts the program in the working folder (ws_cwd, default $work) with
# the arguments given after -nogui; the environment is the caller's, the
# screen dump and the stand-in's record added.
ws_start() {
  rm -f "$screen"
  window=
  (cd "${ws_cwd:-$work}" &&
    QUILLANE_STANDIN_RECORD=$(windows "$record") QUILLANE_STANDIN_STATUS=${QUILLANE_STANDIN_STATUS:-0} \
    GLYPHDECK_SCREEN_DUMP=$(windows "$screen") SDL_VIDEODRIVER=windib LANG=C.UTF-8 \
    exec "$wine_run" "$bin/$name.exe" -nogui "$@") >"$dir/output" 2>&1 &
  running=$!
}

# The screen's 25 lines of text.
ws_screen() { head -25 "$screen" 2>/dev/null || true; }

# Waits until the screen holds the text (with "absent" first: no longer
# does); fails the test after 60 s.
ws_wait_for() {
  want=present
  if [ "$1" = absent ]; then
    want=absent
    shift
  fi
  for _ in $(seq 600); do
    if ws_screen | grep -qF -- "$1"; then
      [ "$want" = absent ] || return 0
    else
      [ "$want" = present ] || return 0
    fi
    [ -z "$running" ] || kill -0 "$running" 2>/dev/null || fail "the program ended, waiting for \"$1\" ($want)"
    sleep 0.1
  done
  fail "the screen never showed \"$1\" ($want)"
}

# Types xdotool key names into the program's window, focused first.
ws_keys() {
  if [ -z "$window" ]; then
    for _ in $(seq 100); do
      window=$(xdotool search --onlyvisible --classname "$name" 2>/dev/null | tail -1) || true
      [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] || fail "no window found"
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" >/dev/null 2>&1 || true
    sleep 0.3
  fi
  xdotool key --delay 100 "$@"
}

# Waits up to 30 s for the program to end; its status in ws_status.
ws_wait_end() {
  for _ in $(seq 300); do
    kill -0 "$running" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$running" 2>/dev/null && fail "the program did not end"
  ws_status=0
  wait "$running" || ws_status=$?
  running=
}

# The value a configuration file gives a setting, as written there.
ws_setting() { sed -n "s/^$2  *//p" "$1"; }

# Quits from the main menu saving (Escape, then "Yes").
ws_quit_saving() {
  ws_keys Escape
  ws_wait_for "Exiting setup."
  ws_keys Return
  ws_wait_end
  [ "$ws_status" = 0 ] || fail "the program ended with status $ws_status"
}
