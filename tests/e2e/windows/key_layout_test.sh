#!/bin/sh
# The Windows program under Wine capturing keys on a German keyboard (the
# X server's layout, which Wine takes as its session starts): keys stored
# by their position ("vanilla_keyboard_mapping" 1, the default), each shown
# as what the German layout prints on it, the last one saved by its US
# scan code and shown again after a restart.
#
#   key_layout_test.sh WINE_RUN PROGRAM STAND_IN WINE_PREFIX
wine_run=$1 program=$2 standin=$3
WINEPREFIX=${WINEPREFIX:-$4}
. "$(dirname "$0")/session.sh"
started=$(date +%s)

ws_xserver
setxkbmap -display "$DISPLAY" de || fail "setxkbmap de"
ws_start
ws_wait_for "Main Menu"
ws_keys Down Down Return
ws_wait_for "Keyboard configuration"
# The X key code pressed, what the row then shows, the scan code saved:
# plus at the US "]" place, minus at the US "/" place, Z at the US "Y"
# place. (The keys that print letters beyond ASCII, sharp s at the US "-"
# place and o with diaeresis at the US ";" place, are refused here with
# "That key cannot be bound.", where on Linux they are taken: Wine's X11
# driver, on a machine with only the C locales, cannot translate their key
# symbols and gives them no virtual key; its keyboard trace shows
# "keycode 20 => vkey 0000".)
for case in '35:+:27' '61:MINUS:53' '29:Z:21'; do
  IFS=: read -r code shown saved <<EOF2
$case
EOF2
  ws_keys Return
  ws_wait_for "Press the new key..."
  ws_keys "$code"
  ws_wait_for absent "Press the new key..."
  ws_wait_for "Move Forward   $shown "
done
ws_keys Escape
ws_wait_for absent "ESC=Close"
ws_quit_saving
got=$(ws_setting "$work/default.cfg" key_up)
[ "$got" = "$saved" ] || fail "key_up saved is $got, not $saved"
ws_start
ws_wait_for "Main Menu"
ws_keys Down Down Return
ws_wait_for "Move Forward   $shown "
ws_keys Escape
ws_wait_for absent "ESC=Close"
ws_quit_saving
printf 'German keys captured by position under Wine in %s s\n' $(($(date +%s) - started))
