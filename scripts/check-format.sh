#!/usr/bin/env bash
# Every C++ file of the repository formatted as .clang-format says, by Debian's clang-format.
#   scripts/check-format.sh         lists the files that are not, and fails (the test command runs it)
#   scripts/check-format.sh --fix   formats them in place
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (Debian package clang-format; scripts/install-deps.sh)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
                         '*.cpp' '*.h' '*.cc' '*.hpp' | grep -v '/node_modules/' || true)
else
  mapfile -t files < <(find . -path ./build -prune -o -path '*/node_modules' -prune -o \
                         \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' -o -name '*.hpp' \) -print)
fi
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
[ ${#existing[@]} -gt 0 ] || exit 0
if [ "${1:-}" = "--fix" ]; then
  exec clang-format -i --style=file "${existing[@]}"
fi
if output=$(clang-format --dry-run --Werror --ferror-limit=1 --style=file "${existing[@]}" 2>&1); then
  exit 0
fi
mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
                     <<<"$output" | sort -u)
if [ ${#bad[@]} -eq 0 ]; then
  echo "$output" >&2
  exit 1
fi
echo "check-format: not formatted as .clang-format says (scripts/check-format.sh --fix):" >&2
printf '  %s\n' "${bad[@]}" >&2
exit 1
