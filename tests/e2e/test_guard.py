"""DEMO.EXE protecting its own executable, end to end in DOSBox: installation, the later checks,
the switches, the dialogue, disinfection, the virus at the start, a read-only drive, and a
missing or broken CGA.BGI.

Each case in CASES is one CTest test (python3 test_guard.py NAME)."""

import collections.abc
import functools
import json
import os
import struct
import time

import dosbench as db
from dosbench import Step, expect, expect_equal

SEPARATOR = b"-" * 52



@functools.lru_cache(maxsize=None)
def program_facts():
    """The build's facts about the program (cmake/program_facts.py): the status table and the
    record's place in DEMO.EXE as the link map gives it. Read when first asked for: listing the
    cases needs no build."""
    path = os.environ.get("E2E_FACTS") or os.path.join(db.BUILD_DOS, "..", "facts",
                                                       "program-facts.json")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class _StatusLines(collections.abc.Mapping):
    """The line the program shows for each status, by value, from the one table."""

    def _lines(self):
        return {row["value"]: row["russian"] for row in program_facts()["statuses"]}

    def __getitem__(self, value):
        return self._lines()[value]

    def __iter__(self):
        return iter(self._lines())

    def __len__(self):
        return len(self._lines())


MESSAGES = _StatusLines()
NO_COPY = db.cp866("Копия зараженного файла не сохранена\r\n")
KEPT_AS = "Копия зараженного файла сохранена как "
QUESTION = db.cp866("Удалять вирус (Y/N, умлч.-Y)? ")
AT_START = db.cp866("Вирус расположен в начале файла. Удаление невозможно.\r\nНажмите любую клавишу...")
GRAPHICS_FAILURE = db.cp866("Ошибка при установке графического режима\r\n")
PROMPT = db.cp866(db.PROMPT)


VIRUS_RAN = db.VIRUS_RAN  # before every start of a file with an appending infection


def alarm(path, after_stub=True):
    return (VIRUS_RAN if after_stub else b"") + db.cp866("Файл ") + db.cp866(path) + db.cp866(" заражен вирусом !") + b"\x07\r\n"


def status_line(status):
    """The one line of the check's outcome, as written in text mode when graphics fails."""
    return db.cp866(MESSAGES[status]) + b"\r\n"


def report(status, note=b""):
    """What the driver writes in graphics mode, up to the prompt that Esc answers: the line about
    the copy (note) before the status line, when there is one."""
    return note + db.cp866(MESSAGES[status]) + b"\r\n" + SEPARATOR + b"\r\n\r\n" + PROMPT


def expect_transcript(s, n, want):
    expect_equal(s.transcript(n), want, "transcript of step %d" % n)


def expect_status_on_screen(shot, status, note=None):
    """The graphics screen's report: the line about the copy (note, a text) above the status line
    when there is one, then the separator, an empty row and the prompt."""
    row = 1
    if note is not None:
        expect(shot.row_is(1, note), "row 1 should read %r:\n%s" % (note, shot.text()))
        row = 2
    expect(shot.row_is(row, MESSAGES[status]),
           "status row should read %r:\n%s" % (MESSAGES[status], shot.text()))
    expect(shot.row_is(row + 1, SEPARATOR), "separator expected on row %d:\n%s" % (row + 1, shot.text()))
    expect(shot.row_is(row + 2, ""), "row %d should be empty:\n%s" % (row + 2, shot.text()))
    expect(shot.row_is(row + 3, db.PROMPT), "prompt expected on row %d:\n%s" % (row + 3, shot.text()))


def find_record(before, after):
    """The one place where installation wrote a record: 35 bytes that were zero, now holding the
    masked header of `before`, its length, the flag 1 and the mask."""
    hits = []
    for p in range(len(after) - 34):
        if after[p + 32] != 1 or int.from_bytes(after[p + 28:p + 32], "little") != len(before):
            continue
        mask = after[p + 33] | (after[p + 34] << 8)
        header = b"".join(
            ((after[p + 2 * i] | (after[p + 2 * i + 1] << 8)) ^ mask).to_bytes(2, "little")
            for i in range(14))
        if header == before[:28] and before[p:p + 35] == bytes(35):
            hits.append((p, mask))
    expect_equal(len(hits), 1, "places holding a valid protection record")
    # The program as built keeps its record where the link map says; one with something in front
    # of it (a virus at the start) keeps it further on.
    if before[:28] == db.built("DEMO.EXE")[:28]:
        expect_equal(hits[0][0], program_facts()["record"]["offset"],
                     "the record's place (the build's facts)")
    return hits[0]


def installed(bench, d_dir, name="DEMO.EXE"):
    """Runs the first start on the copy in d_dir; returns (pristine bytes, installed bytes)."""
    path = os.path.join(d_dir, name)
    pristine = db.read(path)
    s = bench.run([Step(name, stdout=True)], d=d_dir)
    expect_transcript(s, 1, report(1))
    after = db.read(path)
    expect(after != pristine, "first start left the file unchanged")
    return pristine, after


# ---------------------------------------------------------------------------------------------

def case_first_and_second_start():
    with db.Bench("first") as bench:
        d = bench.drive()
        exe = os.path.join(d, "DEMO.EXE")
        pristine = db.read(exe)
        with bench.session([Step("DEMO.EXE"), Step("DEMO.EXE", stdout=True), Step("DEMO.EXE")]) as s:
            # First start on the screen: the status line in our glyphs, then the prompt.
            shot = s.wait_screen(s.at_prompt, what="the prompt of the first start")
            expect_status_on_screen(shot, 1)
            s.finish(actions={3: lambda s: expect_status_on_screen(
                s.wait_screen(s.at_prompt, what="the prompt of the third start"), 0)})
        for n in (1, 2, 3):
            expect_equal(s.rc(n), 0, "exit code of start %d" % n)
        expect_transcript(s, 2, report(0))
        after = db.read(exe)
        expect_equal(len(after), len(pristine), "length after installation")
        changed = db.differing_offsets(pristine, after)
        offset, _ = find_record(pristine, after)
        expect(all(offset <= i < offset + 35 for i in changed),
               "bytes outside the record changed: %s" % [i for i in changed if not offset <= i < offset + 35])
        expect(not os.path.exists(os.path.join(d, "DEMO.VIR")), "a clean start made a copy")


def case_second_start_changes_nothing():
    with db.Bench("second") as bench:
        d = bench.drive()
        exe = os.path.join(d, "DEMO.EXE")
        _, inst = installed(bench, d)
        s = bench.run([Step("DEMO.EXE", stdout=True), Step("DEMO.EXE /NOQUERY /NOCOPY", stdout=True)])
        expect_transcript(s, 1, report(0))
        expect_transcript(s, 2, report(0))
        expect_equal(db.read(exe), inst, "file after clean starts")


def case_noanti_spellings():
    with db.Bench("noanti") as bench:
        d = bench.drive()
        exe = os.path.join(d, "DEMO.EXE")
        pristine = db.read(exe)
        blocked = ["/noanti", "/NoAnti", "/NOANTI", "x /NOANTI /NOQUERY", "/NOANTI /NOANTI"]
        steps = [Step("DEMO.EXE " + a, stdout=True) for a in blocked]
        s = bench.run(steps)
        for n, a in enumerate(blocked, 1):
            expect_transcript(s, n, report(-3))
            expect_equal(s.rc(n), 0, "exit code with %r" % a)
        expect_equal(db.read(exe), pristine, "file after /NOANTI starts (nothing installed)")
        # Not the switch: each is an ordinary parameter, so the first installs and the others
        # find the file clean.
        plain = ["/NOANTI,", "NOANTI", "-NOANTI", "/NOANTIX", "/NOANT"]
        s = bench.run([Step("DEMO.EXE " + a, stdout=True) for a in plain])
        expect_transcript(s, 1, report(1))
        for n in range(2, len(plain) + 1):
            expect_transcript(s, n, report(0))


def infected_copies(bench, dirs, how=("append",), pristine_fn=None):
    """Installed copies of DEMO.EXE in D:\\<dir> for each dir, then infected with `how`.
    Returns {dir: (installed bytes, infected bytes)}."""
    root = bench.folder("d")
    for name in dirs:
        sub = bench.drive(subdir=name)
        if pristine_fn:
            pristine_fn(os.path.join(sub, "DEMO.EXE"))
    s = bench.run([Step("DEMO.EXE", cwd="D:\\" + name, stdout=True) for name in dirs], d=root)
    result = {}
    for n, name in enumerate(dirs, 1):
        expect_transcript(s, n, report(1))
        exe = os.path.join(root, name, "DEMO.EXE")
        inst = db.read(exe)
        db.infect(how[0], exe, *how[1:])
        result[name] = (inst, db.read(exe))
    return result


def case_answers_to_the_question():
    # (directory, keys typed at the question, disinfected?)
    cases = [
        ("N1", ["n", "Return"], False),
        ("N2", ["N", "Return"], False),
        ("N3", ["n", "o", "Return"], False),
        ("Y0", ["Return"], True),
        ("Y1", ["y", "Return"], True),
        ("Y2", ["space", "n", "Return"], True),
        ("Y3", [("alt", 0x8D), "Return"], True),  # Н, a Cyrillic letter
    ]
    with db.Bench("answers") as bench:
        copies = infected_copies(bench, [c[0] for c in cases])

        def answer(keys):
            def act(s):
                for k in keys:
                    if isinstance(k, tuple):
                        s.alt_code(k[1])
                    else:
                        s.keys(k)
            return act

        steps = [Step("DEMO.EXE", cwd="D:\\" + c[0], stdout=True) for c in cases]
        with bench.session(steps) as s:
            s.finish(actions={n: answer(c[1]) for n, c in enumerate(cases, 1)})
        for n, (name, keys, cured) in enumerate(cases, 1):
            inst, inf = copies[name]
            base = os.path.join(bench.root, "d", name)
            head = alarm("D:\\%s\\DEMO.EXE" % name) + QUESTION
            expect_equal(s.rc(n), 0, "exit code, answer %s" % name)
            if cured:
                expect_transcript(s, n, head + report(-1))
                expect_equal(db.read(os.path.join(base, "DEMO.EXE")), inst, "repaired file, answer %s" % name)
                expect_equal(db.read(os.path.join(base, "DEMO.VIR")), inf, "copy, answer %s" % name)
            else:
                expect_transcript(s, n, head + report(-8))
                expect_equal(db.read(os.path.join(base, "DEMO.EXE")), inf, "declined file, answer %s" % name)
                expect(not os.path.exists(os.path.join(base, "DEMO.VIR")), "declined, yet a copy: %s" % name)


def case_answer_from_redirected_input():
    # NUL answers every read with the full count and no line end: an empty line, at once.
    with db.Bench("stdin") as bench:
        copies = infected_copies(bench, ["A", "B", "C"])
        s = bench.run([Step("DEMO.EXE", cwd="D:\\A", stdout=True, stdin=b"no\r\n"),
                       Step("DEMO.EXE", cwd="D:\\B", stdout=True, stdin=b"\r\n"),
                       Step("DEMO.EXE < NUL", cwd="D:\\C", stdout=True)])
        expect_transcript(s, 1, alarm("D:\\A\\DEMO.EXE") + QUESTION + report(-8))
        expect_transcript(s, 2, alarm("D:\\B\\DEMO.EXE") + QUESTION + report(-1))
        expect_transcript(s, 3, alarm("D:\\C\\DEMO.EXE") + QUESTION + report(-1))
        expect_equal(db.read(os.path.join(bench.root, "d", "C", "DEMO.EXE")), copies["C"][0],
                     "file repaired on the answer from NUL")
        expect_equal(db.read(os.path.join(bench.root, "d", "A", "DEMO.EXE")), copies["A"][1], "declined file")
        expect_equal(db.read(os.path.join(bench.root, "d", "B", "DEMO.EXE")), copies["B"][0], "repaired file")


def case_switches_noquery_noalarm_nocopy():
    cases = [
        # dir, switches, keys, transcript head, status, copy made
        ("Q", "/NOQUERY", [], lambda p: alarm(p), -2, True),
        ("QL", "/noquery", [], lambda p: alarm(p), -2, True),
        ("A", "/NOALARM", [], lambda p: VIRUS_RAN, -2, True),
        ("AQ", "/NOALARM /NOQUERY", [], lambda p: VIRUS_RAN, -2, True),
        ("C", "/NOCOPY", ["y", "Return"], lambda p: alarm(p) + QUESTION, -1, False),
        ("CA", "/nocopy /NoAlarm", [], lambda p: VIRUS_RAN, -2, False),
    ]
    with db.Bench("switches") as bench:
        copies = infected_copies(bench, [c[0] for c in cases])
        steps = [Step("DEMO.EXE " + c[1], cwd="D:\\" + c[0], stdout=True) for c in cases]
        # The repaired files must be clean at their next start.
        steps += [Step("DEMO.EXE", cwd="D:\\" + c[0], stdout=True) for c in cases]
        with bench.session(steps) as s:
            s.finish(actions={n: (lambda keys: lambda s: s.keys(*keys) if keys else None)(c[2])
                              for n, c in enumerate(cases, 1)})
        for n, (name, sw, _, head, status, copy) in enumerate(cases, 1):
            inst, inf = copies[name]
            base = os.path.join(bench.root, "d", name)
            expect_transcript(s, n, head("D:\\%s\\DEMO.EXE" % name) + report(status))
            expect_equal(db.read(os.path.join(base, "DEMO.EXE")), inst, "repaired file with %s" % sw)
            vir = os.path.join(base, "DEMO.VIR")
            if copy:
                expect_equal(db.read(vir), inf, "copy with %s" % sw)
            else:
                expect(not os.path.exists(vir), "a copy despite %s" % sw)
            expect_transcript(s, len(cases) + n, report(0))


def case_dialogue_on_the_screen():
    # Not redirected: the alarm and the question in text mode, the answer typed behind the
    # question (DOS echoes it), then the status in graphics mode.
    with db.Bench("dialogue") as bench:
        copies = infected_copies(bench, ["Q"])
        with bench.session([Step("DEMO.EXE", cwd="D:\\Q")]) as s:
            def act(s):
                shot = s.wait_text(QUESTION, graphics=False)
                row, col = shot.find(QUESTION)
                expect(col == 1, "question should start a line")
                expect(shot.matches_at(row - 1, 1, alarm("D:\\Q\\DEMO.EXE", after_stub=False)[:-3]),
                       "alarm line above the question:\n" + shot.text())
                expect(shot.matches_at(row - 2, 1, VIRUS_RAN[:-2]), "the virus's line above the alarm:\n" + shot.text())
                s.keys("N", "o")
                shot = s.wait_screen(lambda sh: sh.text_mode and sh.matches_at(row, 1, QUESTION + b"No"),
                                     what="the answer echoed behind the question")
                s.keys("Return")
                expect_status_on_screen(s.wait_screen(s.at_prompt, what="the prompt"), -8)
            s.finish(actions={1: act})
        expect_equal(s.rc(1), 0, "exit code")
        expect_equal(db.read(os.path.join(bench.root, "d", "Q", "DEMO.EXE")), copies["Q"][1], "declined file")


def case_noanti_on_an_infected_file():
    with db.Bench("noanti-inf") as bench:
        copies = infected_copies(bench, ["X"])
        s = bench.run([Step("DEMO.EXE /NoAnti /NOQUERY", cwd="D:\\X", stdout=True)])
        expect_transcript(s, 1, VIRUS_RAN + report(-3))
        expect_equal(db.read(os.path.join(bench.root, "d", "X", "DEMO.EXE")), copies["X"][1],
                     "infected file after /NOANTI")


def case_infected_program_runs_and_existing_copy_is_replaced():
    with db.Bench("stub") as bench:
        copies = infected_copies(bench, ["S"])
        base = os.path.join(bench.root, "d", "S")
        db.write(os.path.join(base, "DEMO.VIR"), b"an older, longer copy of something else" * 1000)
        # With /NOANTI the infected program runs through the stub to the prompt: the stub works.
        with bench.session([Step("DEMO.EXE /NOANTI", cwd="D:\\S"),
                            Step("DEMO.EXE /NOQUERY", cwd="D:\\S", stdout=True)]) as s:
            shot = s.wait_screen(s.at_prompt, what="the infected program's prompt")
            expect_status_on_screen(shot, -3)
            s.finish()
        expect_equal(s.rc(1), 0, "exit code of the infected program")
        expect_transcript(s, 2, alarm("D:\\S\\DEMO.EXE") + report(-2))
        expect_equal(db.read(os.path.join(base, "DEMO.VIR")), copies["S"][1], "replaced copy")
        expect_equal(db.read(os.path.join(base, "DEMO.EXE")), copies["S"][0], "repaired file")


def case_tail_behind_header_stays_clean():
    with db.Bench("tail") as bench:
        copies = infected_copies(bench, ["T"], how=("tail", 3000))
        s = bench.run([Step("DEMO.EXE", cwd="D:\\T", stdout=True)])
        expect_transcript(s, 1, report(0))
        expect_equal(db.read(os.path.join(bench.root, "d", "T", "DEMO.EXE")), copies["T"][1], "file with a tail")


def case_dotted_directory():
    # A dot in a directory name does not start the extension: the copy is D:\V1.2\DEMO.VIR
    # (not D:\V1.VIR, a file outside the program's own directory).
    with db.Bench("dotted") as bench:
        copies = infected_copies(bench, ["V1.2"])
        s = bench.run([Step("DEMO.EXE /NOQUERY", cwd="D:\\V1.2", stdout=True)])
        expect_transcript(s, 1, alarm("D:\\V1.2\\DEMO.EXE") + report(-2))
        root = os.path.join(bench.root, "d")
        expect_equal(db.read(os.path.join(root, "V1.2", "DEMO.VIR")), copies["V1.2"][1], "copy D:\\V1.2\\DEMO.VIR")
        expect_equal(sorted(os.listdir(root)), ["V1.2"], "files beside the directory")
        expect_equal(db.read(os.path.join(root, "V1.2", "DEMO.EXE")), copies["V1.2"][0], "repaired file")


def shift(path):
    db.infect("shift", path)


def case_virus_at_start_texts_and_key():
    # e_csum and e_ip alone, and e_cs lowered (on a copy whose entry segment is above 0).
    cases = [("CSUM", ("word", "e_csum"), None), ("IP", ("word", "e_ip"), None),
             ("CS", ("word", "e_cs"), shift)]
    with db.Bench("atstart") as bench:
        copies = {}
        for name, how, prep in cases:
            copies.update(infected_copies(bench, [name], how=how, pristine_fn=prep))
        # On the screen: the two texts in text mode, the cursor behind the dots; an extended key
        # (Right, whose scan code would read as "M") ends the wait and leaves nothing for the
        # line editor.
        steps = [Step("DEMO.EXE /NOQUERY", cwd="D:\\" + c[0]) for c in cases]
        steps += [Step("DEMO.EXE", cwd="D:\\" + c[0], stdout=True) for c in cases]

        def at_key_wait(s):
            shot = s.wait_text("Нажмите любую клавишу...", graphics=False)
            row, col = shot.find("Нажмите любую клавишу...")
            expect(col == 1, "key prompt should start a line")
            expect(shot.matches_at(row - 1, 1, "Вирус расположен в начале файла. Удаление невозможно."),
                   "texts above the key prompt:\n" + shot.text())
            time.sleep(0.3)
            s.keys("Right")
            after = s.wait_screen(s.at_prompt, what="the prompt after the key")
            time.sleep(0.6)  # a stray key would be echoed by now
            after = s.screenshot()
            expect_status_on_screen(after, -4)
            expect(after.blank_from(4, 30), "nothing may follow the prompt:\n" + after.text())

        def answer_then_key(s):
            s.keys("y", "Return")
            time.sleep(0.3)
            s.keys("F1")

        actions = {n: at_key_wait for n in range(1, len(cases) + 1)}
        actions.update({len(cases) + n: answer_then_key for n in range(1, len(cases) + 1)})
        with bench.session(steps) as s:
            s.finish(actions=actions, timeout=60)
        for n, (name, how, _) in enumerate(cases, 1):
            inst, inf = copies[name]
            base = os.path.join(bench.root, "d", name)
            path = "D:\\%s\\DEMO.EXE" % name
            expect_transcript(s, len(cases) + n, alarm(path, after_stub=False) + QUESTION + AT_START + report(-4))
            expect_equal(db.read(os.path.join(base, "DEMO.EXE")), inf, "file with the virus at the start (%s)" % name)
            expect_equal(db.read(os.path.join(base, "DEMO.VIR")), inf, "copy (%s)" % name)


def case_virus_at_start_noalarm():
    with db.Bench("atstart-q") as bench:
        copies = infected_copies(bench, ["Z"], how=("word", "e_csum"))
        s = bench.run([Step("DEMO.EXE /NOALARM /NOCOPY", cwd="D:\\Z", stdout=True)])
        expect_transcript(s, 1, report(-4))
        base = os.path.join(bench.root, "d", "Z")
        expect_equal(db.read(os.path.join(base, "DEMO.EXE")), copies["Z"][1], "file")
        expect(not os.path.exists(os.path.join(base, "DEMO.VIR")), "copy despite /NOCOPY")


# Bytes behind the image, which DOS does not load: room for an infection to shorten the file over.
TAIL = bytes((i * 7) & 0xFF for i in range(1024))


def shortened_over_tail(path, paragraphs):
    """The appending infection of a file with a tail behind its image, moved `paragraphs`
    paragraphs nearer the file's start over that tail: the stub runs as before, and the file is
    shorter than it was installed, as a virus that shortens its host leaves it."""
    data = bytearray(db.read(path))
    # e_cparhdr and e_cs: the stub starts the paragraph that the entry segment names.
    stub = 16 * (struct.unpack_from("<H", data, 8)[0] + struct.unpack_from("<H", data, 22)[0])
    del data[stub - 16 * paragraphs:stub]
    for word in (14, 22):  # e_ss and e_cs: the stub's own paragraph
        struct.pack_into("<H", data, word, struct.unpack_from("<H", data, word)[0] - paragraphs)
    struct.pack_into("<HH", data, 2, len(data) % 512, (len(data) + 511) // 512)  # e_cblp, e_cp
    db.write(path, bytes(data))


def case_shortened_file_is_left_as_it_is():
    # Cut back to its installed length, a file that is now shorter would grow: it is left as it
    # is, after the copy, with no wait for a key. Asked and answered from redirected input; with
    # /NOQUERY /NOCOPY on the graphics screen, then again with its output redirected.
    with db.Bench("shortened") as bench:
        copies = infected_copies(bench, ["S", "N"],
                                 pristine_fn=lambda exe: db.write(exe, db.read(exe) + TAIL))
        short = {}
        for name, (inst, _) in copies.items():
            exe = os.path.join(bench.root, "d", name, "DEMO.EXE")
            shortened_over_tail(exe, 32)
            short[name] = db.read(exe)
            expect(len(short[name]) < len(inst), "the file is not shorter than installed")
        steps = [Step("DEMO.EXE /NOQUERY /NOCOPY", cwd="D:\\N"),
                 Step("DEMO.EXE", cwd="D:\\S", stdout=True, stdin=b"\r\n"),
                 Step("DEMO.EXE /NOQUERY /NOCOPY", cwd="D:\\N", stdout=True)]
        with bench.session(steps) as s:
            shot = s.wait_screen(s.at_prompt, what="the prompt")
            expect_status_on_screen(shot, -10)
            s.finish()
        expect_transcript(s, 2, alarm("D:\\S\\DEMO.EXE") + QUESTION + report(-10))
        expect_transcript(s, 3, alarm("D:\\N\\DEMO.EXE") + report(-10))
        for name, copy in (("S", True), ("N", False)):
            base = os.path.join(bench.root, "d", name)
            expect_equal(db.read(os.path.join(base, "DEMO.EXE")), short[name], "shortened file " + name)
            if copy:
                expect_equal(db.read(os.path.join(base, "DEMO.VIR")), short[name], "copy")
            else:
                expect(not os.path.exists(os.path.join(base, "DEMO.VIR")), "a copy despite /NOCOPY")
            expect(not os.path.exists(os.path.join(base, "DEMO.$$$")), "a temporary file left")


def case_read_only_drive():
    with db.Bench("cdrom") as bench:
        fresh = bench.drive("ro")
        pristine = db.read(os.path.join(fresh, "DEMO.EXE"))
        # Installed and then infected elsewhere, then found on the read-only drive too.
        inf_dir = bench.drive("ro", subdir="INF")
        s = bench.run([Step("DEMO.EXE", stdout=True)], d=inf_dir)
        expect_transcript(s, 1, report(1))
        db.infect("append", os.path.join(inf_dir, "DEMO.EXE"))
        infected = db.read(os.path.join(inf_dir, "DEMO.EXE"))
        with bench.session([Step("DEMO.EXE", stdout=True), Step("DEMO.EXE", stdout=True),
                            Step("DEMO.EXE", cwd="D:\\INF", stdout=True),
                            Step("DEMO.EXE", cwd="D:\\INF")], d=fresh, cdrom=True) as s:
            def on_the_screen(s):
                # Not in text mode only, where the switch to graphics wipes it at once.
                s.wait_text(QUESTION.decode("cp866"), graphics=False)
                s.keys("y", "Return")
                shot = s.wait_screen(s.at_prompt, what="the prompt after a cure without a copy")
                expect_status_on_screen(shot, -6, note=NO_COPY[:-2].decode("cp866"))
            s.finish(actions={3: lambda s: s.keys("y", "Return"), 4: on_the_screen})
        expect_transcript(s, 1, report(-5))
        expect_transcript(s, 2, report(-5))  # nothing installed, so it tries again
        expect_transcript(s, 3, alarm("D:\\INF\\DEMO.EXE") + QUESTION + NO_COPY + report(-6))
        expect_equal(db.read(os.path.join(fresh, "DEMO.EXE")), pristine, "file on the read-only drive")
        expect_equal(db.read(os.path.join(inf_dir, "DEMO.EXE")), infected, "infected file on the read-only drive")
        expect(not os.path.exists(os.path.join(inf_dir, "DEMO.VIR")), "a copy on a read-only drive")


def case_copy_never_takes_a_users_file_and_is_never_deleted():
    # U: the user's own DEMO.$$$ beside the program; the copy is made under a name DOS makes up
    # and becomes DEMO.VIR, the user's file is untouched. K: DEMO.VIR cannot give way (a
    # directory of that name): the whole copy keeps its temporary name, the graphics screen says
    # which, and the repair goes ahead.
    with db.Bench("copyname") as bench:
        copies = infected_copies(bench, ["U", "K"])
        root = os.path.join(bench.root, "d")
        users = b"the user's own file, not the program's" * 100
        db.write(os.path.join(root, "U", "DEMO.$$$"), users)
        os.mkdir(os.path.join(root, "K", "DEMO.VIR"))
        kept = db.cp866(KEPT_AS + "D:\\K\\DEMO.$$$\r\n")
        with bench.session([Step("DEMO.EXE /NOQUERY", cwd="D:\\U", stdout=True),
                            Step("DEMO.EXE /NOQUERY", cwd="D:\\K", stdout=True),
                            Step("DEMO.EXE /NOQUERY", cwd="D:\\K")]) as s:
            def look(s):
                shot = s.wait_screen(s.at_prompt, what="the prompt after the cure")
                expect_status_on_screen(shot, 0)  # the copy's line belongs to the cure's start
            s.finish(actions={3: look})
        expect_transcript(s, 1, alarm("D:\\U\\DEMO.EXE") + report(-2))
        expect_equal(db.read(os.path.join(root, "U", "DEMO.$$$")), users, "the user's DEMO.$$$")
        expect_equal(db.read(os.path.join(root, "U", "DEMO.VIR")), copies["U"][1], "the copy")
        expect_equal(db.read(os.path.join(root, "U", "DEMO.EXE")), copies["U"][0], "repaired file")
        expect_equal(sorted(os.listdir(os.path.join(root, "U"))),
                     ["CGA.BGI", "DEMO.$$$", "DEMO.EXE", "DEMO.VIR"], "files in D:\\U")
        expect_transcript(s, 2, alarm("D:\\K\\DEMO.EXE") + report(-2, note=kept))
        expect_equal(db.read(os.path.join(root, "K", "DEMO.$$$")), copies["K"][1], "the kept copy")
        expect_equal(db.read(os.path.join(root, "K", "DEMO.EXE")), copies["K"][0], "repaired file")


def case_copy_kept_shown_on_the_graphics_screen():
    # The line about the copy stays on the graphics screen with the status, where the user sees
    # it; with /NOALARM there is none.
    with db.Bench("copyline") as bench:
        copies = infected_copies(bench, ["K", "Q"])
        root = os.path.join(bench.root, "d")
        for name in ("K", "Q"):
            os.mkdir(os.path.join(root, name, "DEMO.VIR"))
        with bench.session([Step("DEMO.EXE", cwd="D:\\K"),
                            Step("DEMO.EXE /NOALARM", cwd="D:\\Q", stdout=True)]) as s:
            def cure(s):
                s.wait_text(QUESTION.decode("cp866"), graphics=False)
                s.keys("Return")
                shot = s.wait_screen(s.at_prompt, what="the prompt after the cure")
                expect_status_on_screen(shot, -1, note=KEPT_AS + "D:\\K\\DEMO.$$$")
                shot.save_png(os.path.join(bench.root, "copy-kept.png"))
            s.finish(actions={1: cure})
        expect_transcript(s, 2, VIRUS_RAN + report(-2))
        for name in ("K", "Q"):
            expect_equal(db.read(os.path.join(root, name, "DEMO.$$$")), copies[name][1],
                         "the kept copy in %s" % name)


def case_graphics_driver_missing_or_broken():
    with db.Bench("bgi") as bench:
        root = bench.folder("d")
        bench.drive(subdir="NONE", bgi=False)
        bench.drive(subdir="SHORT")
        bench.drive(subdir="BAD")
        bgi = db.built("CGA.BGI")
        db.write(os.path.join(root, "SHORT", "CGA.BGI"), bgi[:len(bgi) // 2])
        db.write(os.path.join(root, "BAD", "CGA.BGI"), b"\0" * len(bgi))
        names = ["NONE", "SHORT", "BAD"]
        steps = [Step("DEMO.EXE", cwd="D:\\" + n, stdout=True) for n in names]
        # On the screen, in text mode; PAUSE keeps it there for the bench to look.
        steps += [Step("DEMO.EXE", cwd="D:\\NONE"), Step("PAUSE")]
        with bench.session(steps) as s:
            def look(s):
                shot = s.wait_text("Ошибка при установке графического режима", graphics=False)
                expect(shot.find(MESSAGES[0]) is not None, "no status line in text mode:\n" + shot.text())
            s.finish(actions={4: look, 5: lambda s: s.keys("space")})
        for n, name in enumerate(names, 1):
            # The self-check still ran first (it installed), and its line comes before the failure.
            expect_transcript(s, n, status_line(1) + GRAPHICS_FAILURE)
            expect_equal(s.rc(n), 0, "exit code without a usable CGA.BGI (%s)" % name)
        expect_equal(s.rc(4), 0, "exit code")
        for name in names:
            exe = db.read(os.path.join(root, name, "DEMO.EXE"))
            expect(exe != db.built("DEMO.EXE"), "self-check did not install before graphics (%s)" % name)


def case_no_adapter_for_the_cga_modes():
    # A Hercules card (monochrome, no CGA modes): the self-check runs, then the failure message
    # in text mode and exit code 0, as without a driver file, instead of a dialogue nobody sees.
    with db.Bench("hercules") as bench:
        d = bench.drive()
        with bench.session([Step("DEMO.EXE", stdout=True), Step("DEMO.EXE")],
                           machine="hercules") as s:
            s.finish(timeout=30)
        expect_transcript(s, 1, status_line(1) + GRAPHICS_FAILURE)
        for n in (1, 2):
            expect_equal(s.rc(n), 0, "exit code of start %d on a Hercules card" % n)
        expect(db.read(os.path.join(d, "DEMO.EXE")) != db.built("DEMO.EXE"),
               "the self-check did not install before graphics")


def case_damaged_record_is_never_restored():
    # The Installed byte of a file never started set to 1: the stored header is then zeros, no
    # MZ header, and must never be written over the program, infected or not.
    with db.Bench("damaged") as bench:
        d = bench.drive()
        exe = os.path.join(d, "DEMO.EXE")
        pristine, inst = installed(bench, d)
        offset, _ = find_record(pristine, inst)
        # Infected as built (the infector knows no damaged record), then damaged.
        db.write(exe, pristine)
        db.infect("append", exe)
        damaged = bytearray(db.read(exe))
        damaged[offset + 32] = 1
        db.write(exe, bytes(damaged))
        infected = bytes(damaged)
        s = bench.run([Step("DEMO.EXE", stdout=True, stdin=b"y\r\n")])
        expect_transcript(s, 1, VIRUS_RAN + report(-9))
        expect_equal(db.read(exe), infected, "file with the damaged record")
        expect(not os.path.exists(os.path.join(d, "DEMO.VIR")), "a copy for a damaged record")


CASES = [
    case_first_and_second_start,
    case_second_start_changes_nothing,
    case_noanti_spellings,
    case_answers_to_the_question,
    case_answer_from_redirected_input,
    case_switches_noquery_noalarm_nocopy,
    case_dialogue_on_the_screen,
    case_noanti_on_an_infected_file,
    case_infected_program_runs_and_existing_copy_is_replaced,
    case_tail_behind_header_stays_clean,
    case_dotted_directory,
    case_virus_at_start_texts_and_key,
    case_virus_at_start_noalarm,
    case_shortened_file_is_left_as_it_is,
    case_read_only_drive,
    case_copy_never_takes_a_users_file_and_is_never_deleted,
    case_copy_kept_shown_on_the_graphics_screen,
    case_graphics_driver_missing_or_broken,
    case_no_adapter_for_the_cga_modes,
    case_damaged_record_is_never_restored,
]

if __name__ == "__main__":
    db.main(CASES, globals())
