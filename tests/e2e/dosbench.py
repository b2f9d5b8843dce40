"""End-to-end bench: runs DOS programs in DOSBox under a private Xvfb, types into them and
reads their screen back as 80x25 cells of CP866 codes.

One Bench per test: its own Xvfb display, its own scratch folder. A session is one DOSBox
process running a generated batch file of steps (each step one command line, optionally with
redirected output and standard input); exit codes come back through IF ERRORLEVEL, transcripts
through redirected output, files through the mounted folders.
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# Where the build put DEMO.EXE, CGA.BGI, CALIB.EXE and the glyph dump (CTest passes it).
BUILD_DOS = os.environ.get("E2E_DOS_DIR", "")
INFECT_TOOL = os.environ.get("E2E_INFECT", "")

SKIP_CODE = 77  # CTest SKIP_RETURN_CODE

# DOSBox shows mode 6 (640x200) with every pixel row on two window lines, and the 80x25 text
# mode in 8x16 cells (9x16 only on machine=vgaonly): both windows are 640x400, so the mode is
# told from the picture itself.
WINDOW_HEIGHT = 400


class BenchError(AssertionError):
    pass


def skip(message):
    print("SKIPPED: " + message)
    sys.exit(SKIP_CODE)


def require_tools():
    missing = [t for t in ("dosbox", "Xvfb", "xdotool", "import") if shutil.which(t) is None]
    if missing:
        skip("end-to-end tests need %s (Debian: dosbox xvfb xdotool imagemagick)"
             % ", ".join(missing))
    for name in ("DEMO.EXE", "CGA.BGI", "CALIB.EXE", "highglyphs.bin"):
        if not os.path.exists(os.path.join(BUILD_DOS, name)):
            raise BenchError("build output missing: %s in %r" % (name, BUILD_DOS))


def built(name):
    with open(os.path.join(BUILD_DOS, name), "rb") as f:
        return f.read()


def cp866(text):
    return text.encode("cp866") if isinstance(text, str) else bytes(text)


# ---------------------------------------------------------------------------------------------
# The configuration: fast and quiet, nothing read from the user's own files.

CONF = """\
[sdl]
fullscreen=false
output=surface
windowresolution=original
usescancodes=true
waitonerror=false
[dosbox]
machine=svga_s3
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[dos]
keyboardlayout=none
[autoexec]
"""


# ---------------------------------------------------------------------------------------------
# Steps of a session and the batch file that runs them.

class Step:
    """One command line in the session's batch file.

    command: the program and its arguments as typed at the DOS prompt (e.g. r"DEMO.EXE /NOCOPY").
    cwd: the DOS directory the command runs in, e.g. "D:\\" or "D:\\V1.2".
    stdout: redirect standard output into C:\\OUT<n>.TXT (the transcript).
    stdin: bytes for standard input (from C:\\IN<n>.TXT), or None for the keyboard.
    """

    def __init__(self, command, cwd="D:\\", stdout=False, stdin=None):
        self.command = command
        self.cwd = cwd
        self.stdout = stdout
        self.stdin = stdin


def batch_for(steps):
    lines = ["@ECHO OFF"]
    for n, step in enumerate(steps, 1):
        drive = step.cwd[:2]
        lines += [drive, "CD " + (step.cwd[2:] or "\\")]
        # The bench knows from this file which step runs now.
        lines.append("ECHO %d>C:\\STEP%d.TXT" % (n, n))
        cmd = step.command
        if step.stdin is not None:
            cmd += " < C:\\IN%d.TXT" % n
        if step.stdout:
            cmd += " > C:\\OUT%d.TXT" % n
        lines.append(cmd)
        # IF ERRORLEVEL k holds for every code of k and more: the last one that holds names the
        # code. SET does not touch the code; a redirected ECHO inside the IF would truncate the
        # file even when the IF fails.
        lines.append("SET RC=0")
        for k in range(1, 256):
            lines.append("IF ERRORLEVEL %d SET RC=%d" % (k, k))
        lines.append("ECHO %%RC%%>C:\\RC%d.TXT" % n)
    lines.append("C:")
    lines.append("ECHO done>C:\\DONE.TXT")
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------------------------
# Fonts: glyph bitmaps of both screens.

class Fonts:
    """Glyph bitmap -> codes, for the graphics screen (8 rows of 8 pixels) and the text screen
    (16 rows of 9 pixels)."""

    def __init__(self, graphics, text):
        self.graphics = graphics  # code -> tuple of 8 row bytes
        self.text = text          # code -> tuple of 16 row ints (9 bits)
        self.graphics_index = _index(graphics)
        self.text_index = _index(text)


def _index(glyphs):
    index = {}
    for code, bitmap in glyphs.items():
        index.setdefault(bitmap, []).append(code)
    return index


def _pick(codes):
    # Several codes share a glyph (blank: 00h, 20h, FFh; Latin A and Cyrillic А ...): the blank
    # reads as a space, otherwise the lowest code.
    return 0x20 if 0x20 in codes else min(codes)


_fonts = None
_calibrating = False


def _die_with_parent():
    # Xvfb and DOSBox end with the bench even when a test runner kills it outright.
    import ctypes
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def fonts():
    """The calibrated fonts, made once per build (CTest runs the calibration as a fixture)."""
    global _fonts, _calibrating
    if _fonts is None:
        if _calibrating:
            raise BenchError("the screen was read while the fonts were being learnt")
        import fontcal
        _calibrating = True
        try:
            _fonts = fontcal.load_or_calibrate()
        finally:
            _calibrating = False
    return _fonts


# ---------------------------------------------------------------------------------------------
# Screen images and their cells.

class Screen:
    """One screenshot: raw grey pixels, decoded into 80x25 cells."""

    def __init__(self, width, height, pixels, fonts_=None):
        self.width = width
        self.height = height
        self.pixels = pixels  # bytes, one grey level per pixel
        self.fonts = fonts_
        self._cells = None
        self._kind = None

    @property
    def kind(self):
        """"graphics" (mode 6), "text" (80x25), "blank" or "other" (DOSBox's logo, a resize)."""
        if self._kind is None:
            lit = sum(1 for p in self.pixels if p > 0x40)
            if self.height != WINDOW_HEIGHT or self.width not in (640, 720):
                self._kind = "other"
            elif lit == 0:
                self._kind = "blank"
            elif lit > len(self.pixels) // 2:
                self._kind = "other"
            elif self.width == 640 and self.doubled():
                self._kind = "graphics"
            else:
                self._kind = "text"
        return self._kind

    @property
    def graphics(self):
        return self.kind == "graphics"

    @property
    def text_mode(self):
        return self.kind == "text"

    @property
    def cell_width(self):
        return 9 if self.width == 720 else 8

    def lit(self, x, y):
        return self.pixels[y * self.width + x] > 0x40

    def line_bits(self, y, x0, count):
        v = 0
        row = self.pixels[y * self.width + x0: y * self.width + x0 + count]
        for p in row:
            v = (v << 1) | (p > 0x40)
        return v

    # -- cells ----------------------------------------------------------------------------

    def cell_bitmap(self, row, col, kind=None):
        """Bitmap of the 1-based cell: graphics 8 bytes (pixel rows), text 16 row values."""
        kind = kind or self.kind
        if kind == "graphics":
            y0, x0 = (row - 1) * 16, (col - 1) * 8
            return tuple(self.line_bits(y0 + 2 * r, x0, 8) for r in range(8))
        if kind in ("text", "blank"):
            w = self.cell_width
            y0, x0 = (row - 1) * 16, (col - 1) * w
            return tuple(self.line_bits(y0 + r, x0, w) for r in range(16))
        raise BenchError("no 80x25 screen in a %dx%d window" % (self.width, self.height))

    def doubled(self):
        """Whether every pixel row of the graphics screen is shown on two equal window lines."""
        w = self.width
        return all(self.pixels[(2 * y) * w:(2 * y + 1) * w] == self.pixels[(2 * y + 1) * w:(2 * y + 2) * w]
                   for y in range(self.height // 2))

    def _decode(self):
        if self._cells is not None:
            return self._cells
        f = self.fonts or fonts()
        cells, marks, choices = [], {}, {}
        for row in range(1, 26):
            line = []
            for col in range(1, 81):
                codes, mark = self._match(f, self.cell_bitmap(row, col))
                if mark:
                    marks[(row, col)] = mark
                choices[(row, col)] = codes
                line.append(None if codes is None else _pick(codes))
            cells.append(line)
        if self.graphics:
            # On the bottom row only the bar's upper line shows (pixel row 199), exactly like
            # "_" over a blank: there the bar reading wins, so an "_" typed on row 25 reads as
            # the bar over the glyph without its bottom line.
            for col in range(1, 81):
                bm = self.cell_bitmap(25, col)
                if bm[7] == 0xFF and (25, col) not in marks:
                    codes = f.graphics_index.get(bm[:7] + (0,))
                    if codes:
                        marks[(25, col)] = "bar-bottom"
                        choices[(25, col)] = codes
                        cells[24][col - 1] = _pick(codes)
            # A bar over a blank cell looks like "_": the lit top row of the cell below decides.
            for (row, col), mark in list(marks.items()):
                if mark != "bar-top" or row == 1:
                    continue
                bm = self.cell_bitmap(row - 1, col)
                codes = f.graphics_index.get(bm[:7] + (bm[7] ^ 0xFF,))
                if codes:
                    marks[(row - 1, col)] = "bar-bottom"
                    choices[(row - 1, col)] = codes
                    cells[row - 2][col - 1] = _pick(codes)
        self._cells = (cells, marks, choices)
        return self._cells

    def _match(self, f, bm):
        """(codes whose glyph the cell shows, mark) where mark notes the bar or the cursor."""
        if self.graphics:
            index = f.graphics_index
            if bm in index:
                return index[bm], None
            b = bm[:7] + (bm[7] ^ 0xFF,)
            if b in index:
                return index[b], "bar-bottom"
            t = (bm[0] ^ 0xFF,) + bm[1:]
            if t in index:
                return index[t], "bar-top"
            return None, "unknown"
        index = f.text_index
        if bm in index:
            return index[bm], None
        # The text cursor covers the lowest lines of its cell.
        for cut in (13, 14, 12, 15, 11):
            hits = [codes for glyph, codes in index.items() if glyph[:cut] == bm[:cut]]
            if hits:
                return hits[0], "cursor"
        return None, "unknown"

    def code(self, row, col):
        return self._decode()[0][row - 1][col - 1]

    def row_codes(self, row):
        return self._decode()[0][row - 1]

    def row_text(self, row):
        """A row as text (unknown cells as '?'), trailing blanks removed. Look-alike letters
        (Latin A and Cyrillic А ...) are read in the script of the other letters of their word."""
        choices = self._decode()[2]
        cells = [choices[(row, col)] for col in range(1, 81)]
        out, col = [], 0
        while col < 80:
            end = col
            while end < 80 and cells[end] is not None and 0x20 not in cells[end]:
                end += 1
            word = cells[col:end] or [cells[col]]
            sure = [c[0] for c in word if c is not None and len(c) == 1]
            latin = any(c < 0x80 and chr(c).isalpha() for c in sure)
            cyrillic = not latin and any(c >= 0x80 for c in sure)
            for codes in word:
                if codes is None:
                    out.append("?")
                    continue
                high = [c for c in codes if c >= 0x80]
                c = high[0] if cyrillic and high and 0x20 not in codes else _pick(codes)
                out.append(bytes([c]).decode("cp866") if c >= 0x20 else "^" + chr(c + 64))
            col = max(end, col + 1)
        return "".join(out).rstrip()

    def text(self):
        return "\n".join(self.row_text(r) for r in range(1, 26))

    def marks(self):
        return self._decode()[1]

    def bar(self):
        """The cell under the blinking bar as (column, row), or None when it is not shown."""
        for (row, col), mark in self.marks().items():
            if mark == "bar-bottom":
                below = self.marks().get((row + 1, col))
                if row == 25 or below == "bar-top":
                    return (col, row)
        return None

    def unknown_cells(self):
        return [(r, c) for (r, c), m in self.marks().items() if m == "unknown"]

    # -- matching by glyph, free of the ambiguity of look-alike codes -----------------------

    def glyph_of(self, code):
        f = self.fonts or fonts()
        return (f.graphics if self.graphics else f.text).get(code)

    def matches_at(self, row, col, text):
        """Whether the cells from (row, col) on show the glyphs of text (str or CP866 bytes)."""
        data = cp866(text)
        if col - 1 + len(data) > 80:
            return False
        f = self.fonts or fonts()
        for i, code in enumerate(data):
            bm = self.cell_bitmap(row, col + i)
            want = self.glyph_of(code)
            if want is None or bm != want:
                mark = self.marks().get((row, col + i))
                codes = self._decode()[2][(row, col + i)]
                if mark in ("bar-bottom", "bar-top", "cursor") and codes and code in codes:
                    continue
                return False
        return True

    def find(self, text):
        """(row, col) of the first place showing text, or None."""
        data = cp866(text)
        first = self.glyph_of(data[0]) if data else None
        for row in range(1, 26):
            for col in range(1, 82 - len(data)):
                if first is not None and self.cell_bitmap(row, col) != first and \
                        (row, col) not in self.marks():
                    continue
                if self.matches_at(row, col, data):
                    return (row, col)
        return None

    def row_is(self, row, text):
        """The row holds exactly text from column 1 on, blanks behind it."""
        data = cp866(text)
        return self.matches_at(row, 1, data + b" " * (80 - len(data)))

    def blank_from(self, row, col):
        return all(self.matches_at(row, c, b" ") for c in range(col, 81))

    def save_png(self, path):
        subprocess.run(["convert", "-size", "%dx%d" % (self.width, self.height), "-depth", "8",
                        "gray:-", path], input=self.pixels, check=True)


def _same_reading(a, b):
    """Two screenshots of the same mode whose cells read the same (the bar may differ). While
    the fonts are being learnt there is nothing to read with: the pixels must match."""
    if a.kind != b.kind:
        return False
    if a.kind not in ("graphics", "text") or _fonts is None:
        return a.pixels == b.pixels
    return a._decode()[0] == b._decode()[0]


def parse_pgm(data):
    # P5 <w> <h> <max>\n<pixels>
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        parts.append(data[pos:end])
        pos = end
    pos += 1
    if parts[0] != b"P5":
        raise BenchError("not a PGM screenshot")
    w, h, maxval = int(parts[1]), int(parts[2]), int(parts[3])
    pixels = data[pos:pos + w * h]
    if maxval > 255:
        pixels = data[pos:pos + 2 * w * h][::2]
    return w, h, pixels


# ---------------------------------------------------------------------------------------------
# Xvfb, DOSBox and the keyboard.

class Xvfb:
    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True, preexec_fn=_die_with_parent)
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


class Bench:
    """A scratch folder and a private display for one test."""

    def __init__(self, name="e2e", keep=None):
        self.root = tempfile.mkdtemp(prefix=name + "-")
        self.keep = keep if keep is not None else bool(os.environ.get("E2E_KEEP"))
        self.x = Xvfb()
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
            shutil.copyfile(os.path.join(BUILD_DOS, "DEMO.EXE"), os.path.join(target, "DEMO.EXE"))
        if bgi:
            shutil.copyfile(os.path.join(BUILD_DOS, "CGA.BGI"), os.path.join(target, "CGA.BGI"))
        return target

    def session(self, steps, d=None, cdrom=False, extra_mounts=(), batch=None):
        """DOSBox running the steps; or, with batch, that batch file text instead (benchmarks)."""
        self.sessions += 1
        return Session(self, self.sessions, steps, d or self.folder("d"), cdrom, extra_mounts, batch)

    def run(self, steps, **kw):
        """A session that needs no keys beyond Esc at the prompt: runs it to its end."""
        with self.session(steps, **kw) as s:
            s.finish()
        return s


class Session:
    """One DOSBox process running a batch of steps."""

    def __init__(self, bench, number, steps, d_dir, cdrom, extra_mounts, batch=None):
        self.bench = bench
        self.steps = steps
        self.ctl = bench.folder("c%d" % number)
        for name in os.listdir(self.ctl):
            os.remove(os.path.join(self.ctl, name))
        with open(os.path.join(self.ctl, "RUN.BAT"), "w", newline="") as f:
            f.write(batch if batch is not None else batch_for(steps))
        for n, step in enumerate(steps, 1):
            if step.stdin is not None:
                with open(os.path.join(self.ctl, "IN%d.TXT" % n), "wb") as f:
                    f.write(cp866(step.stdin))
        mounts = ["mount C \"%s\"" % self.ctl,
                  "mount D \"%s\"%s" % (d_dir, " -t cdrom" if cdrom else "")]
        for letter, path in extra_mounts:
            mounts.append("mount %s \"%s\"" % (letter, path))
        self.conf = os.path.join(bench.root, "dosbox%d.conf" % number)
        with open(self.conf, "w") as f:
            f.write(CONF + "\n".join(mounts + ["C:", "CALL C:\\RUN.BAT", "EXIT"]) + "\n")
        env = dict(os.environ, DISPLAY=bench.x.display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        self.log = open(os.path.join(bench.root, "dosbox%d.log" % number), "wb")
        self.started = time.time()
        self.proc = subprocess.Popen(["dosbox", "-conf", self.conf, "-noconsole"], env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT, cwd=bench.root,
                                     start_new_session=True, preexec_fn=_die_with_parent)
        self.env = env
        self.ended_by_test = set()  # steps whose Esc the test pressed itself
        self.window = None
        self.last = None

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and self.window and self.proc.poll() is None:
            try:
                shot = self.screenshot()
                path = os.path.join(self.bench.root, "failure.png")
                shot.save_png(path)
                readable = _fonts is not None and (shot.graphics or shot.text_mode)
                print("screen at failure (%s):\n%s" % (path, shot.text() if readable else "?"))
            except Exception as e:  # the screen is only a help for the reader
                print("no screenshot at failure: %s" % e)
        self.kill()
        self.log.close()
        return False

    def kill(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()

    # -- the window and the keyboard ----------------------------------------------------------

    def xdo(self, *args, check=True):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                              capture_output=True, check=check, text=True)

    def find_window(self, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                return None
            r = self.xdo("search", "--pid", self.proc.pid, check=False)
            ids = r.stdout.split()
            for wid in ids:
                geo = self.xdo("getwindowgeometry", wid, check=False).stdout
                if "Geometry" in geo:
                    self.window = wid
                    # No window manager: focus must be given, or the keys go nowhere.
                    self.xdo("windowfocus", "--sync", wid, check=False)
                    return wid
            time.sleep(0.05)
        raise BenchError("no DOSBox window")

    def keys(self, *names, delay=20):
        """xdotool key names, e.g. "Escape", "Home", "a"; at most ~12 per call (BIOS buffer)."""
        if len(names) > 14:
            raise BenchError("more keys than the BIOS buffer holds: %d" % len(names))
        self._focus()
        self.xdo("key", "--delay", max(delay, 10), *names)

    def type(self, text, delay=20):
        """ASCII text through the keyboard; at most ~12 characters per call."""
        if len(text) > 14:
            raise BenchError("more keys than the BIOS buffer holds: %r" % text)
        self._focus()
        self.xdo("type", "--delay", max(delay, 10), text)

    def alt_code(self, code):
        """Any CP866 code: Alt held down while its decimal digits are typed on the keypad."""
        self._focus()
        digits = ["KP_%s" % d for d in str(code)]
        self.xdo("keydown", "Alt_L")
        for d in digits:
            self.xdo("key", "--delay", 15, d)
        self.xdo("keyup", "Alt_L")
        time.sleep(0.02)

    def _focus(self):
        if self.window is None:
            self.find_window()
        if self.window is None:
            raise BenchError("DOSBox has no window (ended?)")
        self.xdo("windowfocus", "--sync", self.window, check=False)

    # -- the screen ---------------------------------------------------------------------------

    def screenshot(self):
        if self.window is None:
            self.find_window()
        try:
            r = subprocess.run(["import", "-window", self.window, "-depth", "8", "pgm:-"],
                               env=self.env, capture_output=True, timeout=5)
        except subprocess.TimeoutExpired:
            raise BenchError("screenshot timed out")
        if r.returncode != 0:
            raise BenchError("screenshot failed: %s" % r.stderr.decode(errors="replace").strip())
        w, h, pixels = parse_pgm(r.stdout)
        self.last = Screen(w, h, pixels)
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
            if ok and previous is not None and _same_reading(previous, shot):
                return shot
            previous = shot if ok else None
            time.sleep(0.02)
        detail = ""
        if shot is not None and _fonts is not None and (shot.graphics or shot.text_mode):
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

    def at_prompt(self, shot):
        """The echo loop waits for a line: graphics mode with the blinking bar or the prompt."""
        # A frame caught while DOSBox switches modes decodes into unknown cells: not a prompt.
        return shot.graphics and not shot.unknown_cells() and \
            (shot.bar() is not None or shot.find(PROMPT) is not None)

    def end_step(self):
        """Esc at the prompt of the running step, which the bench then no longer presses."""
        n = self.running_step()
        if n is None:
            raise BenchError("no step is running")
        self.keys("Escape")
        self.ended_by_test.add(n)

    def ctl_file(self, name):
        return os.path.join(self.ctl, name)

    def running_step(self):
        """The number of the step whose program runs now, or None between steps."""
        n = None
        for k in range(1, len(self.steps) + 1):
            if os.path.exists(self.ctl_file("STEP%d.TXT" % k)):
                n = k
        if n is None or os.path.exists(self.ctl_file("RC%d.TXT" % n)):
            return None
        return n

    def finish(self, timeout=90, actions=None):
        """Lets every remaining step run to its end, pressing Esc once in each step that waits at
        the prompt (so that no Esc is ever left over in the keyboard buffer for a later step).
        actions: {step number: fn(session)}, called once when that step has started (to answer
        the question, press the key the program waits for ...)."""
        actions = dict(actions or {})
        deadline = time.time() + timeout
        if self.window is None and self.proc.poll() is None:
            try:
                self.find_window(timeout=10)
            except BenchError:
                pass
        escaped = set(self.ended_by_test)
        seen = {}
        while self.proc.poll() is None:
            if time.time() > deadline:
                raise BenchError("session did not end within %d s" % timeout)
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
                # A frame of the step before could still be on its way to the window.
                if shot is not None and time.time() - seen[n] > 0.05 and self.at_prompt(shot) \
                        and self.running_step() == n:
                    self.keys("Escape")
                    escaped.add(n)
            time.sleep(0.03)
        self.ended_by_test |= escaped
        self.elapsed = time.time() - self.started
        if not os.path.exists(self.ctl_file("DONE.TXT")):
            raise BenchError("batch did not reach its end; DOSBox log:\n" + self.dosbox_log())

    def dosbox_log(self):
        self.log.flush()
        with open(self.log.name, "rb") as f:
            return f.read().decode(errors="replace")

    # -- results ------------------------------------------------------------------------------

    def rc(self, n):
        path = os.path.join(self.ctl, "RC%d.TXT" % n)
        if not os.path.exists(path):
            raise BenchError("step %d left no exit code" % n)
        with open(path, "rb") as f:
            return int(f.read().strip() or b"-1")

    def transcript(self, n):
        path = os.path.join(self.ctl, "OUT%d.TXT" % n)
        if not os.path.exists(path):
            raise BenchError("step %d left no transcript" % n)
        with open(path, "rb") as f:
            return f.read()


PROMPT = "Строка, целое, вещественное: "


# ---------------------------------------------------------------------------------------------
# Small helpers for the tests.

def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def differing_offsets(a, b):
    return [i for i in range(min(len(a), len(b))) if a[i] != b[i]]


def expect(cond, message):
    if not cond:
        raise BenchError(message)


def expect_equal(got, want, what):
    if got != want:
        raise BenchError("%s: expected %r, got %r" % (what, want, got))


def infect(mode, path, *args):
    r = subprocess.run([INFECT_TOOL, mode, path] + [str(a) for a in args], capture_output=True,
                       text=True)
    if r.returncode != 0:
        raise BenchError("infect %s failed: %s" % (mode, r.stderr.strip()))
    return r.stdout


def main(cases):
    """Runs the case named on the command line (all when none is named)."""
    require_tools()
    names = sys.argv[1:] or sorted(cases)
    failed = []
    for name in names:
        fn = cases.get(name)
        if fn is None:
            print("no such case: " + name)
            sys.exit(2)
        t = time.time()
        try:
            fn()
            print("ok   %s (%.1f s)" % (name, time.time() - t))
        except Exception as e:
            import traceback
            traceback.print_exc()
            print("FAIL %s: %s" % (name, e))
            failed.append(name)
    sys.exit(1 if failed else 0)


def collect(module_globals):
    return {k[len("case_"):]: v for k, v in module_globals.items()
            if k.startswith("case_") and callable(v)}
