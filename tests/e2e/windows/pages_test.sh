#!/bin/sh
# The Windows program under Wine: its main menu, each key press that
# changes the screen replacing the screen dump with a fresh whole file; a
# few pages changed and saved, each setting read back from the file that
# holds it (the main or the extra configuration file).
#
#   pages_test.sh WINE_RUN PROGRAM STAND_IN WINE_PREFIX
#
# Run alone: Wine's desktop process takes the display of the session's
# first program.
wine_run=$1 program=$2 standin=$3
WINEPREFIX=${WINEPREFIX:-$4}
. "$(dirname "$0")/session.sh"
started=$(date +%s)

# The fixture: a setting of each file, in its file.
printf 'mouse_sensitivity 5\n' >"$work/default.cfg"
printf 'vanilla_savegame_limit 2\n' >"$work/quillane-vorl.cfg"

ws_xserver
ws_start
ws_wait_for "Save parameters and launch VORL"
ws_wait_for "Main Menu"

# A dump is whole whenever it is read: 25 lines of text, then 25 of
# attributes, 160 hexadecimal digits each. A reader checks it all along
# while the keys below change the screen.
whole() {
  [ "$(wc -l <"$1")" = 50 ] && [ "$(sed -n '26,50p' "$1" | grep -cE '^[0-9A-F]{160}$')" = 25 ]
}
(
  torn=0
  while [ ! -e "$dir/stop-reading" ]; do
    if cp "$screen" "$dir/read" 2>/dev/null && ! whole "$dir/read"; then
      torn=$((torn + 1))
      cp "$dir/read" "$dir/torn"
    fi
  done
  echo "$torn" >"$dir/torn-count"
) &
reader=$!

# Each press moves the menu's cursor: the dump is then another file (a
# new inode) with other contents.
inode=$(stat -c %i "$screen")
cp "$screen" "$dir/before"
for key in Down Down Up; do
  ws_keys "$key"
  for _ in $(seq 100); do
    ! cmp -s "$screen" "$dir/before" && break
    sleep 0.1
  done
  cmp -s "$screen" "$dir/before" && fail "the screen dump did not change after $key"
  new=$(stat -c %i "$screen")
  [ "$new" != "$inode" ] || fail "the screen dump was rewritten in place after $key"
  inode=$new
  cp "$screen" "$dir/before"
done
touch "$dir/stop-reading"
wait "$reader"
[ "$(cat "$dir/torn-count")" = 0 ] || fail "a reader saw a torn screen dump: $(cat "$dir/torn")"

# The pages. The cursor is on the menu's second entry (Sound).
# Compatibility (the sixth entry): a check box, 2 shown ticked, stored 0.
ws_keys Down Down Down Down Return
ws_wait_for "Compatibility"
ws_screen | grep -qF "(•) Vanilla savegame limit" || fail "the limit of 2 is not shown ticked"
ws_keys space Escape
ws_wait_for absent "ESC=Close"
# Keyboard (the third): Move Forward bound to W, by its position.
ws_keys Up Up Up Return
ws_wait_for "Keyboard configuration"
ws_keys Return
ws_wait_for "Press the new key..."
ws_keys w
ws_wait_for absent "Press the new key..."
ws_screen | grep -q "Move Forward  *W" || fail "Move Forward does not show W"
ws_keys Escape
ws_wait_for absent "ESC=Close"
# Mouse (the fourth): the sensitivity, two steps up.
ws_keys Down Return
ws_wait_for "Mouse configuration"
ws_keys Down Down Down Down Right Right Escape
ws_wait_for absent "ESC=Close"
ws_quit_saving

main="$work/default.cfg" extra="$work/quillane-vorl.cfg"
check() { # FILE NAME VALUE
  got=$(ws_setting "$1" "$2")
  [ "$got" = "$3" ] || fail "$(basename "$1") holds $2 \"$got\", not \"$3\""
}
check "$extra" vanilla_savegame_limit 0
check "$main" key_up 17
check "$main" mouse_sensitivity 7
# Each setting in its own file alone.
check "$main" vanilla_savegame_limit ""
check "$extra" key_up ""
check "$extra" mouse_sensitivity ""
printf 'Main menu, fresh dumps and pages saved under Wine in %s s\n' $(($(date +%s) - started))
