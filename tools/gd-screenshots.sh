#!/usr/bin/env bash
# Takes screenshots of glyphdeck-demo in each of the three fonts under a
# private Xvfb server: OUT/demo-FONT.png and OUT/glyphs-FONT.png.
#   tools/gd-screenshots.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
build=${1:?build directory}
out=${2:-.}
demo="$build/glyphdeck/glyphdeck-demo"
mkdir -p "$out"
start_xvfb 1920x1080x24 -dpi 96
shoot() { # name font args...
  local name=$1 font=$2
  shift 2
  GLYPHDECK_FONT=$font "$demo" "$@" &
  local pid=$!
  bench_kill_on_exit "$pid"
  local win=""
  for _ in $(seq 50); do
    win=$(xdotool search --name "glyphdeck demo" 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.1
  done
  sleep 0.7
  import -window "$win" "$out/$name-$font.png"
  bench_stop "$pid"
}
for font in small normal large; do
  shoot demo "$font"
  shoot glyphs "$font" --glyphs
done
ls -l "$out"/*.png
