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
# What a failed window suite's checks showed (scripts/window-test-lib.sh, keep_work): a folder a
# failed suite, named in the run's last lines.
failed_checks="$here/build/failed-checks"
# An early end (a failed phase, an interrupt) ends the window suites and benchmarks still running
# and the background builds, whose trees nothing will use in this run, and prints the table of
# times and the folders kept by failed window checks before the scratch folder goes.
end_run() {
  ! declare -F jobs_kill_running >/dev/null || jobs_kill_running
  if [ -n "$prebuild_pid" ]; then
    # shellcheck disable=SC2046 # one process id a word
    kill $(process_tree "$prebuild_pid") 2>/dev/null || true
    wait "$prebuild_pid" 2>/dev/null || true
  fi
  print_times
  if [ -n "$(ls -A "$failed_checks" 2>/dev/null)" ]; then
    echo "== what the failed window checks showed (stderr, rectangles, frame log, shots) is kept in:"
    for kept in "$failed_checks"/*; do echo "   $kept"; done
  fi
  rm -rf "$scratch_home"
}
trap end_run EXIT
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

# A suite's kind is in its file name. scripts/test-sanitizer-*.sh: the sanitizer suites
# (ThreadSanitizer over the threaded libraries, ASan+UBSan over every test binary and the
# fuzzers), each building a tree of its own and taking --build-only; scripts/test-extra-*.sh: the
# window suites. The sanitizer trees' builds start now, in the background at the lowest priority,
# so that they take what the tests and the window suites leave idle of the cores (the window
# suites wait on the display much of the time) without slowing them; the suites run at the end,
# once their builds are done. The known ones come in this order (the smaller tree first, and the
# TSan run's single-threaded tail leaves cores to the ASan build beside it); a new one after them.
prebuilt_suites=(tsan asan)
for extra in "$here"/scripts/test-sanitizer-*.sh; do
  suite=$(basename "$extra" .sh)
  suite=${suite#test-sanitizer-}
  [[ " ${prebuilt_suites[*]} " == *" $suite "* ]] || prebuilt_suites+=("$suite")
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
    nice -n "$niceness" bash "$here/scripts/test-sanitizer-$suite.sh" --build-only || exit 1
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
# A skip marks its whole entry (a GoogleTest suite) skipped, failed tests beside it included, and
# ctest shows no output of a skipped entry: each one runs again here, its output shown whole.
if grep -q -E '\((Skipped|Disabled)\)' "$ctest_log"; then
  sed -n -E 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1/p' "$ctest_log" | while read -r entry; do
    echo "== the skipped entry $entry again, with its output"
    bash "$here/scripts/with-display.sh" ctest --test-dir "$here/build" -V -R "^${entry}\$" --timeout 600 2>&1 |
      sed -n -E 's/^[0-9]+: //p' || true
  done
  echo "Skipped or disabled tests (each must run here):" >&2
  grep -E '\((Skipped|Disabled)\)' "$ctest_log" >&2
  exit 1
fi

# The window suites (scripts/test-extra-*.sh), side by side through the scripts' scheduler
# (scripts/run-jobs.sh): each script drives the program on a private display of its own
# (with-display.sh starts an Xvfb for it), as many at once as there are cores, most of their time
# being waits on the display. The longest start first, so that no long one starts last beside
# nothing: their times of the last run on this checkout (build/window-suite-seconds), else those of
# scripts/window-suite-seconds, a new suite first. Each has a time limit of 4 times its last time
# and at least 10 minutes (30 for a new suite), times the machine's load per core when the phase
# starts (rounded up; other work on the machine slows every suite alike), which only a hang meets:
# on overrun its name, its output so far and its last check are printed, it is killed with all it
# started, and the others go on. Each one's output is printed whole, in the order they started, as
# soon as it and those before it are done; the run fails once all have ended when any of them
# failed. The build above made everything they drive (LAPIZOR_PREBUILT: no script builds again in
# the shared folder while the others run).
source "$here/scripts/run-jobs.sh"
rm -rf "$failed_checks"
recorded_times="$here/build/window-suite-seconds"
[ -f "$recorded_times" ] || recorded_times="$here/scripts/window-suite-seconds"
load_factor=$(awk -v cores="$jobs" '{ f = int(($1 + cores - 1) / cores); print (f > 1 ? f : 1) }' /proc/loadavg)
# The benchmarks, once each (scripts/run-benchmarks.sh), first among the window suites at a lower
# priority: they check that each benchmark still runs and the tracer's pixel hashes, not speed.
# Their limit is half an hour, times the load.
jobs_add "benchmarks" $((1800 * load_factor)) nice -n 10 bash "$here/scripts/run-benchmarks.sh" "$here/build"
while read -r seconds extra; do
  limit=$((seconds * 4 > 600 ? seconds * 4 : 600))
  [ "$seconds" != 100000 ] || limit=1800
  limit=$((limit * load_factor))
  jobs_add "$(basename "$extra" .sh)" "$limit" env LAPIZOR_PREBUILT=1 bash "$extra"
done < <(
  for extra in "$here"/scripts/test-extra-*.sh; do
    suite=$(basename "$extra" .sh)
    seconds=$(awk -v s="${suite#test-extra-}" '$1 == s { print $2 }' "$recorded_times" 2>/dev/null || true)
    echo "${seconds:-100000} $extra"
  done | sort -k1,1nr -k2
)
window_count=$((${#jobs_names[@]} - 1))
# Mesa's software renderer starts a thread a core in every program; with the suites side by side
# that is many times the cores, and a loaded program takes seconds over one frame, which a double
# click or a wait of a script cannot tell from a fault. The cores are shared out among the suites
# that run at once instead.
at_once=$(( window_count < jobs ? window_count : jobs ))
gl_threads=$(( jobs / (at_once > 0 ? at_once : 1) ))
export LP_NUM_THREADS=$(( gl_threads > 0 ? gl_threads : 1 ))

echo "== window suites: $window_count scripts and the benchmarks, $jobs at once, time limits times $load_factor (the load)"
windows_started=$SECONDS
jobs_run "$jobs" || true
failed_suites=("${jobs_failed[@]}")
record_time "window suites ($window_count, $jobs at once)" "$windows_started"
echo "== window suites: $((SECONDS - windows_started)) s side by side"
time_names+=("benchmarks (beside the window suites)")
time_seconds+=("${jobs_seconds[0]}")
for i in "${!jobs_names[@]}"; do
  [ "$i" -eq 0 ] || echo "${jobs_names[$i]#test-extra-} ${jobs_seconds[$i]}"
done | sort -k2,2nr >"$here/build/window-suite-seconds"
if [ "${#failed_suites[@]}" -ne 0 ]; then
  echo "Failed window suites and benchmarks: ${failed_suites[*]}" >&2
  exit 1
fi

# The sanitizer suites side by side through the scheduler: each starts as soon as its build is
# done, while the later builds go on beside it (each in a folder of its own), at the normal
# priority from here on. The TSan run ends in a few long shards that leave cores idle, which the
# ASan run's shards and fuzzers take, instead of following it. Each suite's own runs have limits of
# their own; the suite's limit (an hour, times the load) bounds the wait for its build too.
raise_prebuild
# sanitizer_suite SUITE: waits for SUITE's build, then runs it.
sanitizer_suite() {
  local started=$SECONDS
  wait_for_build "$1" || return 1
  echo "(its build done after $((SECONDS - started)) s more)"
  bash "$here/scripts/test-sanitizer-$1.sh"
}
jobs_reset
for suite in "${prebuilt_suites[@]}"; do
  jobs_add "test-sanitizer-$suite" $((3600 * load_factor)) sanitizer_suite "$suite"
done
sanitizers_started=$SECONDS
sanitizers_status=0
jobs_run "${#prebuilt_suites[@]}" || sanitizers_status=1
for i in "${!jobs_names[@]}"; do
  time_names+=("${jobs_names[$i]#test-sanitizer-} (its build's rest, then its run)")
  time_seconds+=("${jobs_seconds[$i]}")
done
record_time "sanitizer suites (${#prebuilt_suites[@]}, side by side)" "$sanitizers_started"
[ "$sanitizers_status" -eq 0 ] || exit 1
wait "$prebuild_pid"
record_time "background builds of the extra suites" "$prebuild_started"
prebuild_pid=
