#!/usr/bin/env bash
# Installs the Debian packages that are missing for one purpose:
#   scripts/install-deps.sh                everything: the build, every test, the format check
#   scripts/install-deps.sh play           building DEMO.EXE and CGA.BGI and running them in DOSBox
#   scripts/install-deps.sh play-headless  the same, and what the scripted headless session uses
set -euo pipefail

build=(g++ binutils cmake ninja-build)
play=(dosbox)
headless=(xvfb xdotool imagemagick x11-utils python3)
tests=(googletest libgtest-dev libbenchmark-dev clang clang-format
       dosbox xvfb xdotool imagemagick x11-utils python3 qemu-system-x86 mtools)
case "${1:-all}" in
  all) packages=("${build[@]}" "${tests[@]}") ;;
  play) packages=("${build[@]}" "${play[@]}") ;;
  play-headless) packages=("${build[@]}" "${play[@]}" "${headless[@]}") ;;
  *) echo "usage: $0 [all|play|play-headless]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
