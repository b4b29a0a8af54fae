"""Shared by the server-list scripts in tools/: fake servers' sockets and
replies, and the real program run on a private X server with its screen
dump and a way to type keys into it."""

import os
import select
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time

QUERY_PORT = 2342  # where the program's LAN search broadcasts


def reply(description):
    """A server's answer to a query, as the program parses it."""
    return struct.pack(">H", 14) + b"2.3.0\0" + bytes([0, 1, 8, 2, 0]) + description + b"\0"


def listen_socket():
    """Receives the program's broadcast queries on the query port."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("0.0.0.0", QUERY_PORT))
    return s


def answer_socket():
    """A server's own socket: 127.0.0.1, a port of its own, so that each
    answer comes from a different address in the list."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    return s


class FirstQueryServers(threading.Thread):
    """Fake servers on a thread of their own: they answer the first query
    the program broadcasts, in answer(asker, arrived) of the subclass, and
    read and leave unanswered the ones after it. Set stop to end them."""

    def __init__(self):
        super().__init__(daemon=True)
        self.listen = listen_socket()
        self.stop = False

    def run(self):
        answered = False
        while not self.stop:
            ready, _, _ = select.select([self.listen], [], [], 0.1)
            if not ready:
                continue
            _, asker = self.listen.recvfrom(65536)
            arrived = time.monotonic()
            if not answered:
                answered = True
                self.answer(asker, arrived)

    def answer(self, asker, arrived):
        raise NotImplementedError


def read_screen(path):
    """The program's screen dump, or None while there is none."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return None


def wait_for(path, text, seconds=20):
    """Whether the screen dump shows text within the given seconds."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if text in (read_screen(path) or ""):
            return True
        time.sleep(0.02)
    return False


def cpu_seconds(pid):
    """Processor time of all the process's threads, in seconds, to the
    nanosecond (the scheduler's own account, not clock ticks)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that just ended
    return total / 1e9


def wakeups(pid):
    """Voluntary context switches of the process's main thread."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches"):
                return int(line.split()[1])
    return 0


def unread_bytes(pid):
    """The receive queue of the process's UDP socket(s)."""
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


def programs(args):
    """The programs given as LABEL=PATH or PATH: (label, path) each."""
    result = []
    for arg in args:
        label, _, path = arg.rpartition("=") if "=" in arg else (arg, "", arg)
        result.append((label or path, path))
    return result


class Program:
    """The real program in a temporary folder of its own (its working
    folder and home: no configuration of the user's is read or written),
    on a private Xvfb. Use as a context manager: on leaving, the program
    and the server are stopped and the folder removed."""

    def __init__(self, path, prefix):
        self.work = tempfile.mkdtemp(prefix=prefix)
        self.screen = os.path.join(self.work, "screen")
        self.stderr = os.path.join(self.work, "stderr")
        self.xvfb = self.game = None
        try:
            # Xvfb chooses a free display number and writes it to the pipe
            # once it accepts connections; -noreset keeps the server as it
            # is when a client leaves. Servers started by others at the same
            # moment may take the number it chose: it then ends without
            # writing one, and another is started.
            for _ in range(10):
                rfd, wfd = os.pipe()
                self.xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(wfd), "-noreset", "-nolisten", "tcp", "-screen",
                     "0", "1280x1024x24"], pass_fds=[wfd],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                os.close(wfd)
                number = os.read(rfd, 32).decode().strip()
                os.close(rfd)
                if number:
                    break
                self.xvfb.wait()
                self.xvfb = None
                time.sleep(0.2)
            if not number:
                raise RuntimeError("no Xvfb would start")
            self.display = ":" + number
            env = dict(os.environ, DISPLAY=self.display, GLYPHDECK_SCREEN_DUMP=self.screen,
                       GLYPHDECK_FONT="normal", TEMP=self.work, HOME=self.work)
            # Nothing of the caller's decides where the game's files are.
            for name in ("SDL_VIDEODRIVER", "VORLWADDIR", "VORLWADPATH"):
                env.pop(name, None)
            with open(self.stderr, "w") as err:
                self.game = subprocess.Popen([os.path.abspath(path)], cwd=self.work, env=env,
                                             stdout=subprocess.DEVNULL, stderr=err)
        except BaseException:
            self.close()
            raise
        self.pid = self.game.pid

    def errors(self):
        """What the program wrote to its standard error so far."""
        with open(self.stderr, errors="replace") as f:
            return f.read()

    def keys(self, *names):
        """Types the keys into the program's window, focused first, 40 ms
        apart, through the X test extension."""
        xenv = dict(os.environ, DISPLAY=self.display)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window()], env=xenv)
        subprocess.run(["xdotool", "key", "--delay", "40", *names], env=xenv)

    def key_now(self, name):
        """Types one key into the window that has the focus (after keys),
        at once: for timing what the key does."""
        subprocess.run(["xdotool", "key", name], env=dict(os.environ, DISPLAY=self.display))

    def window(self):
        """The program's window, waiting for it to be mapped."""
        if getattr(self, "_window", None):
            return self._window
        xenv = dict(os.environ, DISPLAY=self.display)
        found = []
        for _ in range(400):  # a loaded machine may be slow to map it
            found = subprocess.run(["xdotool", "search", "--name", "Quillane"], env=xenv,
                                   capture_output=True, text=True).stdout.split()
            if found:
                break
            time.sleep(0.05)
        if not found:
            raise RuntimeError(f"no window of the program on {self.display}")
        self._window = found[0]
        return self._window

    def close(self):
        if self.game is not None:
            self.game.kill()
            self.game.wait()
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
