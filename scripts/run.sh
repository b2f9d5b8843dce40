#!/usr/bin/env bash
# Builds DEMO.EXE and CGA.BGI and runs them in DOSBox: in a window when there is a display,
# otherwise a short scripted session headless, with screenshots and a transcript. Installs only
# what that needs (no test packages).
#   scripts/run.sh --web   builds the web edition (build/web) and serves it on 127.0.0.1
#                          (port WEB_PORT, default 8640) until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--web" ]; then
  scripts/install-deps.sh web
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target web
  port="${WEB_PORT:-8640}"
  echo "The web edition: open http://127.0.0.1:$port/ in a browser"
  echo "  on DOSBox-X as a CGA machine: http://127.0.0.1:$port/?emulator=dosbox-x"
  echo "  (Ctrl+C stops the server)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
fi
if [ "${1:-}" = "--headless" ] || [ -z "${DISPLAY:-}" ]; then
  scripts/install-deps.sh play-headless
else
  scripts/install-deps.sh play
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target demo_exe cga_bgi
exec scripts/run-demo.sh "$@"
