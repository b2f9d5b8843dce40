"""End-to-end bench: runs DOS programs in DOSBox under a private Xvfb, types into them and
reads their screen back as 80x25 cells of CP866 codes.

The parts, one concern each:
  base     the bench's error, skipping, CP866, where the build put the DOS programs
  config   the DOSBox configuration and its mounts
  batch    steps, the batch file that runs them, exit codes and transcripts it leaves behind
  screen   screenshots decoded into cells with the learnt fonts
  procs    Xvfb, emulator processes and their window (keys, screenshots)
  session  a Bench (scratch folder and display) and its DOSBox sessions
  checks   helpers for the tests (files, expectations, the test virus tool)
  cases    a test script's declared cases and its command line

The names below are what test scripts use as `db.NAME`."""

from .base import BUILD_DOS, INFECT_TOOL, SKIP_CODE, BenchError, built, cp866, require_tools, skip
from .batch import Step, batch_for
from .cases import main
from .checks import VIRUS_RAN, differing_offsets, expect, expect_equal, infect, read, write
from .config import CONF
from .screen import Fonts, Screen, fonts, parse_pgm
from .session import PROMPT, Bench, Session
