#!/bin/sh
# Runs a Windows test program under Wine on a desktop of its own: a private X
# server whose keyboard has the German layout, and a Wine prefix of its own
# whose screen has 144 pixels per inch.
#
#   windows_display.sh EMULATOR PROGRAM [ARGUMENTS...]
set -eu
command -v Xvfb >/dev/null && command -v setxkbmap >/dev/null || {
  echo "windows_display.sh: Xvfb and setxkbmap are needed" >&2
  exit 1
}
emulator=$1
dir=$(mktemp -d)
server=
cleanup() {
  WINEPREFIX="$dir/prefix" wineserver -k 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
export WINEPREFIX="$dir/prefix" WINEDEBUG=-all
"$emulator" --prepare "$(dirname "$2")"
env -u DISPLAY wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
  >/dev/null 2>&1
# The server is started afresh, on the display, with the new density.
wineserver -k 2>/dev/null || true
mkfifo "$dir/number"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1920x1080x24 3>"$dir/number" \
  >/dev/null 2>&1 &
server=$!
read -r number <"$dir/number"
setxkbmap -display ":$number" -layout de
# Wine tells the layout from the X keyboard in the locale's character set.
DISPLAY=":$number" LANG=C.UTF-8 "$@"
