#!/usr/bin/env bash
# The mast panel in the real program under a private Xvfb (1024 x 768 window, UI scale 1: one
# pixel is 1.28 canvas units), driven by xdotool: a tangent ratio applied, a tier cut at a typed
# angle and a dragged depth (then CUT again with nothing previewed), each checked in the saved
# .lpz; screenshots of every mode of the panel (in $LAPIZOR_SHOTS, default a temporary folder).
# File dialogs answer through LAPIZOR_TEST_DIALOG_ANSWER; the panel reports its buttons through
# LAPIZOR_TEST_RECTS.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}

if [ "${1:-}" != "--under-display" ]; then
  cmake -S "$here" -B "$build" >/dev/null
  cmake --build "$build" --target lapizor -j4 >/dev/null
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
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

start_app() {
  local home=$1
  shift
  : >"$work/answer"
  rm -f "$work/rects"
  PATH="$work/bin:$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" LAPIZOR_UNATTENDED=1 LAPIZOR_NO_UPDATE_CHECK=1 \
    LAPIZOR_TEST_DIALOG_ANSWER="$work/answer" LAPIZOR_TEST_RECTS="$work/rects" \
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
  awk -v l="$1" '{ s = $5; for (i = 6; i <= NF; i++) s = s " " $i } s == l { printf "%d %d\n", ($1 + $3) / 2 * 1.28, ($2 + $4) / 2 * 1.28; exit }' "$work/rects"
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
# Tier angles (two decimals) with their facet counts, sorted, as Python's own parser reads them.
tiers() {
  python3 - "$1" <<'EOF'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(" ".join(sorted("%.2f/%d" % (float(t.get("angle")), len(t.findall("facet"))) for t in root.iter("tier"))))
EOF
}
has_tier() { tiers "$1" | tr ' ' '\n' | awk -F/ -v lo="$2" -v hi="$3" '$1 >= lo && $1 <= hi { found = 1 } END { exit !found }'; }

out="$work/out"
mkdir -p "$out"

# 1. Scale Z: the pavilion's tangent doubled.
home=$(new_home)
start_app "$home" "$fixture"
click_px 400 400  # the window takes the keys
answer "$out/a"
keys ctrl+s
check "Ctrl+S writes a.lpz" test -f "$out/a.lpz"
read_tiers=$(tiers "$out/a.lpz")
check "a.lpz as read: $read_tiers" [ "$read_tiers" = "10.00/4 142.00/4 20.00/4 90.00/4" ]
shot mode0
keys ctrl+t
check "Ctrl+T shows APPLY" wait_rect APPLY
shot mode1
drag_at 712.75 324.96 712.75 232.46
shot mode1-dragged
click_rect APPLY
keys ctrl+s
scaled=$(tiers "$out/a.lpz")
check "tangent applied: $scaled" has_tier "$out/a.lpz" 121.6 123.6
check "crown and girdle unchanged: $scaled" [ "$(echo "$scaled" | tr ' ' '\n' | grep -cE '^(10.00|20.00|90.00)/4$')" = 3 ]

# 2. The tool modes of the Edit menu, each left with CANCEL.
menu_item Edit 2
check "rotate by index shows APPLY" wait_rect APPLY
shot mode2
click_rect "Split P - C"
sleep 0.3
shot mode2-split-locked
drag_at 768.25 306.1 768.25 230
shot mode2-split-locked-moved
click_rect CANCEL
menu_item Edit 4
check "resize girdle shows APPLY" wait_rect APPLY
shot mode3
click_rect CANCEL
menu_item Edit 6
check "scale X-Y shows APPLY" wait_rect APPLY
shot mode5
click_rect CANCEL
keys ctrl+s
check "the CANCELs changed nothing" [ "$(tiers "$out/a.lpz")" = "$scaled" ]
# 3. A tier at a typed angle and a dragged depth; a second CUT changes nothing.
click_rect "angle field"
xdotool type --delay 80 50
keys Return
drag_at 768.25 129.2 768.25 396.2
shot mode0-depth
click_rect CUT
keys ctrl+s
cut=$(tiers "$out/a.lpz")
check "one tier more: $cut" [ "$(echo "$cut" | wc -w)" = 5 ]
check "the new tier at 130 degrees: $cut" has_tier "$out/a.lpz" 129.995 130.005
check "the girdle kept: $cut" grep -q "90.00/4" <<<"$cut"
click_rect CUT
keys ctrl+s
check "a second CUT changes nothing" [ "$(tiers "$out/a.lpz")" = "$cut" ]

# 4. "jump" then "+meet": one meetpoint centres the angle slider and hides the depth.
drag_at 768.25 129.2 768.25 200
click_rect jump
click_rect +meet
sleep 0.3
check "the meetpoint hides jump" [ -z "$(rect_px jump)" ]
shot mode0-meetpoint
click_rect RESET
check "RESET brings the depth back" wait_rect jump

stop_app

home=$(new_home "B ENABLE_SPLIT_STRETCH TRUE")
start_app "$home" "$fixture"
menu_item Edit 8
check "split and stretch shows APPLY" wait_rect APPLY
drag_at 740.5 310 740.5 250
shot mode6
click_rect CANCEL
stop_app

ls "$shots" | sed 's/^/screenshot: /'
echo "$failures failure(s)"
[ "$failures" = 0 ]
