"""Steps of a session, the batch file that runs them and what the batch leaves behind.

The batch runs in the control folder (drive C:). Around each step it writes files the host reads:
STEP<n>.TXT when step n starts, RC<n>.TXT with its exit code when it has ended, OUT<n>.TXT with
its redirected output, and DONE.TXT at the end of the batch. IN<n>.TXT holds a step's standard
input."""

import os

from .base import BenchError, cp866


class Step:
    """One command line in the session's batch file.

    command: the program and its arguments as typed at the DOS prompt (e.g. r"DEMO.EXE /NOCOPY").
    cwd: the DOS directory the command runs in, e.g. "D:\\" or "D:\\V1.2".
    stdout: redirect standard output into C:\\OUT<n>.TXT (the transcript).
    stdin: bytes for standard input (from C:\\IN<n>.TXT), or None for the keyboard.
    """

    def __init__(self, command, cwd="D:\\", stdout=False, stdin=None):
        self.command = command
        self.cwd = cwd
        self.stdout = stdout
        self.stdin = stdin


def exit_code_variable_lines():
    """Batch lines that set the variable RC to the exit code of the command before them.

    IF ERRORLEVEL k holds for every code of k and more: the last one that holds names the code.
    SET does not touch the code."""
    return ["SET RC=0"] + ["IF ERRORLEVEL %d SET RC=%d" % (k, k) for k in range(1, 256)]


def exit_code_digit_lines():
    """The same in eleven lines, for a shell that rereads the batch file for every line (FreeCOM
    on a floppy takes over a second for the 256 above): RC is set to the hundreds, tens and
    units digits, each found by one FOR over IF ERRORLEVEL (leading zeros stay, e.g. 007).
    FreeCOM compares ERRORLEVEL with its number taken modulo 256, so above 199 the digits that
    would pass 255 are left out of the lists."""
    return ["SET H=0", "SET T=0", "SET U=0",
            "FOR %%d IN (1 2) DO IF ERRORLEVEL %%d00 SET H=%%d",
            "SET L=1 2 3 4 5 6 7 8 9",
            "IF %H%==2 SET L=1 2 3 4 5",
            "FOR %%d IN (%L%) DO IF ERRORLEVEL %H%%%d0 SET T=%%d",
            "SET L=1 2 3 4 5 6 7 8 9",
            "IF %H%%T%==25 SET L=1 2 3 4 5",
            "FOR %%d IN (%L%) DO IF ERRORLEVEL %H%%T%%%d SET U=%%d",
            "SET RC=%H%%T%%U%"]


def exit_code_lines(target):
    """Batch lines that write the exit code of the command before them into the file target (a
    redirected ECHO inside each IF would truncate the file even when the IF fails)."""
    return exit_code_variable_lines() + ["ECHO %%RC%%>%s" % target]


def directory_lines(step):
    """Batch lines that make the step's directory current (drive, then folder)."""
    return [step.cwd[:2], "CD " + (step.cwd[2:] or "\\")]


def command_line(step, n, control):
    """Step n's command, its standard input from and its output into IN<n>.TXT and OUT<n>.TXT
    on the drive control (e.g. "C:")."""
    cmd = step.command
    if step.stdin is not None:
        cmd += " < %s\\IN%d.TXT" % (control, n)
    if step.stdout:
        cmd += " > %s\\OUT%d.TXT" % (control, n)
    return cmd


def batch_for(steps):
    lines = ["@ECHO OFF"]
    for n, step in enumerate(steps, 1):
        lines += directory_lines(step)
        # The bench knows from this file which step runs now.
        lines.append("ECHO %d>C:\\STEP%d.TXT" % (n, n))
        lines.append(command_line(step, n, "C:"))
        lines += exit_code_lines("C:\\RC%d.TXT" % n)
    lines.append("C:")
    lines.append("ECHO done>C:\\DONE.TXT")
    return "\r\n".join(lines) + "\r\n"


class ControlFolder:
    """The host side of drive C:: the batch and the inputs going in, the files of the batch
    protocol coming out."""

    def __init__(self, path):
        self.path = path

    def prepare(self, steps, batch=None):
        """An empty folder with RUN.BAT (the steps' batch, or the given batch text) and the
        steps' standard inputs."""
        os.makedirs(self.path, exist_ok=True)
        for name in os.listdir(self.path):
            os.remove(os.path.join(self.path, name))
        with open(self.file("RUN.BAT"), "w", newline="") as f:
            f.write(batch if batch is not None else batch_for(steps))
        for n, step in enumerate(steps, 1):
            if step.stdin is not None:
                with open(self.file("IN%d.TXT" % n), "wb") as f:
                    f.write(cp866(step.stdin))

    def file(self, name):
        return os.path.join(self.path, name)

    def running_step(self, count):
        """The number of the step (of count) whose program runs now, or None between steps."""
        n = None
        for k in range(1, count + 1):
            if os.path.exists(self.file("STEP%d.TXT" % k)):
                n = k
        if n is None or os.path.exists(self.file("RC%d.TXT" % n)):
            return None
        return n

    def done(self):
        """Whether the batch reached its end."""
        return os.path.exists(self.file("DONE.TXT"))

    def rc(self, n):
        path = self.file("RC%d.TXT" % n)
        if not os.path.exists(path):
            raise BenchError("step %d left no exit code" % n)
        with open(path, "rb") as f:
            return int(f.read().strip() or b"-1")

    def transcript(self, n):
        path = self.file("OUT%d.TXT" % n)
        if not os.path.exists(path):
            raise BenchError("step %d left no transcript" % n)
        with open(path, "rb") as f:
            return f.read()
