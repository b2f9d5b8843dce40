"""The program built and started as users do it: typed as a name found through PATH in another
folder; in the DOSBox window that scripts/run-demo.sh opens (Russian legible in text mode, keys as
the US layout sends them, nothing left behind in the temp folder); built the README's way with
CMake's Makefile generator and then driven by the scripts in that build folder; the dependency
installer run by a user who is not root and has no sudo.

Each case in CASES is one CTest test (python3 test_paths.py NAME)."""

import os
import shutil
import socket
import subprocess
import time

import dosbench as db
from dosbench import Step, expect, expect_equal
from dosbench import procs

SEPARATOR = b"-" * 52
PROMPT = db.cp866(db.PROMPT)
REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def report(message):
    """What the driver writes in graphics mode, up to the prompt that Esc answers."""
    return db.cp866(message) + b"\r\n" + SEPARATOR + b"\r\n\r\n" + PROMPT


def case_started_through_path_in_another_folder():
    # DEMO typed in D:\WORK, found through PATH in D:\PROG: the driver file beside the program
    # is used, and the record goes into the program found, not into the current folder.
    with db.Bench("path") as bench:
        root = bench.folder("d")
        prog = bench.drive(subdir="PROG")
        os.makedirs(os.path.join(root, "WORK"))
        pristine = db.read(os.path.join(prog, "DEMO.EXE"))
        s = bench.run([Step("SET PATH=D:\\PROG"),
                       Step("DEMO", cwd="D:\\WORK", stdout=True),
                       Step("DEMO /NOANTI", cwd="D:\\WORK", stdout=True)])
        expect_equal(s.transcript(2), report("Установлена защита файла (Первый запуск)"),
                     "transcript of the start through PATH")
        expect_equal(s.transcript(3), report("Контроль блокирован ключом /NOANTI"),
                     "transcript of the second start through PATH")
        for n in (2, 3):
            expect_equal(s.rc(n), 0, "exit code of step %d" % n)
        expect(db.read(os.path.join(prog, "DEMO.EXE")) != pristine, "the program found was not installed")
        expect_equal(sorted(os.listdir(os.path.join(root, "WORK"))), [], "files in the current folder")


# Cyrillic letters drawn like Latin ones in any CP866 screen font, and their Latin twins: under
# the display's CP437 font the same codes show accented Latin letters and box pieces instead.
CYRILLIC_TWINS = "АВЕКМНОРСТХаеорсух"
LATIN_TWINS = "ABEKMHOPCTXaeopcyx"
CYRILLIC_OTHERS = "БДЖИЛПФЦШЯ"
US_KEYS = "[];',./=-`"
COMMAND = "C:\\>ECHO "

def child_env(**extra):
    """The environment for a script the user starts: none of CTest's bench variables."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("E2E_")}
    env.update(extra)
    return env


class ScriptWindow:
    """The DOSBox window of a script (bash, with DOSBox its child) as procs.Window drives it."""

    def __init__(self, script):
        self.script = script
        self.pid = None

    def poll(self):
        return self.script.poll()

    def find_dosbox(self, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline and self.script.poll() is None:
            r = subprocess.run(["pgrep", "-P", str(self.script.pid), "dosbox"],
                               capture_output=True, text=True)
            if r.stdout.split():
                self.pid = int(r.stdout.split()[0])
                return
            time.sleep(0.05)
        raise db.BenchError("the script started no DOSBox")


def wait_screen(win, predicate, what, timeout=30):
    deadline = time.time() + timeout
    shot = None
    while time.time() < deadline:
        shot = db.Screen(*db.parse_pgm(win.capture()))
        if shot.kind in ("text", "graphics") and predicate(shot):
            return shot
        time.sleep(0.1)
    raise db.BenchError("timed out waiting for %s; last screen:\n%s"
                        % (what, shot.text() if shot and shot.kind in ("text", "graphics") else "none"))


def distance(a, b):
    """Pixels that differ between two text-mode glyphs."""
    return sum(bin(x ^ y).count("1") for x, y in zip(a, b))


def lit(glyph):
    return sum(bin(x).count("1") for x in glyph)


def echoed_row(shot, length):
    """The row that repeats, from its first column, the length cells typed behind ECHO on the
    row above it (the command line); None while there is none."""
    shift = len(COMMAND)
    for row in range(2, 26):
        here = [shot.cell_bitmap(row, 1 + i, "text") for i in range(length)]
        above = [shot.cell_bitmap(row - 1, shift + 1 + i, "text") for i in range(length)]
        if here == above and sum(1 for g in here if any(g)) > length // 2:
            return row
    return None


def case_run_script_window_has_a_russian_text_font_and_us_keys():
    with db.Bench("window") as bench:
        tmp = bench.folder("tmp")
        # The window's sound is wanted (the alarm's bell), and a sound client keeps a runtime
        # folder: without XDG_RUNTIME_DIR, and on a fresh machine without ~/.config/pulse, it
        # makes one in TMPDIR (pulse-XXXXXXXX). The child gets a runtime folder of its own, so
        # the temp folder shows only what the script itself leaves there.
        runtime = bench.folder("runtime")
        os.chmod(runtime, 0o700)
        env = child_env(DISPLAY=bench.x.display, TMPDIR=tmp, XDG_RUNTIME_DIR=runtime,
                        BUILD=os.path.dirname(db.BUILD_DOS))
        script = subprocess.Popen(["bash", os.path.join(REPO, "scripts", "run-demo.sh")], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  start_new_session=True)
        try:
            child = ScriptWindow(script)
            child.find_dosbox()
            win = procs.Window(child, env, "DOSBox")
            win.find()
            # Only the letters: the code page's 8x8 font also redraws the punctuation below 128,
            # which the bench learnt without it.
            wait_screen(win, lambda sh: sh.graphics and sh.find("вещественное") is not None, "the prompt")
            win.keys("Escape")
            wait_screen(win, lambda sh: sh.text_mode, "text mode after the program")
            # The window's folder holds the test infector beside the program, as the release does.
            folders = [os.path.join(tmp, d) for d in os.listdir(tmp)]
            expect_equal(len(folders), 1, "scratch folders of run-demo.sh")
            expect({"DEMO.EXE", "CGA.BGI", "INFECT.EXE"} <= set(os.listdir(folders[0])),
                   "files in the window's folder: %s" % os.listdir(folders[0]))
            # At the DOS prompt, after the program's own mode sets: Cyrillic by its codes, Latin
            # letters and punctuation by their keys, then the punctuation by its codes. The font
            # is read off this screen itself (no glyphs learnt beforehand match this code page).
            win.type(COMMAND[4:])
            for code in db.cp866(CYRILLIC_TWINS):
                win.alt_code(code)
            win.type(" " + LATIN_TWINS[:12])
            win.type(LATIN_TWINS[12:] + " ")
            for code in db.cp866(CYRILLIC_OTHERS):
                win.alt_code(code)
            win.type(" " + US_KEYS)
            win.type(" ")
            for code in db.cp866(US_KEYS):
                win.alt_code(code)
            win.keys("Return")
            line = CYRILLIC_TWINS + " " + LATIN_TWINS + " " + CYRILLIC_OTHERS + " " + US_KEYS + " " + US_KEYS
            shot = wait_screen(win, lambda sh: echoed_row(sh, len(line)) is not None, "the echoed line")
            out = echoed_row(shot, len(line))
            shot.save_png(os.path.join(bench.root, "text-mode.png"))

            def cells(start, count):
                return [shot.cell_bitmap(out, start + i, "text") for i in range(count)]

            twins = len(CYRILLIC_TWINS)
            cyrillic = cells(1, twins)
            latin = cells(twins + 2, twins)
            # The designs differ a little (DOSBox's CP866 А is not quite its A, е not its e): a
            # letter must differ from its twin in fewer than half as many pixels as the twin
            # lights. The CP437 glyphs at these codes differ from them in 64% or more.
            unlike = [c for c, a, b in zip(CYRILLIC_TWINS, cyrillic, latin) if 2 * distance(a, b) >= lit(b)]
            expect(not unlike, "Cyrillic letters not drawn like their Latin twins: " + "".join(unlike))
            others = cells(2 * twins + 3, len(CYRILLIC_OTHERS))
            glyphs = cyrillic + others
            expect(all(any(g) for g in glyphs), "a blank Cyrillic letter")
            expect_equal(len(set(glyphs)), len(glyphs), "distinct glyphs of distinct Cyrillic letters")
            keys_at = 2 * twins + len(CYRILLIC_OTHERS) + 4
            expect_equal(cells(keys_at, len(US_KEYS)), cells(keys_at + len(US_KEYS) + 1, len(US_KEYS)),
                         "punctuation typed by its keys against the same by its codes")
            win.type("EXIT")
            win.keys("Return")
            script.wait(20)
        finally:
            if script.poll() is None:
                procs.stop_group(script)
        expect_equal(script.returncode, 0, "exit code of run-demo.sh")
        expect_equal(os.listdir(tmp), [], "what run-demo.sh left in the temp folder")


def source_copy(target):
    """The checkout's files (as git lists them, untracked ones too) in target, times kept, with
    the installed npm packages linked in so that the web edition is part of the default build."""
    listed = subprocess.run(["git", "-C", REPO, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True)
    if listed.returncode != 0:
        raise db.BenchError("git ls-files failed: %s" % listed.stderr.decode(errors="replace"))
    for name in filter(None, listed.stdout.decode().split("\0")):
        source = os.path.join(REPO, name)
        if not os.path.isfile(source):
            continue  # deleted in the work tree
        os.makedirs(os.path.dirname(os.path.join(target, name)), exist_ok=True)
        shutil.copy2(source, os.path.join(target, name))
    # The link must never meet npm ci (it would empty the checkout's own folder through it):
    # only an installed folder is linked, and the copy's lock file is dated as that install,
    # which install-deps.sh takes as up to date.
    modules = os.path.join(REPO, "web", "node_modules")
    installed = os.path.join(modules, ".package-lock.json")
    if not os.path.isfile(installed):
        return False
    os.symlink(modules, os.path.join(target, "web", "node_modules"))
    # A minute older, not the same time: a float's rounding could make the copy's lock file a
    # few nanoseconds newer than the install, and npm ci would then empty the real folder.
    stamp = os.stat(installed).st_mtime - 60
    os.utime(os.path.join(target, "web", "package-lock.json"), (stamp, stamp))
    return True


def run(argv, cwd, env, timeout=600):
    r = subprocess.run(argv, cwd=cwd, env=env, capture_output=True, text=True, timeout=timeout)
    return r.returncode, r.stdout, r.stderr


def unused_display():
    for n in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise db.BenchError("no unused display number")


def case_makefile_build_then_the_scripts():
    with db.Bench("makefiles") as bench:
        src = bench.folder("src")
        web = source_copy(src)
        env = child_env()
        jobs = "4"
        configure = ["cmake", "-S", ".", "-B", "build", "-G", "Unix Makefiles", "-DBUILD_TESTING=OFF"]
        for what, argv in [("configure", configure),
                           ("build", ["cmake", "--build", "build", "-j", jobs]),
                           ("second build", ["cmake", "--build", "build", "-j", jobs]),
                           ("install", ["cmake", "--install", "build", "--prefix", bench.folder("inst")])]:
            rc, out, err = run(argv, src, env)
            expect_equal(rc, 0, "%s with Makefiles:\n%s%s" % (what, out[-3000:], err[-3000:]))
        if web:
            for name in ("index.html", "DEMO.EXE", "CGA.BGI", "wdosbox.wasm", "FLOPPY.IMG"):
                expect(os.path.isfile(os.path.join(src, "build", "web", name)), "build/web/" + name)
        # The scripts in the folder the README's build made: a display named but not there falls
        # back to the headless session, which needs the screen-reading programs of the bench.
        rc, out, err = run(["scripts/run.sh"], src, child_env(DISPLAY=unused_display()))
        expect_equal(rc, 0, "run.sh in a Makefile build:\n%s%s" % (out[-3000:], err[-3000:]))
        said = [line for line in (out + err).splitlines() if "no X server" in line]
        expect_equal(len(said), 1, "lines about the missing X server:\n" + out + err)
        expect(os.path.isfile(os.path.join(src, "build", "demo-session", "3-echo.png")),
               "no screenshot from the headless session:\n" + out + err)
        with open(os.path.join(src, "build", "CMakeCache.txt")) as f:
            expect("CMAKE_GENERATOR:INTERNAL=Unix Makefiles" in f.read(), "the build folder's generator changed")
        if not web:
            print("web/node_modules is missing: run.sh --web on a port in use not tried")
            return
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen(1)
            port = taken.getsockname()[1]
            rc, out, err = run(["scripts/run.sh", "--web"], src, child_env(WEB_PORT=str(port)), timeout=120)
        expect_equal(rc, 1, "run.sh --web on a port in use:\n" + out + err)
        expect("Traceback" not in err, "a traceback:\n" + err)
        expect_equal([line for line in err.splitlines() if line.strip()][-1:],
                     ["run.sh --web: cannot serve on 127.0.0.1:%d (Address already in use); "
                      "set WEB_PORT to a free port" % port], "what run.sh --web said")


def case_install_deps_without_root_or_sudo():
    # A user who is neither root nor has sudo, on a machine where packages are missing: the
    # installer says what is missing and how to install it, and fails with its own code.
    if os.getuid() != 0 or shutil.which("setpriv") is None:
        db.skip("needs root and setpriv to start the installer as another user")
    with db.Bench("nosudo") as bench:
        tools = bench.folder("bin")
        for tool in ("bash", "dirname", "grep", "id", "env"):
            os.symlink(shutil.which(tool), os.path.join(tools, tool))
        with open(os.path.join(tools, "dpkg-query"), "w") as f:
            f.write("#!%s\nexit 1\n" % shutil.which("bash"))  # nothing is installed
        os.chmod(os.path.join(tools, "dpkg-query"), 0o755)
        # A copy of the script where that user can read it (the checkout may be private).
        script = os.path.join(bench.folder("scripts"), "install-deps.sh")
        shutil.copyfile(os.path.join(REPO, "scripts", "install-deps.sh"), script)
        for path in (bench.root, tools, os.path.dirname(script), script):
            os.chmod(path, 0o755)
        r = subprocess.run([shutil.which("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups",
                            os.path.join(tools, "bash"), script, "dist"], env={"PATH": tools},
                           capture_output=True, text=True, timeout=60)
        expect_equal(r.returncode, 3, "exit code without root or sudo:\n" + r.stdout + r.stderr)
        expect("not found" not in r.stderr, "a missing command:\n" + r.stderr)
        for package in ("g++", "cmake", "zip"):
            expect(package in r.stderr, "%s not named:\n%s" % (package, r.stderr))
        expect("apt-get install --no-install-recommends g++ binutils cmake ninja-build zip" in r.stderr,
               "no command that would install them:\n" + r.stderr)


CASES = [
    case_started_through_path_in_another_folder,
    case_run_script_window_has_a_russian_text_font_and_us_keys,
    case_makefile_build_then_the_scripts,
    case_install_deps_without_root_or_sudo,
]

if __name__ == "__main__":
    db.main(CASES, globals())
