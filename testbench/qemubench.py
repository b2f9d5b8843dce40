"""End-to-end bench on a real DOS kernel: FreeDOS booted from a floppy image in QEMU.

One FreeDosBench per test: its own scratch folder. A session is one QEMU process booting a copy
of the FreeDOS floppy (drive A:) whose AUTOEXEC.BAT runs the steps, with a second floppy (drive
B:) holding the files under test, write-protected on request. QEMU runs without a display; keys
go in and screenshots come out through QMP. Small COM programs assembled from com/*.S talk to
the bench: TELL.COM writes its command tail to QEMU's debug console port (the bench reads which
step runs and each step's exit code as the batch goes on), VECTORS.COM writes the interrupt
vector table there, QUIT.COM writes DOS's buffers back and ends QEMU through the isa-debug-exit
device. After QEMU has ended the floppies are read back with mtools. The screen is decoded with
the DOSBox bench's Screen, against fonts learnt from this machine's VGA BIOS (CALIB.EXE), which
differ from DOSBox's.
"""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

import dosbench as db
from dosbench import base, batch, procs, screen, session
from dosbench.base import BenchError, cp866
from dosbench.batch import Step

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.dirname(HERE)
# The FreeDOS boot floppy lives beside the checkout, not in it: ../shared/freedos.
FREEDOS_DIR = os.environ.get("E2E_FREEDOS") or os.path.join(os.path.dirname(CHECKOUT), "shared",
                                                             "freedos")
BOOT_IMAGE = os.path.join(FREEDOS_DIR, "boot-1440.img")
FONT_CACHE = os.environ.get("E2E_QEMU_FONT_CACHE") or os.path.join(db.BUILD_DOS or ".",
                                                                   "e2e-qemu-font.json")
QEMU = "qemu-system-i386"

# Helpers built from com/*.S, put on A: for every session: TELL.COM writes its command tail to
# the debug console, QUIT.COM ends QEMU, VECTORS.COM writes the interrupt vector table.
HELPERS = ("TELL.COM", "QUIT.COM", "VECTORS.COM")
QUIT_STATUS = 1  # isa-debug-exit: AL*2+1, QUIT.COM sends 0

# QMP key names of the characters a test types (shift added for the upper row).
_KEYS = {" ": "spc", ".": "dot", ",": "comma", "-": "minus", "/": "slash", "\\": "backslash",
         "=": "equal", ";": "semicolon", "'": "apostrophe", "\t": "tab"}
_XDOTOOL = {"Return": "ret", "Escape": "esc", "BackSpace": "backspace", "space": "spc",
            "Page_Up": "pgup", "Page_Down": "pgdn"}
_SHIFTED = {"$": "4", "+": "equal", "_": "minus", ":": "semicolon", "!": "1", "?": "slash"}


def require_tools():
    """Skips (one line) unless FreeDOS, QEMU and mtools are all there."""
    if not os.path.exists(BOOT_IMAGE):
        db.skip("FreeDOS tests: no FreeDOS boot floppy at %s. Put a 1.44 MB floppy image "
                "that boots the FreeDOS kernel and FreeCOM (from the FreeDOS project, "
                "freedos.org) there as shared/freedos/boot-1440.img beside the checkout, or name "
                "its folder in E2E_FREEDOS." % BOOT_IMAGE)
    base.require_tools(tools=(QEMU, "mcopy", "mtype", "mformat", "mdir", "mmd"),
                       outputs=base.BUILD_OUTPUTS + HELPERS, packages="qemu-system-x86 mtools")


# ---------------------------------------------------------------------------------------------
# Floppy images through mtools.

def mtools(*args, input=None):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC="/dev/null")
    r = subprocess.run(list(args), input=input, capture_output=True, env=env)
    if r.returncode != 0:
        raise BenchError("%s failed: %s" % (" ".join(args[:2]), r.stderr.decode(errors="replace")))
    return r.stdout


class Floppy:
    """A 1.44 MB FAT12 image in the bench folder; DOS paths as "DIR\\NAME.EXT". mtools reach
    its file system through `image` (a partitioned disk names its partition's offset there)."""

    def __init__(self, path, boot=False):
        self.path = path
        self.image = path
        if boot:
            shutil.copyfile(BOOT_IMAGE, path)
            os.chmod(path, 0o644)
        else:
            with open(path, "wb") as f:
                f.truncate(1474560)
            mtools("mformat", "-i", self.image, "-f", "1440", "-v", "DATA", "::")

    def _target(self, dos_path):
        return "::/" + dos_path.replace("\\", "/").lstrip("/")

    def put(self, dos_path, data):
        parent = os.path.dirname(dos_path.replace("\\", "/"))
        if parent:
            self.mkdir(parent)
        tmp = self.path + ".put"
        db.write(tmp, cp866(data))
        mtools("mcopy", "-o", "-i", self.image, tmp, self._target(dos_path))
        os.remove(tmp)

    def mkdir(self, dos_dir):
        part = ""
        for name in dos_dir.replace("\\", "/").strip("/").split("/"):
            part += "/" + name
            if not self.exists(part):
                mtools("mmd", "-i", self.image, "::" + part)

    def get(self, dos_path):
        return mtools("mtype", "-i", self.image, self._target(dos_path))

    def exists(self, dos_path):
        env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC="/dev/null")
        r = subprocess.run(["mdir", "-b", "-i", self.image, self._target(dos_path)],
                           capture_output=True, env=env)
        return r.returncode == 0

    def names(self, dos_dir=""):
        out = mtools("mdir", "-b", "-i", self.image, self._target(dos_dir))
        # One path a line, a directory's with a "/" at its end.
        return sorted(line.rstrip("/").rsplit("/", 1)[-1].upper() for line in out.decode().split())


def batch_for(steps):
    """AUTOEXEC.BAT: each step tells the bench that it starts and, after it, its exit code."""
    lines = ["@ECHO OFF"]
    for n, step in enumerate(steps, 1):
        lines += batch.directory_lines(step)
        lines.append("A:\\TELL.COM STEP %d" % n)
        lines.append(batch.command_line(step, n, "A:"))
        lines += batch.exit_code_digit_lines()
        lines.append("A:\\TELL.COM RC %d %%RC%%" % n)
    lines += ["A:", "A:\\TELL.COM DONE", "A:\\QUIT.COM"]
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------------------------
# The bench, its sessions and QMP.

class FreeDosBench:
    """A scratch folder for one test, with the data floppy B: that the test fills."""

    def __init__(self, name="freedos", keep=None):
        self.root = tempfile.mkdtemp(prefix="fd-" + name + "-")
        self.keep = keep if keep is not None else bool(os.environ.get("E2E_KEEP"))
        self.b = Floppy(os.path.join(self.root, "b.img"))
        self.sessions = 0
        self.live = []

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        for s in self.live:
            s.kill()
        if kind is not None or self.keep:
            print("bench folder kept: " + self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)
        return False

    def put_demo(self, directory="", demo=True, bgi=True):
        """Fresh copies of DEMO.EXE and CGA.BGI on B: (in directory)."""
        prefix = directory.strip("\\") + "\\" if directory else ""
        if demo:
            self.b.put(prefix + "DEMO.EXE", db.built("DEMO.EXE"))
        if bgi:
            self.b.put(prefix + "CGA.BGI", db.built("CGA.BGI"))

    def data_drive(self, write_protected):
        """QEMU's arguments for the drive of the files under test: floppy B: here; a bench with
        another disk or block layer gives its own (and what that disk needs of the machine)."""
        return ["-drive", "file=%s,if=floppy,index=1,format=raw%s"
                % (self.b.path, ",readonly=on" if write_protected else "")]

    def session(self, steps, write_protected=False, files=()):
        """QEMU booting FreeDOS into the steps (cwd "B:\\..." for the files under test)."""
        self.sessions += 1
        s = Session(self, self.sessions, steps, write_protected, files)
        self.live.append(s)
        return s

    def run(self, steps, **kw):
        with self.session(steps, **kw) as s:
            s.finish()
        return s


class Qmp:
    def __init__(self, path, proc, timeout=20):
        deadline = time.time() + timeout
        self.sock = socket.socket(socket.AF_UNIX)
        while True:
            try:
                self.sock.connect(path)
                break
            except OSError:
                if time.time() > deadline or proc.poll() is not None:
                    raise BenchError("no QMP socket from QEMU")
                time.sleep(0.02)
        self.sock.settimeout(timeout)
        self.stream = self.sock.makefile("rwb")
        json.loads(self.stream.readline())  # greeting
        self.call("qmp_capabilities")

    def call(self, name, **arguments):
        self.stream.write(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        self.stream.flush()
        while True:
            line = self.stream.readline()
            if not line:
                raise BenchError("QMP closed during %s" % name)
            reply = json.loads(line)
            if "error" in reply:
                raise BenchError("QMP %s: %s" % (name, reply["error"].get("desc")))
            if "return" in reply:
                return reply["return"]

    def close(self):
        try:
            self.stream.close()
            self.sock.close()
        except OSError:
            pass


class Session(session.StepsAtThePrompt):
    """One QEMU process: FreeDOS from a fresh copy of the boot floppy running the steps."""

    def __init__(self, bench, number, steps, write_protected, files):
        self.bench = bench
        self.steps = steps
        self.number = number
        folder = os.path.join(bench.root, "s%d" % number)
        os.makedirs(folder)
        self.folder = folder
        self.a = Floppy(os.path.join(folder, "a.img"), boot=True)
        for name in HELPERS:
            self.a.put(name, db.built(name))
        self.a.put("AUTOEXEC.BAT", batch_for(steps))
        for n, step in enumerate(steps, 1):
            if step.stdin is not None:
                self.a.put("IN%d.TXT" % n, step.stdin)
        for name, data in files:
            self.a.put(name, data)
        self.debug_log = os.path.join(folder, "debug.log")
        qmp_path = os.path.join(folder, "qmp.sock")
        accel = os.environ.get("E2E_QEMU_ACCEL", "tcg")
        cmd = [QEMU, "-accel", accel, "-m", "16", "-nodefaults", "-vga", "std",
               "-drive", "file=%s,if=floppy,index=0,format=raw" % self.a.path,
               *bench.data_drive(write_protected),
               "-boot", "a", "-display", "none", "-net", "none", "-no-reboot",
               "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
               "-chardev", "file,id=tell,path=%s" % self.debug_log,
               "-device", "isa-debugcon,iobase=0xe9,chardev=tell",
               "-qmp", "unix:%s,server,nowait" % qmp_path]
        self.log = open(os.path.join(folder, "qemu.log"), "wb")
        self.started = time.time()
        self.proc = procs.spawn(cmd, os.environ, self.log, folder)
        self.qmp = Qmp(qmp_path, self.proc)
        self.shots = 0
        self.ended_by_test = set()
        self.status = None

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and self.proc.poll() is None:
            try:
                shot = self.screenshot()
                path = os.path.join(self.folder, "failure.png")
                shot.save_png(path)
                readable = shot.graphics or shot.text_mode
                print("screen at failure (%s):\n%s" % (path, shot.text() if readable else "?"))
            except Exception as e:  # only a help for the reader
                print("no screenshot at failure: %s" % e)
        self.kill()
        return False

    def kill(self):
        if self.proc.poll() is None:
            try:
                self.qmp.call("quit")
            except (BenchError, OSError):
                pass
            procs.stop_group(self.proc)
        self.qmp.close()
        self.log.close()

    # -- what the batch tells -------------------------------------------------------------------

    def told(self):
        """The lines TELL.COM has written so far."""
        try:
            with open(self.debug_log, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return []
        return [line.strip().decode(errors="replace") for line in data.split(b"\n")[:-1]]

    def running_step(self):
        n = None
        for line in self.told():
            words = line.split()
            if words[:1] == ["STEP"]:
                n = int(words[1])
            elif words[:1] == ["RC"] or words[:1] == ["DONE"]:
                n = None
        return n

    def rc(self, n):
        for line in self.told():
            words = line.split()
            if words[:2] == ["RC", str(n)]:
                return int(words[2])
        raise BenchError("step %d left no exit code" % n)

    def vector_tables(self):
        """Every interrupt vector table that VECTORS.COM wrote, in order: 256 (segment, offset)
        pairs each."""
        tables = []
        for line in self.told():
            if line.startswith("VECTORS "):
                raw = bytes.fromhex(line[len("VECTORS "):])
                tables.append([(int.from_bytes(raw[4 * v + 2:4 * v + 4], "little"),
                                int.from_bytes(raw[4 * v:4 * v + 2], "little")) for v in range(256)])
        return tables

    def transcript(self, n):
        if self.proc.poll() is None:
            raise BenchError("transcripts are read once QEMU has ended")
        return self.a.get("OUT%d.TXT" % n)

    # -- keyboard and screen --------------------------------------------------------------------

    def press(self, *names, hold=40):
        """One chord of QMP key names (e.g. "ret", or "ctrl", "pause" for Ctrl-Break)."""
        self.qmp.call("send-key", keys=[{"type": "qcode", "data": k} for k in names],
                      **{"hold-time": hold})
        time.sleep(hold / 1000.0 + 0.02)

    def keys(self, *names):
        """Keys by the names the DOSBox bench gives them (xdotool's: "Return", "Escape",
        "BackSpace", "Right", "F1", "y" ...), so that the same test helpers drive both."""
        for name in names:
            if len(name) == 1:
                self.type(name)
            else:
                self.press(_XDOTOOL.get(name, name.lower()))

    def type(self, text):
        """ASCII text; at most 14 characters per call (the BIOS keyboard buffer)."""
        if len(text) > 14:
            raise BenchError("more keys than the BIOS buffer holds: %r" % text)
        for ch in text:
            if ch.isalpha() and ch.isupper():
                self.press("shift", ch.lower())
            elif ch in _SHIFTED:
                self.press("shift", _SHIFTED[ch])
            else:
                self.press(_KEYS.get(ch, ch))

    def screenshot(self):
        self.shots += 1
        path = os.path.join(self.folder, "shot.ppm")
        self.qmp.call("screendump", filename=path)
        w, h, pixels = parse_ppm(db.read(path))
        return screen.Screen(w, h, pixels, self.bench_fonts())

    def bench_fonts(self):
        return _fonts if _fonts is not None else fonts()

    def wait_screen(self, predicate, timeout=30, what="the expected screen"):
        """Screenshots until predicate holds on two in a row that read the same."""
        deadline = time.time() + timeout
        shot = previous = None
        while time.time() < deadline and self.proc.poll() is None:
            try:
                shot = self.screenshot()
                ok = predicate(shot)
            except BenchError:
                ok = False
            no_critical_error_prompt(shot)
            if ok and previous is not None and screen.same_reading(previous, shot):
                return shot
            previous = shot if ok else None
            time.sleep(0.03)
        detail = ""
        if shot is not None and (shot.graphics or shot.text_mode):
            detail = "\nlast screen (%dx%d):\n%s" % (shot.width, shot.height, shot.text())
        ended = " (QEMU ended)" if self.proc.poll() is not None else ""
        raise BenchError("timed out waiting for %s%s%s" % (what, ended, detail))

    def wait_text(self, text, timeout=30, graphics=None):
        def ok(s):
            if graphics is not None and s.graphics != graphics:
                return False
            return (s.graphics or s.text_mode) and s.find(text) is not None
        return self.wait_screen(ok, timeout, "%r on screen" % text)

    def wait_step(self, n, timeout=30):
        deadline = time.time() + timeout
        while self.running_step() != n:
            if time.time() > deadline or self.proc.poll() is not None:
                raise BenchError("step %d did not start (told: %s)" % (n, self.told()))
            time.sleep(0.02)

    def ending_detail(self):
        return " (told: %s)" % self.told()

    def finish(self, timeout=90, actions=None):
        """Runs the remaining steps to the end (see StepsAtThePrompt.run_steps), failing at once
        on a critical-error question."""
        self.run_steps(timeout, actions, look=no_critical_error_prompt)
        self.elapsed = time.time() - self.started
        self.status = self.proc.returncode
        if "DONE" not in self.told() or self.status != QUIT_STATUS:
            raise BenchError("batch did not reach its end (QEMU status %s, told: %s)"
                             % (self.status, self.told()))


def no_critical_error_prompt(shot):
    """Fails at once on the shell's critical-error question ("(A)bort, (I)gnore, (R)etry,
    (F)ail?" or "Abort, Retry, Ignore, Fail?"), which would otherwise hang the session. A
    screen without fonts (the font calibration's own, which learns them) cannot be read: its
    wait ends by its timeout instead."""
    if shot is not None and shot.fonts is not None and shot.text_mode and shot.find("bort, ") is not None:
        raise BenchError("a critical-error prompt on the screen:\n" + shot.text())


def parse_ppm(data):
    """QEMU's screendump (P6, 8 bits): one grey level per pixel, the brightest channel."""
    w, h, _, pos = screen.netpbm_header(data, b"P6", "a PPM screendump")
    rgb = data[pos:pos + 3 * w * h]
    return w, h, bytes(map(max, rgb[0::3], rgb[1::3], rgb[2::3]))


# ---------------------------------------------------------------------------------------------
# Fonts of this machine, learnt at test time like DOSBox's (fontcal.py), kept apart from them.

_fonts = None


def fonts():
    global _fonts
    if _fonts is None:
        _fonts = load_or_calibrate()
    return _fonts


def calibrate():
    import fontcal
    with FreeDosBench("fontcal") as bench:
        bench.b.put("CALIB.EXE", db.built("CALIB.EXE"))
        with bench.session([Step("CALIB.EXE", cwd="B:\\")]) as s:
            s.bench_fonts = lambda: None  # nothing to read with yet: raw pixels only

            def done(shot, kind):
                return shot.kind == kind and any(shot.cell_bitmap(1, 1, kind))
            shot = s.wait_screen(lambda sh: done(sh, "graphics"), what="graphics calibration")
            if not shot.doubled():
                raise BenchError("graphics rows are not shown doubled")
            graphics = {c: shot.cell_bitmap(*fontcal.cell_of(c)) for c in range(128)}
            if graphics[fontcal.DONE_MARK] != shot.cell_bitmap(1, 1):
                raise BenchError("calibration cells misplaced")
            s.press("spc")
            shot = s.wait_screen(lambda sh: done(sh, "text"), what="text calibration")
            text = {c: shot.cell_bitmap(*fontcal.cell_of(c)) for c in range(256)}
            if text[fontcal.DONE_MARK] != shot.cell_bitmap(1, 1):
                raise BenchError("text calibration cells misplaced")
            s.press("spc")
            s.finish()
    graphics.update(fontcal.high_glyphs())
    return graphics, text


def load_or_calibrate(force=False):
    import fontcal
    return fontcal.load_or_calibrate(force, cache=FONT_CACHE, calibrate_fn=calibrate)


def main(cases, module_globals):
    db.main(cases, module_globals, require=require_tools)


if __name__ == "__main__":
    require_tools()
    f = load_or_calibrate(force=True)
    if any(f.graphics[0x20]) or f.graphics[ord("A")] == f.graphics[ord("B")]:
        raise SystemExit("calibration reads nonsense")
    print("calibrated: %s" % FONT_CACHE)
