#!/usr/bin/env bash
# Runs the presenting benchmark (tests/bench/gd_present_bench) on a private
# Xvfb server, so that pushes reach a real X window, then on SDL's dummy
# driver for comparison.
#   tools/bench-gd-present.sh BUILD_DIR [benchmark options...]
set -euo pipefail
build=${1:?build directory}
shift
bench="$build/tests/bench/gd_present_bench"
numberfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$numberfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$numberfile"' EXIT
for _ in $(seq 100); do
  [ -s "$numberfile" ] && break
  sleep 0.05
done
echo "== X display (Xvfb)"
DISPLAY=:$(head -1 "$numberfile") SDL_VIDEODRIVER=x11 "$bench" "$@"
echo "== SDL dummy driver"
SDL_VIDEODRIVER=dummy "$bench" "$@"
