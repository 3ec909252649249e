#!/usr/bin/env bash
# Fails, listing them, when any of Lapizor's own C and C++ sources is not formatted as
# .clang-format says (scripts/format.sh fixes them). CLANG_FORMAT names the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/format-files.sh"
bad=()
while IFS= read -r -d '' file; do
  if ! "$clang_format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
    bad+=("${file#"$here"/}")
  fi
done < <(own_sources)
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (run scripts/format.sh):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "Every source file is formatted."
