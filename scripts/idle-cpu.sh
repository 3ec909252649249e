#!/usr/bin/env bash
# Not in the suite: what the program costs when nothing moves, and how soon a key shows. The real
# program under a private Xvfb (Mesa's software GL) with the 73-facet brilliant open:
#   1. its whole CPU (every thread: utime + stime of /proc/PID/stat) over 10 s of the idle main
#      screen, as % of one core;
#   2. the same over a 10 s drag of the design view (xdotool), and the frames swapped meanwhile;
#   3. the time from an injected key (Ctrl, which shows the render panel's save icon; sent through
#      XTest by tests/window/key-times.c, which prints the time before each) to the first frame
#      swapped after the program took it, over 40 keys: median and quartiles, in ms. The program
#      logs its keys and swaps to LAPIZOR_FRAME_LOG. KEY_GAP_MS (250) sets the pause between keys;
#      either way the key finds the loop idle (a key and its release draw two passes each).
# LAPIZOR_BUILD picks the build to measure (with LAPIZOR_PREBUILT=1, nothing is built).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
before_display() { cc -O2 -o "$work/key-times" "$here/tests/window/key-times.c" -lX11 -l:libXtst.so.6; }
window_test_main lapizor "$@"

design="$here/tests/files/samples/round-brilliant-73.asc"
ticks=$(getconf CLK_TCK)
# cpu_ticks: utime + stime of the program, all threads (fields 14 and 15; the name in
# parentheses may hold blanks, so fields are counted after its closing parenthesis).
cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
now_us() { date +%s%6N; }
swaps_since() { awk -v t="$1" '$1 == "swap" && $2 >= t { n++ } END { print n + 0 }' "$work/frames"; }

home=$(new_home)
: >"$work/frames"
export LAPIZOR_FRAME_LOG="$work/frames"
start_app "$home" "$design"
xdotool windowmove "$wid" 0 0
xdotool mousemove 1200 1000
sleep 8 # the first renders and the lap plane's fade (6 s) settle

# 1. Idle.
t0=$(now_us)
c0=$(cpu_ticks)
sleep 10
c1=$(cpu_ticks)
t1=$(now_us)
idle=$(awk -v c="$((c1 - c0))" -v k="$ticks" -v t="$((t1 - t0))" 'BEGIN { printf "%.1f", 100 * c / k / (t / 1e6) }')
echo "idle: $idle % of one core over 10 s, $(swaps_since "$t0") frames"

# 2. A drag of the design view, back and forth for 10 s.
read -r cx cy < <(canvas 530.5 236.2)
xdotool mousemove --window "$wid" "$cx" "$cy"
sleep 0.2
xdotool mousedown 1
t0=$(now_us)
c0=$(cpu_ticks)
end=$((t0 + 10000000))
step=0
while [ "$(now_us)" -lt "$end" ]; do
  dx=$(((step % 40 < 20 ? step % 20 : 20 - step % 20) * 6))
  xdotool mousemove --window "$wid" $((cx - 60 + dx)) "$cy"
  sleep 0.02
  step=$((step + 1))
done
c1=$(cpu_ticks)
t1=$(now_us)
xdotool mouseup 1
drag=$(awk -v c="$((c1 - c0))" -v k="$ticks" -v t="$((t1 - t0))" 'BEGIN { printf "%.1f", 100 * c / k / (t / 1e6) }')
frames=$(swaps_since "$t0")
echo "drag: $drag % of one core over 10 s, $frames frames ($(awk -v n="$frames" -v t="$((t1 - t0))" 'BEGIN { printf "%.1f", n / (t / 1e6) }') a second)"
sleep 2

# 3. Key to frame: the first swap after the key the program took after each injection.
: >"$work/latencies"
"$work/key-times" 40 "${KEY_GAP_MS:-250}" >"$work/injected"
sleep 0.5
while read -r t; do
  awk -v t="$t" '$2 >= t && $1 == "key" && !k { k = $2 } $2 >= t && $1 == "swap" && k && $2 >= k { printf "%.3f\n", ($2 - t) / 1000; exit }' \
    "$work/frames" >>"$work/latencies"
done <"$work/injected"
sort -n "$work/latencies" | awk '{ v[NR] = $1 } END {
  if (NR == 0) { print "latency: no key reached a frame"; exit 1 }
  printf "key to frame: median %.2f ms (quartiles %.2f, %.2f; %d keys)\n", v[int((NR + 1) / 2)], v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)], NR }'
stop_app
