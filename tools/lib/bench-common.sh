# Set-up shared by the figure-printing scripts in tools/: a private X server,
# clean-up on exit, processor time and wake-ups read from /proc, waiting for
# a text in the program's screen dump, and keys typed into its window.
# Sourced, not run:  . "$(dirname "$0")/lib/bench-common.sh"

# This folder, for bench_python below.
bench_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Everything the scripts start or make is listed here and undone on exit,
# however the script ends (set -e, a failed wait, Ctrl-C).
bench_pids=()
bench_paths=()
bench_cleanup() {
  if [ ${#bench_pids[@]} -gt 0 ]; then
    kill "${bench_pids[@]}" 2>/dev/null || true
  fi
  if [ ${#bench_paths[@]} -gt 0 ]; then
    rm -rf "${bench_paths[@]}"
  fi
}
trap bench_cleanup EXIT

bench_kill_on_exit() { bench_pids+=("$@"); }
bench_remove_on_exit() { bench_paths+=("$@"); }

# Kills a process the script started and forgets it, so that the clean-up on
# exit never signals a later process that got the same number.
bench_stop() {
  local pid=$1 i
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for i in "${!bench_pids[@]}"; do
    [ "${bench_pids[$i]}" = "$pid" ] && unset 'bench_pids[i]'
  done
  bench_pids=("${bench_pids[@]}")
}

# Starts a private Xvfb and exports DISPLAY for it: start_xvfb SIZE [ARGS...]
# (SIZE as WIDTHxHEIGHTxDEPTH). Xvfb chooses a free display number itself
# and writes it to descriptor 3 once it accepts connections, so scripts run
# side by side never share a server and nothing polls for its socket.
# -noreset: the server stays as it is when its last client leaves (a
# program started after another one finds the same server).
start_xvfb() {
  local size=$1 numberfile
  shift
  numberfile=$(mktemp)
  bench_remove_on_exit "$numberfile"
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset "$@" 3>"$numberfile" >/dev/null 2>&1 &
  bench_kill_on_exit "$!"
  # Generous: a loaded machine may take seconds to start a server.
  for _ in $(seq 400); do
    [ -s "$numberfile" ] && break
    sleep 0.05
  done
  [ -s "$numberfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
  DISPLAY=:$(head -1 "$numberfile")
  export DISPLAY
}

# bench_workdir: makes a temporary folder, removed on exit, the working
# folder (work): the program started there writes its configuration files
# there and nowhere else. screen is the file for its screen dump.
bench_workdir() {
  work=$(mktemp -d)
  bench_remove_on_exit "$work"
  screen="$work/screen"
  cd "$work"
}

# Processor time (user and system, in clock ticks) and voluntary context
# switches (the times the process went to sleep and was woken) of a process.
# The fields of /proc/PID/stat are counted after the last ")": the command
# name before it may itself contain spaces.
bench_ticks=$(getconf CLK_TCK)
cpu_ticks() {
  local stat fields
  stat=$(<"/proc/$1/stat")
  read -ra fields <<<"${stat##*) }"
  echo $((fields[11] + fields[12]))
}
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }

# measure PID SECONDS: what PID costs over SECONDS. Sets measured_ticks,
# measured_cpu (the same in seconds, two decimals) and measured_wakes.
measure() {
  local pid=$1 seconds=$2 c0 w0 c1 w1
  c0=$(cpu_ticks "$pid")
  w0=$(wakeups "$pid")
  sleep "$seconds"
  c1=$(cpu_ticks "$pid")
  w1=$(wakeups "$pid")
  measured_ticks=$((c1 - c0))
  measured_wakes=$((w1 - w0))
  # awk, not printf: the shell's printf reads "0.05" by the user's locale.
  measured_cpu=$(awk -v c="$measured_ticks" -v t="$bench_ticks" 'BEGIN {printf "%.2f", c / t}')
}

# The program's screen, as it writes it to the file GLYPHDECK_SCREEN_DUMP
# names after each change; the scripts set screen to that file.
# wait_screen TEXT [POLL]: until the screen shows TEXT; wait_gone TEXT
# [POLL]: until it no longer does. POLL (seconds between looks, 0.01 by
# default) is short where the script times the wait. Both give up after
# 30 s, showing the screen, instead of hanging when the program went wrong.
bench_wait_screen() {
  local want=$1 text=$2 poll=${3:-0.01} start=$SECONDS now
  while :; do
    now=gone
    grep -qF -- "$text" "$screen" 2>/dev/null && now=shown
    [ "$now" = "$want" ] && return 0
    if ((SECONDS - start > 30)); then
      echo "the screen never became $want: \"$text\"" >&2
      cat "$screen" >&2 2>/dev/null || true
      exit 1
    fi
    sleep "$poll"
  done
}
wait_screen() { bench_wait_screen shown "$@"; }
wait_gone() { bench_wait_screen gone "$@"; }

# find_window NAME: sets window to the first X window with NAME in its
# title, waiting for it to appear.
find_window() { window=$(xdotool search --sync --name "$1" | head -1); }

# keys KEY...: types the keys into the window, focused first, through the
# X test extension (events sent to a window carry time 0 and look like key
# repeat); 40 ms apart, so that each is read as a press of its own.
keys() { xdotool windowfocus --sync "$window" key --delay 40 "$@"; }

# report_idle TEXT: a second for the program ($pid) to settle after what
# came before, then prints TEXT with its processor time and wake-ups a
# second over 5 s.
report_idle() {
  sleep 1
  measure "$pid" 5
  echo "$1: cpu $measured_cpu s, wake-ups $((measured_wakes / 5)) per second"
}

# For the scripts that broadcast: bench_private_network "$0" "$@" runs the
# script again inside a network namespace of its own (unshare -n, so root),
# where only a loopback device exists: nothing sent reaches the machine's
# network. Broadcasts to 255.255.255.255 are routed to that loopback.
bench_private_network() {
  local script=$1
  shift
  if [ -z "${QUILLANE_BENCH_NETNS:-}" ]; then
    exec env QUILLANE_BENCH_NETNS=1 unshare -n "$script" "$@"
  fi
  ip link set lo up
  ip route add 255.255.255.255/32 dev lo
}

# bench_python ARGS... <<'EOF': runs the Python program on standard input
# with ARGS, able to import bench_common (what the Python scripts share).
# No bytecode cache is written: it would land in the source tree, owned by
# root when the script runs as root.
bench_python() {
  PYTHONPATH="$bench_lib${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1 exec python3 - "$@"
}
