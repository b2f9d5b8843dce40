#!/usr/bin/env bash
# Builds DEMO.EXE, CGA.BGI and the test infector INFECT.EXE and runs them in DOSBox: in a window
# when an X server answers on $DISPLAY, otherwise a short scripted session headless, with
# screenshots and a transcript.
# Installs only what that needs (no test packages). A build/ folder configured by hand keeps
# its generator and options.
#   scripts/run.sh --web   builds the web edition (build/web) and serves it on 127.0.0.1
#                          (port WEB_PORT, default 8640) until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/x-display.sh
if [ "${1:-}" = "--web" ]; then
  scripts/install-deps.sh web
  scripts/configure.sh build >/dev/null
  cmake --build build --parallel "$(nproc)" --target web
  exec python3 scripts/serve-web.py build/web "${WEB_PORT:-8640}"
fi
if [ "${1:-}" = "--headless" ] || ! x_display_answers; then
  scripts/install-deps.sh play-headless
else
  scripts/install-deps.sh play
fi
scripts/configure.sh build >/dev/null
cmake --build build --parallel "$(nproc)" --target demo_exe cga_bgi infect_dos_exe
exec scripts/run-demo.sh "$@"
