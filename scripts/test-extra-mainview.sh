#!/usr/bin/env bash
# The main screen in the real program under a private Xvfb (1024 x 768 window, UI scale 1: a
# canvas unit is 1.28 pixels), driven by xdotool: save, save as, export and the flip with undo
# and redo checked in the saved files; a damaged file; New; the help pages through a logging
# xdg-open; the close question; screenshots of every menu in both themes, with and without the
# optional menu items. File dialogs answer through LAPIZOR_TEST_DIALOG_ANSWER; the program
# reports where its menu titles and dialog buttons are through LAPIZOR_TEST_RECTS.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}

if [ "${1:-}" != "--under-display" ]; then
  cmake -S "$here" -B "$build" >/dev/null
  cmake --build "$build" --target lapizor -j4 >/dev/null
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cc -O2 -o "$work/send-close" "$here/tests/window/send-close.c" -lX11
  shots=${LAPIZOR_SHOTS:-$work/shots}
  env -u DISPLAY bash "$here/scripts/with-display.sh" bash "$0" --under-display "$work" "$shots"
  exit $?
fi

work=$2
shots=$3
mkdir -p "$shots" "$work/bin"
program="$build/bin/lapizor"
fixture="$here/../shared/fixtures/gemcad/smallest-square.asc"
failures=0
pid=

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

# A logging stand-in for xdg-open: one line per call with its arguments.
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/xdg-open.log"
EOF
chmod +x "$work/bin/xdg-open"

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

# The file dialogs answer from this file; empty: the real dialog.
test_answers="$work/answer"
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
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name '^Lapizor 1\.1\.0$' 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { fail "no window"; return 1; }
  for _ in $(seq 1 50); do [ -s "$work/rects" ] && break; sleep 0.1; done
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
  awk -v l="$1" '$5 == l && NF == 5 { printf "%d %d\n", ($1 + $3) / 2 * 1.28, ($2 + $4) / 2 * 1.28; exit }' "$work/rects"
}
wait_rect() {
  for _ in $(seq 1 30); do [ -n "$(rect_px "$1")" ] && return 0; sleep 0.1; done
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

# The saved file's root, version, gear and tier angles (rounded), read by Python's own parser.
lpz_summary() {
  python3 - "$1" <<'EOF'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
angles = sorted(round(float(t.get("angle"))) for t in root.iter("tier"))
print(root.tag, root.get("version"), root.find("index").get("gear"), *angles)
EOF
}

out="$work/out"
mkdir -p "$out"

# 1. The command line's design, Save As, Save, Export.
home=$(new_home)
start_app "$home" "$fixture"
answer "$out/one"
keys ctrl+shift+s
check "Save As writes one.lpz" test -f "$out/one.lpz"
as_read="Lapizor 1000 96 10 20 90 142"
check "one.lpz as read: $(lpz_summary "$out/one.lpz" 2>&1)" [ "$(lpz_summary "$out/one.lpz")" = "$as_read" ]
answer "$out/not-asked"
before=$(stat -c %Y.%s "$out/one.lpz"); rm -f "$out/one.lpz"
keys ctrl+s
check "Ctrl+S rewrites one.lpz in place" test -f "$out/one.lpz"
check "Ctrl+S asks nothing" test ! -e "$out/not-asked.lpz"
answer "$out/"
menu_item File 4
check "Export to a folder writes one.gem" test -s "$out/one.gem"

# 2. Flip, undo, redo, each saved.
menu_item Edit 5
shot flipped
keys ctrl+s
flipped="Lapizor 1000 96 38 90 160 170"
check "flipped: $(lpz_summary "$out/one.lpz")" [ "$(lpz_summary "$out/one.lpz")" = "$flipped" ]
keys ctrl+z
keys ctrl+s
check "undo: $(lpz_summary "$out/one.lpz")" [ "$(lpz_summary "$out/one.lpz")" = "$as_read" ]
keys ctrl+y
keys ctrl+s
check "redo: $(lpz_summary "$out/one.lpz")" [ "$(lpz_summary "$out/one.lpz")" = "$flipped" ]

# 3. A damaged file: the error, then Save still writes the former design to the former path.
printf '<Lapizor version="1000"><tier' >"$out/damaged.lpz"
answer "$out/damaged.lpz"
keys ctrl+o
check "the error dialog shows" wait_rect OK
shot error-dialog
click_rect OK
sleep 0.3
check "OK closes the error" [ -z "$(rect_px OK)" ]
rm -f "$out/one.lpz"
keys ctrl+s
check "Save after the failed open: $(lpz_summary "$out/one.lpz" 2>&1)" [ "$(lpz_summary "$out/one.lpz")" = "$flipped" ]
keys ctrl+n
answer "$out/"
keys ctrl+s
check "New, then Save writes Untitled.lpz" test -f "$out/Untitled.lpz"

# 4. Help through xdg-open.
: >"$work/xdg-open.log"
menu_item Help 0
sleep 0.5
menu_item Help 1
sleep 0.8
check "User's Manual opens" grep -qxF "$home/Documents/Lapizor/User Manual.pdf" "$work/xdg-open.log"
check "Tutorials open a web page" grep -q '^https\?://' "$work/xdg-open.log"

# 5. Closing with changes asks; "No" keeps running, "Yes" ends with status 0.
menu_item Edit 5
"$work/send-close" "$wid"
check "the close asks" wait_rect Yes
shot quit-question
click_rect No
sleep 0.5
check "No keeps running" kill -0 "$pid"
"$work/send-close" "$wid"
wait_rect Yes && click_rect Yes
status=1
for _ in $(seq 1 50); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid" && status=0 || status=$?; break; fi
  sleep 0.1
done
check "Yes ends with status 0" [ "$status" = 0 ]

# 6. The system dialog itself: zenity opens in the designs folder with the design's name, and
#    its answer is saved while the program keeps drawing.
if command -v zenity >/dev/null; then
  home=$(new_home)
  test_answers=
  start_app "$home" "$fixture"
  test_answers="$work/answer"
  keys ctrl+shift+s
  zid=
  for _ in $(seq 1 50); do
    zid=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | head -n1 || true)
    [ -n "$zid" ] && break
    sleep 0.1
  done
  if [ -n "$zid" ]; then
    pass "zenity shows the save dialog"
    sleep 0.5
    import -window root "$shots/zenity-save-as.png" 2>/dev/null || fail "screenshot zenity-save-as"
    xdotool windowfocus "$zid" 2>/dev/null || true
    sleep 0.3
    xdotool key Return
    for _ in $(seq 1 30); do [ -f "$home/Documents/Lapizor/Designs/smallest-square.lpz" ] && break; sleep 0.1; done
    check "zenity's answer is saved" test -f "$home/Documents/Lapizor/Designs/smallest-square.lpz"
  else
    fail "no zenity window"
  fi
  stop_app
fi

# 7. Every menu in both themes, with and without the optional items.
for theme in Dark Light; do
  for options in off on; do
    lines=("S THEME $theme")
    if [ "$options" = on ]; then lines+=("B ENABLE_SIZER_CHART TRUE" "B ENABLE_SPLIT_STRETCH TRUE"); fi
    home=$(new_home "${lines[@]}")
    start_app "$home" "$fixture"
    for title in File Edit View Tools Help; do
      click_rect "$title"
      sleep 0.3
      shot "menu-$title-$theme-$options"
      click_px 1000 700  # outside the items: the menu closes with no pick
    done
    stop_app
  done
done
ls "$shots" | sed 's/^/screenshot: /'

echo "$failures failure(s)"
[ "$failures" = 0 ]
