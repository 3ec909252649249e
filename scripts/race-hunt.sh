#!/usr/bin/env bash
# race-hunt.sh [-r RUNS] [-l LANES] [SUITE...]: the window suites (scripts/test-extra-*.sh, or the
# named ones: "lightpath", "game", ...) under the most hostile schedule this machine can give each
# of them: every run on one core of its own (taskset -c N, its private display and the program
# under test included) beside stress-ng's two CPU hogs on that same core. The lanes, one a core
# (LANES of them, default every core), run side by side and take the runs from one queue, the
# longest suites first; each suite runs RUNS (5) times. At the end a table of suite x run: "ok" or
# "FAIL", and the seconds each run took. The output of every failed run, and what its checks kept
# (the program's stderr, rectangles file, frame log and shots), stays under
# build/race-hunt/SUITE-RUN/, named in the table's last lines; a hunt with no failure keeps
# nothing. Builds first, unless LAPIZOR_PREBUILT=1. False when any run failed.
#
# Correct code passes here as it does idle: each wait of the suites reads the program's own sign
# (its frame log, its rectangles file), never the clock. A failure here is a race to mend, in the
# suite when the program was right, in the program when it was not.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
runs=5
lanes=$(nproc)
while getopts "r:l:" option; do
  case $option in
    r) runs=$OPTARG ;;
    l) lanes=$OPTARG ;;
    *) echo "usage: $0 [-r RUNS] [-l LANES] [SUITE...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

if ! command -v stress-ng >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends stress-ng >/dev/null
fi
if [ "${LAPIZOR_PREBUILT:-}" != 1 ]; then
  bash "$here/scripts/install-deps.sh"
  bash "$here/scripts/build.sh" "$build" >/dev/null
fi

# The suites, the longest first by their recorded times (a shorter run last leaves fewer idle
# lanes at the end).
if [ "$#" -eq 0 ]; then
  set -- $(for extra in "$here"/scripts/test-extra-*.sh; do basename "$extra" .sh; done | sed 's/^test-extra-//')
fi
suites=()
while read -r _ suite; do suites+=("$suite"); done < <(
  for suite in "$@"; do
    [ -f "$here/scripts/test-extra-$suite.sh" ] || { echo "no suite scripts/test-extra-$suite.sh" >&2; exit 2; }
    seconds=$(awk -v s="$suite" '$1 == s { print $2 }' "$here/scripts/window-suite-seconds")
    echo "${seconds:-100000} $suite"
  done | sort -k1,1nr -k2
)

hunt=$(mktemp -d)
kept="$build/race-hunt"
rm -rf "$kept"
mkdir -p "$kept"
queue=()
for ((run = 1; run <= runs; run++)); do
  for suite in "${suites[@]}"; do queue+=("$suite $run"); done
done
echo 0 >"$hunt/next"
lane_pids=()
lane_pids_stop() {
  [ "${#lane_pids[@]}" -eq 0 ] || kill -TERM "${lane_pids[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  lane_pids=()
}
finish() {
  lane_pids_stop
  rm -rf "$hunt"
}
trap finish EXIT
# An interrupted hunt still prints what it found.
trap 'lane_pids_stop; print_table; exit 130' INT TERM

# take_next: the queue's next index, or nothing once it is empty (one lane at a time).
take_next() {
  (
    flock 9
    read -r n <"$hunt/next"
    echo $((n + 1)) >"$hunt/next"
    [ "$n" -lt "${#queue[@]}" ] && echo "$n"
  ) 9>"$hunt/lock"
}

# lane CORE: stress-ng's two hogs on CORE, and the queue's runs one after another on the same
# core, each with a limit of 40 minutes (its process group killed then), until the queue is empty.
lane() {
  local core=$1 n suite run started status hogs suite_pid=
  stress-ng --cpu 2 --taskset "$core" --timeout 0 >/dev/null 2>&1 &
  hogs=$!
  # timeout leads a process group of its own: the run and all it started go with it.
  trap '[ -z "$suite_pid" ] || kill -TERM -- "-$suite_pid" 2>/dev/null; kill "$hogs" 2>/dev/null; wait 2>/dev/null; exit 0' TERM
  while n=$(take_next) && [ -n "$n" ]; do
    read -r suite run <<<"${queue[$n]}"
    started=$SECONDS
    status=0
    taskset -c "$core" timeout --kill-after=10 2400 env LAPIZOR_PREBUILT=1 LAPIZOR_BUILD="$build" \
      LP_NUM_THREADS=1 LAPIZOR_FAILED_DIR="$kept/$suite-$run" bash "$here/scripts/test-extra-$suite.sh" \
      >"$hunt/$suite-$run.log" 2>&1 </dev/null &
    suite_pid=$!
    wait "$suite_pid" || status=$?
    suite_pid=
    echo "$status $((SECONDS - started)) $core" >"$hunt/$suite-$run.done"
    if [ "$status" -ne 0 ]; then
      mkdir -p "$kept/$suite-$run"
      cp "$hunt/$suite-$run.log" "$kept/$suite-$run/output.log"
    fi
    echo "$(date +%T) $suite run $run on core $core: $([ "$status" -eq 0 ] && echo ok || echo "FAIL ($status)") in $((SECONDS - started)) s"
  done
  kill "$hogs" 2>/dev/null || true
  wait "$hogs" 2>/dev/null || true
}

# print_table: the table of suite x run, then each failed run's first failures and its folder;
# failed counts the runs that failed or never ran.
print_table() {
  echo "== race hunt: $((SECONDS - hunt_started)) s"
  failed=0
  header=$(printf '%-14s' suite)
  for ((run = 1; run <= runs; run++)); do header+=$(printf ' %10s' "run $run"); done
  echo "$header   passed"
  for suite in "${suites[@]}"; do
    row=$(printf '%-14s' "$suite")
    passed=0
    for ((run = 1; run <= runs; run++)); do
      if [ -f "$hunt/$suite-$run.done" ]; then
        read -r status took _ <"$hunt/$suite-$run.done"
        if [ "$status" -eq 0 ]; then
          cell="ok $took"
          passed=$((passed + 1))
        else
          cell="FAIL $took"
          failed=$((failed + 1))
        fi
      else
        cell="-"
        failed=$((failed + 1))
      fi
      row+=$(printf ' %10s' "$cell")
    done
    echo "$row   $passed/$runs"
  done
  for suite in "${suites[@]}"; do
    for ((run = 1; run <= runs; run++)); do
      [ -f "$hunt/$suite-$run.done" ] || continue
      read -r status _ <"$hunt/$suite-$run.done"
      [ "$status" -eq 0 ] && continue
      echo "== $suite run $run failed (status $status): $(grep -m3 '^FAIL' "$hunt/$suite-$run.log" | tr '\n' '|')"
      echo "   kept in $kept/$suite-$run"
    done
  done
}

cores=$(nproc)
[ "$lanes" -le "$cores" ] || lanes=$cores
echo "== race hunt: ${#suites[@]} suites x $runs runs, $lanes lanes (one core each beside stress-ng --cpu 2)"
hunt_started=$SECONDS
for ((core = cores - lanes; core < cores; core++)); do
  lane "$core" &
  lane_pids+=($!)
done
wait "${lane_pids[@]}" || true
lane_pids=()

print_table
[ "$failed" -eq 0 ] && rm -rf "$kept"
[ "$failed" -eq 0 ]
