#!/usr/bin/env bash
# Every test: installs what is missing, checks that every C++ file is formatted (clang-format),
# builds the host tests and DEMO.EXE, runs CTest
# (unit tests under the sanitizers, fuzz targets for a bounded time, DOSBox end-to-end tests, and
# FreeDOS-in-QEMU end-to-end tests where ../shared/freedos holds a FreeDOS boot floppy).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/configure.sh build -DBUILD_TESTING=ON
cmake --build build --parallel "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
