"""Edges of the program's surroundings, end to end in DOSBox: the program's path under DOS 2.x
and with an environment that holds no strings.

Each case in CASES is one CTest test (python3 test_edges.py NAME)."""

import os

import dosbench as db
from dosbench import Step, expect, expect_equal

SEPARATOR = b"-" * 52
PROMPT = db.cp866(db.PROMPT)


def report(message):
    """What the driver writes in graphics mode, up to the prompt that Esc answers."""
    return db.cp866(message) + b"\r\n" + SEPARATOR + b"\r\n\r\n" + PROMPT


INSTALLED = report("Установлена защита файла (Первый запуск)")
CLEAN = report("Вирус не обнаружен")
NOT_INSTALLED = report("Ошибка записи ключа, защита не установлена")


def case_program_path_only_from_dos_3():
    # DOS 2.x leaves no path behind the environment (DOSBox still does, whatever version it
    # reports): the program must not trust those bytes, so it finds no file to protect.
    with db.Bench("dos2") as bench:
        d = bench.drive()
        exe = os.path.join(d, "DEMO.EXE")
        pristine = db.read(exe)
        s = bench.run([Step("VER SET 2 11"), Step("DEMO.EXE", stdout=True),
                       Step("VER SET 3 0"), Step("DEMO.EXE", stdout=True),
                       Step("DEMO.EXE", stdout=True)])
        expect_equal(s.transcript(2), NOT_INSTALLED, "transcript under DOS 2.11")
        expect_equal(s.rc(2), 0, "exit code under DOS 2.11")
        expect_equal(s.transcript(4), INSTALLED, "transcript under DOS 3.0")
        expect_equal(s.transcript(5), CLEAN, "transcript of the next start under DOS 3.0")
        expect(db.read(exe) != pristine, "DOS 3.0 did not install")


def case_environment_without_strings():
    # With PATH and COMSPEC gone the shell's environment holds no strings; DOS hands it to the
    # program as two zeros, the count and the path.
    with db.Bench("noenv") as bench:
        d = bench.drive()
        exe = os.path.join(d, "DEMO.EXE")
        pristine = db.read(exe)
        steps = [Step("DEMO.EXE", stdout=True), Step("DEMO.EXE", stdout=True)]
        batch = db.batch_for(steps).replace(
            "@ECHO OFF\r\n", "@ECHO OFF\r\nSET PATH=\r\nSET COMSPEC=\r\nSET > C:\\ENV.TXT\r\n", 1)
        with bench.session(steps, batch=batch) as s:
            s.finish()
        expect_equal(db.read(os.path.join(s.ctl, "ENV.TXT")).strip(), b"", "environment strings")
        expect_equal(s.transcript(1), INSTALLED, "transcript of the first start")
        expect_equal(s.transcript(2), CLEAN, "transcript of the second start")
        expect_equal(len(db.read(exe)), len(pristine), "length after installation")


CASES = [
    case_program_path_only_from_dos_3,
    case_environment_without_strings,
]

if __name__ == "__main__":
    db.main(CASES, globals())
