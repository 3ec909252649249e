#!/usr/bin/env bash
# Installs what is missing, checks the code style, builds Lapizor and runs every test: the whole
# suite on a normal build, the benchmarks once, then the further suites of scripts/test-extra-*.sh.
# A badly formatted file, a failed test and a skipped or disabled test all fail the run. At its
# end, failed or not, a table shows where the minutes went.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# ---- the table of times ----
# time_names / time_seconds: each section's name and wall time, in the order they ended.
time_names=()
time_seconds=()
run_started=$SECONDS
# record_time NAME STARTED: adds the section NAME, which began at $SECONDS = STARTED.
record_time() {
  time_names+=("$1")
  time_seconds+=("$((SECONDS - $2))")
}
print_times() {
  local i
  echo "== where the time went"
  for i in "${!time_names[@]}"; do
    printf '   %-42s %5d s  %3d min\n' "${time_names[$i]}" "${time_seconds[$i]}" "$(( (time_seconds[i] + 30) / 60 ))"
  done
  printf '   %-42s %5d s  %3d min\n' "whole run" "$((SECONDS - run_started))" "$(( (SECONDS - run_started + 30) / 60 ))"
}
# timed NAME COMMAND...: runs the command as the section NAME; its status.
timed() {
  local name=$1 started=$SECONDS status=0
  shift
  "$@" || status=$?
  record_time "$name" "$started"
  return "$status"
}

timed "install" bash "$here/scripts/install-deps.sh"

# Tests never see the real home folder.
scratch_home=$(mktemp -d)
prebuild_pid=
bench_pid=
# An early end still waits for the background work below before the scratch folder goes, and
# prints the table of times.
trap '[ -z "$prebuild_pid" ] || raise_prebuild; for p in $prebuild_pid $bench_pid; do wait "$p" 2>/dev/null || true; done; print_times; rm -rf "$scratch_home"' EXIT
export HOME="$scratch_home" XDG_CONFIG_HOME="$scratch_home/.config" \
       XDG_DATA_HOME="$scratch_home/.local/share" XDG_CACHE_HOME="$scratch_home/.cache"

echo "== code style"
timed "code style" bash "$here/scripts/check-format.sh"

echo "== checkout"
# Nothing in the project reads outside its checkout: a clone with nothing beside it must pass. No
# tracked file names the folder next to the checkout (the pattern is split so as not to name it).
beside='\.\./'shared
if git -C "$here" grep -n -E "$beside" -- . ; then
  echo "These lines name a folder outside the checkout; copy what they need into tests/files/samples/" >&2
  exit 1
fi

echo "== build"
# Line tables (-g1) are all a test run's reports need, and take far less time than full -g.
timed "build" bash "$here/scripts/build.sh" "$here/build" -DLAPIZOR_BENCH=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
echo "== build: $SECONDS s since the start"

# The sanitizer suites (the scripts/test-extra-*.sh that take --build-only: ThreadSanitizer over
# the threaded libraries, ASan+UBSan over every test binary and the fuzzers) build trees of their
# own. Those builds start now, in the background at the lowest priority, so that they take what
# the tests and the window suites leave idle of the cores (the window suites wait on the display
# much of the time) without slowing them; the suites run at the end, once their builds are done.
# The known ones come in this order (the smaller tree first, and the TSan run's single-threaded
# tail leaves cores to the ASan build beside it); a new one after them.
prebuilt_suites=(tsan asan)
for extra in "$here"/scripts/test-extra-*.sh; do
  suite=$(basename "$extra" .sh)
  suite=${suite#test-extra-}
  if grep -q -e '--build-only' "$extra" && [[ " ${prebuilt_suites[*]} " != *" $suite "* ]]; then
    prebuilt_suites+=("$suite")
  fi
done
prebuild_log="$scratch_home/prebuild.log"
prebuild_started=$SECONDS
# Once the tests and the window suites are over, the builds are what the run waits for, and a
# build at the lowest priority gets next to nothing of a machine that other work keeps busy: the
# rest of them then runs at the normal priority (raise_prebuild; a suite's build started after
# that sees the flag file).
(
  for suite in "${prebuilt_suites[@]}"; do
    niceness=19
    [ ! -e "$scratch_home/prebuild-raised" ] || niceness=0
    nice -n "$niceness" bash "$here/scripts/test-extra-$suite.sh" --build-only || exit 1
    touch "$scratch_home/built-$suite"
  done
) >"$prebuild_log" 2>&1 &
prebuild_pid=$!

# process_tree PID: PID and every process below it.
process_tree() {
  local child
  echo "$1"
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do process_tree "$child"; done
}
# raise_prebuild: the background builds at the normal priority from now on (what runs and what it
# starts, which takes its parent's priority). Raising a priority takes the right to (root, as in
# CI); without it they stay at the lowest, slower on a busy machine but the same builds.
raise_prebuild() {
  touch "$scratch_home/prebuild-raised"
  if [ "$(id -u)" != 0 ]; then
    echo "== the background builds stay at the lowest priority (raising it takes root)"
    return 0
  fi
  # shellcheck disable=SC2046 # one process id a word
  renice -n 0 -p $(process_tree "$prebuild_pid") >/dev/null 2>&1 || true
}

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
run_ctest() {
  bash "$here/scripts/with-display.sh" \
    ctest --test-dir "$here/build" --output-on-failure --no-tests=error -j"$jobs" --timeout 600 | tee "$ctest_log"
}
timed "ctest" run_ctest
# ctest counts a skipped or a disabled test as passed; here it is a failure (every test must run).
if grep -q -E '\((Skipped|Disabled)\)' "$ctest_log"; then
  echo "Skipped or disabled tests (each must run here):" >&2
  grep -E '\((Skipped|Disabled)\)' "$ctest_log" >&2
  exit 1
fi

# The window suites (every other scripts/test-extra-*.sh), side by side: each script drives the
# program on a private display of its own (with-display.sh starts an Xvfb for it), as many at once
# as there are cores, most of their time being waits on the display. The longest start first, so
# that no long one starts last beside nothing: their times of the last run on this checkout
# (build/window-suite-seconds), else those of scripts/window-suite-seconds, a new suite first.
# Each one's output goes to a file of its own and is printed whole, in the order they started, as
# soon as it and those before it are done; the run fails once all have ended when any of them
# failed. The build above made everything they drive (LAPIZOR_PREBUILT: no script builds again in
# the shared folder while the others run).
recorded_times="$here/build/window-suite-seconds"
[ -f "$recorded_times" ] || recorded_times="$here/scripts/window-suite-seconds"
window_suites=()
while read -r _ extra; do
  window_suites+=("$extra")
done < <(
  for extra in "$here"/scripts/test-extra-*.sh; do
    suite=$(basename "$extra" .sh)
    if [[ " ${prebuilt_suites[*]} " != *" ${suite#test-extra-} "* ]]; then
      seconds=$(awk -v s="${suite#test-extra-}" '$1 == s { print $2 }' "$recorded_times" 2>/dev/null || true)
      echo "${seconds:-100000} $extra"
    fi
  done | sort -k1,1nr -k2
)
suite_logs="$scratch_home/window-suites"
# Mesa's software renderer starts a thread a core in every program; with the suites side by side
# that is many times the cores, and a loaded program takes seconds over one frame, which a double
# click or a wait of a script cannot tell from a fault. The cores are shared out among the suites
# that run at once instead.
at_once=$(( ${#window_suites[@]} < jobs ? ${#window_suites[@]} : jobs ))
gl_threads=$(( jobs / (at_once > 0 ? at_once : 1) ))
export LP_NUM_THREADS=$(( gl_threads > 0 ? gl_threads : 1 ))
mkdir -p "$suite_logs"
# start_window_suite I: runs suite I in the background; its status and time go to I.done.
start_window_suite() {
  (
    started=$SECONDS
    status=0
    LAPIZOR_PREBUILT=1 bash "${window_suites[$1]}" >"$suite_logs/$1.log" 2>&1 </dev/null || status=$?
    echo "$status $((SECONDS - started))" >"$suite_logs/$1.tmp"
    mv "$suite_logs/$1.tmp" "$suite_logs/$1.done"
  ) &
}

# The benchmarks, once each (scripts/run-benchmarks.sh), beside the window suites at a lower
# priority: they check that each benchmark still runs and the tracer's pixel hashes, not speed.
bench_log="$scratch_home/benchmarks.log"
bench_started=$SECONDS
nice -n 10 bash "$here/scripts/run-benchmarks.sh" "$here/build" >"$bench_log" 2>&1 </dev/null &
bench_pid=$!

echo "== window suites: ${#window_suites[@]} scripts, $jobs at once"
windows_started=$SECONDS
failed_suites=()
new_times="$scratch_home/window-suite-seconds"
: >"$new_times"
next=0
printed=0
while [ "$printed" -lt "${#window_suites[@]}" ]; do
  ended=0
  for ((i = 0; i < next; i++)); do [ ! -e "$suite_logs/$i.done" ] || ended=$((ended + 1)); done
  if [ "$next" -lt "${#window_suites[@]}" ] && [ $((next - ended)) -lt "$jobs" ]; then
    start_window_suite "$next"
    next=$((next + 1))
    continue
  fi
  # A look each half second (wait -n would also wake for the benchmarks and the background
  # builds, and may miss a suite that ended before it was called).
  sleep 0.5
  while [ "$printed" -lt "$next" ] && [ -e "$suite_logs/$printed.done" ]; do
    name=$(basename "${window_suites[$printed]}" .sh)
    read -r status took <"$suite_logs/$printed.done"
    echo "== $name"
    cat "$suite_logs/$printed.log"
    echo "== $name: $took s (status $status)"
    echo "${name#test-extra-} $took" >>"$new_times"
    [ "$status" = 0 ] || failed_suites+=("$name")
    printed=$((printed + 1))
  done
done
record_time "window suites (${#window_suites[@]}, $jobs at once)" "$windows_started"
echo "== window suites: $((SECONDS - windows_started)) s side by side"
sort -k2,2nr "$new_times" >"$here/build/window-suite-seconds"
bench_status=0
wait "$bench_pid" || bench_status=$?
bench_pid=
record_time "benchmarks (beside the window suites)" "$bench_started"
echo "== benchmarks"
cat "$bench_log"
echo "== benchmarks: status $bench_status"
if [ "${#failed_suites[@]}" -ne 0 ]; then
  echo "Failed window suites: ${failed_suites[*]}" >&2
  exit 1
fi
[ "$bench_status" -eq 0 ] || exit 1

# Each of them starts as soon as its build is done, while the later builds go on beside it (each in
# a folder of its own), at the normal priority from here on.
raise_prebuild
for suite in "${prebuilt_suites[@]}"; do
  started=$SECONDS
  wait_for_build "$suite"
  echo "== test-extra-$suite: its build done after $((SECONDS - started)) s more"
  record_time "$suite: waiting for its build" "$started"
  echo "== test-extra-$suite"
  timed "$suite" bash "$here/scripts/test-extra-$suite.sh"
  echo "== test-extra-$suite: ${time_seconds[-1]} s"
done
wait "$prebuild_pid"
record_time "background builds of the extra suites" "$prebuild_started"
prebuild_pid=
