"""DEMO.EXE under disk faults and power cuts, on FreeDOS in QEMU (faultbench.py).

I/O errors on the sectors of DEMO.EXE, of the copy, of the FAT and of the root directory, at
installation, at a clean start, during the copy and during the repair, on floppy B: (write
errors) and on IDE disk C: (reads and writes, and reads while DOS loads the program, answered
Abort, Retry, Ignore or Fail); a disk too full for the copy; a full root directory. Power cuts:
every prefix of a run's recorded writes as the disk, then the program started again.

Every case and every state is judged the same way: nothing lost (a complete infected or
repaired file is on the disk, as DEMO.EXE or as the copy, and an earlier complete copy is still
there or replaced by a complete one), the status line true for the disk the run leaves, and no
critical-error question from the program's own I/O. Each CTest test prints its counts.

Each case in CASES is one CTest test (label faults); they skip where ../shared/freedos is
missing."""

import os
import tempfile
import time

import faultbench as fb
import qemubench as qb
import test_guard as tg
from dosbench import checks
from dosbench.base import BenchError, cp866
from dosbench.batch import Step

OVERLAY = bytes((i * 7 + 3) & 0xFF for i in range(4096))  # data behind the load image
SESSION_TIMEOUT = 25  # s: a damaged program may hang the machine; a sound run takes 2-4 s


def status_of(transcript):
    """The value whose status line the run wrote (at the start of a line), or None. Other lines
    (the alarm, a line of the test virus) may stand around it."""
    lines = (transcript or b"").replace(b"\r", b"").split(b"\n")
    for value, text in tg.MESSAGES.items():
        if cp866(text) in lines:
            return value
    return None


# ---------------------------------------------------------------------------------------------
# The program's versions: as built, installed, infected; plain and with an overlay.

class Program:
    def __init__(self, pristine, installed):
        self.pristine = pristine
        self.installed = installed
        self.infected = infected_bytes(installed)
        # The restored header in front of the virus's tail: the repair before its cut.
        self.uncut = installed + self.infected[len(installed):]

    def kind(self, data):
        """What a DEMO.EXE holds: original, installed, infected, uncut, damaged or missing."""
        if data is None:
            return "missing"
        for name in ("pristine", "installed", "infected", "uncut"):
            if data == getattr(self, name):
                return "original" if name == "pristine" else name
        # The restored program with part of the virus's tail still behind it: FreeDOS writes a
        # cut's shorter cluster chain before the directory entry's length, so a cut between the
        # two leaves the file as long as its clusters. The loader reads only the image the
        # header describes, so it runs as installed.
        if len(data) > len(self.installed) and data.startswith(self.installed):
            return "uncut"
        if installed_record(self.pristine, data):
            return "installed"
        return "damaged"


def installed_record(pristine, data):
    """Whether data is pristine with one valid protection record written in (any mask)."""
    if len(data) != len(pristine):
        return False
    changed = checks.differing_offsets(pristine, data)
    if not changed or changed[-1] - changed[0] >= 35:
        return False
    try:
        tg.find_record(pristine, data)
        return True
    except BenchError:
        return False


def infected_bytes(data, how=("append",)):
    fd, path = tempfile.mkstemp(prefix="faults-", suffix=".exe")  # cases run in threads
    os.close(fd)
    checks.write(path, data)
    try:
        checks.infect(how[0], path, *how[1:])
        return checks.read(path)
    finally:
        os.remove(path)


_programs = {}


def programs():
    """{"plain": Program, "overlay": Program}, installed once by real first starts."""
    if not _programs:
        pristine = qb.db.built("DEMO.EXE")
        with qb.FreeDosBench("faults-install") as bench:
            bench.put_demo()
            bench.put_demo("O")
            bench.b.put("O\\DEMO.EXE", pristine + OVERLAY)
            s = bench.run([Step("DEMO.EXE", cwd="B:\\", stdout=True),
                           Step("DEMO.EXE", cwd="B:\\O", stdout=True)])
            for n in (1, 2):
                if status_of(s.transcript(n)) != 1:
                    raise BenchError("installation %d: %r" % (n, s.transcript(n)))
            _programs["plain"] = Program(pristine, bench.b.get("DEMO.EXE"))
            _programs["overlay"] = Program(pristine + OVERLAY, bench.b.get("O\\DEMO.EXE"))
    return _programs


# ---------------------------------------------------------------------------------------------
# The judge.

class Verdict:
    def __init__(self):
        self.cases = self.states = 0
        self.losses = []
        self.false_reports = []
        self.prompts = []
        self.hangs = []
        self.damaged = []
        self.bench_errors = []
        self.partial_hangs = []  # no fault of the program's: reported, not failed
        self.more_load_answers = []  # DOS's further load questions, answered alike: reported

    def add(self, name, outcome):
        if isinstance(outcome, Exception):
            self.bench_errors.append("%s: %s" % (name, outcome))
            return
        for kind, text in outcome:
            getattr(self, kind).append("%s: %s" % (name, text))

    def report(self, title):
        print("%s: cases tried %d, states replayed %d, losses %d, false reports %d, "
              "critical-error prompts %d, hangs %d, damaged programs beside a copy %d, "
              "bench errors %d; hangs of a partly loaded program that changed nothing %d"
              % (title, self.cases, self.states, len(self.losses), len(self.false_reports),
                 len(self.prompts), len(self.hangs), len(self.damaged), len(self.bench_errors),
                 len(self.partial_hangs)))
        kinds = (("losses", "loss"), ("false_reports", "false report"), ("prompts", "prompt"),
                 ("hangs", "hang"), ("damaged", "damaged"), ("bench_errors", "bench error"))
        if self.more_load_answers:
            print("  DOS asked more load questions than the case foresaw, answered alike: %s"
                  % ", ".join(self.more_load_answers))
        for kind, label in kinds + (("partial_hangs", "partly loaded, hung"),):
            for line in getattr(self, kind):
                print("  %s: %s" % (label, line))
        if any(getattr(self, kind) for kind, _ in kinds):
            raise BenchError("%s: not every case and state was sound (see above)" % title)


def disk_files(disk):
    """Every file in the root folder as the disk holds it, by name (None: unreadable, a file
    whose clusters were freed for instance); DEMO.EXE and DEMO.VIR always among them (None:
    absent)."""
    files = {"DEMO.EXE": None, "DEMO.VIR": None}
    out = qb.mtools("mdir", "-a", "-b", "-i", disk.image, "::/").decode(errors="replace")
    for line in out.split():
        if line.endswith("/"):
            continue  # a folder
        name = line.rsplit("/", 1)[-1].upper()
        try:
            files[name] = disk.get(name)
        except BenchError:
            files[name] = None
    return files


def made_files(before, after):
    """The files of after that were not on the disk before: the ones the run made."""
    return {name: data for name, data in after.items() if name not in before}


def copies_of(prog, before, after):
    """The names of files the run made that hold a complete copy of the infected program (its
    temporary name, or one DOS made up)."""
    return [name for name, data in made_files(before, after).items() if data == prog.infected]


def users_files(disk):
    """The files of a disk that are the user's: all but the program and its copy."""
    return {name: data for name, data in disk.items() if name not in ("DEMO.EXE", "DEMO.VIR")}


def losses(prog, start, after, old_copy=None, users=None):
    """What the disk after has lost of the start's program (start: the kind it began with), of an
    earlier complete copy, and of the user's files (users: as they were before any run)."""
    exe = prog.kind(after["DEMO.EXE"])
    copy = after["DEMO.VIR"]
    whole_copy = any(data == prog.infected for name, data in after.items() if name != "DEMO.EXE")
    found = []
    keep = {"original": ("original", "installed"), "installed": ("installed",),
            "uncut": ("uncut", "installed"),
            "infected": ("infected", "installed", "uncut"), "damaged": ()}[start]
    if exe not in keep and not (start in ("infected", "damaged") and whole_copy):
        found.append(("losses", "DEMO.EXE %s, no complete copy (began %s)" % (exe, start)))
    elif exe == "damaged" and start != "damaged":
        # Nothing lost while the copy is whole, but the repair promises a DEMO.EXE that still
        # runs: the infected one, or one that starts with its own header.
        found.append(("damaged", "DEMO.EXE damaged beside a complete copy (began %s)" % start))
    # The earlier copy stays until a complete one has taken its place, under DEMO.VIR or the
    # name the new one was written under.
    if old_copy is not None and copy != old_copy and not whole_copy:
        found.append(("losses", "the earlier copy is gone: DEMO.VIR %s"
                      % ("absent" if copy is None else "of %d bytes" % len(copy))))
    for name, data in (users or {}).items():
        if after.get(name) != data:
            found.append(("losses", "the user's %s %s" % (
                name, "gone" if name not in after else "changed")))
    return found


def copy_note(transcript):
    """What the run said about the copy: ("none",), ("kept", name) or None."""
    if tg.NO_COPY in (transcript or b""):
        return ("none",)
    kept = cp866(tg.KEPT_AS)
    for line in (transcript or b"").split(b"\r\n"):
        if line.startswith(kept):
            return ("kept", line[len(kept):].decode("cp866").rsplit("\\", 1)[-1].upper())
    return None


def truth(prog, start, before, after, status, transcript, nocopy, write_error=False):
    """Whether the status line, and the line about the copy, claim only what the disk after
    holds. write_error: a write was refused (a transient error): DOS may write its buffer later
    all the same."""
    exe_bytes = after["DEMO.EXE"]
    exe = prog.kind(exe_bytes)
    unchanged = exe_bytes == before["DEMO.EXE"]
    note = copy_note(transcript)
    copies = copies_of(prog, before, after)  # left under a name of the run's own
    copied = after["DEMO.VIR"] == prog.infected
    if note is None:
        copy_ok = nocopy or (copied and not copies) or status not in (-1, -2, -4, -6, -10)
    elif note[0] == "none":
        # Nothing of this run's: DEMO.VIR may still hold an identical copy of an earlier run's.
        copy_ok = not copies and (not copied or after["DEMO.VIR"] == before["DEMO.VIR"])
    else:
        copy_ok = copies == [note[1]]
    if status is None:
        # No claim: the program did not run, or said only that the graphics mode failed.
        ok = unchanged or tg.GRAPHICS_FAILURE in (transcript or b"")
    elif status == 1:
        ok = start != "infected" and exe == "installed"
    elif status == 0:
        ok = start in ("installed", "uncut") and exe in ("installed", "uncut")
    elif status in (-1, -2):
        ok = start in ("infected", "uncut") and exe == "installed"
    elif status == -5:
        # The record's write or its commit was refused. DOS writes the record's sector and
        # the directory entry apart, so the record may be on the medium although the commit
        # failed (the entry's refusal): no contradiction, the next start finds it and says so.
        ok = start == "original" and exe in ("original", "installed")
    elif status == -6:
        # A write error did happen; when DOS wrote the refused buffer later, the disk ends
        # repaired all the same.
        ok = start in ("infected", "uncut") and (
            exe in ("infected", "uncut") or (write_error and exe == "installed"))
    elif status in (-7, -9, -10):
        ok = unchanged
    else:
        ok = False
    if ok and copy_ok:
        return []
    shown = "no status line" if status is None else "status %d" % status
    copy = after["DEMO.VIR"]
    copy = "complete" if copied else "absent" if copy is None else "of %d bytes" % len(copy)
    said = {None: "", ("none",): ", said no copy"}.get(note, ", said kept as %s" % (note or ("", ""))[-1])
    return [("false_reports", "%s, DEMO.EXE %s (began %s), DEMO.VIR %s, copies made %s%s"
             % (shown, exe, start, copy, copies, said))]


# ---------------------------------------------------------------------------------------------
# One run of the program on a prepared disk.

class Run:
    """The program started once (args) on the bench's data disk; answers: keys for the
    critical-error questions DOS asks while it loads the program."""

    def __init__(self, bench, args, answers=()):
        self.bench = bench
        self.args = args
        self.answers = list(answers)
        self.more_answers = 0  # load questions beyond the case's answers, answered alike
        self.failed_ops = 0
        self.outcome = []
        self.transcript = None
        self.status = None

    def questions(self, shot):
        """How many critical-error questions the text screen shows."""
        return shot.text().count("bort, ") if shot is not None and shot.text_mode else 0

    def note_faults(self, s):
        try:
            stats = [d["stats"] for d in s.qmp.call("query-blockstats")]
            self.failed_ops = sum(st["failed_rd_operations"] + st["failed_wr_operations"]
                                  for st in stats)
        except (BenchError, OSError):
            pass

    def look(self, s):
        def look(shot):
            self.note_faults(s)
            # The questions of the load stay on the screen until the program clears it. How
            # often DOS asks while it loads depends on how it splits its reads of the file, that
            # is on the program's size: a case that answers the load's questions answers every
            # further one as it answered the last (counted). Any other question is the program's
            # own I/O reaching the user.
            asked = self.questions(shot)
            if asked > len(self.answers) + self.more_answers and self.answers:
                self.more_answers += 1
                s.type(self.answers[-1])
            elif asked > len(self.answers) + self.more_answers:
                raise BenchError("a critical-error prompt on the screen:\n" + shot.text())
        return look

    def answer_load_questions(self, s):
        for n, key in enumerate(self.answers, 1):
            deadline = time.time() + 20
            while self.questions(s.screenshot()) < n:
                if time.time() > deadline or s.proc.poll() is not None:
                    raise BenchError("DOS asked no critical-error question %d" % n)
                time.sleep(0.05)
            self.note_faults(s)
            s.type(key)

    def go(self):
        step = Step(("DEMO.EXE " + self.args).strip(), cwd=self.bench.drive + "\\", stdout=True)
        with self.bench.session([step]) as s:
            try:
                s.wait_step(1)
                self.answer_load_questions(s)
                s.run_steps(SESSION_TIMEOUT, look=self.look(s))
            except BenchError as e:
                lines = [line for line in str(e).splitlines() if line.strip()]
                kind = "prompts" if "critical-error prompt" in str(e) else "hangs"
                if kind == "hangs":
                    lines[1:] = screen_lines(s)
                text = " / ".join(lines[:1] + lines[1:][-4:])
                self.outcome.append((kind, text))
                s.kill()
        if not self.outcome:
            self.transcript = s.transcript(1)
            self.status = status_of(self.transcript)
        return self


def screen_lines(s):
    """The last lines of what the machine shows, for the report of a hang."""
    try:
        shot = s.screenshot()
        text = shot.text() if shot.text_mode or shot.graphics else "(%s screen)" % shot.kind
    except (BenchError, OSError) as e:
        text = "(no screen: %s)" % e
    return [line for line in text.splitlines() if line.strip()]


def judge(prog, start, before, run, old_copy=None, nocopy=False, users=None, write_error=False):
    """users: the user's files as they were before any run (default: before's); write_error: the
    case refuses writes only for a while."""
    after = disk_files(run.bench.b)
    found = list(run.outcome)
    found += losses(prog, start, after, old_copy, users_files(before) if users is None else users)
    if not any(kind in ("prompts", "hangs") for kind, _ in found):
        found += truth(prog, start, before, after, run.status, run.transcript, nocopy,
                       write_error)
    return found, after


# ---------------------------------------------------------------------------------------------
# I/O errors.

class Case:
    """One I/O error case. start: the DEMO.EXE it begins with (original, installed, infected);
    target: whose sectors fail (exe, header, record, copy, fat, root; None: no fault); kind:
    read or write; times: a transient error, the first that many requests fail; after_load: armed only once DOS has loaded the
    program; fill: "disk" (too few free clusters for the copy) or "root" (no free entry);
    answers: keys for DOS's questions while it loads; old_copy: an earlier complete copy;
    users: the user's own files beside the program (USERS_FILES); sectors: the sectors that fail
    when target is "given"; after_writes: armed only once that many write requests have
    passed."""

    def __init__(self, name, start, args="", target=None, kind="write", times=0,
                 after_load=False, fill=None, answers=(), old_copy=False, program="plain",
                 meets=True, users=False, sectors=(), after_writes=0):
        self.__dict__.update(locals())
        del self.__dict__["self"]

    def failing_sectors(self, bench, prog):
        if self.target == "given":
            return list(self.sectors)
        lay = bench.layout()
        exe = lay.file_sectors("DEMO.EXE")
        if self.target == "exe":
            return exe
        if self.target == "header":
            return exe[:1]
        if self.target == "record":
            offset, _ = tg.find_record(prog.pristine, prog.installed)
            return sorted(set(exe[offset // fb.SECTOR:(offset + 34) // fb.SECTOR + 1]))
        if self.target == "copy":
            return lay.free_sectors(len(prog.infected) // fb.SECTOR + 8)
        return {"fat": lay.fat, "root": lay.root}[self.target]

    def prepare(self, bench, prog):
        data = {"original": prog.pristine, "installed": prog.installed,
                "infected": prog.infected}[self.start]
        bench.put_demo(demo=False)
        bench.b.put("DEMO.EXE", data)
        old = None
        if self.old_copy:
            old = infected_bytes(prog.installed, ("tail", 3000))
            bench.b.put("DEMO.VIR", old)
        if self.users:
            put_users_files(bench)
        if self.fill == "root":
            fill_root(bench)
        elif self.fill == "disk":
            fill_disk(bench, leave=len(prog.infected) // (2 * fb.SECTOR))
        return old

    def run(self):
        prog = programs()[self.program]
        with fb.FaultBench("faults-" + self.name, ide=self.ide) as bench:
            old = self.prepare(bench, prog)
            before = disk_files(bench.b)
            if self.target is not None:
                reads = loaded_read_count(bench) if self.after_load else 0
                bench.rules = fb.error_rules(self.failing_sectors(bench, prog), self.kind,
                                             self.times, reads, self.after_writes)
            run = Run(bench, self.args, self.answers).go()
            found, after = judge(prog, self.start, before, run, old, "/NOCOPY" in self.args,
                                 write_error=self.target is not None and self.kind == "write" and
                                 self.times > 0)
            if run.more_answers:
                found.append(("more_load_answers", "%d" % run.more_answers))
            if self.partly_loaded and after == before:
                # A program DOS started with a sector missing may run into the zeros where its
                # code should be: a hang that changed nothing is all it can do about that.
                found = [("partial_hangs" if kind == "hangs" else kind, text)
                         for kind, text in found]
            # QEMU's floppy keeps no statistics: only the IDE disk shows a fault was met.
            if self.ide and self.target is not None and self.meets and not run.failed_ops and \
                    not found:
                found.append(("bench_errors", "the fault was never met"))
            return found

    @property
    def partly_loaded(self):
        """DOS may start the program with a sector of its image missing (zeros, or the
        user's Ignore or Fail; on FreeDOS also Abort)."""
        return self.kind == "read" and not self.after_load and self.target in ("record", "exe")

    @property
    def ide(self):
        return self.name.startswith("ide_")


def loaded_read_count(bench):
    """The reads of the data disk up to the program's question: boot, the shell and DOS's
    loading of the program (its own first read comes from DOS's buffer)."""
    with bench.session([Step("DEMO.EXE", cwd=bench.drive + "\\")]) as s:
        s.wait_text(tg.QUESTION, graphics=False, timeout=SESSION_TIMEOUT)
        reads = bench.read_count(s)
        s.kill()
    # QEMU reads the disk's first sector once when it sets the disk up (its geometry guess):
    # blkdebug counts that read, the device's statistics do not.
    return reads + 1


# Files of the user's beside the program: one at the copy's temporary name, and some at names of
# the form FreeDOS makes up for a new file (eight letters A to P).
USERS_FILES = {"DEMO.$$$": bytes((i * 13) & 0xFF for i in range(4400)),
               "AAAAAAAA": b"the user's", "PPPPPPPP": b"the user's too", "MAKEUPNM": b"mine"}


def put_users_files(bench):
    for name, data in USERS_FILES.items():
        bench.b.put(name, data)


def fill_root(bench):
    """Every free root entry taken by a small file."""
    lay = bench.layout()
    taken = len(bench.b.names()) + 1  # the label
    folder = os.path.join(bench.root, "fill")
    os.makedirs(folder)
    names = []
    for n in range(len(lay.root) * fb.SECTOR // 32 - taken):
        names.append(os.path.join(folder, "F%d.TXT" % n))
        checks.write(names[-1], b"x")
    qb.mtools("mcopy", "-i", bench.b.image, *names, "::/")


def fill_disk(bench, leave):
    """One file over all free clusters but leave sectors' worth."""
    lay = bench.layout()
    free = len(lay.free_sectors(lay.clusters * lay.per_cluster))
    size = max(0, free - leave) // lay.per_cluster * lay.per_cluster * fb.SECTOR
    path = os.path.join(bench.root, "FILL.DAT")
    with open(path, "wb") as f:
        f.truncate(size)
    qb.mtools("mcopy", "-i", bench.b.image, path, "::/FILL.DAT")


def io_cases(prefix, cases, title):
    verdict = Verdict()
    programs()  # before the threads
    results = fb.run_parallel([c.run for c in cases])
    for case, found in zip(cases, results):
        verdict.cases += 1
        verdict.add(prefix + case.name, found)
    verdict.report(title)


Q = "/NOQUERY"
NC = "/NOQUERY /NOCOPY"

FLOPPY_CASES = [
    Case("install_record", "original", target="record"),
    Case("install_record_once", "original", target="record", times=1),
    Case("install_root", "original", target="root"),
    Case("clean_start_exe", "installed", target="exe", meets=False),
    Case("clean_start_fat_root", "installed", target="root", meets=False),
    Case("copy_data", "infected", Q, target="copy"),
    Case("copy_data_once", "infected", Q, target="copy", times=1),
    Case("copy_data_old_copy", "infected", Q, target="copy", old_copy=True),
    Case("copy_fat", "infected", Q, target="fat"),
    Case("copy_root", "infected", Q, target="root"),
    Case("repair_header", "infected", Q, target="header"),
    Case("repair_header_once", "infected", Q, target="header", times=1),
    Case("repair_header_nocopy", "infected", NC, target="header"),
    Case("repair_exe_nocopy", "infected", NC, target="exe"),
    Case("repair_fat_nocopy_overlay", "infected", NC, target="fat", program="overlay"),
    Case("repair_root_nocopy", "infected", NC, target="root"),
    Case("overlay_repair_header", "infected", Q, target="header", program="overlay"),
    # QEMU's floppy answers a failed read with zeros reported as success: the record reads as
    # never installed. Once only: a floppy that does so on every read (no real drive does; it
    # reports the error) makes DOS write the zeros back around the 35 bytes of the record.
    Case("load_record_zeros_once", "installed", target="record", kind="read", times=1),
    Case("load_record_zeros_once_infected", "infected", Q, target="record", kind="read",
         times=1),
    Case("disk_full", "infected", Q, fill="disk"),
    Case("disk_full_old_copy", "infected", Q, fill="disk", old_copy=True),
    Case("root_full", "infected", Q, fill="root"),
    # The user's own DEMO.$$$ and others beside the program: never touched, by a cure or a
    # fault in it.
    Case("users_files", "infected", Q, users=True, old_copy=True),
    Case("users_files_root", "infected", Q, target="root", users=True, old_copy=True),
    Case("users_files_disk_full", "infected", Q, fill="disk", users=True),
]

IDE_CASES = [
    # DOS loading the program meets the error and asks; the keys are the user's answers.
    Case("ide_load_header_abort", "installed", target="header", kind="read", answers="a"),
    Case("ide_load_header_fail", "installed", target="header", kind="read", answers="f"),
    # DOS reads the header twice while it loads: two questions.
    Case("ide_load_header_ignore", "installed", target="header", kind="read", answers="ii"),
    Case("ide_load_record_abort", "installed", target="record", kind="read", answers="a"),
    Case("ide_load_record_retry_fail", "installed", target="record", kind="read", answers="rf"),
    # The kernel tries a read 5 times before it asks: the sixth, after Retry, succeeds.
    Case("ide_load_record_retry", "installed", target="record", kind="read", times=5,
         answers="r"),
    Case("ide_load_infected_retry", "infected", Q, target="record", kind="read", times=5,
         answers="r"),
    Case("ide_load_record_ignore", "installed", target="record", kind="read", answers="i"),
    Case("ide_load_record_fail", "installed", target="record", kind="read", answers="f"),
    Case("ide_load_first_start_ignore", "original", target="record", kind="read", answers="i"),
    Case("ide_load_first_start_fail", "original", target="record", kind="read", answers="f"),
    Case("ide_load_infected_ignore", "infected", Q, target="record", kind="read", answers="i"),
    Case("ide_load_infected_fail", "infected", Q, target="exe", kind="read", answers="f"),
    Case("ide_load_once", "installed", target="record", kind="read", times=1, meets=False),
    # After the load: the program's own reads and writes.
    Case("ide_copy_reads", "infected", Q, target="exe", kind="read", after_load=True),
    Case("ide_copy_reads_once", "infected", Q, target="exe", kind="read", after_load=True,
         times=1),
    Case("ide_install_record", "original", target="record"),
    Case("ide_clean_start", "installed", target="exe", meets=False),
    Case("ide_copy_data", "infected", Q, target="copy"),
    Case("ide_copy_fat", "infected", Q, target="fat"),
    Case("ide_copy_root", "infected", Q, target="root"),
    Case("ide_repair_header", "infected", Q, target="header"),
    Case("ide_repair_header_nocopy", "infected", NC, target="header"),
    Case("ide_repair_root_nocopy", "infected", NC, target="root"),
    Case("ide_disk_full", "infected", Q, fill="disk"),
    Case("ide_users_files", "infected", Q, users=True, old_copy=True),
]


def second_cure_requests(ide):
    """The write requests of a second cure (an earlier DEMO.VIR there, /NOQUERY) as recorded on
    a disk without faults, and the disk's FAT and root directory sectors."""
    prog = programs()["plain"]
    with fb.FaultBench("record-second-cure", ide=ide) as bench:
        Case("record", "infected", Q, old_copy=True).prepare(bench, prog)
        bench.start_log()
        run = Run(bench, Q).go()
        if run.outcome or run.status != -2:
            raise BenchError("the recorded second cure: %s, status %s" % (run.outcome, run.status))
        lay = bench.layout()
        return fb.logged_requests(bench.log), set(lay.fat) | set(lay.root)


def transient_cases(ide):
    """A transient error (the first five requests fail, so DOS's own retries fail too, then the
    sector takes writes again) on each write of a second cure to the FAT or the root directory:
    the copy's file made and grown, the earlier copy's delete, the rename, the commits, the
    repair's cut."""
    requests, meta = second_cure_requests(ide)
    cases = []
    for k, (sector, count) in enumerate(requests):
        hit = [x for x in range(sector, sector + count) if x in meta]
        if hit:
            cases.append(Case("%ssecond_cure_write_%d_sector_%d" % ("ide_" if ide else "", k, hit[0]),
                              "infected", Q, target="given", sectors=hit[:1], times=5,
                              after_writes=k, old_copy=True))
    return cases


def case_transient_errors_second_cure_floppy():
    io_cases("floppy ", transient_cases(False),
             "transient errors on the FAT and root directory writes of a second cure, floppy B:")


def case_transient_errors_second_cure_ide():
    io_cases("", transient_cases(True),
             "transient errors on the FAT and root directory writes of a second cure, IDE disk C:")


def case_io_errors_floppy():
    io_cases("floppy ", FLOPPY_CASES, "I/O errors on floppy B:")


def case_io_errors_ide():
    io_cases("", IDE_CASES, "I/O errors on IDE disk C:")


# ---------------------------------------------------------------------------------------------
# Power cuts.

class Cut:
    """A run whose writes are recorded, then every disk a cut between two of them leaves."""

    def __init__(self, name, start, args, program="plain", old_copy=False, users=False):
        self.__dict__.update(locals())
        del self.__dict__["self"]

    def record(self):
        prog = programs()[self.program]
        with fb.FaultBench("cut") as bench:
            data = {"original": prog.pristine, "infected": prog.infected}[self.start]
            bench.put_demo(demo=False)
            bench.b.put("DEMO.EXE", data)
            old = infected_bytes(prog.installed, ("tail", 3000)) if self.old_copy else None
            if old is not None:
                bench.b.put("DEMO.VIR", old)
            if self.users:
                put_users_files(bench)
            image = os.path.join(bench.root, "before.img")
            with open(bench.b.path, "rb") as f:
                checks.write(image, f.read())
            before = disk_files(bench.b)
            bench.start_log()
            run = Run(bench, self.args).go()
            found, _ = judge(prog, self.start, before, run, old, "/NOCOPY" in self.args)
            writes = fb.logged_writes(bench.log)
            states = fb.cut_states(image, writes)
        return found, prog, old, states, len(writes), before

    def replay(self, prog, old, k, image, first):
        """The disk after a cut behind write k: nothing lost there, and the next start (which
        repairs without asking) reports the truth and loses nothing."""
        with fb.FaultBench("cut-%d" % k) as bench:
            checks.write(bench.b.path, image)
            before = disk_files(bench.b)
            start = prog.kind(before["DEMO.EXE"])
            # What the recorded run left of its own (a copy's temporary file, whole or not) is no
            # file of the user's.
            users = users_files(first)
            found = losses(prog, self.start, before, old, users)
            if found:
                return found
            run = Run(bench, Q).go()
            more, _ = judge(prog, start, before, run, old, users=users)
            return [(kind, "after the next start: " + text) for kind, text in more]


def power_cuts(cuts, title):
    verdict = Verdict()
    programs()  # before the threads
    recorded = fb.run_parallel([cut.record for cut in cuts])
    jobs, names = [], []
    for cut, rec in zip(cuts, recorded):
        verdict.cases += 1
        if isinstance(rec, Exception):
            verdict.add(cut.name, rec)
            continue
        found, prog, old, states, count, first = rec
        verdict.add("%s (the run recorded)" % cut.name, found)
        print("%s: %d writes recorded, %d distinct disks" % (cut.name, count, len(states)))
        for k, image in states:
            jobs.append(lambda c=cut, p=prog, o=old, k=k, image=image, f=first:
                        c.replay(p, o, k, image, f))
            names.append("%s, cut after %d writes" % (cut.name, k))
    for name, found in zip(names, fb.run_parallel(jobs)):
        verdict.states += 1
        verdict.add(name, found)
    verdict.report(title)


def case_power_cut_first_start():
    power_cuts([Cut("first start", "original", "")], "power cuts at the first start")


def case_power_cut_repair():
    power_cuts([Cut("repair with the copy", "infected", Q),
                Cut("repair replacing an earlier copy", "infected", Q, old_copy=True),
                Cut("repair beside the user's DEMO.$$$", "infected", Q, old_copy=True,
                    users=True)],
               "power cuts in the repair")


def case_power_cut_repair_nocopy():
    power_cuts([Cut("repair with /NOCOPY", "infected", NC)], "power cuts in the repair, /NOCOPY")


def case_power_cut_overlay():
    power_cuts([Cut("repair of a program with an overlay", "infected", Q, program="overlay")],
               "power cuts in the repair of a program with an overlay")


CASES = [
    case_io_errors_floppy,
    case_io_errors_ide,
    case_transient_errors_second_cure_floppy,
    case_transient_errors_second_cure_ide,
    case_power_cut_first_start,
    case_power_cut_repair,
    case_power_cut_repair_nocopy,
    case_power_cut_overlay,
]

if __name__ == "__main__":
    qb.main(CASES, globals())
