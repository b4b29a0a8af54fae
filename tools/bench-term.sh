#!/usr/bin/env bash
# Measures the toolkit in a terminal under tmux, through the terminal back
# end (tests/bench/term_menu_driver: a menu of the toolkit's own window and
# buttons), and prints:
#   - the bytes written to the terminal for moving the menu's focus one row,
#     beside the cells that changed (the goal: a few dozen bytes, not a
#     screen);
#   - the time from a key sent with tmux's send-keys to the pane showing the
#     new focus, beside the same for tmux's own echo of a key (a `cat` in a
#     second window, the terminal echoing) measured the same way in the same
#     rounds (the goal: at most twice the echo); both include the cost of
#     asking tmux for the pane, which is the same for both;
#   - the wake-ups of 5 s of idling (the goal: 0).
#   tools/bench-term.sh BUILD_DIR [ROUNDS]
set -euo pipefail
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
build=${1:?build directory}
rounds=${2:-40}
driver="$build/tests/bench/term_menu_driver"
[ -x "$driver" ] || { echo "no $driver: build the benchmarks first" >&2; exit 1; }
work=$(mktemp -d)
bench_remove_on_exit "$work"
bench_python "$driver" "$rounds" "$work" <<'PY'
import os, statistics, subprocess, sys, time

driver, rounds, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
socket = "qt-bench-%d" % os.getpid()
stats_path = os.path.join(work, "stats")

def tmux(*args):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", *args],
                          capture_output=True, text=True, check=True).stdout

def pane(target):
    return tmux("capture-pane", "-p", "-e", "-t", target)

def wait_for(target, text, limit=20.0):
    end = time.monotonic() + limit
    while text not in pane(target):
        if time.monotonic() > end:
            sys.exit("the pane never showed %r:\n%s" % (text, pane(target)))
        time.sleep(0.01)

def stats():
    fields = open(stats_path).read().split()
    return {fields[i]: int(fields[i + 1]) for i in range(0, len(fields), 2)}

def changed_after(target, key):
    """Seconds from sending the key to the pane looking different."""
    before = pane(target)
    start = time.perf_counter()
    tmux("send-keys", "-t", target, key)
    while pane(target) == before:
        if time.perf_counter() - start > 5:
            sys.exit("the pane did not change after %s" % key)
    return time.perf_counter() - start

def proc_wakeups(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("voluntary_ctxt_switches"):
            return int(line.split()[1])
    return 0

try:
    tmux("start-server", ";", "set-option", "-g", "default-terminal", "tmux-256color", ";",
         "set-option", "-g", "status", "off", ";", "set-option", "-g", "escape-time", "0", ";",
         "new-session", "-d", "-s", "bench", "-x", "80", "-y", "25",
         "exec env STATS='%s' '%s'" % (stats_path, driver), ";",
         "new-window", "-d", "-t", "bench:1", "exec cat")
    wait_for("bench:0", "Main Menu")
    time.sleep(0.3)

    # Bytes and cells of one focus move, down and back up in turn.
    moves = []
    for i in range(rounds):
        before = stats()
        tmux("send-keys", "-t", "bench:0", "Down" if i % 2 == 0 else "Up")
        end = time.monotonic() + 5
        while stats()["presents"] == before["presents"]:
            if time.monotonic() > end:
                sys.exit("no present after a key")
            time.sleep(0.002)
        after = stats()
        moves.append((after["bytes"], after["cells"] - before["cells"],
                      after["wakeups"] - before["wakeups"]))
    bytes_per_move = statistics.median(m[0] for m in moves)
    cells_per_move = statistics.median(m[1] for m in moves)
    print("focus moved one row: %d bytes written for %d cells changed (median of %d; "
          "a whole screen is 2000 cells)" % (bytes_per_move, cells_per_move, rounds))

    # Key to screen change, beside tmux's own echo, interleaved.
    program, echo = [], []
    for i in range(rounds):
        program.append(changed_after("bench:0", "Down" if i % 2 == 0 else "Up"))
        echo.append(changed_after("bench:1", "x"))
    def ms(values, q):
        values = sorted(values)
        return 1000 * values[min(len(values) - 1, int(q * len(values)))]
    print("key to screen change: median %.2f ms (90th %.2f ms); tmux's echo of a key: "
          "median %.2f ms (90th %.2f ms); ratio %.2f" %
          (ms(program, 0.5), ms(program, 0.9), ms(echo, 0.5), ms(echo, 0.9),
           ms(program, 0.5) / ms(echo, 0.5)))

    # Idle.
    pid = int(tmux("display-message", "-p", "-t", "bench:0", "#{pane_pid}").strip())
    time.sleep(1)
    w0 = proc_wakeups(pid)
    time.sleep(5)
    w1 = proc_wakeups(pid)
    print("idle, 5 s: %d wake-ups (voluntary context switches)" % (w1 - w0))
    tmux("send-keys", "-t", "bench:0", "q")
finally:
    subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", "kill-server"],
                   capture_output=True)
PY
