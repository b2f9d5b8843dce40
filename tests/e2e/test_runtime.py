"""The run-time's interrupt handlers in DOSBox, which itself never raises a break or a critical
error: HPROBE.EXE raises each event with the wrong segment registers and stack in place."""

import os

import dosbench as db
from dosbench import Step


# (HPROBE.EXE's letter, the exit code it must end with, what it shows)
PROBES = [("B", 255, "DOS break"), ("Z", 250, "divide error"), ("F", 251, "INT 3Fh"),
          ("C", 102, "critical error answered with fail, number noted"),
          ("B", 255, "a second break: the vectors were put back after the first")]


def expect_probe_codes(s):
    for n, (letter, code, what) in enumerate(PROBES, 1):
        if s.rc(n) != code:
            raise db.BenchError("%s (HPROBE %s): exit code %s, expected %d" % (what, letter, s.rc(n), code))


def case_handlers_end_through_the_exit():
    with db.Bench("runtime") as bench:
        d = bench.drive(demo=False, bgi=False)
        db.write(os.path.join(d, "HPROBE.EXE"), db.built("HPROBE.EXE"))
        s = bench.run([Step("HPROBE.EXE " + letter) for letter, _, _ in PROBES], d=d)
        expect_probe_codes(s)


CASES = [
    case_handlers_end_through_the_exit,
]

if __name__ == "__main__":
    db.main(CASES, globals())
