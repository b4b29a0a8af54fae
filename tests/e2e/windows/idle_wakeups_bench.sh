#!/bin/sh
# How often the Windows program's threads wake while it sits idle at its
# main menu under Wine: the context switches of its main thread, and of all
# its threads, over a stretch of seconds, as the kernel counts them. A
# figure to watch, not a test: it prints and does not judge.
#
#   idle_wakeups_bench.sh WINE_RUN PROGRAM STAND_IN WINE_PREFIX [SECONDS]
wine_run=$1 program=$2 standin=$3 seconds=${5:-10}
WINEPREFIX=${WINEPREFIX:-$4}
. "$(dirname "$0")/session.sh"

switches() { # TASK_DIR: voluntary and involuntary context switches
  awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }' "$1/status" 2>/dev/null || echo 0
}
all_switches() {
  total=0
  for task in /proc/"$process"/task/*; do
    total=$((total + $(switches "$task")))
  done
  echo "$total"
}

ws_xserver
ws_start
ws_wait_for "Main Menu"
# The Windows process: of the processes whose command line names this
# session's copy of the program (the launcher's among them), the one with
# the most threads. Its main thread has its process id.
process= most=0
for pid in $(pgrep -f "$(basename "$dir").*quillane-vorl-setup.exe"); do
  n=$(ls /proc/"$pid"/task 2>/dev/null | wc -l)
  if [ "$n" -gt "$most" ]; then
    process=$pid most=$n
  fi
done
[ -n "$process" ] || fail "no process of the program found"
sleep 2 # past the start's own work
main_before=$(switches /proc/"$process"/task/"$process")
all_before=$(all_switches)
threads=$(ls /proc/"$process"/task | wc -l)
sleep "$seconds"
main_after=$(switches /proc/"$process"/task/"$process")
all_after=$(all_switches)
ws_quit_saving
# The start's own count shows the counters count.
printf 'Starting: %s context switches of the main thread\n' "$main_before"
awk -v m=$((main_after - main_before)) -v a=$((all_after - all_before)) -v s="$seconds" -v t="$threads" \
  'BEGIN { printf "Idle under Wine for %d s: main thread %.1f wake-ups/s; all %d threads %.1f wake-ups/s\n", s, m / s, t, a / s }'
