#!/usr/bin/env bash
# Runs the presenting benchmark (tests/bench/gd_present_bench) on a private
# Xvfb server, so that pushes reach a real X window, then on SDL's dummy
# driver for comparison.
#   tools/bench-gd-present.sh BUILD_DIR [benchmark options...]
set -euo pipefail
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
build=${1:?build directory}
shift
bench="$build/tests/bench/gd_present_bench"
start_xvfb 1920x1080x24
echo "== X display (Xvfb)"
SDL_VIDEODRIVER=x11 "$bench" "$@"
echo "== SDL dummy driver"
SDL_VIDEODRIVER=dummy "$bench" "$@"
