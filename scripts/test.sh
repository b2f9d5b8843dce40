#!/usr/bin/env bash
# Every test: installs what is missing, checks that every C++ file is formatted (clang-format),
# builds the host tests and DEMO.EXE, runs CTest
# (unit tests under the sanitizers, fuzz targets for a bounded time, DOSBox end-to-end tests, and
# FreeDOS-in-QEMU end-to-end tests where ../shared/freedos holds a FreeDOS boot floppy).
# scripts/test.sh --help: the options (a part of the tests, how many emulators at once).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'TEXT'
Usage: scripts/test.sh [OPTION]...
Installs what is missing, checks the formatting, builds build/ with the tests and runs CTest.

  -L LABEL, -LE LABEL  only the tests of LABEL, or all but those (CTest's -L, -LE):
                       unit, e2e (DOSBox), freedos, faults, web, fuzz
  -R REGEX, -E REGEX   only the tests whose name matches REGEX, or all but those
  --emulators N        at most N emulators (DOSBox, QEMU, Chromium) at once, for a smaller or
                       busy machine; TEST_EMULATORS=N does the same. Default: as many as the
                       cores carry (an emulator's test counts as 2 of them, Chromium's as 3)
  --dry-run            print the commands instead of running them
  --help               show this text and exit

Examples: scripts/test.sh -L web    scripts/test.sh -R e2e_guard --emulators 2
TEXT
}

selection=()
emulators="${TEST_EMULATORS:-}"
dry_run=0
while [ $# -gt 0 ]; do
  case "$1" in
    -L | -LE | -R | -E)
      [ $# -ge 2 ] || { echo "test.sh: $1 needs a value (scripts/test.sh --help)" >&2; exit 2; }
      selection+=("$1" "$2")
      shift 2 ;;
    --emulators)
      [ $# -ge 2 ] || { echo "test.sh: --emulators needs a number (scripts/test.sh --help)" >&2; exit 2; }
      emulators="$2"
      shift 2 ;;
    --dry-run) dry_run=1; shift ;;
    --help | -h) usage; exit 0 ;;
    *) echo "test.sh: unknown option '$1' (scripts/test.sh --help)" >&2; exit 2 ;;
  esac
done

# CTest counts an emulator's test as 2 processors (cmake/MachineTests.cmake): with twice N of
# them, no more than N emulators run side by side; the fault bench's tests run their QEMUs
# side by side, at most N of them.
# The setting is given at every run, so that a smaller one does not stay in the build's cache.
jobs="$(nproc)"
fault_qemus=3
if [ -n "$emulators" ]; then
  case "$emulators" in
    '' | *[!0-9]* | 0) echo "test.sh: --emulators takes a whole number from 1, not '$emulators'" >&2; exit 2 ;;
  esac
  jobs=$((2 * emulators))
  fault_qemus=$((emulators < 3 ? emulators : 3))
fi
configure=("-DE2E_FAULT_QEMUS=$fault_qemus")

run() {
  if [ "$dry_run" = 1 ]; then
    echo "$*"
  else
    "$@"
  fi
}
run scripts/install-deps.sh
run scripts/check-format.sh
run scripts/configure.sh build -DBUILD_TESTING=ON "${configure[@]}"
run cmake --build build --parallel "$(nproc)"
run ctest --test-dir build --output-on-failure -j "$jobs" "${selection[@]}"
