#!/usr/bin/env bash
# Starts the programs again and again on one private Xvfb, to show that every start shows its
# window: lapizor-toolkit (200 starts, a scene each in turn) and lapizor with a design (100
# starts), each waited for by its window title as the window scripts wait (wait_window of
# window-test-lib.sh); prints how many showed and the median time from the start to the window.
# Then lapizor with the 73-facet brilliant on the command line and the toolkit program, timed by
# tests/window/start-timer.c (20 starts each; lapizor's first starts, with no shader cache of the
# GL driver yet, apart from its later ones): from exec to the window mapped and to its first frame
# drawn (lapizor: the rectangles file, written as the second frame pass begins; the toolkit: its
# start trace's first frame), medians; and where the time goes: the median time from exec to the
# end of each step of the start trace (LAPIZOR_START_LOG, platform/StartTrace.h). Not part of
# the suite: run it by hand, also beside scripts/test.sh to see that starts stay sure under load.
# The counts can be changed:
#   START_LOOP_TOOLKIT=200 START_LOOP_LAPIZOR=100 START_LOOP_TIMED=20 bash scripts/start-loop.sh
# Status 1 when a start showed no window.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
before_display() {
  build_target lapizor-toolkit
  cc -O2 -o "$work/start-timer" "$here/tests/window/start-timer.c" -lX11
}
window_test_main lapizor "$@"

brilliant="$here/tests/files/samples/round-brilliant-73.asc"
[ -f "$brilliant" ] || { echo "FAIL: no design at $brilliant"; exit 1; }

now() { date +%s.%N; }
# median: the middle of the numbers on stdin (the mean of the two middle ones for an even count).
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else printf "%.3f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# start_and_wait TITLE COMMAND...: starts the command (pid) and waits for its window by the title;
# the seconds from the start to the window go to times, a start with none is a failure.
start_and_wait() {
  local title=$1 started
  shift
  started=$(now)
  "$@"
  if wid=$(wait_window "$title"); then
    awk -v a="$started" -v b="$(now)" 'BEGIN { printf "%.3f\n", b - a }' >>"$times"
  else
    fail "no window $title ($(no_window_report "$errors"))"
  fi
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# The toolkit's scenes in turn, themes alternating.
toolkit="$build/bin/lapizor-toolkit"
mapfile -t scenes < <("$toolkit" --list | awk '{ print $1 }')
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
run_toolkit() {
  "$toolkit" "$1" "$2" >"$work/toolkit.out" 2>"$errors" &
  pid=$!
}
times="$work/toolkit-times"
errors="$work/toolkit.err"
: >"$times"
toolkit_starts=${START_LOOP_TOOLKIT:-200}
for i in $(seq 0 $((toolkit_starts - 1))); do
  scene=${scenes[$((i % ${#scenes[@]}))]}
  theme=dark
  [ $((i / ${#scenes[@]} % 2)) = 1 ] && theme=light
  start_and_wait "^Lapizor toolkit: $scene\$" run_toolkit "$scene" "$theme"
  [ $((i % 50)) != 49 ] || echo "$((i + 1)) toolkit starts, $(wc -l <"$times") windows"
done
toolkit_shown=$(wc -l <"$times")
toolkit_median=$(median <"$times")

# lapizor with a design, a fresh home folder each time.
run_lapizor() {
  home=$(new_home)
  errors="$home/stderr"
  launch_app "$home" "$fixture"
}
times="$work/lapizor-times"
: >"$times"
lapizor_starts=${START_LOOP_LAPIZOR:-100}
for i in $(seq 1 "$lapizor_starts"); do
  start_and_wait '^Lapizor 1\.1\.0$' run_lapizor
  rm -rf "$home"
  [ $((i % 50)) != 0 ] || echo "$i program starts, $(wc -l <"$times") windows"
done
lapizor_shown=$(wc -l <"$times")
lapizor_median=$(median <"$times")

# timer_line FILE: start-timer's line in FILE (the program started prints into the same output).
timer_line() { grep -E '^-?[0-9.]+ -?[0-9.]+ [0-9]+$' "$1" | tail -n 1; }
# steps TRACE SPAWN_US: each line "STEP US" of a start trace as "STEP SECONDS" from the spawn.
steps() { awk -v spawn="$2" 'NF == 2 { printf "%s %.3f\n", $1, ($2 - spawn) / 1e6 }' "$1"; }
# step_medians FILE: the median of each step of FILE's "STEP SECONDS" lines, in the steps' order.
step_medians() {
  local step
  for step in $(awk '!seen[$1]++ { print $1 }' "$1"); do
    printf '  %-14s %s s\n' "$step" "$(awk -v s="$step" '$1 == s { print $2 }' "$1" | median)"
  done
}

# The brilliant, timed from exec by the program's own parent: first starts (a new home folder
# each time, so no shader cache of the GL driver under its XDG_CACHE_HOME), then later starts (one
# home folder kept, its cache warmed by a start not counted), as a cutter starts it every day.
# timed_starts OUT KEEP: START_LOOP_TIMED starts into OUT.timed and OUT.steps; KEEP 1 keeps the home.
timed_starts() {
  local out=$1 keep=$2 kept=
  : >"$out.timed"
  : >"$out.steps"
  if [ "$keep" = 1 ]; then
    kept=$(new_home)
    start_app "$kept" "$brilliant" || fail "no first frame for the start that warms the cache"
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  for _ in $(seq 1 "${START_LOOP_TIMED:-20}"); do
    home=${kept:-$(new_home)}
    app_launcher=(env "LAPIZOR_START_LOG=$home/start.log" "$work/start-timer" "$work/rects")
    launch_app "$home" "$brilliant"
    if wait "$pid"; then
      timer_line "$home/stdout" >>"$out.timed"
      steps "$home/start.log" "$(timer_line "$home/stdout" | cut -d' ' -f3)" >>"$out.steps"
    else
      fail "timed start: $(cat "$home/stdout") (last lines: $(tail -n 5 "$home/stderr" | tr '\n' '|'))"
    fi
    app_launcher=()
    [ -n "$kept" ] || rm -rf "$home"
  done
  [ -z "$kept" ] || rm -rf "$kept"
}
timed_starts "$work/first" 0
timed_starts "$work/later" 1
app_launcher=()

# The toolkit's first scene, timed the same way; its first frame is its trace's.
: >"$work/toolkit-timed"
: >"$work/toolkit-steps"
for _ in $(seq 1 "${START_LOOP_TIMED:-20}"); do
  trace="$work/toolkit-start.log"
  rm -f "$trace"
  if LAPIZOR_START_LOG="$trace" "$work/start-timer" --frame-line first-frame "$trace" "$toolkit" "${scenes[0]}" dark \
    >"$work/toolkit-timer.out" 2>"$work/toolkit.err"; then
    timer_line "$work/toolkit-timer.out" >>"$work/toolkit-timed"
    steps "$trace" "$(timer_line "$work/toolkit-timer.out" | cut -d' ' -f3)" >>"$work/toolkit-steps"
  else
    fail "timed toolkit start: $(cat "$work/toolkit-timer.out") (last lines: $(tail -n 5 "$work/toolkit.err" | tr '\n' '|'))"
  fi
done

echo "lapizor-toolkit: $toolkit_shown of $toolkit_starts starts showed their window; median $toolkit_median s to the window"
echo "lapizor with smallest-square.asc: $lapizor_shown of $lapizor_starts starts showed their window; median $lapizor_median s to the window"
for kind in first later; do
  echo "lapizor with round-brilliant-73.asc, $(wc -l <"$work/$kind.timed") timed $kind starts: exec to the window" \
    "mapped, median $(cut -d' ' -f1 "$work/$kind.timed" | median) s; exec to the first frame, median" \
    "$(cut -d' ' -f2 "$work/$kind.timed" | median) s"
  echo "  from exec to the end of each start step, medians:"
  step_medians "$work/$kind.steps"
done
echo "lapizor-toolkit ${scenes[0]}, $(wc -l <"$work/toolkit-timed") timed starts: exec to the window mapped," \
  "median $(cut -d' ' -f1 "$work/toolkit-timed" | median) s; exec to the first frame, median $(cut -d' ' -f2 "$work/toolkit-timed" | median) s"
echo "  from exec to the end of each start step, medians:"
step_medians "$work/toolkit-steps"
echo "start loop: $failures failed"
[ "$failures" -eq 0 ]
