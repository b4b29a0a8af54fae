#!/usr/bin/env bash
# What the live server list costs, beside its floor: runs the real program
# on a private Xvfb server inside a private network namespace (nothing
# reaches the machine's network), opens "Find server on local network..."
# and prints the processor time and wake-ups (voluntary context switches)
# of the search, for
#   - a LAN search that nobody answers (it lasts about 6 s; with the idle
#     seconds after it),
#   - a LAN search that 100 and one that 1000 servers answer (with the time
#     from the first answer to the last row: when the socket has no answer
#     left unread),
#   - a flood: 1000 servers answer and then repeat their answers for 5 s
#     (about 90,000 datagrams), with the time from typing a key during it
#     to the screen dump's change,
# and the same for the floor, a bare receive loop without interface that
# takes what is waiting and sleeps 1 ms (tests/bench/bare_receive_loop,
# beside the first program's build unless QUILLANE_BARE_LOOP names it).
# Every scenario runs ROUNDS times (5 unless set), the programs of one
# round one after the other, so that a changing load falls on all alike;
# the medians are printed with the median of each round's ratio to the
# floor of the same round.
# Give one program per main loop to compare, each as LABEL=PATH or PATH:
#   tools/bench-server-list.sh build/quillane-setup
#   tools/bench-server-list.sh "before=old/quillane-setup" "after=build/quillane-setup"
# Needs root (unshare -n), Xvfb, xdotool, iproute2 and python3.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 [LABEL=]PROGRAM..." >&2; exit 2; }
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
bench_private_network "$0" "$@"
bench_python "$@" <<'EOF_PY'
import os, statistics, subprocess, sys, time
from bench_common import (FirstQueryServers, Program, answer_socket, cpu_seconds, programs,
                          read_screen, reply, unread_bytes, wait_for, wakeups)

SEARCH_SECONDS = 7.0   # a LAN search ends a little after 6 s
AFTER_SECONDS = 3.0    # then the loop should be idle
FLOOD_SECONDS = 5.0
FLOOD_ROUND = 0.055    # one answer from each server every 55 ms: about 18,000 a second
KEY_AFTER = 2.0        # seconds into the flood when the key is typed
ROUNDS = int(os.environ.get("ROUNDS", "5"))

class Servers(FirstQueryServers):
    """Answers the broadcast from `count` sockets of their own (127.0.0.1,
    one port each), and then, for a flood, again and again; notes when the
    first and the last first answer went out."""
    def __init__(self, count, flood=False):
        super().__init__()
        self.out = [answer_socket() for _ in range(count)]
        self.flood = flood
        self.first = self.last = None
        self.sent = 0
    def answer(self, asker, arrived):
        if not self.out:
            return
        self.first = time.monotonic()
        answers = [reply(b"Server number %d" % i) for i in range(len(self.out))]
        for i, s in enumerate(self.out):
            s.sendto(answers[i], asker)
            if i % 50 == 49:
                time.sleep(0.002)  # the receive buffer is not endless
        self.sent = len(self.out)
        self.last = time.monotonic()
        end = self.first + FLOOD_SECONDS
        while self.flood and not self.stop and time.monotonic() < end:
            due = time.monotonic() + FLOOD_ROUND
            for i, s in enumerate(self.out):
                s.sendto(answers[i], asker)
            self.sent += len(self.out)
            time.sleep(max(0.0, due - time.monotonic()))

def watch(pid, servers, flood, key=None):
    """Until the search's seconds are over: the time to the last row, and
    for a flood the time from typing a key to the screen's change."""
    start = time.monotonic()
    last_row = latency = None
    while time.monotonic() - start < SEARCH_SECONDS:
        now = time.monotonic()
        if (not flood and last_row is None and servers.last is not None
                and unread_bytes(pid) == 0):
            last_row = now - servers.first
        if (flood and key is not None and latency is None and servers.first is not None
                and now - servers.first > KEY_AFTER):
            latency = key()
        time.sleep(0.002)
    return last_row, latency

def run_program(path, count, flood):
    # A loaded machine now and then fails to start an X server in time: a
    # run that never got going is tried again.
    for attempt in range(3):
        try:
            return run_program_once(path, count, flood)
        except RuntimeError as e:
            if attempt == 2:
                raise
            print(f"trying again: {e}", file=sys.stderr, flush=True)

def run_program_once(path, count, flood):
    servers = Servers(count, flood)
    servers.start()
    try:
        with Program(path, "quillane-bench-") as game:
            if not wait_for(game.screen, "Join a Network Game"):
                raise RuntimeError(f"the main menu of {path} did not come up: " + game.errors())
            game.keys(*(["Down"] * 8), "Return")
            if not wait_for(game.screen, "Join multiplayer game"):
                raise RuntimeError("the join window did not come up")
            time.sleep(0.5)

            def key():
                """Down moves the selection to the next row: from typing it
                (xdotool's start included) to the dump's change."""
                before = read_screen(game.screen)
                t0 = time.monotonic()
                game.key_now("Down")
                while time.monotonic() - t0 < 2:
                    if read_screen(game.screen) != before:
                        return time.monotonic() - t0
                    time.sleep(0.0005)
                return None

            cpu0, wakes0 = cpu_seconds(game.pid), wakeups(game.pid)
            game.keys("Down", "Down", "Return")
            last_row, latency = watch(game.pid, servers, flood, key)
            cpu1, wakes1 = cpu_seconds(game.pid), wakeups(game.pid)
            result = {"cpu": cpu1 - cpu0, "wakes": wakes1 - wakes0, "last_row": last_row,
                      "key": latency, "sent": servers.sent}
            if count == 0:
                time.sleep(AFTER_SECONDS)
                cpu2, wakes2 = cpu_seconds(game.pid), wakeups(game.pid)
                result["after_cpu"] = cpu2 - cpu1
                result["after_wakes"] = (wakes2 - wakes1) / AFTER_SECONDS
            return result
    finally:
        servers.stop = True

def run_bare(path, count, flood):
    servers = Servers(count, flood)
    servers.start()
    try:
        loop = subprocess.Popen([path, str(SEARCH_SECONDS + 1)], stdout=subprocess.DEVNULL)
        cpu0, wakes0 = cpu_seconds(loop.pid), wakeups(loop.pid)
        last_row, _ = watch(loop.pid, servers, flood)
        cpu1, wakes1 = cpu_seconds(loop.pid), wakeups(loop.pid)
        loop.wait()
        return {"cpu": cpu1 - cpu0, "wakes": wakes1 - wakes0, "last_row": last_row,
                "key": None, "sent": servers.sent}
    finally:
        servers.stop = True

def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None

def fmt(value, unit, width, digits=3):
    return f"{value:>{width - len(unit) - 1}.{digits}f} {unit}" if value is not None else f"{'-':>{width}}"

mains = programs(sys.argv[1:])
bare = os.environ.get("QUILLANE_BARE_LOOP") or os.path.join(
    os.path.dirname(os.path.abspath(mains[0][1])), "tests", "bench", "bare_receive_loop")
peers = [("bare receive loop, 1 ms sleep", bare, run_bare)] + [(l, p, run_program) for l, p in mains]
scenarios = [("LAN, nobody answers", 0, False), ("LAN, 100 servers", 100, False),
             ("LAN, 1000 servers", 1000, False), ("flood, 1000 servers", 1000, True)]

print(f"load average before: {' '.join(f'{x:.2f}' for x in os.getloadavg())}, {ROUNDS} rounds",
      flush=True)
results = {}
for r in range(ROUNDS):
    for scenario, count, flood in scenarios:
        for label, path, run in peers:
            results.setdefault((scenario, label), []).append(run(path, count, flood))
    print(f"round {r + 1} done, load average {os.getloadavg()[0]:.2f}", file=sys.stderr, flush=True)
print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")

print(f"\n{'scenario':<22} {'main loop':<32} {'cpu':>10} {'x floor':>8} {'wake-ups/s':>10} "
      f"{'last row':>10} {'x floor':>8} {'key':>9} {'datagrams':>9}")
for scenario, count, flood in scenarios:
    floor = results[(scenario, peers[0][0])]
    for label, _, _ in peers:
        rs = results[(scenario, label)]
        cpu_ratio = median([a["cpu"] / b["cpu"] if b["cpu"] > 0 else None for a, b in zip(rs, floor)])
        row_ratio = median([a["last_row"] / b["last_row"]
                            if a["last_row"] is not None and b["last_row"] else None
                            for a, b in zip(rs, floor)])
        wakes = median([x["wakes"] / SEARCH_SECONDS for x in rs])
        print(f"{scenario:<22} {label:<32} {fmt(median([x['cpu'] for x in rs]), 's', 10)} "
              f"{fmt(cpu_ratio, '', 8, 2)} {wakes:>10.0f} "
              f"{fmt(median([x['last_row'] for x in rs]), 's', 10)} {fmt(row_ratio, '', 8, 2)} "
              f"{fmt(median([x['key'] and x['key'] * 1000 for x in rs]), 'ms', 9, 1)} "
              f"{median([x['sent'] for x in rs]):>9.0f}")
        if count == 0 and label != peers[0][0]:
            print(f"{'':<22} {'  idle after it':<32} {fmt(median([x['after_cpu'] for x in rs]), 's', 10)} "
                  f"{'':>8} {median([x['after_wakes'] for x in rs]):>10.1f}")
print("\ngrowth, 100 -> 1000 servers (median of each round's ratio of cpu):")
for label, _, _ in peers:
    small, large = results[("LAN, 100 servers", label)], results[("LAN, 1000 servers", label)]
    print(f"  {label:<32} {median([b['cpu'] / a['cpu'] for a, b in zip(small, large) if a['cpu'] > 0]):.1f}x")
EOF_PY
