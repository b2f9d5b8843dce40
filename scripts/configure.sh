#!/usr/bin/env bash
# Configures a build folder for the scripts without fighting the one a user made: a folder that
# is already configured keeps its generator (the README's plain `cmake -S . -B build` gives Unix
# Makefiles, and CMake refuses another generator there); a new folder gets Ninja where it is
# installed. Usage: scripts/configure.sh BUILD_DIR [CMake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
shift
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
exec cmake -S . -B "$build" "${generator[@]}" "$@"
