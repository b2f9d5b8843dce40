#!/usr/bin/env python3
"""fieldecho as a command-line tool: options, files in order, line ends, long lines, and the
errors a user meets (a full disk, a directory, a missing file), each named on standard error.

Usage: test_fieldecho.py FIELDECHO CASE     (CASE from --list; CTest runs each as a test)"""

import os
import subprocess
import sys
import tempfile

ECHO = {  # a line and its echo, after the lines above it in a session
    "abc 12 3.5": b"abc        12    3.5000\n",
    "xyz 7": b"xyz         7    3.5000\n",
}


def run(tool, args, stdin=b"", stdout=subprocess.PIPE):
    return subprocess.run([tool] + args, input=stdin, stdout=stdout, stderr=subprocess.PIPE, timeout=30)


def expect(ok, message):
    if not ok:
        raise AssertionError(message)


def expect_equal(got, want, what):
    expect(got == want, "%s: got %r, expected %r" % (what, got, want))


def case_crlf_lines(tool, tmp):
    # DOS text: the CR of CR LF is the line end's, not the last field's.
    r = run(tool, [], b"abc 12 3.5\r\nxyz 7\r\n")
    expect_equal(r.stdout, ECHO["abc 12 3.5"] + ECHO["xyz 7"], "echo of CR LF lines")
    expect_equal((r.returncode, r.stderr), (0, b""), "exit code and standard error")


def case_files_in_order(tool, tmp):
    # Two files and standard input between them, read in the order given; the numbers carry
    # over from file to file, and a file's last line needs no line feed.
    first, second = os.path.join(tmp, "one.txt"), os.path.join(tmp, "two.txt")
    with open(first, "wb") as f:
        f.write(b"abc 12 3.5")
    with open(second, "wb") as f:
        f.write(b"xyz 7\n")
    r = run(tool, [first, "-", second], b"w -1\n")
    expect_equal(r.stdout, ECHO["abc 12 3.5"] + b"w        -1    3.5000\n" + ECHO["xyz 7"], "echo of the files")
    expect_equal((r.returncode, r.stderr), (0, b""), "exit code and standard error")
    r = run(tool, ["--", "-"], b"xyz 7\n")
    expect_equal(r.stdout, b"xyz         7    0.0000\n", "echo after --")


def case_long_line(tool, tmp):
    # Cut to 255 bytes as the program keeps a line, and named once with its line number.
    r = run(tool, [], b"a 1 2\n" + b"x" * 300 + b" 5 6\r\n" + b"y" * 255 + b"\r\n")
    lines = r.stdout.split(b"\n")
    expect_equal(lines[1], b"x" * 255 + b"         1    2.0000", "the cut line's echo")
    expect_equal(lines[2], b"y" * 255 + b"         1    2.0000", "a line of 255 bytes and CR LF")
    expect_equal(r.stderr, b"fieldecho: standard input:2: line of 304 bytes cut to 255\n", "standard error")
    expect_equal(r.returncode, 0, "exit code")


def case_help_and_version(tool, tmp):
    for option in ("--help", "--version"):
        r = run(tool, [option, "no-such-file"])
        expect_equal((r.returncode, r.stderr), (0, b""), option + ": exit code and standard error")
        expect(r.stdout.startswith(b"Usage: fieldecho [FILE]..." if option == "--help" else b"fieldecho "),
               "%s: %r" % (option, r.stdout))
    r = run(tool, ["-x"])
    expect_equal(r.returncode, 2, "exit code of an unknown option")
    expect(b"unknown option '-x'" in r.stderr and r.stdout == b"", "unknown option: %r" % r.stderr)


def case_full_disk(tool, tmp):
    with open("/dev/full", "wb") as full:
        r = run(tool, [], b"abc 12 3.5\n" * 10, stdout=full)
    expect_equal(r.returncode, 1, "exit code on a full disk")
    expect_equal(r.stderr, b"fieldecho: standard output: No space left on device\n", "standard error")


def case_directory_and_missing_file(tool, tmp):
    # Each file that cannot be read is named; the others are still echoed, and the exit code is 1.
    good = os.path.join(tmp, "good.txt")
    with open(good, "wb") as f:
        f.write(b"xyz 7\n")
    missing = os.path.join(tmp, "missing.txt")
    r = run(tool, [tmp, missing, good])
    expect_equal(r.stdout, b"xyz         7    0.0000\n", "echo of the readable file")
    expect_equal(r.stderr.decode(), "fieldecho: %s: Is a directory\nfieldecho: %s: No such file or directory\n"
                 % (tmp, missing), "standard error")
    expect_equal(r.returncode, 1, "exit code")


CASES = [case_crlf_lines, case_files_in_order, case_long_line, case_help_and_version, case_full_disk,
         case_directory_and_missing_file]


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(c.__name__[len("case_"):] for c in CASES))
        return 0
    tool, name = sys.argv[1:3]
    case = dict((c.__name__[len("case_"):], c) for c in CASES)[name]
    with tempfile.TemporaryDirectory(prefix="fieldecho-") as tmp:
        try:
            case(tool, tmp)
        except AssertionError as e:
            print("FAIL %s: %s" % (name, e))
            return 1
    print("ok %s" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
