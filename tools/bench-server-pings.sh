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
if [ -z "${QUILLANE_BENCH_NETNS:-}" ]; then
  exec env QUILLANE_BENCH_NETNS=1 unshare -n "$0" "$@"
fi
ip link set lo up
ip route add 255.255.255.255/32 dev lo
exec python3 - "$@" <<'EOF_PY'
import os, re, select, shutil, socket, struct, subprocess, sys, tempfile, threading, time

DELAYS_MS = [0, 3, 10, 37, 120, 480, 1300]

def reply(description):
    return struct.pack(">H", 14) + b"2.3.0\0" + bytes([0, 1, 8, 2, 0]) + description + b"\0"

class Servers(threading.Thread):
    """One socket per delay (127.0.0.1, a port each); answers the first
    broadcast from each after its delay and notes the delay really waited."""
    def __init__(self):
        super().__init__(daemon=True)
        self.listen = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.listen.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listen.bind(("0.0.0.0", 2342))
        self.out = []
        for delay in DELAYS_MS:
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind(("127.0.0.1", 0))
            self.out.append((delay, s))
        self.waited = {}  # port -> ms really waited
        self.stop = False
    def run(self):
        answered = False
        while not self.stop:
            r, _, _ = select.select([self.listen], [], [], 0.1)
            if not r:
                continue
            _, asker = self.listen.recvfrom(65536)
            arrived = time.monotonic()
            if answered:
                continue
            answered = True
            for delay, s in self.out:  # in order of delay
                while time.monotonic() < arrived + delay / 1000:
                    time.sleep(max(0, min(0.0005, arrived + delay / 1000 - time.monotonic())))
                s.sendto(reply(b"waits %d ms" % delay), asker)
                self.waited[s.getsockname()[1]] = (time.monotonic() - arrived) * 1000

def wait_for(path, text, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                if text in f.read():
                    return True
        except OSError:
            pass
        time.sleep(0.02)
    return False

def run(program):
    work = tempfile.mkdtemp(prefix="quillane-pings-")
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-noreset", "-nolisten", "tcp",
                             "-screen", "0", "1280x1024x24"], pass_fds=[wfd],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wfd)
    display = ":" + os.read(rfd, 32).decode().strip()
    os.close(rfd)
    servers = Servers()
    servers.start()
    screen = os.path.join(work, "screen")
    env = dict(os.environ, DISPLAY=display, GLYPHDECK_SCREEN_DUMP=screen, GLYPHDECK_FONT="normal",
               TEMP=work, HOME=work)
    for name in ("SDL_VIDEODRIVER", "VORLWADDIR", "VORLWADPATH"):
        env.pop(name, None)
    game = subprocess.Popen([os.path.abspath(program)], cwd=work, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    def keys(*names):
        xenv = dict(os.environ, DISPLAY=display)
        window = subprocess.run(["xdotool", "search", "--sync", "--name", "Quillane"], env=xenv,
                                capture_output=True, text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=xenv)
        subprocess.run(["xdotool", "key", "--delay", "40", *names], env=xenv)
    shown = {}
    try:
        if not wait_for(screen, "Join a Network Game"):
            raise RuntimeError("the main menu did not come up")
        keys(*(["Down"] * 8), "Return")
        if not wait_for(screen, "Join multiplayer game"):
            raise RuntimeError("the join window did not come up")
        time.sleep(0.3)
        keys("Down", "Down", "Return")
        end = time.monotonic() + 8
        while time.monotonic() < end and len(shown) < len(DELAYS_MS):
            time.sleep(0.05)
            try:
                with open(screen, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                continue
            for ping, port in re.findall(r"(\d+)ms\s+\S*127\.0\.0\.1:(\d+)", text):
                shown[int(port)] = int(ping)
    finally:
        servers.stop = True
        game.kill()
        game.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    rows = []
    for delay, s in servers.out:
        port = s.getsockname()[1]
        rows.append((delay, servers.waited.get(port), shown.get(port)))
    return rows

for arg in sys.argv[1:]:
    label, _, path = arg.rpartition("=") if "=" in arg else (arg, "", arg)
    label = label or path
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
