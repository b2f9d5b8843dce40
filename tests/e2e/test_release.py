"""The release package build/dist/DEMO.ZIP, as a DOS user gets it: unpacked with unzip, its
names, encodings, line ends and line lengths checked, then the unpacked files run in DOSBox
through a first start and a clean second (test_freedos.py runs them on FreeDOS too).

Each case in CASES is one CTest test (python3 test_release.py NAME). They skip where the ZIP
was not built (no zip) or unzip is missing."""

import os
import re
import shutil
import subprocess

import dosbench as db
import test_guard as tg
from dosbench import Step, expect, expect_equal

ZIP = os.environ.get("E2E_DIST_ZIP", "")
VERSION = os.environ.get("E2E_VERSION", "")
MEMBERS = ["DEMO.EXE", "CGA.BGI", "INFECT.EXE", "README.TXT", "FILE_ID.DIZ"]
# The FreeDOS package beside it: its name is the package's, its files in the folders that
# FreeDOS's package tools expect.
FREEDOS_ZIP = os.path.join(os.path.dirname(ZIP), "freedos", "DEMO.ZIP")
FREEDOS_FILES = ["APPINFO/DEMO.LSM", "PROGS/DEMO/DEMO.EXE", "PROGS/DEMO/CGA.BGI", "PROGS/DEMO/INFECT.EXE",
                 "DOC/DEMO/README.TXT"]
# What the shipped infector says of a file that is not the program (and exits with 3).
REFUSED = b" is not this program (no protection record of it), left unchanged\r\n"
LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Platforms", "Copying-policy"]
NAME_8_3 = re.compile(r"^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$")


def unpack(folder, archive=ZIP):
    """The ZIP unpacked with unzip into folder; returns the names in the archive, in order."""
    if shutil.which("unzip") is None:
        db.skip("the release test needs unzip (Debian: unzip)")
    if not os.path.exists(archive):
        if archive != ZIP and os.path.exists(ZIP):
            raise db.BenchError("no %s, though the build wrote %s" % (archive, ZIP))
        db.skip("no %s: the build needs zip to write it (Debian: zip)" % archive)
    listed = subprocess.run(["unzip", "-Z1", archive], capture_output=True, text=True, check=True)
    subprocess.run(["unzip", "-q", "-o", archive, "-d", folder], check=True)
    return listed.stdout.split()


def dos_lines(data, what):
    """The lines of a DOS text: every line ends in CR LF, the last one too."""
    expect(data.endswith(b"\r\n"), "%s does not end with CR LF" % what)
    lines = data[:-2].split(b"\r\n")
    bare = [n for n, line in enumerate(lines, 1) if b"\r" in line or b"\n" in line]
    expect(not bare, "%s: a CR or LF alone in lines %s" % (what, bare))
    return lines


def check_readme(data):
    lines = dos_lines(data, "README.TXT")
    try:
        data.decode("utf-8")
        expect(False, "README.TXT is UTF-8, not CP866")
    except UnicodeDecodeError:
        pass
    text = data.decode("cp866")
    long_lines = [(n, len(line)) for n, line in enumerate(lines, 1) if len(line) > 76]
    expect(not long_lines, "README.TXT lines longer than 76 characters: %s" % long_lines)
    # The first screen (what MORE shows first, 23 lines) in both languages: what it is, how to
    # start it, how to try the protection with the shipped infector, and where the rest is.
    first = b"\r\n".join(lines[:23]).decode("cp866")
    for fact in ["DEMO %s - " % VERSION, "Запуск: DEMO", "Start: DEMO", "INFECT append DEMO.EXE",
                 "DEMO.VIR", "MORE < README.TXT"]:
        expect(fact in first, "README.TXT's first 23 lines do not say %r" % fact)
    expect(first.count("INFECT append DEMO.EXE") == 2, "the infection shown in one language only")
    controls = sorted({c for c in data if c < 0x20 and c not in (0x0D, 0x0A)})
    expect(not controls, "README.TXT holds control bytes %s" % controls)
    expect(lines[0].decode("cp866").startswith("DEMO %s " % VERSION), "README.TXT title: %r" % lines[0])
    for fact in ["DOS 3.0", "386", "CGA", "35 байт", "DEMO.VIR", "/NOANTI", "/NOQUERY", "/NOALARM",
                 "/NOCOPY", "/?", "Ins", "Home", "End", "Backspace", "Del", "Enter", "Esc",
                 "Коды выхода", "255", "250", "251", "252", "Ограничения", "English", "Known limits"]:
        expect(fact in text, "README.TXT does not say %r" % fact)


def check_file_id(data):
    lines = dos_lines(data, "FILE_ID.DIZ")
    expect(1 <= len(lines) <= 10, "FILE_ID.DIZ has %d lines" % len(lines))
    wide = [(n, len(line)) for n, line in enumerate(lines, 1) if len(line) > 45]
    expect(not wide, "FILE_ID.DIZ lines wider than 45 characters: %s" % wide)
    odd = sorted({c for line in lines for c in line if not 0x20 <= c <= 0x7E})
    expect(not odd, "FILE_ID.DIZ is not plain ASCII: %s" % odd)
    expect_equal(lines[0], ("DEMO " + VERSION).encode(), "FILE_ID.DIZ's first line")
    expect(any(b"DOS" in line for line in lines[1:]), "FILE_ID.DIZ has no description")


def check_package(folder):
    """Unpacks the ZIP into folder and checks everything in it; returns its files' bytes."""
    names = unpack(folder)
    expect_equal(names, MEMBERS, "names in DEMO.ZIP, in order")
    expect(all(NAME_8_3.match(n) for n in names), "names not 8.3 in upper case: %s" % names)
    expect_equal(sorted(os.listdir(folder)), sorted(MEMBERS), "files unpacked")
    files = {n: db.read(os.path.join(folder, n)) for n in names}
    expect_equal(files["DEMO.EXE"], db.built("DEMO.EXE"), "DEMO.EXE as built, not installed")
    expect_equal(files["CGA.BGI"], db.built("CGA.BGI"), "CGA.BGI as built")
    expect_equal(files["INFECT.EXE"], db.built("INFECT.EXE"), "INFECT.EXE as built")
    check_readme(files["README.TXT"])
    check_file_id(files["FILE_ID.DIZ"])
    return files


def check_lsm(data):
    lines = [line.decode("ascii") for line in dos_lines(data, "APPINFO\\DEMO.LSM")]
    expect_equal((lines[0], lines[-1]), ("Begin3", "End"), "the LSM's first and last lines")
    fields = [tuple(part.strip() for part in line.split(":", 1)) for line in lines[1:-1]]
    expect_equal([f[0] for f in fields], LSM_FIELDS, "the LSM's fields, in order")
    values = dict(fields)
    expect(all(values.values()), "an empty LSM field: %s" % values)
    expect_equal(values["Title"], "DEMO", "Title")
    expect_equal(values["Version"], VERSION, "Version")
    expect(re.match(r"^\d{4}-\d{2}-\d{2}$", values["Entered-date"]), "Entered-date: %r" % values["Entered-date"])


def check_freedos_package(folder):
    """Unpacks the FreeDOS package into folder (as its tools do, into the DOS folder) and checks
    its layout; returns its files' bytes by their path in the package."""
    expect(NAME_8_3.match(os.path.basename(FREEDOS_ZIP).upper()), "package name not 8.3")
    names = unpack(folder, FREEDOS_ZIP)
    files = [n for n in names if not n.endswith("/")]
    expect_equal(sorted(files), sorted(FREEDOS_FILES), "files in the FreeDOS package")
    parts = {part for n in names for part in n.rstrip("/").split("/")}
    expect(all(NAME_8_3.match(p) for p in parts), "names not 8.3 in upper case: %s" % sorted(parts))
    info = subprocess.run(["zipinfo", FREEDOS_ZIP], capture_output=True, text=True, check=True).stdout
    entries = [line for line in info.splitlines() if line[:1] in ("-", "d")]
    expect(all(" fat " in line for line in entries), "not a DOS zip:\n" + info)
    data = {n: db.read(os.path.join(folder, *n.split("/"))) for n in files}
    expect_equal(data["PROGS/DEMO/DEMO.EXE"], db.built("DEMO.EXE"), "DEMO.EXE as built, not installed")
    expect_equal(data["PROGS/DEMO/CGA.BGI"], db.built("CGA.BGI"), "CGA.BGI as built")
    expect_equal(data["PROGS/DEMO/INFECT.EXE"], db.built("INFECT.EXE"), "INFECT.EXE as built")
    check_readme(data["DOC/DEMO/README.TXT"])
    check_lsm(data["APPINFO/DEMO.LSM"])
    return data


def check_installed(pristine, after):
    """The first start changed the 35 bytes of the record and nothing else."""
    expect_equal(len(after), len(pristine), "length after installation")
    offset, _ = tg.find_record(pristine, after)
    outside = [i for i in db.differing_offsets(pristine, after) if not offset <= i < offset + 35]
    expect(not outside, "bytes outside the record changed: %s" % outside)


# ---------------------------------------------------------------------------------------------

def case_package_contents():
    with db.Bench("zip") as bench:
        check_package(bench.folder("unzip"))


def case_unpacked_first_and_second_start():
    with db.Bench("zip-run") as bench:
        d = bench.folder("unzip")
        files = check_package(d)
        s = bench.run([Step("DEMO.EXE", stdout=True), Step("DEMO.EXE", stdout=True),
                       Step("DEMO.EXE /?", stdout=True)], d=d)
        expect_equal(s.transcript(1), tg.report(1), "transcript of the first start")
        expect_equal(s.transcript(2), tg.report(0), "transcript of the second start")
        expect(s.transcript(3).startswith(b"DEMO " + VERSION.encode()), "usage: %r" % s.transcript(3))
        for n in (1, 2, 3):
            expect_equal(s.rc(n), 0, "exit code of step %d" % n)
        check_installed(files["DEMO.EXE"], db.read(os.path.join(d, "DEMO.EXE")))
        expect_equal(sorted(os.listdir(d)), sorted(MEMBERS), "files after the starts")


WORD_NAMES = ["e_magic", "e_cblp", "e_cp", "e_crlc", "e_cparhdr", "e_minalloc", "e_maxalloc", "e_ss",
              "e_sp", "e_csum", "e_ip", "e_cs", "e_lfarlc", "e_ovno"]


def expect_infector_report(transcript, mode, before, after):
    """INFECT.EXE's report: the lengths, then by name each header word that differs, old -> new."""
    changed = [(WORD_NAMES[w], before[2 * w] | before[2 * w + 1] << 8, after[2 * w] | after[2 * w + 1] << 8)
               for w in range(14) if before[2 * w:2 * w + 2] != after[2 * w:2 * w + 2]]
    want = b"%s: %d -> %d bytes\r\n" % (mode.encode(), len(before), len(after))
    want += b"".join(b"  %s %04X -> %04X\r\n" % (name.encode(), old, new) for name, old, new in changed)
    expect_equal(transcript, want, "the infector's report")


def case_unpacked_infect_start_and_cure():
    # As README.TXT says: the first start protects, the shipped INFECT.EXE infects, the next
    # start raises the alarm and cures, keeping the whole infected file as DEMO.VIR. Another
    # program beside it, and the infector itself, are refused and left as they were.
    with db.Bench("zip-infect") as bench:
        d = bench.folder("unzip")
        files = check_package(d)
        other = db.built("FCOPY.EXE")
        db.write(os.path.join(d, "OTHER.EXE"), other)
        s = bench.run([Step("DEMO.EXE", stdout=True),
                       Step("INFECT.EXE append OTHER.EXE", stdout=True),
                       Step("INFECT.EXE word INFECT.EXE e_csum", stdout=True)], d=d)
        expect_equal(s.transcript(1), tg.report(1), "transcript of the first start")
        for n, name in ((2, b"OTHER.EXE"), (3, b"INFECT.EXE")):
            expect_equal(s.transcript(n), b"INFECT: " + name + REFUSED, "refusal of " + name.decode())
            expect_equal(s.rc(n), 3, "exit code of the refusal of " + name.decode())
        expect_equal(db.read(os.path.join(d, "OTHER.EXE")), other, "the other program")
        expect_equal(db.read(os.path.join(d, "INFECT.EXE")), files["INFECT.EXE"], "INFECT.EXE")
        protected = db.read(os.path.join(d, "DEMO.EXE"))
        s = bench.run([Step("INFECT.EXE append DEMO.EXE", stdout=True)], d=d)
        infected = db.read(os.path.join(d, "DEMO.EXE"))
        expect_infector_report(s.transcript(1), "append", protected, infected)
        expect_equal(s.rc(1), 0, "exit code of the infection")
        s = bench.run([Step("DEMO.EXE", stdout=True, stdin=b"y\r\n"), Step("DEMO.EXE", stdout=True)], d=d)
        expect_equal(s.transcript(1), tg.alarm("D:\\DEMO.EXE") + tg.QUESTION + tg.report(-1), "the cure")
        expect_equal(s.transcript(2), tg.report(0), "the start after the cure")
        expect_equal(db.read(os.path.join(d, "DEMO.VIR")), infected, "DEMO.VIR, the whole infected file")
        expect_equal(db.read(os.path.join(d, "DEMO.EXE")), protected, "DEMO.EXE after the cure")


def case_freedos_package_started_through_path():
    # Unpacked into a DOS folder D:\FDOS as FreeDOS's tools install it, then started as DEMO
    # from another folder with the program's folder on PATH.
    with db.Bench("fdpkg") as bench:
        d = bench.folder("d")
        files = check_freedos_package(os.path.join(d, "FDOS"))
        os.makedirs(os.path.join(d, "WORK"))
        s = bench.run([Step("SET PATH=D:\\FDOS\\PROGS\\DEMO"),
                       Step("DEMO", cwd="D:\\WORK", stdout=True),
                       Step("DEMO", cwd="D:\\WORK", stdout=True)], d=d)
        expect_equal(s.transcript(2), tg.report(1), "transcript of the first start through PATH")
        expect_equal(s.transcript(3), tg.report(0), "transcript of the second start through PATH")
        check_installed(files["PROGS/DEMO/DEMO.EXE"], db.read(os.path.join(d, "FDOS", "PROGS", "DEMO", "DEMO.EXE")))
        expect_equal(os.listdir(os.path.join(d, "WORK")), [], "files in the current folder")


FIGURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "figures.md")
# Each size docs/figures.md states, as the pattern that finds it, and the built file it is of.
FIGURE_SIZES = [
    (r"^\| `DEMO\.EXE` \| ([\d,]+) bytes", lambda: os.path.join(db.BUILD_DOS, "DEMO.EXE")),
    (r"^\| `CGA\.BGI` \| ([\d,]+) bytes", lambda: os.path.join(db.BUILD_DOS, "CGA.BGI")),
    (r"^\| `INFECT\.EXE` \| ([\d,]+) bytes", lambda: os.path.join(db.BUILD_DOS, "INFECT.EXE")),
    (r"^\| `DEMO\.ZIP` \(release package\) \| ([\d,]+) bytes", lambda: ZIP),
    (r"README\.TXT \(([\d,]+) bytes\)", lambda: os.path.join(os.path.dirname(ZIP), "files", "README.TXT")),
    (r"FILE_ID\.DIZ \(([\d,]+) bytes\)", lambda: os.path.join(os.path.dirname(ZIP), "files", "FILE_ID.DIZ")),
    (r"^\| `freedos/DEMO\.ZIP` \(FreeDOS package\) \| ([\d,]+) bytes", lambda: FREEDOS_ZIP),
]


def case_figures_state_the_built_sizes():
    # The sizes in docs/figures.md are those of the files this build wrote, to the byte.
    if not os.path.exists(ZIP):
        db.skip("no %s: the build needs zip to write it (Debian: zip)" % ZIP)
    with open(FIGURES, encoding="utf-8") as f:
        text = f.read()
    wrong = []
    for pattern, path in FIGURE_SIZES:
        found = re.findall(pattern, text, re.MULTILINE)
        expect_equal(len(found), 1, "docs/figures.md statements matching %r" % pattern)
        built = os.path.getsize(path())
        if int(found[0].replace(",", "")) != built:
            wrong.append("%s: docs/figures.md says %s, built %s" % (os.path.basename(path()), found[0], format(built, ",")))
    expect(not wrong, "docs/figures.md's sizes are not the built ones: " + "; ".join(wrong))


CASES = [
    case_package_contents,
    case_figures_state_the_built_sizes,
    case_unpacked_first_and_second_start,
    case_unpacked_infect_start_and_cure,
    case_freedos_package_started_through_path,
]

if __name__ == "__main__":
    db.main(CASES, globals())
