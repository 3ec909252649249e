#!/usr/bin/env bash
# run-gtest.sh BINARY [ARGUMENT...]: runs a GoogleTest binary with its arguments (a --gtest_filter
# among them, as the suites give) and passes its output through. Fails when the binary fails, when
# it ran no test (a filter that matches nothing, after a rename, would otherwise pass on nothing),
# when a test skipped and when a test is disabled: every test must run.
set -euo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$@" | tee "$log" || status=$?
[ "$status" -eq 0 ] || exit "$status"
ran=$(sed -n -E 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$log" | tail -n1)
if [ -z "$ran" ] || [ "$ran" -eq 0 ]; then
  echo "FAIL: $(basename "$1") ran no test ($*)" >&2
  exit 1
fi
if grep -q '^\[  SKIPPED \]' "$log"; then
  echo "FAIL: $(basename "$1") skipped tests; each must run" >&2
  exit 1
fi
if grep -q -E '^  YOU HAVE [0-9]+ DISABLED TESTS?' "$log"; then
  echo "FAIL: $(basename "$1") has disabled tests; each must run" >&2
  exit 1
fi
