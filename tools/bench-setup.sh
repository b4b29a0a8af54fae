#!/usr/bin/env bash
# Prints figures for the real program under Xvfb: the time from start to the
# first drawn main menu, the processor time and wake-ups of 5 s of an idle
# main menu, and the processor time of 5 s of holding a key down.
# Usage: tools/bench-setup.sh [path to quillane-setup]
set -euo pipefail
program=$(realpath "${1:-build/quillane-setup}")
work=$(mktemp -d)
trap 'kill "$pid" "$xpid" 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((300 + $$ % 3000))
Xvfb "$display" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display
cd "$work"

ticks=$(getconf CLK_TCK)
cpu() { awk -v t="$ticks" '{printf "%.2f", ($14 + $15) / t}' "/proc/$1/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }

start=$(date +%s%N)
GLYPHDECK_SCREEN_DUMP="$work/screen" "$program" -game vorl >/dev/null 2>&1 &
pid=$!
until grep -q "Main Menu" "$work/screen" 2>/dev/null; do sleep 0.001; done
end=$(date +%s%N)
echo "start to first main menu: $(( (end - start) / 1000000 )) ms"

sleep 1
c0=$(cpu "$pid"); w0=$(wakeups "$pid")
sleep 5
c1=$(cpu "$pid"); w1=$(wakeups "$pid")
echo "idle main menu, 5 s: cpu $(awk -v a="$c0" -v b="$c1" 'BEGIN {printf "%.2f", b - a}') s, wake-ups $(( (w1 - w0) / 5 )) per second"

window=$(xdotool search --sync --name Quillane | head -1)
c0=$(cpu "$pid")
xdotool keydown --window "$window" Down 2>/dev/null
sleep 5
xdotool keyup --window "$window" Down 2>/dev/null
c1=$(cpu "$pid")
echo "holding a key down, 5 s: cpu $(awk -v a="$c0" -v b="$c1" 'BEGIN {printf "%.2f", b - a}') s"
