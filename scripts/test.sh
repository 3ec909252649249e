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
prebuild_pid=
# An early end still waits for the background builds below before the scratch folder goes.
trap '[ -z "$prebuild_pid" ] || wait "$prebuild_pid" 2>/dev/null; rm -rf "$scratch_home"' EXIT
export HOME="$scratch_home" XDG_CONFIG_HOME="$scratch_home/.config" \
       XDG_DATA_HOME="$scratch_home/.local/share" XDG_CACHE_HOME="$scratch_home/.cache"

echo "== code style"
bash "$here/scripts/check-format.sh"

echo "== build"
# Line tables (-g1) are all a test run's reports need, and take far less time than full -g.
bash "$here/scripts/build.sh" "$here/build" -DLAPIZOR_BENCH=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
echo "== build: $SECONDS s since the start"

# The sanitizer and fuzzer suites build trees of their own. Those builds start now, in the
# background at the lowest priority, so that they take what the tests and the window suites leave
# idle of the cores (the window suites wait on the display much of the time) without slowing them;
# the three suites run at the end, once their builds are done.
prebuilt_suites=(fuzz tga raytrace)
prebuild_log="$scratch_home/prebuild.log"
(
  for suite in "${prebuilt_suites[@]}"; do
    nice -n 19 bash "$here/scripts/test-extra-$suite.sh" --build-only || exit 1
    touch "$scratch_home/built-$suite"
  done
) >"$prebuild_log" 2>&1 &
prebuild_pid=$!

# wait_for_build SUITE: waits until the background has built what the suite needs; fails, showing
# the builds' output, when they ended without it.
wait_for_build() {
  while [ ! -e "$scratch_home/built-$1" ] && kill -0 "$prebuild_pid" 2>/dev/null; do sleep 1; done
  if [ ! -e "$scratch_home/built-$1" ]; then
    cat "$prebuild_log" >&2
    echo "The background build for $1 failed" >&2
    return 1
  fi
}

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

# Further suites (sanitizer builds, fuzzers, window tests), each in a script of its own: first the
# window suites, then the prebuilt ones. Each section's time is printed after it, to show where the
# run's minutes go.
run_section() {
  local name started=$SECONDS
  name=$(basename "$1" .sh)
  echo "== $name"
  bash "$1"
  echo "== $name: $((SECONDS - started)) s"
}
for extra in "$here"/scripts/test-extra-*.sh; do
  suite=$(basename "$extra" .sh)
  if [[ " ${prebuilt_suites[*]} " != *" ${suite#test-extra-} "* ]]; then
    run_section "$extra"
  fi
done

# Each of them starts as soon as its build is done, while the later builds go on beside it at their
# lower priority. The fuzz and tga suites share build-fuzz/: the first waits for both builds, so
# that no build runs in a folder a suite is using.
for suite in "${prebuilt_suites[@]}"; do
  started=$SECONDS
  built=$suite
  [ "$suite" = fuzz ] && built=tga
  wait_for_build "$built"
  echo "== test-extra-$suite: its build done after $((SECONDS - started)) s more"
  run_section "$here/scripts/test-extra-$suite.sh"
done
wait "$prebuild_pid"
prebuild_pid=
