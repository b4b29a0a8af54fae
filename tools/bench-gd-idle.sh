#!/usr/bin/env bash
# Measures what an idle desktop costs: runs glyphdeck-demo --glyphs (no
# blinking cell, no periodic callback) on a private Xvfb server and prints
# the processor time and the voluntary context switches (wake-ups) of 5 s of
# idling. Goals: 0.00 s and fewer than 5 wake-ups a second.
#   tools/bench-gd-idle.sh BUILD_DIR [SECONDS]
set -euo pipefail
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
build=${1:?build directory}
seconds=${2:-5}
demo="$build/glyphdeck/glyphdeck-demo"
start_xvfb 1280x1024x24
GLYPHDECK_FONT=normal "$demo" --glyphs &
pid=$!
bench_kill_on_exit "$pid"
sleep 1 # start-up and the first drawing are not idling
# Num Lock on, as on most desktops (SDL then reports the key as held).
xdotool key Num_Lock >/dev/null 2>&1 || true
sleep 0.5
measure "$pid" "$seconds"
bench_stop "$pid"
awk -v c="$measured_cpu" -v w="$measured_wakes" -v s="$seconds" 'BEGIN {
  printf "idle desktop, %d s: processor time %.2f s, wake-ups %d (%.1f a second)\n", s, c, w, w / s
}'
