#!/usr/bin/env bash
# Fails, listing them, when any of Lapizor's own C and C++ sources is not formatted as
# .clang-format says (scripts/format.sh fixes them). CLANG_FORMAT names the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/format-files.sh"
# The files shared out among the cores, sixteen to a clang-format; each badly formatted one is
# named by the errors it gets, and a clang-format that failed without naming one names its files.
mapfile -t bad < <(own_sources | xargs -0 -r -n 16 -P "$(nproc)" sh -c '
  errors=$("$0" --style=file --dry-run --Werror "$@" 2>&1 >/dev/null) && exit 0
  named=$(printf "%s\n" "$errors" | sed -n "s/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p" | uniq)
  if [ -n "$named" ]; then printf "%s\n" "$named"; else printf "%s (clang-format failed)\n" "$@"; fi
' "$clang_format" | sed "s|^$here/||" | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (run scripts/format.sh):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "Every source file is formatted."
