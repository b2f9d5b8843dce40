#!/usr/bin/env bash
# Builds DEMO.EXE and CGA.BGI and runs them in DOSBox: in a window when there is a display,
# otherwise a short scripted session headless, with screenshots and a transcript. Installs only
# what that needs (no test packages).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--headless" ] || [ -z "${DISPLAY:-}" ]; then
  scripts/install-deps.sh play-headless
else
  scripts/install-deps.sh play
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target demo_exe cga_bgi
exec scripts/run-demo.sh "$@"
