#!/usr/bin/env bash
# Prints figures for the gamepad page of the real program under Xvfb, with
# a controller SDL reads from a FIFO: the processor time and wake-ups of 5 s
# each of the page waiting for a button press (joystick events on, so the
# loop polls), then of the idle main menu after the page was closed (nothing
# of the joystick runs).
# Usage: tools/bench-joystick-idle.sh [path to quillane-setup]
set -euo pipefail
program=$(realpath "${1:-build/quillane-setup}")
work=$(mktemp -d)
pid=""
trap 'kill $pid "$xpid" 2>/dev/null || true; exec 3>&- || true; rm -rf "$work"' EXIT
display=:$((300 + $$ % 3000))
Xvfb "$display" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display
cd "$work"
mkfifo "Bench Pad"
exec 3<>"Bench Pad" # a writer for as long as the program runs

ticks=$(getconf CLK_TCK)
cpu() { awk -v t="$ticks" '{printf "%.2f", ($14 + $15) / t}' "/proc/$1/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }
wait_screen() { until grep -q "$1" "$work/screen" 2>/dev/null; do sleep 0.01; done; }
wait_gone() { while grep -q "$1" "$work/screen" 2>/dev/null; do sleep 0.01; done; }
measure() {
    sleep 1
    local c0 w0 c1 w1
    c0=$(cpu "$pid"); w0=$(wakeups "$pid")
    sleep 5
    c1=$(cpu "$pid"); w1=$(wakeups "$pid")
    echo "$1, 5 s: cpu $(awk -v a="$c0" -v b="$c1" 'BEGIN {printf "%.2f", b - a}') s, wake-ups $(( (w1 - w0) / 5 )) per second"
}

SDL_JOYSTICK_DEVICE="Bench Pad" SDL_LINUX_JOYSTICK="'Bench Pad' 2 0 0" \
    GLYPHDECK_SCREEN_DUMP="$work/screen" "$program" -game vorl >/dev/null 2>&1 &
pid=$!
wait_screen "Main Menu"
window=$(xdotool search --sync --name Quillane | head -1)
keys() { xdotool windowfocus --sync "$window"; xdotool key --delay 40 "$@"; }
keys Down Down Down Down Return
wait_screen "Gamepad/Joystick configuration"
measure "gamepad page, idle"
keys Return
wait_screen "Center the D-pad"
measure "detection waiting for a button"
keys Escape
wait_gone "Center the D-pad"
keys Escape
wait_gone "Gamepad/Joystick configuration"
measure "main menu after closing the page"
