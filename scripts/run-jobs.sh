# The scripts' one scheduler, sourced: N jobs side by side, each with a time limit of its own,
# each job's output kept whole in a file and printed as soon as it and every job started before it
# have ended, so that the output reads in start order as if the jobs had run one after another.
# scripts/test.sh runs its window suites with it, scripts/sanitizer-lib.sh its gtest shards and
# fuzzers.
#
#   jobs_add NAME LIMIT COMMAND...   a job: COMMAND (a program or a function of the sourcing script,
#                                    with its arguments) for LIMIT seconds at most
#   jobs_run AT_ONCE                 runs the jobs added, AT_ONCE at a time, in the order added
#
# A job runs from the caller's folder with no input, in a process group of its own, so that on
# overrun the whole of it goes: everything it started (a private Xvfb, the program under test)
# gets SIGTERM, and SIGKILL 10 s later if anything is left. An overrun prints the job's name, its
# output so far and its last check ("ok:" or "FAIL:" line, as the window scripts print them), and
# counts as a failure; the other jobs go on. An interrupted run (SIGINT, SIGTERM) ends every job
# still running before the caller's own exit.
#
# After jobs_run: jobs_status[I] (the job's exit status, or "overran"), jobs_seconds[I] (its wall
# time) and jobs_failed (the names of the jobs that failed or overran, in start order). jobs_run
# is false when any job failed; jobs_names, jobs_limits and jobs_commands stay as added until
# jobs_reset empties the list for another run.

# jobs_reset: no job added.
jobs_reset() {
  jobs_names=()
  jobs_limits=()
  jobs_commands=()
}
jobs_reset

# jobs_add NAME LIMIT COMMAND...: adds a job (see above).
jobs_add() {
  local name=$1 limit=$2
  shift 2
  jobs_names+=("$name")
  jobs_limits+=("$limit")
  # The words quoted once, for the eval in jobs_start: an argument vector, never a command line.
  jobs_commands+=("$(printf '%q ' "$@")")
}

# jobs_start I: job I in the background. Its output goes to I.log, its process id to I.pid, and
# at its end "STATUS SECONDS" to I.done (STATUS "overran" when its limit ended it).
jobs_start() {
  local i=$1
  (
    set +e
    # The shell's own notes (a job killed, a folder gone after an interrupt) are no job's output.
    exec 2>/dev/null
    started=$SECONDS
    # Job control for this one start: the job becomes the leader of a process group of its own.
    set -m
    eval "${jobs_commands[$i]}" >"$jobs_dir/$i.log" 2>&1 </dev/null &
    pid=$!
    set +m
    echo "$pid" >"$jobs_dir/$i.pid"
    # The job's end or its limit's, whichever comes first.
    sleep "${jobs_limits[$i]}" &
    timer=$!
    ended=
    wait -n -p ended "$pid" "$timer"
    status=$?
    overran=
    if [ "$ended" = "$timer" ]; then
      overran=yes
      kill -TERM -- "-$pid" 2>/dev/null
      for _ in $(seq 1 20); do
        kill -0 -- "-$pid" 2>/dev/null || break
        sleep 0.5
      done
      kill -KILL -- "-$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    else
      kill "$timer" 2>/dev/null
      wait "$timer" 2>/dev/null
    fi
    [ -z "$overran" ] || status=overran
    echo "$status $((SECONDS - started))" >"$jobs_dir/$i.tmp"
    mv "$jobs_dir/$i.tmp" "$jobs_dir/$i.done"
  ) &
}

# jobs_kill_running: every job started and not ended, with all it started, is killed.
jobs_kill_running() {
  local file pid
  [ -n "${jobs_dir:-}" ] && [ -d "$jobs_dir" ] || return 0
  for file in "$jobs_dir"/*.pid; do
    [ -f "$file" ] && [ ! -e "${file%.pid}.done" ] || continue
    pid=$(<"$file")
    kill -KILL -- "-$pid" 2>/dev/null || true
  done
}

# jobs_report I: prints job I's output whole and how it ended; records its status and time.
jobs_report() {
  local i=$1 name=${jobs_names[$1]} status took last
  read -r status took <"$jobs_dir/$i.done"
  jobs_status[i]=$status
  jobs_seconds[i]=$took
  echo "== $name"
  cat "$jobs_dir/$i.log"
  if [ "$status" = overran ]; then
    last=$(grep -E '^(ok|FAIL):' "$jobs_dir/$i.log" | tail -n 1 || true)
    echo "FAIL: $name did not end within its limit of ${jobs_limits[$i]} s: killed with all it started ($took s)"
    echo "FAIL: $name: its last check was: ${last:-(none)}"
    jobs_failed+=("$name")
  elif [ "$status" != 0 ]; then
    echo "== $name: $took s, failed (status $status)"
    jobs_failed+=("$name")
  else
    echo "== $name: $took s, passed"
  fi
}

# jobs_run AT_ONCE: runs the jobs added (see above); false when any failed.
jobs_run() {
  local at_once=$1 total=${#jobs_names[@]} next=0 printed=0 ended i saved_traps
  jobs_status=()
  jobs_seconds=()
  jobs_failed=()
  jobs_dir=$(mktemp -d)
  saved_traps=$(trap -p INT TERM)
  trap 'jobs_kill_running; rm -rf "$jobs_dir"; exit 130' INT
  trap 'jobs_kill_running; rm -rf "$jobs_dir"; exit 143' TERM
  while [ "$printed" -lt "$total" ]; do
    ended=0
    for ((i = 0; i < next; i++)); do [ ! -e "$jobs_dir/$i.done" ] || ended=$((ended + 1)); done
    if [ "$next" -lt "$total" ] && [ $((next - ended)) -lt "$at_once" ]; then
      jobs_start "$next"
      next=$((next + 1))
      continue
    fi
    # A look each half second (wait -n would also wake for the caller's other background work).
    sleep 0.5
    while [ "$printed" -lt "$next" ] && [ -e "$jobs_dir/$printed.done" ]; do
      jobs_report "$printed"
      printed=$((printed + 1))
    done
  done
  trap - INT TERM
  eval "$saved_traps"
  rm -rf "$jobs_dir"
  [ "${#jobs_failed[@]}" -eq 0 ]
}
