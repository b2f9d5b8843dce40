#!/usr/bin/env bash
# Installs the Debian packages that are missing for one purpose:
#   scripts/install-deps.sh                everything: the build, every test, the format check
#   scripts/install-deps.sh play           building DEMO.EXE and CGA.BGI and running them in DOSBox
#   scripts/install-deps.sh play-headless  the same, and what the scripted headless session uses
#   scripts/install-deps.sh web            building the web edition and serving it on 127.0.0.1
#   scripts/install-deps.sh dist           building the release package build/dist/DEMO.ZIP
# For everything and for the web edition it then installs the npm packages pinned in
# web/package-lock.json (npm ci). Without the npm registry that step says so and the rest goes on
# (the web edition is then not built and its tests skip), unless WEB_REQUIRED=1, as in CI.
# Installing needs root or sudo: without either it names what is missing and the command that
# would install it, and ends with exit code 3.
set -euo pipefail
cd "$(dirname "$0")/.."

build=(g++ binutils cmake ninja-build)
play=(dosbox x11-utils)
headless=(xvfb xdotool imagemagick x11-utils python3)
web=(nodejs npm python3)
dist=(zip)
tests=(zip unzip googletest libgtest-dev libbenchmark-dev libfast-float-dev libfmt-dev
       libdouble-conversion-dev clang libclang-rt-dev clang-format
       dosbox xvfb xdotool imagemagick x11-utils python3 qemu-system-x86 mtools
       nodejs npm chromium)
npm_packages=0
case "${1:-all}" in
  all) packages=("${build[@]}" "${tests[@]}"); npm_packages=1 ;;
  play) packages=("${build[@]}" "${play[@]}") ;;
  play-headless) packages=("${build[@]}" "${play[@]}" "${headless[@]}") ;;
  web) packages=("${build[@]}" "${web[@]}"); npm_packages=1 ;;
  dist) packages=("${build[@]}" "${dist[@]}") ;;
  *) echo "usage: $0 [all|play|play-headless|web|dist]" >&2; exit 2 ;;
esac

# npm ci when web/node_modules is missing or older than the lock file.
install_npm_packages() {
  [ "$npm_packages" = 1 ] || return 0
  local installed=web/node_modules/.package-lock.json
  if [ -f "$installed" ] && ! [ web/package-lock.json -nt "$installed" ]; then return 0; fi
  if command -v npm >/dev/null && npm ci --prefix web --no-audit --no-fund --loglevel=error; then
    return 0
  fi
  if [ "${WEB_REQUIRED:-0}" = 1 ]; then
    echo "install-deps: npm ci in web/ failed; the web edition needs the npm registry" >&2
    return 1
  fi
  echo "install-deps: npm ci in web/ failed (no npm registry?): the web edition is not built and its tests skip" >&2
}

missing=()
for p in "${packages[@]}"; do
  # A node of another origin brings its own npm, which Debian's npm package would conflict with.
  case "$p" in nodejs) command -v node >/dev/null && continue ;; npm) command -v npm >/dev/null && continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "install-deps: missing Debian packages: ${missing[*]}" >&2
      echo "install-deps: installing them needs root (there is no sudo); as root run:" \
        "apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
      exit 3
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
install_npm_packages
