#!/usr/bin/env bash
# Prints the processor time and wake-ups of 5 s of each start window left
# idle under Xvfb: the main menu, "Level Warp", its "Select level", and
# "Start multiplayer game".
# Usage: tools/bench-start-windows.sh [path to quillane-setup]
set -euo pipefail
program=$(realpath "${1:-build/quillane-setup}")
work=$(mktemp -d)
pid=
trap 'kill "$pid" "$xpid" 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((3300 + $$ % 3000))
Xvfb "$display" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display
cd "$work"
touch vorl.wad vorl2.wad

ticks=$(getconf CLK_TCK)
cpu() { awk -v t="$ticks" '{printf "%.2f", ($14 + $15) / t}' "/proc/$1/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }
wait_for() { until grep -q "$1" "$work/screen" 2>/dev/null; do sleep 0.01; done; }
keys() { xdotool windowfocus --sync "$window" key --delay 40 "$@"; }
measure() {
    sleep 1
    local c0 w0 c1 w1
    c0=$(cpu "$pid"); w0=$(wakeups "$pid")
    sleep 5
    c1=$(cpu "$pid"); w1=$(wakeups "$pid")
    echo "$1, idle 5 s: cpu $(awk -v a="$c0" -v b="$c1" 'BEGIN {printf "%.2f", b - a}') s, wake-ups $(( (w1 - w0) / 5 )) per second"
}

GLYPHDECK_SCREEN_DUMP="$work/screen" "$program" -game vorl >/dev/null 2>&1 &
pid=$!
wait_for "Main Menu"
window=$(xdotool search --sync --name Quillane | head -1)
measure "main menu"
keys F2
wait_for "Level Warp"
measure "Level Warp"
keys Down Down Return
wait_for "Select level"
measure "Select level"
keys Escape Escape
sleep 0.5
keys Down Down Down Down Down Down Down Return
wait_for "Start multiplayer game"
measure "Start multiplayer game"
