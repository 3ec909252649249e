# Helpers for the scripts that drive the real program under Xvfb with xdotool, sourced first
# thing (after here and build are set); sourcing only defines functions and clears failures and
# pid. A 1024 x 768 window at UI scale 1 puts canvas unit u at pixel 1.28 u. The program reports
# its clickable rectangles through LAPIZOR_TEST_RECTS (lines "x1 y1 x2 y2 label", canvas units)
# and takes its file dialogs' answers from LAPIZOR_TEST_DIALOG_ANSWER.
#
# A script runs twice: first it builds what it drives and starts itself again under a private
# display, then (with --under-display WORK ...) it runs the checks:
#   if [ "${1:-}" != "--under-display" ]; then
#     build_target lapizor
#     new_work_dir
#     rerun_under_display "$work" ...
#     exit $?
#   fi

failures=0
pid=

# ---- the first run ----

# build_target TARGET: configures the build folder and builds TARGET in it, quietly.
build_target() {
  cmake -S "$here" -B "$build" >/dev/null
  cmake --build "$build" --target "$1" -j4 >/dev/null
}

# new_work_dir: a scratch folder in work, removed when the script ends.
new_work_dir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# rerun_under_display ARG...: this script again as "--under-display ARG...", always under a
# private display (the scripts move, close and photograph windows); returns its status.
rerun_under_display() { env -u DISPLAY bash "$here/scripts/with-display.sh" bash "$0" --under-display "$@"; }

# ---- the checks: the helpers below need work, program and shots ----

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

# The waits below end as soon as what they wait for is there; their limits are for a slow machine
# (two cores and software GL), where a start takes many seconds and the program, which takes one
# event a frame pass, can be seconds behind the clicks and keys sent to it.

# wait_window [TITLE]: prints the program's window id once it is mapped (30 s at most); false as
# soon as the program has ended. TITLE is a regular expression of the window's name.
wait_window() {
  local id
  for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name "${1:-^Lapizor 1\.1\.0\$}" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# use_logging_xdg_open: work/bin (put first on the program's PATH by start_app) gets a logging
# stand-in for xdg-open, which writes one line per call with its arguments to work/xdg-open.log;
# the file dialogs answer from work/answer (test_answers; empty: the real dialog).
use_logging_xdg_open() {
  mkdir -p "$work/bin"
  cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/xdg-open.log"
EOF
  chmod +x "$work/bin/xdg-open"
  test_answers="$work/answer"
}
# A script that sources the library once work is set (inside its second run) has the stand-in
# at once.
if [ -n "${work:-}" ]; then
  use_logging_xdg_open
fi

# new_home [CONFIG LINES...]: a home folder with RootPath, a 1024 x 768 window and UI scale 1.
new_home() {
  local home
  home=$(mktemp -d -p "$work")
  mkdir -p "$home/.config/Morvantic/Lapizor" "$home/Documents/Lapizor"
  printf 'S RootPath %s/Documents\n' "$home" >"$home/.config/Morvantic/Lapizor/registry"
  printf 'I WINDOW_WIDTH 1024\nI WINDOW_HEIGHT 768\nF UI_SCALE 1\n' >"$home/Documents/Lapizor/config"
  for line in "$@"; do printf '%s\n' "$line" >>"$home/Documents/Lapizor/config"; done
  echo "$home"
}

start_app() {
  local home=$1
  shift
  : >"$work/answer"
  rm -f "$work/rects"
  PATH="$work/bin:$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" LAPIZOR_UNATTENDED=1 LAPIZOR_NO_UPDATE_CHECK=1 \
    LAPIZOR_TEST_DIALOG_ANSWER="$test_answers" LAPIZOR_TEST_RECTS="$work/rects" \
    "$program" "$@" >"$home/stdout" 2>"$home/stderr" &
  pid=$!
  wid=
  for _ in $(seq 1 300); do
    wid=$(xdotool search --onlyvisible --name '^Lapizor 1\.1\.0$' 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$wid" ]; then
    local state=running
    kill -0 "$pid" 2>/dev/null || state=ended
    fail "no window (program $state; windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null \
      | tr '\n' ';'); stderr: $(head -c 400 "$home/stderr"))"
    return 1
  fi
  for _ in $(seq 1 100); do [ -s "$work/rects" ] && break; sleep 0.1; done
  xdotool windowfocus "$wid" 2>/dev/null || true
  sleep 0.3
}

stop_app() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# answer TEXT: what the next file dialog answers.
answer() { printf '%s\n' "$1" >"$work/answer"; }

click_px() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.3; }
keys() { xdotool key --clearmodifiers "$@"; sleep 0.4; }

# rect_px LABEL: the pixel centre of a labelled rectangle of the program ("x y"), or nothing.
rect_px() {
  awk -v l="$1" '{ s = $5; for (i = 6; i <= NF; i++) s = s " " $i } s == l { printf "%d %d\n", ($1 + $3) / 2 * 1.28, ($2 + $4) / 2 * 1.28; exit }' "$work/rects"
}
wait_rect() {
  for _ in $(seq 1 100); do [ -n "$(rect_px "$1")" ] && return 0; sleep 0.1; done
  return 1
}
click_rect() {
  wait_rect "$1" || { fail "no '$1' on the screen"; return 1; }
  # shellcheck disable=SC2046
  click_px $(rect_px "$1")
}

# menu_item TITLE I: opens the menu and presses item I (row centres 28 canvas units apart from
# y 38, the menu 8 units right of its title's left edge).
menu_item() {
  click_rect "$1"
  # shellcheck disable=SC2046
  click_px $(awk -v l="$1" -v i="$2" '$5 == l { printf "%d %d\n", ($1 + 20) * 1.28, (38 + 28 * i) * 1.28; exit }' "$work/rects")
}

shot() { import -window "$wid" "$shots/$1.png" 2>/dev/null || fail "screenshot $1"; }

# canvas X Y: the pixel of a canvas point.
canvas() { awk -v x="$1" -v y="$2" 'BEGIN { printf "%d %d\n", x * 1.28 + 0.5, y * 1.28 + 0.5 }'; }
click_at() {
  # shellcheck disable=SC2046
  click_px $(canvas "$1" "$2")
}
# drag_at X1 Y1 X2 Y2 (canvas units): press, move in steps, release.
drag_at() {
  local a b c d
  read -r a b < <(canvas "$1" "$2")
  read -r c d < <(canvas "$3" "$4")
  xdotool mousemove --window "$wid" "$a" "$b"; sleep 0.1
  xdotool mousedown 1; sleep 0.15
  for i in 1 2 3 4 5 6; do
    xdotool mousemove --window "$wid" $((a + (c - a) * i / 6)) $((b + (d - b) * i / 6)); sleep 0.08
  done
  sleep 0.1; xdotool mouseup 1; sleep 0.4
}
