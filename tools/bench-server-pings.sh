#!/usr/bin/env bash
# How exact the server list's pings are: runs the real program on a private
# Xvfb server inside a private network namespace (nothing reaches the
# machine's network), opens "Find server on local network..." and has
# servers answer the first broadcast after known delays; prints, for each
# program given, the delay each server really waited (from the arrival of
# the query to its answer) beside the ping the list shows for it.
# Give one program per main loop to compare, each as LABEL=PATH or PATH:
#   tools/bench-server-pings.sh "ticks every 1 ms=old/quillane-setup" "sleeps until due=build/quillane-setup"
# Needs root (unshare -n), Xvfb, xdotool, iproute2 and python3.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 [LABEL=]PROGRAM..." >&2; exit 2; }
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
bench_private_network "$0" "$@"
bench_python "$@" <<'EOF_PY'
import re, sys, time
from bench_common import FirstQueryServers, Program, answer_socket, programs, read_screen, reply, wait_for

DELAYS_MS = [0, 3, 10, 37, 120, 480, 1300]

class Servers(FirstQueryServers):
    """One socket per delay (127.0.0.1, a port each); answers the first
    broadcast from each after its delay and notes the delay really waited."""
    def __init__(self):
        super().__init__()
        self.out = [(delay, answer_socket()) for delay in DELAYS_MS]
        self.waited = {}  # port -> ms really waited
    def answer(self, asker, arrived):
        for delay, s in self.out:  # in order of delay
            while time.monotonic() < arrived + delay / 1000:
                time.sleep(max(0, min(0.0005, arrived + delay / 1000 - time.monotonic())))
            s.sendto(reply(b"waits %d ms" % delay), asker)
            self.waited[s.getsockname()[1]] = (time.monotonic() - arrived) * 1000

def run(program):
    servers = Servers()
    servers.start()
    shown = {}
    try:
        with Program(program, "quillane-pings-") as game:
            if not wait_for(game.screen, "Join a Network Game"):
                raise RuntimeError("the main menu did not come up: " + game.errors())
            game.keys(*(["Down"] * 8), "Return")
            if not wait_for(game.screen, "Join multiplayer game"):
                raise RuntimeError("the join window did not come up")
            time.sleep(0.3)
            game.keys("Down", "Down", "Return")
            end = time.monotonic() + 8
            while time.monotonic() < end and len(shown) < len(DELAYS_MS):
                time.sleep(0.05)
                text = read_screen(game.screen)
                if text is None:
                    continue
                for ping, port in re.findall(r"(\d+)ms\s+\S*127\.0\.0\.1:(\d+)", text):
                    shown[int(port)] = int(ping)
    finally:
        servers.stop = True
    rows = []
    for delay, s in servers.out:
        port = s.getsockname()[1]
        rows.append((delay, servers.waited.get(port), shown.get(port)))
    return rows

for label, path in programs(sys.argv[1:]):
    rows = run(path)
    worst = max((abs(p - w) for _, w, p in rows if w is not None and p is not None), default=None)
    print(f"{label}: listed ping against the delay really waited (ms)")
    for delay, waited, ping in rows:
        w = f"{waited:8.2f}" if waited is not None else "       -"
        p = f"{ping:6d}" if ping is not None else "     -"
        d = f"{ping - waited:+7.2f}" if waited is not None and ping is not None else "      -"
        print(f"  delay {delay:5d}: waited {w}, listed {p}, off by {d}")
    print(f"  largest difference: {worst:.2f} ms" if worst is not None else "  nothing listed")
EOF_PY
