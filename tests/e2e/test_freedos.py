"""DEMO.EXE on a real DOS kernel and another BIOS: FreeDOS booted in QEMU, the program and its
files on floppy B:. Installation, the later checks, the switches, disinfection, the virus at
the start, line input read from the screen, Esc, Ctrl-Break, and a write-protected floppy.

Each case in CASES is one CTest test (python3 test_freedos.py NAME); they skip where
../shared/freedos is missing."""

import os

import qemubench as qb
import test_guard as tg
import test_input as ti
import test_release as rel
import test_runtime as tr
from dosbench import base, checks
from dosbench.batch import Step
from dosbench.checks import expect, expect_equal

B = "B:\\"


def demo(args="", cwd=B, **kw):
    return Step(("DEMO.EXE " + args).strip(), cwd=cwd, **kw)


def expect_transcript(s, n, want):
    expect_equal(s.transcript(n), want, "transcript of step %d" % n)


def expect_clean_end(s, steps):
    for n in range(1, steps + 1):
        expect_equal(s.rc(n), 0, "exit code of step %d" % n)


def install(bench, dirs=("",)):
    """First starts on B: (in each directory); returns {dir: installed bytes}."""
    for d in dirs:
        bench.put_demo(d)
    s = bench.run([demo(cwd=B + d, stdout=True) for d in dirs])
    result = {}
    for n, d in enumerate(dirs, 1):
        expect_transcript(s, n, tg.report(1))
        result[d] = bench.b.get(exe(d))
    return result


def exe(d="", name="DEMO.EXE"):
    return (d + "\\" if d else "") + name


def infect(bench, dos_path, *how):
    """The test virus applied to a file on B:; returns the infected bytes."""
    local = os.path.join(bench.root, "infect.tmp")
    checks.write(local, bench.b.get(dos_path))
    checks.infect(how[0], local, *how[1:])
    data = checks.read(local)
    bench.b.put(dos_path, data)
    return data


def question_answered(answer):
    """The alarm and the question in text mode, then the answer typed."""
    def act(s):
        shot = s.wait_text(tg.QUESTION, graphics=False)
        expect(shot.find("Файл B:\\DEMO.EXE заражен вирусом !") is not None,
               "alarm above the question:\n" + shot.text())
        s.keys(*answer)
    return act


# ---------------------------------------------------------------------------------------------

def case_first_and_second_start():
    with qb.FreeDosBench("first") as bench:
        bench.put_demo()
        pristine = bench.b.get("DEMO.EXE")
        with bench.session([demo(), demo(stdout=True), demo()]) as s:
            # Our glyphs on this VGA BIOS too, which resets vector 1Fh when it sets the mode.
            tg.expect_status_on_screen(s.wait_screen(s.at_prompt, what="the first prompt"), 1)
            s.finish(actions={3: lambda s: tg.expect_status_on_screen(
                s.wait_screen(s.at_prompt, what="the third prompt"), 0)})
        expect_clean_end(s, 3)
        expect_transcript(s, 2, tg.report(0))
        after = bench.b.get("DEMO.EXE")
        expect_equal(len(after), len(pristine), "length after installation")
        offset, _ = tg.find_record(pristine, after)
        outside = [i for i in checks.differing_offsets(pristine, after) if not offset <= i < offset + 35]
        expect(not outside, "bytes outside the record changed: %s" % outside)
        expect_equal(bench.b.names(), ["CGA.BGI", "DEMO.EXE"], "files on B:")


def case_line_echoed_then_esc():
    with qb.FreeDosBench("echo") as bench:
        bench.put_demo()
        with bench.session([demo(), Step("PAUSE", cwd=B)]) as s:
            ed = ti.Editor(s)
            for text, want in [("abc 12 3.5", ti.echo("abc", 12, "3.5000")),
                               ("x -5 -1.5", ti.echo("x", -5, "-1.5000"))]:
                ed.type(text, ti.START + len(text))
                ed.wait_line(text, ti.START + len(text))
                ed.enter(want)
            s.end_step()
            s.finish(actions={2: ti.look_after_exit})
        expect_equal(s.rc(1), 0, "exit code after Esc")


def case_control_characters_stay_on_the_row():
    # The row on a real DOS kernel and another BIOS shows what it shows in DOSBox: the Tab to the
    # next multiple of 8 columns, BEL (Ctrl-G) and LF (Ctrl-J) as ^G and ^J, the cells given back
    # by Backspace, and a row of Tabs that stops at the right edge.
    with qb.FreeDosBench("tabs") as bench:
        bench.put_demo()
        with bench.session([demo(), Step("PAUSE", cwd=B)]) as s:
            ed = ti.Editor(s)
            s.type("a")
            s.keys("Tab")
            s.press("ctrl", "g")
            s.press("ctrl", "j")
            s.type("c 1")
            ed.wait_line("a  ^G^Jc 1", ti.START + 10)
            s.keys(*["BackSpace"] * 7)
            ed.wait_line("", ti.START)
            ti.row_of_tabs(s, ed)
            s.end_step()
            s.finish(actions={2: ti.look_after_exit})
        expect_equal(s.rc(1), 0, "exit code after Esc")


def case_ctrl_break_in_the_echo_loop():
    with qb.FreeDosBench("break") as bench:
        bench.put_demo()
        steps = [Step("A:\\VECTORS.COM", cwd=B), demo("/NOANTI"), Step("A:\\VECTORS.COM", cwd=B),
                 demo("/NOANTI", stdout=True)]
        with bench.session(steps) as s:
            s.wait_step(2)
            s.wait_screen(s.at_prompt, what="the prompt")
            s.type("ab")
            s.wait_screen(lambda sh: sh.graphics and sh.bar() == (ti.START + 2, 4), what="ab typed")
            s.press("ctrl", "pause")
            s.finish()
        expect_equal(s.rc(2), 255, "exit code after Ctrl-Break")
        before, after = s.vector_tables()
        # The VGA BIOS points 1Fh and 43h at its own fonts on every mode set, and the break left
        # the graphics mode on: those two are the BIOS's, every other vector must be as it was.
        changed = [v for v in range(256) if before[v] != after[v] and v not in (0x1F, 0x43)]
        expect(not changed, "vectors not put back: %s" % ["%02Xh" % v for v in changed])
        expect_equal(s.rc(4), 0, "exit code of the run after the break")
        expect_transcript(s, 4, tg.report(-3))


def case_appending_infection_cured_with_copy():
    with qb.FreeDosBench("cure") as bench:
        installed = install(bench)[""]
        infected = infect(bench, "DEMO.EXE", "append")
        def answer_yes(s):
            question_answered(["y", "Return"])(s)
            tg.expect_status_on_screen(s.wait_screen(s.at_prompt, what="the prompt"), -1)
        with bench.session([demo(), demo(stdout=True)]) as s:
            s.finish(actions={1: answer_yes})
        expect_clean_end(s, 2)
        expect_transcript(s, 2, tg.report(0))
        expect_equal(bench.b.get("DEMO.EXE"), installed, "repaired file")
        expect_equal(bench.b.get("DEMO.VIR"), infected, "copy B:\\DEMO.VIR")


def case_shortened_file_is_left_as_it_is():
    # An appending infection moved back over a tail behind the image: the file is shorter than
    # installed, and after the copy it is left as it is.
    with qb.FreeDosBench("shortened") as bench:
        bench.put_demo()
        bench.b.put("DEMO.EXE", bench.b.get("DEMO.EXE") + tg.TAIL)
        expect_transcript(bench.run([demo(stdout=True)]), 1, tg.report(1))
        installed = bench.b.get("DEMO.EXE")
        infect(bench, "DEMO.EXE", "append")
        local = os.path.join(bench.root, "shortened.tmp")
        checks.write(local, bench.b.get("DEMO.EXE"))
        tg.shortened_over_tail(local, 32)
        shortened = checks.read(local)
        bench.b.put("DEMO.EXE", shortened)
        expect(len(shortened) < len(installed), "the file is not shorter than installed")

        def status_shown(s):
            tg.expect_status_on_screen(s.wait_screen(s.at_prompt, what="the prompt"), -10)
        with bench.session([demo("/NOQUERY /NOCOPY"), demo("< NUL", stdout=True)]) as s:
            s.finish(actions={1: status_shown})
        expect_clean_end(s, 2)
        expect_transcript(s, 2, tg.alarm("B:\\DEMO.EXE") + tg.QUESTION + tg.report(-10))
        expect_equal(bench.b.get("DEMO.EXE"), shortened, "shortened file")
        expect_equal(bench.b.get("DEMO.VIR"), shortened, "copy B:\\DEMO.VIR")


def case_virus_at_start_waits_for_a_key():
    with qb.FreeDosBench("atstart") as bench:
        install(bench)
        infected = infect(bench, "DEMO.EXE", "word", "e_ip")

        def at_key_wait(s):
            shot = s.wait_text("Нажмите любую клавишу...", graphics=False)
            row, col = shot.find("Нажмите любую клавишу...")
            expect(col == 1 and shot.matches_at(row - 1, 1, "Вирус расположен в начале файла. "
                                                             "Удаление невозможно."),
                   "texts of the virus at the start:\n" + shot.text())
            s.keys("Right")
            tg.expect_status_on_screen(s.wait_screen(s.at_prompt, what="the prompt"), -4)
        with bench.session([demo("/NOQUERY")]) as s:
            s.finish(actions={1: at_key_wait})
        expect_clean_end(s, 1)
        expect_equal(bench.b.get("DEMO.EXE"), infected, "file with the virus at the start")
        expect_equal(bench.b.get("DEMO.VIR"), infected, "copy")


def case_switches():
    # And the answer from NUL, which FreeDOS answers with the full count and no line end.
    with qb.FreeDosBench("switches") as bench:
        dirs = ("N", "Q", "A", "U")
        installed = install(bench, dirs)
        infected = {d: infect(bench, exe(d), "append") for d in dirs}
        s = bench.run([demo("/noanti", cwd=B + "N", stdout=True),
                       demo("/NOQUERY", cwd=B + "Q", stdout=True),
                       demo("/NoAlarm /NOCOPY", cwd=B + "A", stdout=True),
                       demo("< NUL", cwd=B + "U", stdout=True)])
        expect_clean_end(s, 4)
        expect_transcript(s, 1, tg.VIRUS_RAN + tg.report(-3))
        expect_transcript(s, 2, tg.alarm("B:\\Q\\DEMO.EXE") + tg.report(-2))
        expect_transcript(s, 3, tg.VIRUS_RAN + tg.report(-2))
        expect_transcript(s, 4, tg.alarm("B:\\U\\DEMO.EXE") + tg.QUESTION + tg.report(-1))
        expect_equal(bench.b.get(exe("N")), infected["N"], "file under /NOANTI")
        for d in ("Q", "A", "U"):
            expect_equal(bench.b.get(exe(d)), installed[d], "file repaired in %s" % d)
        expect_equal(bench.b.get(exe("Q", "DEMO.VIR")), infected["Q"], "copy under /NOQUERY")
        expect(not bench.b.exists(exe("A", "DEMO.VIR")), "a copy despite /NOCOPY")


def case_write_protected_first_start():
    with qb.FreeDosBench("wp-install") as bench:
        bench.put_demo()
        pristine = bench.b.get("DEMO.EXE")
        with bench.session([demo(), demo(stdout=True)], write_protected=True) as s:
            # DOS takes the record into its buffers; only writing them back meets the disk's
            # refusal. Nothing installed, so every start tries again.
            tg.expect_status_on_screen(s.wait_screen(s.at_prompt, what="the prompt"), -5)
            s.finish()
        expect_clean_end(s, 2)
        expect_transcript(s, 2, tg.report(-5))
        expect_equal(bench.b.get("DEMO.EXE"), pristine, "file on the write-protected floppy")


def case_write_protected_repair():
    with qb.FreeDosBench("wp-repair") as bench:
        install(bench, ("", "S"))
        infected = infect(bench, "DEMO.EXE", "append")
        at_start = infect(bench, exe("S"), "word", "e_ip")

        # No copy could be made: the graphics screen says so above the status line.
        no_copy = tg.NO_COPY[:-2].decode("cp866")

        def answer_yes(s):
            question_answered(["y", "Return"])(s)
            tg.expect_status_on_screen(s.wait_screen(s.at_prompt, what="the prompt"), -6,
                                       note=no_copy)

        def key_after_the_texts(s):
            s.wait_text("Нажмите любую клавишу...", graphics=False)
            s.keys("space")
            tg.expect_status_on_screen(s.wait_screen(s.at_prompt, what="the prompt"), -4,
                                       note=no_copy)
        steps = [demo(), demo("/NOALARM", stdout=True), demo("/NOQUERY", cwd=B + "S")]
        with bench.session(steps, write_protected=True) as s:
            s.finish(actions={1: answer_yes, 3: key_after_the_texts})
        expect_clean_end(s, 3)
        expect_transcript(s, 2, tg.VIRUS_RAN + tg.report(-6))
        expect_equal(bench.b.get("DEMO.EXE"), infected, "file on the write-protected floppy")
        expect_equal(bench.b.get(exe("S")), at_start, "file with the virus at the start")
        # No copy could be made, and no question came from DOS about it.
        expect_equal(bench.b.names(), ["CGA.BGI", "DEMO.EXE", "S"], "files on the write-protected floppy")
        expect_equal(bench.b.names("S"), ["CGA.BGI", "DEMO.EXE"], "files in B:\\S")


def case_runtime_handlers_on_a_real_kernel():
    with qb.FreeDosBench("runtime") as bench:
        bench.b.put("HPROBE.EXE", base.built("HPROBE.EXE"))
        s = bench.run([Step("HPROBE.EXE " + letter, cwd=B) for letter, _, _ in tr.PROBES])
        tr.expect_probe_codes(s)


def release_on_b(bench):
    """The files as DEMO.ZIP hands them out, unpacked with unzip and checked, put on B:."""
    folder = os.path.join(bench.root, "unzip")
    os.makedirs(folder)
    files = rel.check_package(folder)
    for name, data in files.items():
        bench.b.put(name, data)
    return files


def case_release_package_first_and_second_start():
    # The files as DEMO.ZIP hands them out, unpacked with unzip, on a real DOS kernel.
    with qb.FreeDosBench("zip") as bench:
        files = release_on_b(bench)
        s = bench.run([demo(stdout=True), demo(stdout=True)])
        expect_clean_end(s, 2)
        expect_transcript(s, 1, tg.report(1))
        expect_transcript(s, 2, tg.report(0))
        rel.check_installed(files["DEMO.EXE"], bench.b.get("DEMO.EXE"))
        expect_equal(bench.b.names(), sorted(rel.MEMBERS), "files on B:")


def case_release_package_infect_start_and_cure():
    # The release's own INFECT.EXE on a real DOS kernel, as README.TXT says: protect, infect,
    # start and cure, DEMO.VIR the whole infected file; another program is refused unchanged.
    with qb.FreeDosBench("zipinf") as bench:
        files = release_on_b(bench)
        other = base.built("FCOPY.EXE")
        bench.b.put("OTHER.EXE", other)
        s = bench.run([demo(stdout=True), Step("INFECT.EXE append OTHER.EXE", cwd=B, stdout=True),
                       Step("INFECT.EXE append DEMO.EXE", cwd=B, stdout=True),
                       demo(stdout=True, stdin=b"y\r\n"), demo(stdout=True)])
        expect_transcript(s, 1, tg.report(1))
        expect_transcript(s, 2, b"INFECT: OTHER.EXE" + rel.REFUSED)
        expect_equal(s.rc(2), 3, "exit code of the refusal")
        expect_equal(bench.b.get("OTHER.EXE"), other, "the other program")
        protected, copy = bench.b.get("DEMO.EXE"), bench.b.get("DEMO.VIR")
        rel.check_installed(files["DEMO.EXE"], protected)
        local = os.path.join(bench.root, "protected.exe")
        checks.write(local, protected)
        checks.infect("append", local)
        expect_equal(copy, checks.read(local), "DEMO.VIR: the whole file as the infector left it")
        rel.expect_infector_report(s.transcript(3), "append", protected, copy)
        expect_transcript(s, 4, tg.alarm("B:\\DEMO.EXE") + tg.QUESTION + tg.report(-1))
        expect_transcript(s, 5, tg.report(0))
        for n in (1, 3, 4, 5):
            expect_equal(s.rc(n), 0, "exit code of step %d" % n)


def case_freedos_package_installed_and_started_through_path():
    # The FreeDOS package unpacked into a FreeDOS-like tree B:\FDOS as its package tools do, the
    # program's folder on PATH, DEMO typed in another folder: the driver and the record are found
    # beside the program on a real DOS kernel.
    with qb.FreeDosBench("fdpkg") as bench:
        files = rel.check_freedos_package(os.path.join(bench.root, "unzip"))
        for name, data in files.items():
            bench.b.put("FDOS\\" + name.replace("/", "\\"), data)
        bench.b.mkdir("WORK")
        s = bench.run([Step("SET PATH=B:\\FDOS\\PROGS\\DEMO", cwd=B),
                       Step("DEMO", cwd="B:\\WORK", stdout=True),
                       Step("DEMO", cwd="B:\\WORK", stdout=True)])
        expect_clean_end(s, 3)
        expect_transcript(s, 2, tg.report(1))
        expect_transcript(s, 3, tg.report(0))
        rel.check_installed(files["PROGS/DEMO/DEMO.EXE"], bench.b.get("FDOS\\PROGS\\DEMO\\DEMO.EXE"))
        expect_equal(bench.b.names("WORK"), [], "files in B:\\WORK")


CASES = [
    case_first_and_second_start,
    case_freedos_package_installed_and_started_through_path,
    case_release_package_first_and_second_start,
    case_release_package_infect_start_and_cure,
    case_line_echoed_then_esc,
    case_control_characters_stay_on_the_row,
    case_ctrl_break_in_the_echo_loop,
    case_appending_infection_cured_with_copy,
    case_shortened_file_is_left_as_it_is,
    case_virus_at_start_waits_for_a_key,
    case_switches,
    case_write_protected_first_start,
    case_write_protected_repair,
    case_runtime_handlers_on_a_real_kernel,
]

if __name__ == "__main__":
    qb.main(CASES, globals())
