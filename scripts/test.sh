#!/usr/bin/env bash
# Installs what is missing, checks the code style, builds Lapizor and runs every test: the whole
# suite on a normal build, then the further suites of scripts/test-extra-*.sh. A badly formatted
# file, a failed test and a skipped test all fail the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$here/scripts/install-deps.sh"

# Tests never see the real home folder.
scratch_home=$(mktemp -d)
trap 'rm -rf "$scratch_home"' EXIT
export HOME="$scratch_home" XDG_CONFIG_HOME="$scratch_home/.config" \
       XDG_DATA_HOME="$scratch_home/.local/share" XDG_CACHE_HOME="$scratch_home/.cache"

echo "== code style"
bash "$here/scripts/check-format.sh"

echo "== build"
bash "$here/scripts/build.sh" "$here/build" -DLAPIZOR_BENCH=ON
echo "== build: $SECONDS s since the start"
echo "== tests"
# A test that needs a display fails here rather than skipping (with-display.sh starts Xvfb).
export LAPIZOR_REQUIRE_DISPLAY=1
ctest_log="$scratch_home/ctest.log"
bash "$here/scripts/with-display.sh" \
  ctest --test-dir "$here/build" --output-on-failure -j"$jobs" --timeout 600 | tee "$ctest_log"
# ctest counts a skipped test as passed; here it is a failure (every test must run).
if grep -q '(Skipped)' "$ctest_log"; then
  echo "Skipped tests (each must run here):" >&2
  grep '(Skipped)' "$ctest_log" >&2
  exit 1
fi

# Further suites (sanitizer builds, fuzzers, window tests), each in a script of its own.
# Each section's time is printed after it, to show where the run's minutes go.
for extra in "$here"/scripts/test-extra-*.sh; do
  [ -f "$extra" ] || continue
  echo "== $(basename "$extra" .sh)"
  started=$SECONDS
  bash "$extra"
  echo "== $(basename "$extra" .sh): $((SECONDS - started)) s"
done
