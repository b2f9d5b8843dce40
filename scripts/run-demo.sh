#!/usr/bin/env bash
# Runs DEMO.EXE and CGA.BGI from a scratch copy in DOSBox, with the test infector INFECT.EXE
# beside them to try the protection (INFECT append DEMO.EXE, then DEMO.EXE again).
#   With a display (an X server answering on $DISPLAY): a DOSBox window to play in; the program
#   starts at once, and after it ends the DOS prompt stays (type DEMO.EXE again for the second
#   start, EXIT to close); the scratch copy is removed when DOSBox ends.
#   Without one (or with --headless): a short scripted session under Xvfb; screenshots and the
#   transcript go into OUTDIR (default build/demo-session), and the script says where.
# Usage: scripts/run-demo.sh [--headless] [OUTDIR]   (BUILD=<dir> to use another build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/x-display.sh
build="${BUILD:-build}"
dos="$build/dos"
headless=0
if [ "${1:-}" = "--headless" ]; then headless=1; shift; fi
if [ "$headless" = 0 ]; then
  if [ -z "${DISPLAY:-}" ]; then
    headless=1
  elif ! x_display_answers; then
    echo "run-demo: no X server answers on DISPLAY=$DISPLAY: running the scripted session headless instead"
    headless=1
  fi
fi

for f in DEMO.EXE CGA.BGI INFECT.EXE; do
  [ -f "$dos/$f" ] || {
    echo "run-demo: $dos/$f is missing; build first (scripts/run.sh)" >&2
    exit 1
  }
done

if [ "$headless" = 1 ]; then
  out="$(realpath -m "${1:-$build/demo-session}")"
  cmake --build "$build" --target calib_exe e2e_glyphs >/dev/null
  export E2E_DOS_DIR="$(realpath "$dos")"
  python=/usr/bin/python3; [ -x "$python" ] || python=python3
  exec "$python" scripts/demo_session.py "$out"
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/demo-run-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
cp "$dos/DEMO.EXE" "$dos/CGA.BGI" "$dos/INFECT.EXE" "$scratch/"
conf="$scratch/dosbox.conf"
cp scripts/dosbox.conf "$conf"
cat >> "$conf" <<AUTOEXEC
[autoexec]
mount C "$scratch"
C:
@rem The Russian screen font for text mode (code page 866), no keyboard layout: keys arrive as
@rem the US layout sends them, and Cyrillic is typed as Alt plus the code on the keypad.
keyb none 866 >NUL
cls
DEMO.EXE
AUTOEXEC
echo "DOSBox runs a scratch copy in $scratch (DEMO.EXE rewrites itself there;" \
  "removed when DOSBox ends)."
echo "To try the protection at the DOS prompt: INFECT append DEMO.EXE, then DEMO.EXE."
dosbox -conf "$conf" >/dev/null 2>&1 || true
