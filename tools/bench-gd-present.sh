#!/usr/bin/env bash
# Runs the presenting benchmark (tests/bench/gd_present_bench) on a private
# Xvfb server, so that pushes reach a real X window, then on SDL's dummy
# driver for comparison. Every benchmark runs in ROUNDS rounds (5 unless
# set), interleaved at random with the others, so that a load that comes
# and goes falls on all of them alike; the medians are printed with the
# full present's ratio to its floor, one blit and one SDL_UpdateRect of the
# whole window, measured in the same run.
#   tools/bench-gd-present.sh BUILD_DIR [benchmark options...]
set -euo pipefail
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
build=${1:?build directory}
shift
bench="$build/tests/bench/gd_present_bench"
rounds=${ROUNDS:-5}
start_xvfb 1920x1080x24
json=$(mktemp)
bench_remove_on_exit "$json"
for driver in x11 dummy; do
  echo "== SDL driver $driver"
  echo "   load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  SDL_VIDEODRIVER=$driver "$bench" --benchmark_repetitions="$rounds" \
    --benchmark_enable_random_interleaving=true --benchmark_format=json \
    --benchmark_out_format=json --benchmark_out="$json" "$@" >/dev/null
  echo "   load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
  python3 - "$json" <<'PY'
import json, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
times = {}
for b in runs:
    name, font = b["run_name"].split("/")
    times.setdefault((name, int(font)), []).append(b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]])
fonts = ["small", "normal", "large"]
print(f"   {'benchmark':<26} {'font':<7} {'median':>12} {'rounds':>6}  ratio to blit + update")
for (name, font), values in sorted(times.items()):
    median = statistics.median(values)
    floor = statistics.median(times.get(("BM_BareBlit", font), [float("nan")]))
    print(f"   {name:<26} {fonts[font]:<7} {median / 1000:>9.1f} us {len(values):>6}  {median / floor:.2f}")
PY
done
