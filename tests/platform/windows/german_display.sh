#!/bin/sh
# Runs a Windows test program under Wine on a private X server whose keyboard
# has the German layout: german_display.sh EMULATOR PROGRAM [ARGUMENTS...]
set -eu
command -v Xvfb >/dev/null && command -v setxkbmap >/dev/null || {
  echo "german_display.sh: Xvfb and setxkbmap are needed" >&2
  exit 1
}
dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT
mkfifo "$dir/number"
Xvfb -displayfd 3 -nolisten tcp -noreset 3>"$dir/number" >/dev/null 2>&1 &
server=$!
read -r number <"$dir/number"
setxkbmap -display ":$number" -layout de
# Wine tells the layout from the X keyboard in the locale's character set.
DISPLAY=":$number" LANG=C.UTF-8 "$@"
