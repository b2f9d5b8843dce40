"""Small helpers for the tests: files, the checks that fail a case, the test virus tool."""

import subprocess

from . import base
from .base import BenchError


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


# What the test virus writes before the program runs (an appending infection only: its stub
# runs first; a changed header word has no code of its own).
VIRUS_RAN = b"TEST VIRUS (HARMLESS) RAN FIRST\r\n"


def infect(mode, path, *args):
    r = subprocess.run([base.INFECT_TOOL, mode, path] + [str(a) for a in args], capture_output=True,
                       text=True)
    if r.returncode != 0:
        raise BenchError("infect %s failed: %s" % (mode, r.stderr.strip()))
    return r.stdout
