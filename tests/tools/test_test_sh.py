#!/usr/bin/env python3
"""scripts/test.sh's options: --help runs nothing, a CTest selection and the number of emulators
reach the commands it runs (seen through --dry-run) and do not outlive their run, an unknown option is refused.

Usage: test_test_sh.py CHECKOUT"""

import os
import subprocess
import sys

NPROC = subprocess.run(["nproc"], capture_output=True, text=True, check=True).stdout.strip()


def main():
    script = os.path.join(sys.argv[1], "scripts", "test.sh")
    problems = []

    def run(*args):
        return subprocess.run([script] + list(args), capture_output=True, text=True, timeout=60)

    r = run("--help")
    if r.returncode != 0 or not r.stdout.startswith("Usage: scripts/test.sh") or "--emulators" not in r.stdout:
        problems.append("--help: %r" % ((r.returncode, r.stdout[:80], r.stderr),))
    cases = [  # arguments, the last command it would run
        (["--dry-run", "-L", "web"], "ctest --test-dir build --output-on-failure -j %s -L web" % NPROC),
        (["--dry-run", "-R", "e2e_guard", "-LE", "faults", "--emulators", "2"],
         "ctest --test-dir build --output-on-failure -j 4 -R e2e_guard -LE faults"),
    ]
    for args, want in cases:
        r = run(*args)
        lines = r.stdout.splitlines()
        if r.returncode != 0 or not lines or lines[-1] != want:
            problems.append("%s: %r, expected the last command %r" % (" ".join(args), (r.returncode, lines), want))
    r = run("--dry-run", "--emulators", "2")
    if "-DE2E_FAULT_QEMUS=2" not in r.stdout:
        problems.append("--emulators 2 leaves the fault bench's QEMUs: %r" % r.stdout)
    # A run without the option sets the default again: a smaller setting must not stay behind.
    r = run("--dry-run")
    if "-DE2E_FAULT_QEMUS=3" not in r.stdout:
        problems.append("a run without --emulators keeps an earlier setting: %r" % r.stdout)
    for args in (["--bogus"], ["-L"], ["--emulators", "0"]):
        r = run(*args)
        if r.returncode != 2 or not r.stderr.startswith("test.sh: ") or r.stdout:
            problems.append("%s: %r" % (" ".join(args), (r.returncode, r.stdout, r.stderr)))
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
