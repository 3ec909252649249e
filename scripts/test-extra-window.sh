#!/usr/bin/env bash
# Window tests of the real program under a private Xvfb: start-up on a fresh home folder, the
# documents folders, the window title and clear colour, resize, the close paths (window close and
# SIGTERM) with the window placement saved, the stored size limits, a missing RootPath, the CPU
# time of idle frame passes, and the version check against a server on 127.0.0.1.
# The check only ever runs with a loopback LAPIZOR_UPDATE_URL; every other run turns it off.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# The helpers of the window scripts: the two runs, fail/pass/check, wait_window, pixel_at. This
# script keeps its own bare home folders and start_app (with the version check).
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
before_display() {
  cc -O2 -o "$work/send-close" "$here/tests/window/send-close.c" -lX11
  cc -O2 -o "$work/reply-server" "$here/tests/window/reply-server.c"
}
window_test_main lapizor "$@"

new_home() {
  local home
  home=$(mktemp -d -p "$work")
  mkdir -p "$home/.config/Morvantic/Lapizor" "$home/Documents"
  echo "$home"
}

# start_app HOME [ARG...]: runs the program with that home folder; sets pid. The version check
# runs only when update_url is set to a server on 127.0.0.1 and update_check_off is not set.
update_url=
start_app() {
  local home=$1 no_check=1
  shift
  case "$update_url" in http://127.0.0.1:*) no_check=${update_check_off:-0} ;; esac
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" LAPIZOR_UNATTENDED=1 \
    LAPIZOR_NO_UPDATE_CHECK=$no_check LAPIZOR_UPDATE_URL="$update_url" LAPIZOR_TEST_RECTS="$home/rects" \
    LAPIZOR_FRAME_LOG="$home/frames" "$program" "$@" >"$home/stdout" 2>"$home/stderr" &
  pid=$!
}

# wait_exit SECONDS: true when the program has ended within that time with status 0 (a limit for
# a loaded machine: an end that waits for something shows as a missing line, not as time).
wait_exit() {
  local tenths=$(($1 * 10))
  for _ in $(seq 1 "$tenths"); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      return $?
    fi
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return 1
}

geometry() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p'; }

# CPU time of the UI thread alone: Mesa's software rasteriser draws every pass on threads of its
# own, whose time says nothing about whether the frame loop sleeps.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/task/$pid/stat"; }

# main_rests: the list, the design view, the render panel and the frame loop (its start's frames
# over) report their rest, and the program has shown a frame since it wrote that.
main_rests() {
  local label written shown
  for label in Instructions:still "Design View:still" Render:still Loop:still; do
    grep -q " $label\$" "$home/rects" 2>/dev/null || return 1
  done
  written=$(stat -c %.6Y "$home/rects")
  shown=$(awk '$1 == "swap" { t = $2 } END { print (t == "" ? 0 : t) }' "$home/frames" 2>/dev/null)
  awk -v w="$written" -v s="$shown" 'BEGIN { exit !(s / 1e6 >= w) }'
}
config_value() { sed -n "s/^[A-Z] $2 //p" "$1/Documents/Lapizor/config" | sed -n 1p; }

# 1. A fresh home folder with RootPath set, as the installer leaves it.
home=$(new_home)
printf 'S RootPath %s/Documents\n' "$home" >"$home/.config/Morvantic/Lapizor/registry"
start_app "$home"
if wid=$(wait_window); then
  pass "window appears"
  [ "$(xdotool getwindowname "$wid")" = "Lapizor 1.1.0" ] && pass "title" || fail "title is '$(xdotool getwindowname "$wid")'"
  for f in Lapizor Lapizor/Designs Lapizor/LightingModels Lapizor/Animations; do
    [ -d "$home/Documents/$f" ] && pass "folder $f/" || fail "folder $f/ missing"
  done
  # The first frame is drawn once the program writes its rectangles (from its second pass on).
  wait_file "$home/rects" || fail "no first frame"
  # The render panel is built over the first passes: its colour below the design view is the sign
  # that the start's frames have been drawn (the checks below say what is wrong when it never is).
  wait_until 30 eval '[ "$(pixel_at 530 500)" = "32,32,32" ]' || true
  # Corners, and the render panel below the design view (its Dark panel colour; before the
  # panel was built its place showed the clear colour).
  for xy in "2 2" "797 597"; do
    set -- $xy
    [ "$(pixel_at "$1" "$2")" = "14,14,14" ] && pass "Dark clear colour at $1,$2" || fail "pixel $1,$2 is $(pixel_at "$1" "$2")"
  done
  [ "$(pixel_at 530 500)" = "32,32,32" ] && pass "the render panel below the design view" \
    || fail "pixel 530,500 is $(pixel_at 530 500)"
  grep -q "^S AppLocation $program\$" "$home/.config/Morvantic/Lapizor/registry" && pass "AppLocation" || fail "AppLocation not written"

  # Idle passes: each far below its 10 ms on the UI thread (a busy loop would use a whole core).
  # Measured once the list, the design view, the render panel and the loop report their rest and a
  # frame has shown it: the start's own frames are over.
  wait_until 60 main_rests || fail "the main screen never came to rest ($(tr '\n' '|' <"$home/rects"))"
  ticks_per_s=$(getconf CLK_TCK)
  mark=$(frame_log_length "$home/frames")
  before=$(cpu_ticks); sleep 2; after=$(cpu_ticks)
  cpu_ms=$(( (after - before) * 1000 / ticks_per_s ))
  unasked_swaps "$mark" "$home/frames"
  echo "idle: ${cpu_ms} ms of CPU in 2 s (about $((cpu_ms * 10 / 200))/10 ms per pass), the frame log: ${log_since:-nothing}"
  [ "$cpu_ms" -lt 1000 ] && pass "idle passes sleep" || fail "idle loop used ${cpu_ms} ms of CPU in 2 s"
  # The screen at rest draws only what the window system's events ask for (the pointer crossing
  # the window's edge, the focus, an exposure).
  same "idle: frames no event asked for" "$unasked" 0

  xdotool windowsize "$wid" 1000 700
  wait_until 10 eval '[ "$(geometry "$wid")" = "1000x700" ] && [ "$(pixel_at 995 695)" = "14,14,14" ]' || true
  [ "$(geometry "$wid")" = "1000x700" ] && pass "resized" || fail "geometry after resize $(geometry "$wid")"
  [ "$(pixel_at 995 695)" = "14,14,14" ] && pass "the canvas follows the resize" || fail "corner after resize is $(pixel_at 995 695)"

  "$work/send-close" "$wid"
  if wait_exit 30; then pass "window close ends the program"; else fail "no clean end after window close"; fi
  for key in WINDOW_WIDTH WINDOW_HEIGHT WINDOW_POS_X WINDOW_POS_Y WINDOW_MAXIMIZED; do
    [ -n "$(config_value "$home" $key)" ] && pass "$key saved" || fail "$key not in the config"
  done
  [ "$(config_value "$home" WINDOW_WIDTH)" = 1000 ] && [ "$(config_value "$home" WINDOW_HEIGHT)" = 700 ] \
    && pass "size saved" || fail "saved size $(config_value "$home" WINDOW_WIDTH)x$(config_value "$home" WINDOW_HEIGHT)"
  [ "$(config_value "$home" WINDOW_MAXIMIZED)" = FALSE ] && pass "not maximised" || fail "maximised flag"
else
  fail "no window ($(no_window_report "$home/stderr"))"
fi

# 2. The same home again: the saved size comes back; SIGTERM takes the same close path.
start_app "$home"
if wid=$(wait_window); then
  [ "$(geometry "$wid")" = "1000x700" ] && pass "saved size restored" || fail "restored geometry $(geometry "$wid")"
  kill -TERM "$pid"
  if wait_exit 30; then pass "SIGTERM ends the program"; else fail "no clean end after SIGTERM"; fi
  [ "$(config_value "$home" WINDOW_WIDTH)" = 1000 ] && pass "placement saved after SIGTERM" || fail "placement lost after SIGTERM"
else
  fail "no window on the second start ($(no_window_report "$home/stderr"))"
fi

# 3. A stored size below the limits never opens the window below its 800 by 600 minimum.
printf 'I WINDOW_WIDTH 640\nI WINDOW_HEIGHT 400\n' >"$home/Documents/Lapizor/config"
start_app "$home"
if wid=$(wait_window); then
  [ "$(geometry "$wid")" = "800x600" ] && pass "size limits" || fail "geometry $(geometry "$wid") for 640x400"
  kill -TERM "$pid"; wait_exit 30 || fail "no clean end"
else
  fail "no window with a small stored size ($(no_window_report "$home/stderr"))"
fi

# 4. Without RootPath: the message on stderr, and the program goes on.
home=$(new_home)
start_app "$home"
if wid=$(wait_window); then
  pass "goes on without RootPath"
  "$work/send-close" "$wid"
  wait_exit 30 || fail "no clean end without RootPath"
else
  fail "no window without RootPath ($(no_window_report "$home/stderr"))"
fi
expected=$(printf "Error: Can't find app documents directory,\nplease re-install Lapizor.")
grep -qF "$(printf '%s' "$expected" | head -n1)" "$home/stderr" && grep -qxF "please re-install Lapizor." "$home/stderr" \
  && pass "missing RootPath reported" || fail "stderr was: $(cat "$home/stderr")"

# 5. A design on the command line: a relative path in quotes opens (it is taken before the program
#    changes to its own folder); a missing one is reported and the program goes on.
home=$(new_home)
printf 'S RootPath %s/Documents\n' "$home" >"$home/.config/Morvantic/Lapizor/registry"
for arg in '"smallest-square.asc"' 'no-such-design.lpz'; do
  pushd "$(dirname "$fixture")" >/dev/null
  start_app "$home" "$arg"
  popd >/dev/null
  if wid=$(wait_window); then
    kill -TERM "$pid"
    wait_exit 30 || fail "no end after SIGTERM with $arg"
    if [ "$arg" = 'no-such-design.lpz' ]; then
      grep -q "Error: Could not load file" "$home/stderr" && pass "missing design reported" || fail "no report for $arg"
    else
      grep -q "Could not load file" "$home/stderr" && fail "$arg did not open: $(cat "$home/stderr")" || pass "design of the command line opened"
    fi
  else
    fail "no window with design argument $arg ($(no_window_report "$home/stderr"))"
  fi
done

# 6. The version check, against our own server on 127.0.0.1.
server_pid=
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
# start_server MODE [BODY]: starts the reply server; sets update_url and server_pid.
start_server() {
  rm -f "$work/port" "$work/requests"
  : >"$work/requests"
  "$work/reply-server" "$work/port" "$work/requests" "$@" &
  server_pid=$!
  wait_until 30 test -s "$work/port" || fail "the reply server never wrote its port"
  update_url="http://127.0.0.1:$(cat "$work/port")/current_version"
}
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  update_url=
}
rooted_home() {
  local home
  home=$(new_home)
  printf 'S RootPath %s/Documents\n' "$home" >"$home/.config/Morvantic/Lapizor/registry"
  echo "$home"
}
# wait_log HOME LINE SECONDS: true when stderr shows the line within that time.
wait_log() {
  for _ in $(seq 1 $(($3 * 10))); do
    grep -qxF "$2" "$1/stderr" && return 0
    sleep 0.1
  done
  return 1
}
check_lines() { grep 'Update check' "$home/stderr" || true; }
# end_app WHAT: SIGTERM, then a clean end (30 s at most: a loaded machine).
end_app() { kill -TERM "$pid"; if wait_exit 30; then pass "SIGTERM ends the program $1"; else fail "no clean end $1"; fi; }
# no_window WHAT
no_window() { fail "no window $1 ($(no_window_report "$home/stderr"))"; }

# One start per answer; the line must come (30 s at most: a loaded machine).
for run in "answer 1200|Update check: 200 1200 1" "answer 1100|Update check: 200 1100 0" "closed|Update check: -3 0 0"; do
  server=${run%%|*} line=${run#*|}
  start_server $server
  home=$(rooted_home)
  start_app "$home"
  if wid=$(wait_window); then
    wait_log "$home" "$line" 30 && pass "'$line' ($server)" || fail "no '$line' ($server): $(check_lines)"
    [ "$(check_lines | wc -l)" = 1 ] && pass "one log line ($server)" || fail "log lines ($server): $(check_lines)"
    end_app "after the check ($server)"
  else
    no_window "with the check ($server)"
  fi
  stop_server
  if [ "$server" = "answer 1200" ]; then
    [ "$(grep -c '^GET /current_version HTTP/1.1' "$work/requests")" = 1 ] && pass "one GET" || fail "requests: $(cat "$work/requests")"
    grep -qx $'Host: 127.0.0.1\r' "$work/requests" && pass "Host without port" || fail "no Host line"
    grep -qxF $'User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/45.0.2454.101 Safari/537.36\r' \
      "$work/requests" && pass "user agent" || fail "no user agent line"
  fi
done

# A server that never answers: the window opens and SIGTERM still ends the program at once ...
start_server silent
home=$(rooted_home)
start_app "$home"
if wid=$(wait_window); then
  wait_until 30 test -s "$work/requests" || fail "no request reached the silent server"
  # Without waiting for the check, which only its 10 s time-out ends: the program, once its
  # objects are gone, says that the check still runs (30 s for the end on a loaded machine).
  kill -TERM "$pid"
  if wait_exit 30; then pass "SIGTERM ends the program while the check hangs"; else fail "no clean end while the check hangs"; fi
  exit_lines=$(grep '^Exit:' "$home/stderr" | tr '\n' '|' || true)
  grep -qx 'Exit: the update check left running' "$home/stderr" && pass "the exit left the hanging check running ($exit_lines)" \
    || fail "no word that the exit left the check running: $(cat "$home/stderr")"
else
  no_window "while the check hangs"
fi
# ... and a run left alone gives up after the 10 s time-out, as the program's own clock times the
# request (from its connection to its result: not the script's, which a loaded machine delays).
home=$(rooted_home)
: >"$work/requests"
start_app "$home"
wait_until 30 test -s "$work/requests" || fail "no request reached the silent server"
if wid=$(wait_window); then
  if wait_log "$home" "Update check: -6 0 0" 30; then
    took=$(sed -n 's/^Update request: \([0-9]*\) ms$/\1/p' "$home/stderr")
    # One time-out, not two (connect and receive in turn would take 20 s): the program's own
    # clock, which a loaded machine only delays by the late wake of the thread after it.
    [ -n "$took" ] && [ "$took" -ge 9500 ] && [ "$took" -lt 20000 ] && pass "silent server given up after ${took} ms" \
      || fail "gave up after '${took}' ms: $(cat "$home/stderr")"
  else
    fail "no time-out line: $(check_lines)"
  fi
  end_app "after the time-out"
else
  no_window "with a silent server"
fi
stop_server

# Turned off: no request and no line, even with a server named.
start_server answer 1200
home=$(rooted_home)
update_check_off=1 start_app "$home"
if wid=$(wait_window); then
  # The program's word that it has passed the check by: from then on no request can come.
  wait_log "$home" "Update request: none" 30 || fail "no sign that the check was passed by: $(cat "$home/stderr")"
  [ ! -s "$work/requests" ] && pass "no request when turned off" || fail "a request when turned off"
  [ -z "$(check_lines)" ] && pass "no line when turned off" || fail "a log line when turned off"
  end_app "with the check off"
else
  no_window "with the check off"
fi
stop_server

window_test_end "window tests"
