"""What every part of the bench shares: its error, the skip code, the text encoding and where the
build put the DOS programs."""

import os
import shutil
import sys

# Where the build put DEMO.EXE, CGA.BGI, CALIB.EXE and the glyph dump (CTest passes it).
BUILD_DOS = os.environ.get("E2E_DOS_DIR", "")
# Where the calibration keeps the DOSBox fonts it learnt (fontcal.py), for every later test.
FONT_CACHE = os.environ.get("E2E_FONT_CACHE") or os.path.join(BUILD_DOS or ".", "e2e-font.json")
INFECT_TOOL = os.environ.get("E2E_INFECT", "")

SKIP_CODE = 77  # CTest SKIP_RETURN_CODE

# What a DOSBox session needs on the host, and what the build must have made for it.
DOSBOX_TOOLS = ("dosbox", "Xvfb", "xdotool", "import")
BUILD_OUTPUTS = ("DEMO.EXE", "CGA.BGI", "CALIB.EXE", "highglyphs.bin")


class BenchError(AssertionError):
    pass


def skip(message):
    print("SKIPPED: " + message)
    sys.exit(SKIP_CODE)


def require_tools(tools=DOSBOX_TOOLS, outputs=BUILD_OUTPUTS,
                  packages="dosbox xvfb xdotool imagemagick"):
    """Skips when a host tool is missing; fails when the build left out one of its outputs."""
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        skip("end-to-end tests need %s (Debian: %s)" % (", ".join(missing), packages))
    for name in outputs:
        if not os.path.exists(os.path.join(BUILD_DOS, name)):
            raise BenchError("build output missing: %s in %r" % (name, BUILD_DOS))


def built(name):
    with open(os.path.join(BUILD_DOS, name), "rb") as f:
        return f.read()


def cp866(text):
    return text.encode("cp866") if isinstance(text, str) else bytes(text)
