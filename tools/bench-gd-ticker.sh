#!/usr/bin/env bash
# Measures what a periodic callback that changes nothing costs the main
# loop: runs glyphdeck-demo (the glyph and widget windows) on a private Xvfb
# server with each kind of callback and prints the processor time and the
# voluntary context switches (wake-ups) of some seconds of it:
#   plain  says nothing: the desktop is painted after every run (1 ms apart)
#   quiet  says it changed nothing: the screen is only presented
#   due    a period of 1 s, and each run asks for the next in 50 ms: the
#          loop sleeps until then
#   none   no callback at all (the idle desktop)
#   tools/bench-gd-ticker.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?build directory}
seconds=${2:-5}
demo="$build/glyphdeck/glyphdeck-demo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>/tmp/gd-ticker-display.$$ >/dev/null 2>&1 &
xvfb=$!
pid=
trap 'kill "$xvfb" $pid 2>/dev/null || true; rm -f /tmp/gd-ticker-display.$$' EXIT
for _ in $(seq 100); do
  [ -s /tmp/gd-ticker-display.$$ ] && break
  sleep 0.05
done
display=:$(head -1 /tmp/gd-ticker-display.$$)
ticks=$(getconf CLK_TCK)
for mode in plain quiet due none; do
  if [ "$mode" = none ]; then
    DISPLAY=$display GLYPHDECK_FONT=normal "$demo" &
  else
    DISPLAY=$display GLYPHDECK_FONT=normal "$demo" --ticker "$mode" &
  fi
  pid=$!
  sleep 1 # start-up and the first drawing are not measured
  stat=$(cut -d' ' -f14,15 "/proc/$pid/stat")
  cpu0=$(( ${stat% *} + ${stat#* } ))
  wakes0=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  sleep "$seconds"
  stat=$(cut -d' ' -f14,15 "/proc/$pid/stat")
  cpu=$(( ${stat% *} + ${stat#* } ))
  wakes=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  awk -v m="$mode" -v c=$((cpu - cpu0)) -v t="$ticks" -v w=$((wakes - wakes0)) -v s="$seconds" 'BEGIN {
    printf "%-6s %d s: processor time %.2f s (%.1f %% of a core), wake-ups %d (%.0f a second)\n", m, s, c / t, 100 * c / t / s, w, w / s
  }'
done
