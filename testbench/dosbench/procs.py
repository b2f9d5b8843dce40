"""The host processes of a bench: a private X display, emulator processes in their own process
group, and the emulator's window (finding it, typing into it, taking its picture).

Nothing here knows which emulator runs: whatever draws a window on the display can be driven."""

import os
import select
import signal
import subprocess
import time

from .base import BenchError


def die_with_parent():
    """Run in a child before it starts: it ends with the bench even when a test runner kills the
    bench outright."""
    import ctypes
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def spawn(argv, env, log, cwd):
    """argv started in a process group of its own (so that stop_group ends its children too),
    its output into the open file log."""
    return subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT, cwd=cwd,
                            start_new_session=True, preexec_fn=die_with_parent)


def stop_group(proc, grace=5):
    """SIGTERM to the process group of proc, SIGKILL after grace seconds."""
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()


class Xvfb:
    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True, preexec_fn=die_with_parent)
        os.close(w)
        data = b""
        deadline = time.time() + 20
        while not data.endswith(b"\n"):
            if time.time() > deadline or self.proc.poll() is not None:
                raise BenchError("Xvfb did not start")
            ready, _, _ = select.select([r], [], [], 0.5)
            if ready:
                chunk = os.read(r, 64)
                if not chunk:
                    break
                data += chunk
        os.close(r)
        self.display = ":" + data.decode().strip()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Window:
    """The window of the process proc on the display of env (DISPLAY set), driven by xdotool
    and photographed by ImageMagick's import; name is the program's name in messages."""

    def __init__(self, proc, env, name):
        self.proc = proc
        self.env = env
        self.name = name
        self.id = None

    def xdo(self, *args, check=True):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                              capture_output=True, check=check, text=True)

    def find(self, timeout=20):
        """The window's id once it is mapped; None when the process ended first."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                return None
            r = self.xdo("search", "--pid", self.proc.pid, check=False)
            ids = r.stdout.split()
            for wid in ids:
                geo = self.xdo("getwindowgeometry", wid, check=False).stdout
                if "Geometry" in geo:
                    self.id = wid
                    # No window manager: focus must be given, or the keys go nowhere.
                    self.xdo("windowfocus", "--sync", wid, check=False)
                    return wid
            time.sleep(0.05)
        raise BenchError("no %s window" % self.name)

    def focus(self):
        if self.id is None:
            self.find()
        if self.id is None:
            raise BenchError("%s has no window (ended?)" % self.name)
        self.xdo("windowfocus", "--sync", self.id, check=False)

    def keys(self, *names, delay=20):
        """xdotool key names, e.g. "Escape", "Home", "a"; at most ~12 per call (BIOS buffer)."""
        if len(names) > 14:
            raise BenchError("more keys than the BIOS buffer holds: %d" % len(names))
        self.focus()
        self.xdo("key", "--delay", max(delay, 10), *names)

    def type(self, text, delay=20):
        """ASCII text through the keyboard; at most ~12 characters per call."""
        if len(text) > 14:
            raise BenchError("more keys than the BIOS buffer holds: %r" % text)
        self.focus()
        self.xdo("type", "--delay", max(delay, 10), text)

    def alt_code(self, code):
        """Any CP866 code: Alt held down while its decimal digits are typed on the keypad."""
        self.focus()
        digits = ["KP_%s" % d for d in str(code)]
        self.xdo("keydown", "Alt_L")
        for d in digits:
            self.xdo("key", "--delay", 15, d)
        self.xdo("keyup", "Alt_L")
        time.sleep(0.02)

    def capture(self):
        """The window's picture as PGM bytes (8-bit grey)."""
        if self.id is None:
            self.find()
        try:
            r = subprocess.run(["import", "-window", self.id, "-depth", "8", "pgm:-"],
                               env=self.env, capture_output=True, timeout=5)
        except subprocess.TimeoutExpired:
            raise BenchError("screenshot timed out")
        if r.returncode != 0:
            raise BenchError("screenshot failed: %s" % r.stderr.decode(errors="replace").strip())
        return r.stdout
