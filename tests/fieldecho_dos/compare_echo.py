#!/usr/bin/env python3
"""Feeds the same generated lines to FECHO.EXE in DOSBox and to the host's fieldecho; the two
echoes must be equal byte for byte.

Usage: compare_echo.py FECHO.EXE fieldecho RUN_DIR
"""
import os
import random
import shutil
import subprocess
import sys

import dosbench


def number(r):
    def digits(n):
        return "".join(r.choice("0123456789") for _ in range(n))

    def hexdigits(n):
        return "".join(r.choice("0123456789ABCDEFabcdef") for _ in range(n))

    sign = r.choice(["", "", "-", "+"])
    shapes = [
        lambda: digits(r.randrange(1, 45)),
        lambda: sign + digits(r.randrange(1, 13)) + "." + digits(r.randrange(0, 13)),
        lambda: digits(r.randrange(0, 6)) + "." + digits(r.randrange(0, 45)),
        lambda: sign + "$" + hexdigits(r.randrange(1, 10)),
        lambda: digits(r.randrange(1, 13)) + "e" + r.choice(["", "-", "+"]) + digits(r.randrange(1, 3)),
        lambda: sign + digits(1) + "." + digits(r.randrange(0, 12)) + "E" + r.choice(["-", "+", ""])
        + str(r.randrange(0, 40)),
        lambda: "0." + "0" * r.randrange(0, 40) + digits(r.randrange(1, 12)) + "e-" + str(r.randrange(0, 64)),
        lambda: digits(r.randrange(1, 8)) + "e$" + hexdigits(r.randrange(1, 3)),
        lambda: str(r.randrange(-2**31, 2**31)),
        lambda: str(r.randrange(-40000, 70000)),
        lambda: r.choice([".", "-.", ".e5", "1e", "1e+", "x", "12x", "1.2.3", "1e39", "1.7e38", "1.8e38",
                          "3.14159", "0.00005", "-0.00005", "99999.99995", "2.00005", "1e-38"]),
        lambda: sign + digits(r.randrange(1, 6)) + "." + digits(r.randrange(1, 6)),
    ]
    return r.choice(shapes)()


def lines(count):
    r = random.Random(20240611)
    out = []
    for i in range(count):
        first = r.choice([" ", " ", ",", "  ", " , "])
        second = r.choice([" ", ",", "  "])
        out.append("w%d%s%s%s%s" % (i % 10, first, number(r), second, number(r)))
    return ("\n".join(out) + "\n").encode("ascii")


# The bench's own quiet configuration, with a batch of one line.
AUTOEXEC = """mount d "{dir}"
d:
FECHO.EXE < IN.TXT > OUT.TXT
exit
"""


def main():
    exe, host, run = sys.argv[1:4]
    dosbox = shutil.which("dosbox")
    if dosbox is None:
        print("skipped: dosbox is not installed")
        return 77
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run)
    text = lines(6000)
    with open(os.path.join(run, "IN.TXT"), "wb") as f:
        f.write(text)
    shutil.copy(exe, os.path.join(run, "FECHO.EXE"))
    conf = os.path.join(run, "run.conf")
    with open(conf, "w") as f:
        f.write(dosbench.CONF + AUTOEXEC.format(dir=run))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=run)
    subprocess.run([dosbox, "-conf", conf], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=100, check=False)
    with open(os.path.join(run, "OUT.TXT"), "rb") as f:
        dos = f.read()
    expected = subprocess.run([host], input=text, stdout=subprocess.PIPE, check=True).stdout
    if dos == expected:
        print("FECHO.EXE and fieldecho agree on %d lines" % text.count(b"\n"))
        return 0
    inputs = text.split(b"\n")
    for n, (a, b) in enumerate(zip(dos.split(b"\n"), expected.split(b"\n"))):
        if a != b:
            print("line %d: %r\n  DOS:  %r\n  host: %r" % (n + 1, inputs[n], a, b))
            break
    else:
        print("DOS gave %d bytes, the host %d" % (len(dos), len(expected)))
    return 1


if __name__ == "__main__":
    sys.exit(main())
