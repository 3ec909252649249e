#!/usr/bin/env bash
# Installs what is missing, builds Lapizor and runs every test: the whole suite on a normal
# build, then the core suites and the file-reader fuzzers under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$here/scripts/install-deps.sh"

# Tests never see the real home folder.
scratch_home=$(mktemp -d)
trap 'rm -rf "$scratch_home"' EXIT
export HOME="$scratch_home" XDG_CONFIG_HOME="$scratch_home/.config" \
       XDG_DATA_HOME="$scratch_home/.local/share" XDG_CACHE_HOME="$scratch_home/.cache"

echo "== build"
bash "$here/scripts/build.sh" "$here/build" -DLAPIZOR_BENCH=ON
echo "== tests"
bash "$here/scripts/with-display.sh" \
  ctest --test-dir "$here/build" --output-on-failure -j"$jobs" --timeout 600

if [ -f "$here/scripts/test-sanitized.sh" ]; then
  bash "$here/scripts/test-sanitized.sh"
fi
