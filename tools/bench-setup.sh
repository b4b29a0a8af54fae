#!/usr/bin/env bash
# Prints figures for the real program under Xvfb: the time from start to the
# first drawn main menu, the processor time and wake-ups of 5 s of an idle
# main menu, the processor time of 5 s of holding a key down, and the time
# to open and to close each configuration page.
# Usage: tools/bench-setup.sh [path to quillane-setup]
set -euo pipefail
program=$(realpath "${1:-build/quillane-setup}")
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
start_xvfb 1280x1024x24
bench_workdir

start=$(date +%s%N)
GLYPHDECK_SCREEN_DUMP="$screen" "$program" -game vorl >/dev/null 2>&1 &
pid=$!
bench_kill_on_exit "$pid"
wait_screen "Main Menu" 0.001
end=$(date +%s%N)
echo "start to first main menu: $(( (end - start) / 1000000 )) ms"

report_idle "idle main menu, 5 s"

find_window Quillane
xdotool keydown --window "$window" Down 2>/dev/null
measure "$pid" 5
xdotool keyup --window "$window" Down 2>/dev/null
echo "holding a key down, 5 s: cpu $measured_cpu s"

# Opening and closing each page: from the key press (sent through the X test
# extension, so no helper process starts in between) to the screen dump
# showing the page, and back to the menu. Median and worst of 15 rounds.
xdotool windowfocus --sync "$window"
python3 - "$work/screen" <<'PY'
import ctypes, os, statistics, sys, time
dump = sys.argv[1]
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)

def key(name, down):
    code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
    xtst.XTestFakeKeyEvent(display, code, 1 if down else 0, 0)
    x11.XFlush(display)

def press(name):
    key(name, True)
    # Released a little later: a release and a press at the same moment
    # look like key repeat.
    time.sleep(0.002)
    key(name, False)

def timed(name, pred):
    """Milliseconds from the key's press to the screen for which pred holds."""
    t0 = time.perf_counter()
    key(name, True)
    t1 = wait(pred)
    key(name, False)
    return (t1 - t0) * 1000

def screen():
    try:
        with open(dump, encoding="utf-8") as f:
            return f.read().split("\n", 25)[:25]
    except OSError:
        return []

def wait(pred, limit=5.0):
    start = time.perf_counter()
    while time.perf_counter() - start < limit:
        if pred("\n".join(screen())):
            return time.perf_counter()
        time.sleep(0.0002)
    raise SystemExit("the screen never showed what was expected:\n" + "\n".join(screen()))

# Menu position and a text only the open page shows.
pages = [(0, "Display Configuration"), (1, "Sound configuration"),
         (2, "Keyboard configuration"), (3, "Mouse configuration"),
         (5, "Vanilla demo limit"), (9, "Player name:")]
for _ in range(12):  # the held key left the cursor anywhere; to the top
    press("Up")
    time.sleep(0.02)
at = 0
for index, title in pages:
    while at < index:
        press("Down"); at += 1
        time.sleep(0.02)
    time.sleep(0.1)
    opened, closed = [], []
    for _ in range(15):
        opened.append(timed("Return", lambda s: title in s))
        time.sleep(0.05)
        closed.append(timed("Escape", lambda s: title not in s and "ESC=Quit" in s))
        time.sleep(0.05)
    print(f"{title:24s} open: median {statistics.median(opened):5.1f} ms, worst {max(opened):5.1f} ms;"
          f" close: median {statistics.median(closed):5.1f} ms, worst {max(closed):5.1f} ms")
PY
