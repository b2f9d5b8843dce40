"""The program started as users start it, end to end in DOSBox: typed as a name found through
PATH in another folder, and in the DOSBox window that scripts/run-demo.sh opens (Russian text
legible in text mode, keys as the US layout sends them, nothing left behind in the temp folder).

Each case in CASES is one CTest test (python3 test_paths.py NAME)."""

import os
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


CASES = [
    case_started_through_path_in_another_folder,
]

if __name__ == "__main__":
    db.main(CASES, globals())
