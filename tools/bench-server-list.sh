#!/usr/bin/env bash
# What the live server list costs: runs the real program on a private Xvfb
# server inside a private network namespace (nothing reaches the machine's
# network), opens "Find server on local network..." and prints, side by
# side, the processor time and the wake-ups (voluntary context switches)
# of the search and of the seconds after it, for
#   - a LAN search that nobody answers (it lasts about 6 s), and
#   - a LAN search that 1000 servers answer (with the time from the first
#     answer to the last row: when the program's socket has no answer left
#     unread).
# Give one program per main loop to compare, each as LABEL=PATH or PATH:
#   tools/bench-server-list.sh build/quillane-setup
#   tools/bench-server-list.sh "paints every pass=old/quillane-setup" "paints when needed=build/quillane-setup"
# Needs root (unshare -n), Xvfb, xdotool, iproute2 and python3.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 [LABEL=]PROGRAM..." >&2; exit 2; }
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
bench_private_network "$0" "$@"
bench_python "$@" <<'EOF'
import os, sys, time
from bench_common import FirstQueryServers, Program, answer_socket, programs, reply, wait_for

SEARCH_SECONDS = 7.0   # a LAN search ends a little after 6 s
AFTER_SECONDS = 3.0    # then the loop should be idle
TICKS = os.sysconf("SC_CLK_TCK")

class Servers(FirstQueryServers):
    """Answers the broadcast from `count` sockets of their own (127.0.0.1,
    one port each); notes when the first and the last answer went out."""
    def __init__(self, count):
        super().__init__()
        self.out = [answer_socket() for _ in range(count)]
        self.first = self.last = None
    def answer(self, asker, arrived):
        if not self.out:
            return
        self.first = time.monotonic()
        for i, s in enumerate(self.out):
            s.sendto(reply(b"Server number %d" % i), asker)
            if i % 50 == 49:
                time.sleep(0.002)  # the receive buffer is not endless
        self.last = time.monotonic()

def stats(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / TICKS
    wakes = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                wakes = int(line.split()[1])
    return cpu, wakes

def unread_bytes(pid):
    """The receive queue of the program's UDP socket(s)."""
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            link = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if link.startswith("socket:["):
            inodes.add(link[8:-1])
    total = 0
    with open("/proc/net/udp") as f:
        next(f)
        for line in f:
            parts = line.split()
            if parts[9] in inodes:
                total += int(parts[4].split(":")[1], 16)
    return total

def run(program, servers_count):
    servers = Servers(servers_count)
    servers.start()
    result = {}
    try:
        with Program(program, "quillane-bench-") as game:
            if not wait_for(game.screen, "Join a Network Game"):
                raise RuntimeError(f"the main menu of {program} did not come up on {game.display}: "
                                   + game.errors())
            game.keys(*(["Down"] * 8), "Return")
            if not wait_for(game.screen, "Join multiplayer game"):
                raise RuntimeError("the join window did not come up")
            time.sleep(0.5)
            cpu0, wakes0 = stats(game.pid)
            start = time.monotonic()
            game.keys("Down", "Down", "Return")
            last_row = None
            while time.monotonic() - start < SEARCH_SECONDS:
                if last_row is None and servers.last is not None and unread_bytes(game.pid) == 0:
                    last_row = time.monotonic() - servers.first
                time.sleep(0.005)
            cpu1, wakes1 = stats(game.pid)
            time.sleep(AFTER_SECONDS)
            cpu2, wakes2 = stats(game.pid)
            result = {
                "search_cpu": cpu1 - cpu0, "search_wakes": wakes1 - wakes0,
                "after_cpu": cpu2 - cpu1, "after_wakes": (wakes2 - wakes1) / AFTER_SECONDS,
                "last_row": last_row,
                "found": "No servers found." if servers_count == 0 else None,
            }
            if servers_count == 0 and not wait_for(game.screen, "No servers found.", 1):
                result["note"] = "(no 'No servers found.')"
    finally:
        servers.stop = True
    return result

print(f"{'main loop':<32} {'search':<22} {'cpu in search':>13} {'wake-ups':>9} "
      f"{'per s':>7} {'cpu after':>9} {'wake-ups/s after':>16} {'last row':>9}")
for scenario, count in (("LAN, nobody answers", 0), ("LAN, 1000 servers", 1000)):
    for label, path in programs(sys.argv[1:]):
        r = run(path, count)
        last = f"{r['last_row']:.2f} s" if r.get("last_row") is not None else "-"
        print(f"{label:<32} {scenario:<22} {r['search_cpu']:>11.2f} s {r['search_wakes']:>9} "
              f"{r['search_wakes'] / SEARCH_SECONDS:>7.0f} {r['after_cpu']:>7.2f} s "
              f"{r['after_wakes']:>16.1f} {last:>9} {r.get('note', '')}", flush=True)
EOF
