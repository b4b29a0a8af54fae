#!/bin/sh
# The Windows program under Wine saving where it cannot or is stopped:
# a main configuration file marked read-only (the Windows attribute, set
# with Wine's attrib) is named in the "Settings not saved" box on launching,
# going back leaves the user at the menu with nothing started and the file
# as it was, going on starts the game with the settings on disk; and the
# program killed at moments throughout its saves on quitting leaves the file
# whole each time, its old contents or its new.
#
#   save_failures_test.sh WINE_RUN PROGRAM STAND_IN WINE_PREFIX
#
# Run alone: Wine's desktop process takes the display of the session's
# first program.
wine_run=$1 program=$2 standin=$3
WINEPREFIX=${WINEPREFIX:-$4}
. "$(dirname "$0")/session.sh"
started=$(date +%s)
ws_xserver

main="$work/default.cfg"
old='mouse_sensitivity 5
'
printf '%s' "$old" >"$main"
"$wine_run" attrib +r "$(windows "$main")" >/dev/null 2>&1
"$wine_run" attrib "$(windows "$main")" 2>/dev/null | grep -q ' R ' || fail "the file is not marked read-only"

ws_start
ws_wait_for "Save parameters and launch VORL"
# The launch entry is the seventh of the menu.
ws_keys Down Down Down Down Down Down Return
ws_wait_for "Settings not saved"
ws_wait_for "the file is marked read-only"
ws_screen | grep -qF "default.cfg" || fail "the box does not name the file"
# "Go back" is first.
ws_keys Return
ws_wait_for absent "Settings not saved"
ws_wait_for "Main Menu"
[ ! -e "$record/args" ] || fail "the game started though the user went back"
# Again, now going on: the game runs with the settings on disk.
ws_keys Return
ws_wait_for "Settings not saved"
ws_keys Down Return
ws_wait_end
[ "$ws_status" = 0 ] || fail "the program ended with status $ws_status after the launch"
[ -f "$record/args" ] || fail "the game did not start on going on"
[ "$(cat "$main")" = "$(printf '%s' "$old")" ] || fail "the read-only file changed: $(cat "$main")"
grep -q "the file is marked read-only" "$dir/output" || fail "no line on standard error names the refusal"
"$wine_run" attrib -r "$(windows "$main")" >/dev/null 2>&1
echo "The read-only file was refused in the box and kept"

# The new contents: a save on quitting left to finish.
ws_start
ws_wait_for "Main Menu"
ws_quit_saving
cp "$main" "$dir/new"
cp "$work/quillane-vorl.cfg" "$dir/new-extra"
[ "$(cat "$dir/new")" != "$(printf '%s' "$old")" ] || fail "the save on quitting wrote nothing new"

# Killed at moments from the start of the save on quitting to its end:
# each time the file is the old contents or the new, whole. The delays are in
# milliseconds.
olds=0 news=0
for delay in 0 0 0 2 5 10 20 40 80 150; do
  printf '%s' "$old" >"$main"
  rm -f "$work/quillane-vorl.cfg"
  ws_start
  ws_wait_for "Main Menu"
  ws_keys Escape
  ws_wait_for "Exiting setup."
  # The Windows process killed the delay after the save begins: once the
  # working folder holds any file but the old one.
  (
    while [ "$(ls -A "$work")" = default.cfg ] && kill -0 "$running" 2>/dev/null; do
      :
    done
    [ "$delay" = 0 ] || sleep "$(printf '0.%03d' "$delay")"
    kill -KILL "$running" 2>/dev/null
  ) &
  killer=$!
  xdotool key Return
  wait "$killer" || true
  wait "$running" 2>/dev/null || true
  running=
  if [ "$(cat "$main")" = "$(printf '%s' "$old")" ]; then
    olds=$((olds + 1))
  elif cmp -s "$main" "$dir/new"; then
    news=$((news + 1))
  else
    fail "killed $delay ms into its save, the program left: $(cat "$main")"
  fi
  # The extra file, which had none: none still, or the new one.
  if [ -e "$work/quillane-vorl.cfg" ] && ! cmp -s "$work/quillane-vorl.cfg" "$dir/new-extra"; then
    fail "killed $delay ms into its save, the program left the extra file: $(cat "$work/quillane-vorl.cfg")"
  fi
done
printf 'Killed during saves: %s left the old file, %s the new, none a torn one\n' $olds $news
printf 'Save failures under Wine in %s s\n' $(($(date +%s) - started))
