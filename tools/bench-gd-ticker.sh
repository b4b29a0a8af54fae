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
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
build=${1:?build directory}
seconds=${2:-5}
demo="$build/glyphdeck/glyphdeck-demo"
start_xvfb 1280x1024x24
for mode in plain quiet due none; do
  if [ "$mode" = none ]; then
    GLYPHDECK_FONT=normal "$demo" &
  else
    GLYPHDECK_FONT=normal "$demo" --ticker "$mode" &
  fi
  pid=$!
  bench_kill_on_exit "$pid"
  sleep 1 # start-up and the first drawing are not measured
  measure "$pid" "$seconds"
  bench_stop "$pid"
  awk -v m="$mode" -v c="$measured_cpu" -v w="$measured_wakes" -v s="$seconds" 'BEGIN {
    printf "%-6s %d s: processor time %.2f s (%.1f %% of a core), wake-ups %d (%.0f a second)\n", m, s, c, 100 * c / s, w, w / s
  }'
done
