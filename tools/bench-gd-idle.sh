#!/usr/bin/env bash
# Measures what an idle desktop costs: runs glyphdeck-demo --glyphs (no
# blinking cell, no periodic callback) on a private Xvfb server and prints
# the processor time and the voluntary context switches (wake-ups) of 5 s of
# idling. Goals: 0.00 s and fewer than 5 wake-ups a second.
#   tools/bench-gd-idle.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?build directory}
seconds=${2:-5}
demo="$build/glyphdeck/glyphdeck-demo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>/tmp/gd-idle-display.$$ >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f /tmp/gd-idle-display.$$' EXIT
for _ in $(seq 100); do
  [ -s /tmp/gd-idle-display.$$ ] && break
  sleep 0.05
done
display=:$(head -1 /tmp/gd-idle-display.$$)
DISPLAY=$display GLYPHDECK_FONT=normal "$demo" --glyphs &
pid=$!
sleep 1 # start-up and the first drawing are not idling
# Num Lock on, as on most desktops (SDL then reports the key as held).
DISPLAY=$display xdotool key Num_Lock >/dev/null 2>&1 || true
sleep 0.5
ticks=$(getconf CLK_TCK)
read_stats() {
  local stat
  stat=$(cut -d' ' -f14,15 "/proc/$pid/stat")
  cpu=$(( ${stat% *} + ${stat#* } ))
  wakes=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
}
read_stats
cpu0=$cpu wakes0=$wakes
sleep "$seconds"
read_stats
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
awk -v c=$((cpu - cpu0)) -v t="$ticks" -v w=$((wakes - wakes0)) -v s="$seconds" 'BEGIN {
  printf "idle desktop, %d s: processor time %.2f s, wake-ups %d (%.1f a second)\n", s, c / t, w, w / s
}'
