"""A bench and its DOSBox sessions.

One Bench per test: its own Xvfb display, its own scratch folder. A session is one DOSBox
process running a generated batch file of steps (each step one command line, optionally with
redirected output and standard input); exit codes come back through IF ERRORLEVEL, transcripts
through redirected output, files through the mounted folders."""

import os
import shutil
import subprocess
import tempfile
import time

from . import base, procs, screen
from .base import BenchError
from .batch import ControlFolder
from .config import DEFAULT_MACHINE, session_conf

# The echo loop's prompt: DEMO.EXE waits for a line behind it.
PROMPT = "Строка, целое, вещественное: "


class Bench:
    """A scratch folder and a private display for one test."""

    def __init__(self, name="e2e", keep=None):
        self.root = tempfile.mkdtemp(prefix=name + "-")
        self.keep = keep if keep is not None else bool(os.environ.get("E2E_KEEP"))
        self.x = procs.Xvfb()
        self.sessions = 0

    def close(self, failed=False):
        self.x.stop()
        if failed or self.keep:
            print("bench folder kept: " + self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        self.close(failed=kind is not None)
        return False

    def folder(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def drive(self, name="d", demo=True, bgi=True, subdir=""):
        """A folder to mount as a DOS drive, with a fresh copy of DEMO.EXE and CGA.BGI."""
        path = self.folder(name)
        target = os.path.join(path, subdir) if subdir else path
        os.makedirs(target, exist_ok=True)
        if demo:
            shutil.copyfile(os.path.join(base.BUILD_DOS, "DEMO.EXE"), os.path.join(target, "DEMO.EXE"))
        if bgi:
            shutil.copyfile(os.path.join(base.BUILD_DOS, "CGA.BGI"), os.path.join(target, "CGA.BGI"))
        return target

    def session(self, steps, d=None, cdrom=False, extra_mounts=(), batch=None,
                machine=DEFAULT_MACHINE):
        """DOSBox running the steps; or, with batch, that batch file text instead (benchmarks)."""
        self.sessions += 1
        return Session(self, self.sessions, steps, d or self.folder("d"), cdrom, extra_mounts, batch,
                       machine)

    def run(self, steps, **kw):
        """A session that needs no keys beyond Esc at the prompt: runs it to its end."""
        with self.session(steps, **kw) as s:
            s.finish()
        return s


class StepsAtThePrompt:
    """What a session on any machine does with steps that wait at the echo loop's prompt. The
    session offers proc, ended_by_test, running_step(), screenshot() and keys()."""

    def at_prompt(self, shot):
        """The echo loop waits for a line: graphics mode with the blinking bar or the prompt."""
        # A frame caught while the machine switches modes decodes into unknown cells: not a prompt.
        return shot.graphics and not shot.unknown_cells() and \
            (shot.bar() is not None or shot.find(PROMPT) is not None)

    def end_step(self):
        """Esc at the prompt of the running step, which the bench then no longer presses."""
        n = self.running_step()
        if n is None:
            raise BenchError("no step is running")
        self.keys("Escape")
        self.ended_by_test.add(n)

    def ending_detail(self):
        """What a session adds to the message when it does not end in time."""
        return ""

    def run_steps(self, timeout, actions=None, settle=0.0, look=None):
        """Lets every remaining step run to its end, pressing Esc once in each step that waits at
        the prompt (so that no Esc is ever left over in the keyboard buffer for a later step).
        actions: {step number: fn(session)}, called once when that step has started (to answer
        the question, press the key the program waits for ...). settle: seconds a step must have
        run before its screen counts; look(shot): sees every screenshot taken."""
        actions = dict(actions or {})
        deadline = time.time() + timeout
        escaped = set(self.ended_by_test)
        seen = {}
        while self.proc.poll() is None:
            if time.time() > deadline:
                raise BenchError("session did not end within %d s%s" % (timeout, self.ending_detail()))
            n = self.running_step()
            if n is not None and n in actions:
                actions.pop(n)(self)
                continue
            escaped |= self.ended_by_test
            if n is not None and n not in escaped:
                seen.setdefault(n, time.time())
                try:
                    shot = self.screenshot()
                except BenchError:
                    shot = None
                if look is not None:
                    look(shot)
                if shot is not None and time.time() - seen[n] >= settle and self.at_prompt(shot) \
                        and self.running_step() == n:
                    self.keys("Escape")
                    escaped.add(n)
            time.sleep(0.03)
        self.ended_by_test |= escaped


class Session(StepsAtThePrompt):
    """One DOSBox process running a batch of steps."""

    def __init__(self, bench, number, steps, d_dir, cdrom, extra_mounts, batch=None,
                 machine=DEFAULT_MACHINE):
        self.bench = bench
        self.steps = steps
        self.control = ControlFolder(bench.folder("c%d" % number))
        self.ctl = self.control.path
        self.control.prepare(steps, batch)
        self.conf = os.path.join(bench.root, "dosbox%d.conf" % number)
        with open(self.conf, "w") as f:
            f.write(session_conf(self.ctl, d_dir, cdrom, extra_mounts, machine))
        env = dict(os.environ, DISPLAY=bench.x.display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        self.log = open(os.path.join(bench.root, "dosbox%d.log" % number), "wb")
        self.started = time.time()
        self.proc = procs.spawn(["dosbox", "-conf", self.conf, "-noconsole"], env, self.log,
                                bench.root)
        self.env = env
        self.ended_by_test = set()  # steps whose Esc the test pressed itself
        self.win = procs.Window(self.proc, env, "DOSBox")
        self.last = None

    @property
    def window(self):
        return self.win.id

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and self.window and self.proc.poll() is None:
            try:
                shot = self.screenshot()
                path = os.path.join(self.bench.root, "failure.png")
                shot.save_png(path)
                readable = screen.fonts_loaded() and (shot.graphics or shot.text_mode)
                print("screen at failure (%s):\n%s" % (path, shot.text() if readable else "?"))
            except Exception as e:  # the screen is only a help for the reader
                print("no screenshot at failure: %s" % e)
        self.kill()
        self.log.close()
        return False

    def kill(self):
        procs.stop_group(self.proc)

    # -- the window and the keyboard ----------------------------------------------------------

    def xdo(self, *args, check=True):
        return self.win.xdo(*args, check=check)

    def find_window(self, timeout=20):
        return self.win.find(timeout)

    def keys(self, *names, delay=20):
        """xdotool key names, e.g. "Escape", "Home", "a"; at most ~12 per call (BIOS buffer)."""
        self.win.keys(*names, delay=delay)

    def type(self, text, delay=20):
        """ASCII text through the keyboard; at most ~12 characters per call."""
        self.win.type(text, delay=delay)

    def alt_code(self, code):
        """Any CP866 code: Alt held down while its decimal digits are typed on the keypad."""
        self.win.alt_code(code)

    # -- the screen ---------------------------------------------------------------------------

    def screenshot(self):
        w, h, pixels = screen.parse_pgm(self.win.capture())
        self.last = screen.Screen(w, h, pixels)
        return self.last

    def wait_screen(self, predicate, timeout=30, what="the expected screen"):
        """Screenshots until predicate(screen) is true on two screenshots in a row that read
        the same; returns the second. DOSBox builds a frame while the emulated machine runs, so
        one frame can show the top of the screen before a scroll and the bottom after it."""
        deadline = time.time() + timeout
        shot = None
        previous = None
        while time.time() < deadline:
            if self.proc.poll() is not None:
                break
            try:
                shot = self.screenshot()
            except BenchError:
                shot = None
            ok = False
            if shot is not None:
                try:
                    ok = predicate(shot)
                except BenchError:
                    ok = False
            if ok and previous is not None and screen.same_reading(previous, shot):
                return shot
            previous = shot if ok else None
            time.sleep(0.02)
        detail = ""
        if shot is not None and screen.fonts_loaded() and (shot.graphics or shot.text_mode):
            detail = "\nlast screen (%dx%d):\n%s" % (shot.width, shot.height, shot.text())
        ended = " (DOSBox ended)" if self.proc.poll() is not None else ""
        raise BenchError("timed out waiting for %s%s%s" % (what, ended, detail))

    def wait_text(self, text, timeout=30, graphics=None):
        def ok(s):
            if graphics is True and not s.graphics:
                return False
            if graphics is False and not s.text_mode:
                return False
            return (s.graphics or s.text_mode) and s.find(text) is not None
        return self.wait_screen(ok, timeout, "%r on screen" % text)

    # -- the end of the session ---------------------------------------------------------------

    def wait_exit(self, timeout=30):
        try:
            self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise BenchError("DOSBox did not end within %d s" % timeout)

    def ctl_file(self, name):
        return self.control.file(name)

    def running_step(self):
        """The number of the step whose program runs now, or None between steps."""
        return self.control.running_step(len(self.steps))

    def finish(self, timeout=90, actions=None):
        """Lets every remaining step run to its end (see StepsAtThePrompt.run_steps)."""
        if self.window is None and self.proc.poll() is None:
            try:
                self.find_window(timeout=10)
            except BenchError:
                pass
        # A frame of the step before could still be on its way to the window.
        self.run_steps(timeout, actions, settle=0.05)
        self.elapsed = time.time() - self.started
        if not self.control.done():
            raise BenchError("batch did not reach its end; DOSBox log:\n" + self.dosbox_log())

    def dosbox_log(self):
        self.log.flush()
        with open(self.log.name, "rb") as f:
            return f.read().decode(errors="replace")

    # -- results ------------------------------------------------------------------------------

    def rc(self, n):
        return self.control.rc(n)

    def transcript(self, n):
        return self.control.transcript(n)
