#!/usr/bin/env bash
# Takes screenshots of glyphdeck-demo in each of the three fonts under a
# private Xvfb server: OUT/demo-FONT.png and OUT/glyphs-FONT.png.
#   tools/gd-screenshots.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
build=${1:?build directory}
out=${2:-.}
demo="$build/glyphdeck/glyphdeck-demo"
mkdir -p "$out"
# Xvfb picks a free display number itself and writes it to descriptor 3.
numberfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp -noreset 3>"$numberfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$numberfile"' EXIT
for _ in $(seq 100); do
  [ -s "$numberfile" ] && break
  sleep 0.05
done
display=:$(head -1 "$numberfile")
shoot() { # name font args...
  local name=$1 font=$2
  shift 2
  DISPLAY=$display GLYPHDECK_FONT=$font "$demo" "$@" &
  local pid=$!
  local win=""
  for _ in $(seq 50); do
    win=$(DISPLAY=$display xdotool search --name "glyphdeck demo" 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.1
  done
  sleep 0.7
  DISPLAY=$display import -window "$win" "$out/$name-$font.png"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
for font in small normal large; do
  shoot demo "$font"
  shoot glyphs "$font" --glyphs
done
ls -l "$out"/*.png
