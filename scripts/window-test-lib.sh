# Helpers for the scripts that drive the real program under Xvfb with xdotool, sourced first
# thing (after here and build are set); sourcing only defines functions and clears the counts and
# pid. The canvas is 800 units wide at any window size, so canvas unit u is at pixel
# u * px_per_unit, which start_app sets from the window it starts (1.28 for new_home's 1024 x 768
# window). The program reports its clickable rectangles through LAPIZOR_TEST_RECTS (lines
# "x1 y1 x2 y2 label", canvas units) and takes its file dialogs' answers from
# LAPIZOR_TEST_DIALOG_ANSWER.
#
# Every window script opens and ends the same way:
#   set -euo pipefail
#   here=$(cd "$(dirname "$0")/.." && pwd)
#   build=${LAPIZOR_BUILD:-$here/build}
#   source "$here/scripts/window-test-lib.sh"
#   window_test_main lapizor "$@"      # builds, then runs the rest of the script under Xvfb
#   ... checks ...
#   window_test_end "mast tests"
#
# Sections: the two runs; counting checks; waiting for the window; home folders and starts;
# clicks and keys; pixels and shots; saved designs.

failures=0
passes=0
pid=
wid=
# Window pixels per canvas unit: the window's width over the canvas's 800 units. Every helper that
# turns canvas units into pixels reads it; start_app sets it for the window it starts.
px_per_unit=1.28
# nap SECONDS: a pause without a process of its own (a read that times out on a pipe nothing
# writes to): the waits below poll often, and on a loaded machine every process started costs.
exec {nap_fd}<> <(:)
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }
# now_us: the wall clock in microseconds, from the shell itself.
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }

# The outside tools the scripts call, each with a limit, so that no call waits for ever (xclip
# for a clipboard owner that never answers, import or xdotool on a display that stopped): a call
# past its limit is ended and fails like any failed call. The functions take the tools' names, so
# every call of a script is bounded; the limits are far above what a call takes on a loaded
# machine.
bounded() { local limit=$1; shift; timeout --foreground --kill-after=5 "$limit" "$@"; }
xdotool() { bounded 60 xdotool "$@"; }
xclip() { bounded 30 xclip "$@"; }
import() { bounded 60 import "$@"; }
convert() { bounded 60 convert "$@"; }
compare() { bounded 60 compare "$@"; }
identify() { bounded 60 identify "$@"; }
gifsicle() { bounded 60 gifsicle "$@"; }
pdftotext() { bounded 60 pdftotext "$@"; }
pdftoppm() { bounded 60 pdftoppm "$@"; }
pdffonts() { bounded 60 pdffonts "$@"; }

# ---- the two runs ----

# build_target TARGET: configures the build folder and builds TARGET in it, quietly. With
# LAPIZOR_PREBUILT=1 (scripts/test.sh, which has built everything and runs the window scripts side
# by side) nothing is built: two builds in one folder at once would trip over each other.
build_target() {
  [ "${LAPIZOR_PREBUILT:-}" = 1 ] && return 0
  bash "$here/scripts/build.sh" "$build" -- "$1" >/dev/null
}

# new_work_dir: a scratch folder in work, removed when the script ends.
new_work_dir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# suite_name: the script's name without test-extra- and .sh ("lightpath").
suite_name() {
  local name
  name=$(basename "$0" .sh)
  echo "${name#test-extra-}"
}

# keep_work STATUS: after a failed run (STATUS not 0), the work folder (each start's home folder,
# tmp.*, with the program's stdout and stderr; failures/N/, see keep_failure; shots/) goes to
# LAPIZOR_FAILED_DIR, by default build/failed-checks/SUITE, and the last line names it; after a
# passing run that folder goes, so that only a failure keeps anything.
keep_work() {
  local kept=${LAPIZOR_FAILED_DIR:-$build/failed-checks/$(suite_name)}
  rm -rf "$kept"
  [ "$1" -ne 0 ] && [ -d "$work" ] || return 0
  mkdir -p "$(dirname "$kept")"
  cp -a "$work" "$kept" 2>/dev/null || true
  echo "FAIL: what the failed checks showed is kept in $kept"
}

# rerun_under_display ARG...: this script again as "--under-display ARG...", always under a
# private display (the scripts move, close and photograph windows); returns its status.
rerun_under_display() { env -u DISPLAY bash "$here/scripts/with-display.sh" bash "$0" --under-display "$@"; }

# window_test_main TARGET ARG...: the opening of a window script, given the script's arguments.
# The first run builds TARGET, makes the scratch folder work, calls the script's before_display
# when it defines one (helper programs compiled into work), runs the script again under a private
# display and exits with its status. The second run (--under-display WORK SHOTS) returns with
# work, shots (LAPIZOR_SHOTS or work/shots, made), out (work/out, made: the files the program
# saves and the script reads back), program (build/bin/TARGET), fixture (the design the scripts
# open, in the checkout) and the logging xdg-open set. A missing design fails at once, naming the
# path.
window_test_main() {
  local target=$1
  shift
  fixture="$here/tests/files/samples/smallest-square.asc"
  if [ ! -f "$fixture" ]; then
    echo "FAIL: no design at $fixture"
    exit 1
  fi
  if [ "${1:-}" != "--under-display" ]; then
    build_target "$target"
    new_work_dir
    if declare -F before_display >/dev/null; then before_display; fi
    local status=0 started=$SECONDS
    # An end by the scheduler's limit (SIGTERM to the whole group) keeps what the checks showed too.
    trap 'keep_work 143; exit 143' TERM
    rerun_under_display "$work" "${LAPIZOR_SHOTS:-$work/shots}" || status=$?
    keep_work "$status"
    [ "$status" -ne 0 ] || echo "== its line for scripts/window-suite-seconds: $(suite_name) $((SECONDS - started))"
    exit "$status"
  fi
  work=$2
  shots=$3
  # A command that stops the script (set -e) says where, and a program still running is ended
  # before the first run removes the folders it writes into.
  trap 'echo "FAIL: the script stopped at line $LINENO: $BASH_COMMAND"' ERR
  trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi' EXIT
  out="$work/out"
  mkdir -p "$shots" "$out"
  program="$build/bin/$target"
  use_logging_xdg_open
}

# ---- counting checks ----

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  keep_failure "$*"
}
# keep_failure WHAT: what shows a failed check, as it is when the check fails, in
# work/failures/N/ (N the failure's number): what.txt (the failure), the rectangles file, the
# frame log and screen.png (a shot of the window, when there is one). The work folder is kept
# when the script fails (window_test_main).
keep_failure() {
  local dir="$work/failures/$failures"
  [ -n "${work:-}" ] && mkdir -p "$dir" 2>/dev/null || return 0
  printf '%s\n' "$1" >"$dir/what.txt"
  cp "$work/rects" "$dir/rects" 2>/dev/null || true
  cp "$work/frames" "$dir/frames" 2>/dev/null || true
  [ -z "${wid:-}" ] || import -window "$wid" "$dir/screen.png" 2>/dev/null || true
  # Where each thread of a program that still runs is (a program that should have ended, or is
  # behind), when gdb is there.
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null && command -v gdb >/dev/null; then
    timeout --kill-after=5 60 gdb -p "$pid" -batch -nx -ex "thread apply all bt" >"$dir/stacks.txt" 2>&1 || true
  fi
}
pass() { echo "ok: $*"; passes=$((passes + 1)); }
# check WHAT COMMAND...: passes when the command succeeds.
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
# same WHAT GOT EXPECTED: passes when the two texts are equal; the failure shows both.
same() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: got '$2', expected '$3'"; fi; }

# window_test_end WHAT: prints the counts; the script's status (false when a check failed, and
# when no check ran: a script whose checks were all left out must not pass on nothing).
window_test_end() {
  echo "$1: $passes passed, $failures failed"
  if [ "$passes" -eq 0 ] && [ "$failures" -eq 0 ]; then
    echo "FAIL: no check ran"
    return 1
  fi
  [ "$failures" -eq 0 ]
}

# ---- waiting for the window ----

# The waits below end as soon as what they wait for is there; their limits are for a slow machine
# (two cores and software GL), where a start takes many seconds and the program, which takes one
# event a frame pass, can be seconds behind the clicks and keys sent to it.

# wait_window [TITLE]: prints the program's window id once it is mapped (30 s at most); false at
# once when the program has ended. TITLE is a regular expression of the window's name.
wait_window() {
  window_found=
  wait_until 30 window_or_end "${1:-^Lapizor 1\.1\.0\$}" || true
  [ -n "$window_found" ] || return 1
  echo "$window_found"
}
# window_or_end TITLE: window_found is a visible window of that name, or the program has ended.
window_or_end() {
  window_found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
  [ -n "$window_found" ] || ! kill -0 "$pid" 2>/dev/null
}

# no_window_report STDERR_FILE: why no window came, for a failure line: whether the program still
# runs or how it ended, the windows the display has, and the program's last lines on stderr.
no_window_report() {
  local state="still running, killed" status=0
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  else
    wait "$pid" 2>/dev/null || status=$?
    state="ended with status $status"
  fi
  echo "program $state; windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' ';');" \
    "last lines: $(tail -n 5 "$1" 2>/dev/null | tr '\n' '|')"
}

# ---- home folders and starts ----

# use_logging_xdg_open: work/bin (put first on the program's PATH by start_app) gets a logging
# stand-in for xdg-open, which writes one line per call with its arguments to work/xdg-open.log;
# the file dialogs answer from work/answer (test_answers; empty or missing is Cancel).
use_logging_xdg_open() {
  mkdir -p "$work/bin"
  cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/xdg-open.log"
EOF
  chmod +x "$work/bin/xdg-open"
  test_answers="$work/answer"
}

# new_home [CONFIG LINES...]: a home folder with RootPath, a 1024 x 768 window and UI scale 1,
# then the lines given. A given line of a key new_home writes itself takes the place of new_home's
# own: the program reads the first entry of a key and ignores a later one, so an appended
# "I WINDOW_WIDTH 800" alone would change nothing.
new_home() {
  local home config own line
  home=$(mktemp -d -p "$work")
  mkdir -p "$home/.config/Morvantic/Lapizor" "$home/Documents/Lapizor"
  printf 'S RootPath %s/Documents\n' "$home" >"$home/.config/Morvantic/Lapizor/registry"
  config="$home/Documents/Lapizor/config"
  : >"$config"
  for own in "I WINDOW_WIDTH 1024" "I WINDOW_HEIGHT 768" "F UI_SCALE 1"; do
    for line in "$@"; do [ "$(config_key "$line")" != "$(config_key "$own")" ] || continue 2; done
    printf '%s\n' "$own" >>"$config"
  done
  for line in "$@"; do printf '%s\n' "$line" >>"$config"; done
  echo "$home"
}
# config_key LINE: the key of a settings line ("I WINDOW_WIDTH 800": WINDOW_WIDTH), in capitals,
# as the settings compare keys without regard to case.
config_key() {
  local _type key _value
  read -r _type key _value <<<"$1"
  echo "${key^^}"
}

# launch_app HOME [ARG...]: runs the program in the background with that home folder (pid), the
# logging xdg-open, the dialogs' answers, the rectangles file and the frame log (work/frames: a
# line "WORD US" per event taken, "swap US" per frame shown); app_launcher (an array, empty by
# default) goes before the program, e.g. a timer.
app_launcher=()
launch_app() {
  local home=$1
  shift
  : >"$work/answer"
  rm -f "$work/rects" "$work/frames"
  PATH="$work/bin:$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" LAPIZOR_UNATTENDED=1 LAPIZOR_NO_UPDATE_CHECK=1 \
    LAPIZOR_TEST_DIALOG_ANSWER="$test_answers" LAPIZOR_TEST_RECTS="$work/rects" LAPIZOR_FRAME_LOG="$work/frames" \
    "${app_launcher[@]}" "$program" "$@" >"$home/stdout" 2>"$home/stderr" &
  pid=$!
}

# start_app HOME [ARG...]: launch_app, then waits for the window (wid), the first frame (the
# program writes its rectangles from its second frame pass on) and the focus, and sets px_per_unit
# from the window's width. A start that shows no window is a failure at once, with the program's
# last lines; false then.
start_app() {
  launch_app "$@"
  if ! wid=$(wait_window); then
    fail "no window ($(no_window_report "$1/stderr"))"
    return 1
  fi
  if window_geometry "$wid" started; then
    px_per_unit=$(px_per_unit_for "$started_w")
  else
    fail "the window's width is unknown (xdotool getwindowgeometry $wid); canvas units taken at $px_per_unit pixels"
  fi
  wait_until 30 eval '[ -s "$work/rects" ] || ! kill -0 "$pid" 2>/dev/null' || true
  xdotool windowfocus "$wid" 2>/dev/null || true
  wait_until 30 focused || fail "the window never had the focus"
}
# window_geometry WINDOW PREFIX: sets PREFIX_x, PREFIX_y, PREFIX_w and PREFIX_h to the window's
# place and size on the screen in pixels, as the X server has them; false when it has none.
window_geometry() {
  local X= Y= WIDTH= HEIGHT= WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
  [ -n "$WIDTH" ] || return 1
  printf -v "$2_x" %d "$X"
  printf -v "$2_y" %d "$Y"
  printf -v "$2_w" %d "$WIDTH"
  printf -v "$2_h" %d "$HEIGHT"
}
# px_per_unit_for WIDTH: the pixels per canvas unit of a window WIDTH pixels wide.
px_per_unit_for() { awk -v w="$1" 'BEGIN { print w / 800 }'; }
# focused: the program's window has the keyboard focus (the keys of xdotool key go there).
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ]; }

# stop_app: SIGTERM, and the wait for the program's end (30 s at most). A program still running
# then (asking its quit question over a modified design, or hung) is a failure naming what it
# shows (the labels of its rectangles: a question's Yes and No) and is killed, so that a script
# never waits for ever.
stop_app() {
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  if ! wait_until 30 app_ended; then
    fail "the program did not end after SIGTERM (30 s); it shows: $(rect_labels | tr '\n' '|')"
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}
# app_ended: the program has ended (or none was started).
app_ended() { ! kill -0 "$pid" 2>/dev/null; }

# wait_file PATH: true once the file is there (30 s at most: the program can be far behind the
# keys that asked for it).
wait_file() { wait_until 30 test -e "$1"; }

# wait_until SECONDS COMMAND...: true as soon as the command succeeds (tried every 0.1 s), false
# once SECONDS have passed without it. Every wait of a script goes through here, with a limit sized
# for a loaded two-core machine and a reason in the check that calls it.
wait_until() {
  local limit=$1 end
  shift
  end=$((${EPOCHREALTIME//[.,]/} + ${limit%.*} * 1000000))
  until "$@"; do
    [ "${EPOCHREALTIME//[.,]/}" -lt "$end" ] || return 1
    nap 0.1
  done
}
# has_line FILE REGEX: a line of FILE matches the extended regular expression (false while the
# file is not there).
has_line() { [ -e "$1" ] && grep -qE -- "$2" "$1"; }
# wait_line FILE REGEX [SECONDS]: true once a line of FILE matches (30 s at most).
wait_line() { wait_until "${3:-30}" has_line "$1" "$2"; }

# rect_label REGEX: the first label of the rectangles file that matches the extended regular
# expression, or nothing. rect_labels: every label, one a line.
rect_label() { sed -nE "s/^[-0-9.]+ [-0-9.]+ [-0-9.]+ [-0-9.]+ //; /$1/ { p; q }" "$work/rects" 2>/dev/null || true; }
rect_labels() { sed -E 's/^[-0-9.]+ [-0-9.]+ [-0-9.]+ [-0-9.]+ //' "$work/rects" 2>/dev/null || true; }

# drawn: the program has shown a frame since it last wrote its rectangles, so the screen shows
# what the file says (the file is written just before the frame's swap, which the frame log
# records after it).
drawn() {
  local written shown
  written=$(stat -c %.6Y "$work/rects" 2>/dev/null) || return 1
  # The stamp as written: Debian's awk (mawk) prints a number past 2^31 in six digits.
  shown=$(awk '$1 == "swap" { t = $2 } END { print (t == "" ? 0 : t) }' "$work/frames" 2>/dev/null)
  awk -v w="$written" -v s="$shown" 'BEGIN { exit !(s / 1e6 >= w) }'
}
wait_drawn() { wait_until 30 drawn; }

# swaps: how many frames the program has shown since it started (its frame log).
swaps() { awk '$1 == "swap" { n++ } END { print n + 0 }' "$work/frames" 2>/dev/null || echo 0; }
swaps_above() { [ "$(swaps)" -gt "$1" ]; }
# wait_next_frame: true once the program shows a frame after this call (30 s at most): what its
# rectangles said before the call is then on the screen.
wait_next_frame() { wait_until 30 swaps_above "$(swaps)"; }

# events_taken WORD: how many events of a kind the program has taken since it started, by its
# frame log's word for them (scripts/README.md, "The frame-log protocol"): key and keyup (a key
# pressed and let go, a modifier too), text (a character typed), down and up (the left button),
# wheel (a notch of the wheel), close (a quit request), enter and leave (the pointer crossing the
# window's edge), ...
# (These and the waits on them read the log in the shell itself: they run many times a second.)
events_taken() {
  local n=0 word _
  if [ -e "$work/frames" ]; then
    while read -r word _; do [ "$word" != "$1" ] || n=$((n + 1)); done <"$work/frames"
  fi
  echo "$n"
}
# events_shown WORD N [WORD N...]: the program has taken N events of each WORD given and shown a
# frame after the last of them. Sets events_seen to how many events of those words it has taken.
events_shown() {
  # still: how many of each WORD are yet to come; short: how many WORDs still wait for some.
  local -A still=()
  local word _ short=0
  events_seen=0
  [ -e "$work/frames" ] || return 1
  while [ "$#" -ge 2 ]; do
    still[$1]=$2
    [ "$2" -le 0 ] || short=$((short + 1))
    shift 2
  done
  while read -r word _; do
    if [ "$word" = swap ]; then
      [ "$short" -ne 0 ] || return 0
    elif [ -n "${still[$word]+set}" ]; then
      events_seen=$((events_seen + 1))
      still[$word]=$((still[$word] - 1))
      [ "${still[$word]}" -ne 0 ] || short=$((short - 1))
    fi
  done <"$work/frames"
  return 1
}
# frame_log_length [LOG]: how many lines the frame log (work/frames, or LOG) holds now: the mark
# a quiet time is read from.
frame_log_length() {
  local n=0 log=${1:-$work/frames} _
  if [ -e "$log" ]; then
    while read -r _; do n=$((n + 1)); done <"$log"
  fi
  echo "$n"
}
# unasked_swaps MARK [LOG]: sets unasked to how many frames the program has shown after line MARK
# of its frame log (work/frames, or LOG) that no event asked for: what it drew by itself. A pass
# that takes an event (any word but swap and wake) draws, and the pass after it settles what it
# laid out, so the first two frames after an event's line answer the event, whether the event is
# input or the window system's own news (the pointer crossing the window's edge as another window
# maps over it, the focus, an exposure). A wake (a thread's work done) is the program's own doing and asks for nothing. Sets
# log_since to what the log holds after the mark: its words with their counts, in the order they
# first came ("leave 1, swap 2"). (Variables, not output: a check names both.)
unasked_swaps() {
  local mark=$1 log=${2:-$work/frames} owed=0 line=0 word _
  local -A seen=()
  local order=()
  unasked=0
  log_since=
  if [ -e "$log" ]; then
    while read -r word _; do
      line=$((line + 1))
      case $word in
        swap) if [ "$owed" -gt 0 ]; then owed=$((owed - 1)); elif [ "$line" -gt "$mark" ]; then unasked=$((unasked + 1)); fi ;;
        wake) ;;
        *) owed=2 ;;
      esac
      [ "$line" -gt "$mark" ] || continue
      [ -n "${seen[$word]+set}" ] || order+=("$word")
      seen[$word]=$((${seen[$word]:-0} + 1))
    done <"$log"
  fi
  for word in "${order[@]}"; do log_since+="${log_since:+, }$word ${seen[$word]}"; done
}
# shown_or_ended WORD N...: events_shown, or the program has ended (nothing more will be taken).
shown_or_ended() { events_shown "$@" || ! kill -0 "$pid" 2>/dev/null; }
# wait_events WORD N [WORD N...] WHAT: waits until events_shown WORD N... (at once when the
# program has ended). The program takes one event a frame pass, so a long input (a typed text of
# hundreds of keys) can be far behind on a loaded machine: the wait goes on while the program
# takes more of the events, and fails, naming WHAT and how far the program got, once 30 s pass
# without one more taken or without the frame after the last. Without a frame log (a program
# started otherwise), a pause instead.
wait_events() {
  local what=${*: -1} counts=() report= word seen=-1 since
  counts=("${@:1:$#-1}")
  if [ ! -e "$work/frames" ]; then
    sleep 0.4
    return 0
  fi
  while ! shown_or_ended "${counts[@]}"; do
    if [ "$events_seen" != "$seen" ]; then
      seen=$events_seen
      since=$(now_us)
    elif [ $(($(now_us) - since)) -gt 30000000 ]; then
      break
    fi
    nap 0.1
  done
  shown_or_ended "${counts[@]}" && return 0
  set -- "${counts[@]}"
  while [ "$#" -ge 2 ]; do
    report+="${report:+, }$(events_taken "$1") $1 lines of $2 wanted"
    shift 2
  done
  fail "the program did not take $what (its frame log: $report)"
}
keys_taken() { events_taken key; }
# keys_shown N: the program has taken N key presses and shown a frame after the Nth.
keys_shown() { events_shown key "$1"; }
# wait_keys_taken N: true once keys_shown N (30 s at most). A check that something did not happen
# follows this, so that the keys before it are known to have been taken and their effect drawn.
wait_keys_taken() { wait_until 30 keys_shown "$1"; }

# wait_input_taken: a Shift press and release (which no screen acts on alone), then the wait
# until the program has taken both and shown a frame after them: every click and key sent before
# it has been handled and drawn, so that a check that something did not happen can follow.
wait_input_taken() {
  local presses releases
  presses=$(events_taken key)
  releases=$(events_taken keyup)
  xdotool key --clearmodifiers shift
  wait_until 30 events_shown key $((presses + 1)) keyup $((releases + 1))
}

# save_keys FILE [KEYS]: the keys (default Ctrl+S) that save to FILE, and the wait for the new
# file: the old one is removed first, so that what is read next is what these keys saved.
save_keys() {
  rm -f "$1"
  keys "${2:-ctrl+s}"
  wait_file "$1" || fail "no $1 after ${2:-ctrl+s}"
}

# answer TEXT: what the next file dialog answers.
answer() { printf '%s\n' "$1" >"$work/answer"; }

# ---- clicks and keys ----

# Each input helper below returns once the program has taken every event it sent, the releases
# of keys and buttons included, and drawn a frame after the last: a key still held in the
# program's eyes (a Ctrl that tints a button while it is down) is no longer on the screen then.

# click_px X Y: a left click at a client pixel, and the wait until the program has taken the
# press and the release and drawn a frame after them (what the click does at once is then on the
# screen and in the rectangles file; what it starts in the background is for the check to wait
# for).
click_px() {
  local downs ups
  downs=$(events_taken down)
  ups=$(events_taken up)
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  wait_events down $((downs + 1)) up $((ups + 1)) "the click at $1,$2"
}
# keys KEY...: xdotool's keys (each "ctrl+s"-like chord presses each of its keys and lets them go
# in turn), and the wait until the program has taken every press and every release and drawn a
# frame after the last.
keys() {
  local n presses releases
  n=$(presses_of "$@")
  presses=$(($(events_taken key) + n))
  releases=$(($(events_taken keyup) + n))
  xdotool key --clearmodifiers "$@"
  wait_events key "$presses" keyup "$releases" "the keys $*"
}
# presses_of CHORD...: how many keys the chords press ("ctrl+s" two, "Return" one).
presses_of() {
  local n=0 chord plus
  for chord in "$@"; do
    plus=${chord//[^+]/}
    n=$((n + ${#plus} + 1))
  done
  echo "$n"
}
# wheel_px X Y BUTTON [N]: N (1) notches of the wheel (button 4 away from the user, 5 towards)
# at a client pixel, and the wait until the program has taken them and drawn a frame after the
# last. wheel_at X Y BUTTON [N]: the same at a canvas point.
wheel_px() {
  local turns
  turns=$(events_taken wheel)
  xdotool mousemove --window "$wid" "$1" "$2" click --repeat "${4:-1}" --delay 80 "$3"
  wait_events wheel $((turns + ${4:-1})) "${4:-1} notches of the wheel at $1,$2"
}
wheel_at() {
  # shellcheck disable=SC2046
  wheel_px $(canvas "$1" "$2") "$3" "${4:-1}"
}
# type_text TEXT: xdotool types the text, and the wait until the program has taken each character
# and drawn a frame after the last.
type_text() {
  local typed releases
  typed=$(events_taken text)
  releases=$(($(events_taken keyup) + $(releases_of_text "$1")))
  xdotool type --delay 30 "$1"
  wait_events text $((typed + ${#1})) keyup "$releases" "the typed text '$1'"
}
# releases_of_text TEXT: how many keys xdotool type lets go for TEXT on the display's US keyboard:
# one a character, and a Shift for each capital or shifted sign.
releases_of_text() {
  local shifted=${1//[^A-Z~!@#$%^&*()_+\{\}|:\"<>?]/}
  echo $((${#1} + ${#shifted}))
}

# rect_px LABEL: the pixel centre of a labelled rectangle of the program ("x y"), or nothing.
rect_px() {
  awk -v l="$1" -v f="$px_per_unit" '{ s = $5; for (i = 6; i <= NF; i++) s = s " " $i }
    s == l { printf "%d %d\n", ($1 + $3) / 2 * f, ($2 + $4) / 2 * f; exit }' "$work/rects"
}
# rect_of LABEL: the canvas rectangle "x1 y1 x2 y2" of a labelled rectangle, or nothing.
rect_of() {
  awk -v l="$1" '{ s = $5; for (i = 6; i <= NF; i++) s = s " " $i } s == l { print $1, $2, $3, $4; exit }' "$work/rects"
}
# has_rect LABEL: the label is in the rectangles file (read in the shell itself, as it is polled).
has_rect() {
  local _1 _2 _3 _4 label
  [ -e "$work/rects" ] || return 1
  while read -r _1 _2 _3 _4 label; do [ "$label" != "$1" ] || return 0; done <"$work/rects"
  return 1
}
# wait_rect LABEL: true once the label is in the rectangles file (30 s at most).
wait_rect() { wait_until 30 has_rect "$1"; }
# wait_still CONTROL: true once the control reports its rest ("CONTROL:still", e.g. "Browser
# List:still"; ui/TestRects.h lists them) and a frame has shown it (30 s at most). A read, a shot
# or a click aimed by the rectangles file that follows it meets the control where it stays.
wait_still() { wait_until 30 has_rect "$1:still" && wait_drawn; }
click_rect() {
  wait_rect "$1" || { fail "no '$1' on the screen"; return 1; }
  # shellcheck disable=SC2046
  click_px $(rect_px "$1")
}
# gesture_priority: what a gesture whose timing matters runs under (a raised priority, when root,
# and a limit).
gesture_priority=(timeout --foreground 60)
[ "$(id -u)" != 0 ] || gesture_priority=(nice -n -10 timeout --foreground 60)
# double_click_rect LABEL: two presses 0.1 s apart at the labelled rectangle's centre (a double
# press of a list), and the wait until the program has taken both releases and drawn a frame after.
double_click_rect() {
  wait_rect "$1" || { fail "no '$1' on the screen"; return 1; }
  local downs ups
  downs=$(events_taken down)
  ups=$(events_taken up)
  # The two clicks 0.1 s apart, from a process ahead of the loaded machine's work (root may
  # raise a priority): a double click is the time between its presses as the server stamps them.
  # shellcheck disable=SC2046
  "${gesture_priority[@]}" xdotool mousemove --window "$wid" $(rect_px "$1") click --repeat 2 --delay 100 1
  wait_events down $((downs + 2)) up $((ups + 2)) "the double click on '$1'"
}

# menu_item TITLE I: opens the menu by its title and presses its item I (from 0) by the row's own
# label, "Menu row I" (ui/UIMenu.cpp), wherever the window's size and the UI scale put the row.
menu_item() {
  click_rect "$1" || return 1
  click_rect "Menu row $2"
}

# canvas X Y: the pixel of a canvas point.
canvas() { awk -v x="$1" -v y="$2" -v f="$px_per_unit" 'BEGIN { printf "%d %d\n", x * f + 0.5, y * f + 0.5 }'; }
# canvas_crop X1 Y1 X2 Y2 [INSET]: ImageMagick's crop geometry ("WxH+L+T") of a canvas rectangle
# in a picture of the window, each edge at its nearest pixel, then INSET (0) pixels further in on
# every side: convert FILE -crop "$(canvas_crop ...)" +repage OUT.
canvas_crop() {
  awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" -v i="${5:-0}" -v f="$px_per_unit" 'BEGIN {
    l = int(a * f + 0.5) + i; t = int(b * f + 0.5) + i
    r = int(c * f + 0.5) - i; u = int(d * f + 0.5) - i
    printf "%dx%d+%d+%d\n", r - l, u - t, l, t
  }'
}
click_at() {
  # shellcheck disable=SC2046
  click_px $(canvas "$1" "$2")
}
# drag_at X1 Y1 X2 Y2 (canvas units): press, move in steps, release, and the wait until the
# program has taken the release and drawn a frame after it. The pauses between the steps are the
# gesture's own pace (a hand's drag), not waits.
drag_at() {
  local a b c d downs ups
  read -r a b < <(canvas "$1" "$2")
  read -r c d < <(canvas "$3" "$4")
  downs=$(events_taken down)
  ups=$(events_taken up)
  xdotool mousemove --window "$wid" "$a" "$b"; sleep 0.1
  xdotool mousedown 1; sleep 0.15
  for i in 1 2 3 4 5 6; do
    xdotool mousemove --window "$wid" $((a + (c - a) * i / 6)) $((b + (d - b) * i / 6)); sleep 0.08
  done
  sleep 0.1; xdotool mouseup 1
  wait_events down $((downs + 1)) up $((ups + 1)) "the drag from $1,$2 to $3,$4"
}

# ---- the render panel ----

# open_full_render: waits for the render panel, expands it (View > "Render") and waits for the
# full layout, with its "Record Animation" button.
open_full_render() {
  wait_rect "Render:expand" || { fail "no render panel"; return 1; }
  click_rect "Render:expand"
  wait_rect "Render:Record Animation" || { fail "no Record Animation in the full layout"; return 1; }
  wait_until 30 eval '[ "$(rect_of Render:view)" = "4.0 76.0 681.0 596.0" ]' || fail "the full layout never came"
}
# image_box: the canvas rectangle "x1 y1 x2 y2" of the rendered image.
image_box() { awk '$5 == "Render:image" { print $1, $2, $3, $4; exit }' "$work/rects"; }
# image_drag MILLISECONDS STEPS: sets drag to the xdotool arguments of a drag across the rendered
# image: a press left of its centre, the pointer moved right in STEPS even steps over that long,
# the release. The pointer is put at the start first. Run as one xdotool call, the drag lasts as
# long even when starting a process takes a large part of a second on a loaded machine.
image_drag() {
  local ms=$1 steps=$2 x1 y1 x2 y2 a b c i
  read -r x1 y1 x2 y2 < <(image_box)
  read -r a b < <(canvas "$(awk -v p="$x1" -v q="$x2" 'BEGIN { print p + (q - p) * 0.25 }')" \
    "$(awk -v p="$y1" -v q="$y2" 'BEGIN { print (p + q) / 2 }')")
  read -r c _ < <(canvas "$(awk -v p="$x1" -v q="$x2" 'BEGIN { print p + (q - p) * 0.75 }')" "$y1")
  xdotool mousemove --window "$wid" "$a" "$b"
  sleep 0.2
  drag=(mousedown 1)
  for i in $(seq 1 "$steps"); do
    drag+=(sleep "$(awk -v m="$ms" -v n="$steps" 'BEGIN { printf "%.3f", m / n / 1000 }')")
    drag+=(mousemove --window "$wid" $((a + (c - a) * i / steps)) "$b")
  done
  drag+=(mouseup 1)
}

# ---- pixels and shots ----

shot() { import -window "$wid" "$shots/$1.png" 2>/dev/null || fail "screenshot $1"; }

# pixel_at X Y [WINDOW]: "r,g,b" (0..255) of a client pixel of the window (default wid), from a
# fresh screenshot. A canvas point: pixel_at $(canvas X Y).
pixel_at() {
  import -window "${3:-$wid}" "$work/pixel.png" 2>/dev/null
  convert "$work/pixel.png" -crop "1x1+$1+$2" -format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]' info:
}

# canvas_pixel X Y: pixel_at of a canvas point.
canvas_pixel() {
  local x y
  read -r x y < <(canvas "$1" "$2")
  pixel_at "$x" "$y"
}

# ---- saved designs ----

# lpz_tiers [--sorted] FILE FORMAT [HEAD]: the .lpz design in FILE as Python's own XML parser
# reads it: HEAD once, then FORMAT for each tier in file order (--sorted: by angle), all space
# separated. Both are Python format strings. A tier gives angle and depth (floats), facets (the
# count), instructions, frostings (its facets' distinct frostings, two decimals, joined by "/")
# and index_angles (its facets' index angles, space separated); HEAD gets root (the element's
# name), version, and index and info (the attributes of those elements, empty when missing), e.g.
# '{index[gear]}'. A file that does not parse prints "unreadable: ..." (so that a check fails
# rather than the script).
lpz_tiers() {
  python3 - "$@" <<'EOF'
import sys, xml.etree.ElementTree as ET
from collections import defaultdict
args = sys.argv[1:]
by_angle = args[0] == "--sorted"
if by_angle:
    args = args[1:]
path, tier_format, head = args[0], args[1], args[2] if len(args) > 2 else ""
try:
    root = ET.parse(path).getroot()
except Exception as e:
    print("unreadable: %s" % e)
    sys.exit(0)
def attributes(element):
    found = defaultdict(str)
    if element is not None:
        found.update(element.attrib)
    return found
tiers = list(root.iter("tier"))
if by_angle:
    tiers.sort(key=lambda t: float(t.get("angle")))
words = []
if head:
    words.append(head.format(root=root.tag, version=root.get("version", ""), index=attributes(root.find("index")),
                             info=attributes(root.find("info"))))
if tier_format:
    for t in tiers:
        facets = list(t.iter("facet"))
        frostings = sorted({"%.2f" % float(f.get("frosting") or 0) for f in facets})
        words.append(tier_format.format(
            angle=float(t.get("angle")), depth=float(t.get("depth")), facets=len(facets),
            instructions=t.get("instructions") or "", frostings="/".join(frostings),
            index_angles=" ".join(str(float(f.get("index_angle"))) for f in facets)))
print(" ".join(words))
EOF
}

# ---- rectangles and texts ----

# has_rects LABEL...: every label is on the screen now (one read of the rectangles file).
has_rects() {
  local label
  for label in "$@"; do has_rect "$label" || return 1; done
}
# texts_in LABEL: the texts the program reports drawn ("Text: ..." rectangles, as the browsers
# report theirs) whose top left corner lies in the labelled rectangle, top to bottom and left to
# right, joined by " | "; nothing when the rectangle is not there.
texts_in() {
  awk -v l="$1" '
    { s = $5; for (i = 6; i <= NF; i++) s = s " " $i }
    s == l { x1 = $1; y1 = $2; x2 = $3; y2 = $4; found = 1 }
    substr(s, 1, 6) == "Text: " { n++; tx[n] = $1; ty[n] = $2; tt[n] = substr(s, 7) }
    END {
      if (!found) exit
      out = ""
      for (k = 1; k <= n; k++) if (tx[k] >= x1 && tx[k] < x2 && ty[k] >= y1 && ty[k] < y2) order[++m] = k
      for (a = 1; a <= m; a++) for (b = a + 1; b <= m; b++)
        if (ty[order[b]] < ty[order[a]] || (ty[order[b]] == ty[order[a]] && tx[order[b]] < tx[order[a]])) {
          t = order[a]; order[a] = order[b]; order[b] = t
        }
      for (a = 1; a <= m; a++) out = out (a > 1 ? " | " : "") tt[order[a]]
      print out
    }' "$work/rects"
}
# texts_match LABEL REGEX: texts_in LABEL matches the extended regular expression.
texts_match() { texts_in "$1" | grep -qE -- "$2"; }
# colours_in X1 Y1 X2 Y2: how many distinct colours a fresh screenshot has inside the canvas
# rectangle (1 when it is one flat fill, more where something is drawn on it).
colours_in() {
  local a b c d
  read -r a b < <(canvas "$1" "$2")
  read -r c d < <(canvas "$3" "$4")
  import -window "$wid" "$work/colours.png" 2>/dev/null
  convert "$work/colours.png" -crop "$((c - a))x$((d - b))+$a+$b" +repage -unique-colors -format '%w' info:
}
