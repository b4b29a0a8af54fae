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
if [ -z "${QUILLANE_BENCH_NETNS:-}" ]; then
  exec env QUILLANE_BENCH_NETNS=1 unshare -n "$0" "$@"
fi
ip link set lo up
ip route add 255.255.255.255/32 dev lo
exec python3 - "$@" <<'EOF'
import os, select, shutil, signal, socket, struct, subprocess, sys, tempfile, threading, time

SEARCH_SECONDS = 7.0   # a LAN search ends a little after 6 s
AFTER_SECONDS = 3.0    # then the loop should be idle
TICKS = os.sysconf("SC_CLK_TCK")

def reply(description):
    return struct.pack(">H", 14) + b"2.3.0\0" + bytes([0, 1, 8, 2, 0]) + description + b"\0"

class Servers(threading.Thread):
    """Answers the broadcast from `count` sockets of their own (127.0.0.1,
    one port each); notes when the first and the last answer went out."""
    def __init__(self, count):
        super().__init__(daemon=True)
        self.listen = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.listen.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listen.bind(("0.0.0.0", 2342))
        self.out = []
        for i in range(count):
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind(("127.0.0.1", 0))
            self.out.append(s)
        self.first = self.last = None
        self.stop = False
    def run(self):
        answered = False
        while not self.stop:
            r, _, _ = select.select([self.listen], [], [], 0.1)
            if not r:
                continue
            _, asker = self.listen.recvfrom(65536)
            if answered or not self.out:
                continue
            answered = True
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

def run(program, servers_count):
    work = tempfile.mkdtemp(prefix="quillane-bench-")
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-noreset", "-nolisten", "tcp",
                             "-screen", "0", "1280x1024x24"], pass_fds=[wfd],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wfd)
    display = ":" + os.read(rfd, 32).decode().strip()
    os.close(rfd)
    servers = Servers(servers_count)
    servers.start()
    screen = os.path.join(work, "screen")
    env = dict(os.environ, DISPLAY=display, GLYPHDECK_SCREEN_DUMP=screen, GLYPHDECK_FONT="normal",
               TEMP=work, HOME=work)
    for name in ("SDL_VIDEODRIVER", "VORLWADDIR", "VORLWADPATH"):
        env.pop(name, None)
    err = open(os.path.join(work, "stderr"), "w")
    game = subprocess.Popen([os.path.abspath(program)], cwd=work, env=env,
                            stdout=subprocess.DEVNULL, stderr=err)
    def keys(*names):
        xenv = dict(os.environ, DISPLAY=display)
        found = []
        for _ in range(100):
            found = subprocess.run(["xdotool", "search", "--name", "Quillane"], env=xenv,
                                   capture_output=True, text=True).stdout.split()
            if found:
                break
            time.sleep(0.05)
        window = found[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=xenv)
        subprocess.run(["xdotool", "key", "--delay", "40", *names], env=xenv)
    result = {}
    try:
        if not wait_for(screen, "Join a Network Game"):
            with open(os.path.join(work, "stderr")) as f:
                raise RuntimeError(f"the main menu of {program} did not come up on {display}: "
                                   + f.read())
        keys(*(["Down"] * 8), "Return")
        if not wait_for(screen, "Join multiplayer game"):
            raise RuntimeError("the join window did not come up")
        time.sleep(0.5)
        cpu0, wakes0 = stats(game.pid)
        start = time.monotonic()
        keys("Down", "Down", "Return")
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
        if servers_count == 0 and not wait_for(screen, "No servers found.", 1):
            result["note"] = "(no 'No servers found.')"
    finally:
        servers.stop = True
        game.kill()
        game.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    return result

programs = []
for arg in sys.argv[1:]:
    label, _, path = arg.rpartition("=") if "=" in arg else (arg, "", arg)
    programs.append((label or path, path))

print(f"{'main loop':<32} {'search':<22} {'cpu in search':>13} {'wake-ups':>9} "
      f"{'per s':>7} {'cpu after':>9} {'wake-ups/s after':>16} {'last row':>9}")
for scenario, count in (("LAN, nobody answers", 0), ("LAN, 1000 servers", 1000)):
    for label, path in programs:
        r = run(path, count)
        last = f"{r['last_row']:.2f} s" if r.get("last_row") is not None else "-"
        print(f"{label:<32} {scenario:<22} {r['search_cpu']:>11.2f} s {r['search_wakes']:>9} "
              f"{r['search_wakes'] / SEARCH_SECONDS:>7.0f} {r['after_cpu']:>7.2f} s "
              f"{r['after_wakes']:>16.1f} {last:>9} {r.get('note', '')}", flush=True)
EOF
