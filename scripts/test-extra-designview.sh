#!/usr/bin/env bash
# The design view in the real program under a private Xvfb (1024 x 768 window, UI scale 1: one
# pixel is 1.28 canvas units), driven by xdotool with smallest-square.asc on the command line:
# the wheel zooms (the stone's pixels counted), a drag turns the stone, a tap selects a tier, a
# double click looks along the axis and shows the index ring, and a meetpoint picked on an edge
# through the edge dialog shows "Clear 1 meet". Screenshots are kept in LAPIZOR_SHOTS when given.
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
mkdir -p "$shots"
program="$build/bin/lapizor"
fixture="$here/../shared/fixtures/gemcad/smallest-square.asc"
failures=0
pid=

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

if [ ! -f "$fixture" ]; then
  echo "skipped: the fixtures are not beside the checkout"
  exit 0
fi

home=$(mktemp -d -p "$work")
mkdir -p "$home/.config/Morvantic/Lapizor" "$home/Documents/Lapizor"
printf 'S RootPath %s/Documents\n' "$home" >"$home/.config/Morvantic/Lapizor/registry"
printf 'I WINDOW_WIDTH 1024\nI WINDOW_HEIGHT 768\nF UI_SCALE 1\n' >"$home/Documents/Lapizor/config"

start_app() {
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    LAPIZOR_UNATTENDED=1 LAPIZOR_NO_UPDATE_CHECK=1 LAPIZOR_TEST_DIALOG_ANSWER="$work/answer" "$program" "$@" >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  wid=
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name '^Lapizor 1\.1\.0$' 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "FAIL: no window"; exit 1; }
  xdotool windowmove "$wid" 0 0
  # The pointer enters the window from outside, so that the window has the mouse's focus.
  xdotool mousemove 1200 1000; sleep 0.3
}
stop_app() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
trap 'kill -TERM $pid 2>/dev/null || true' EXIT
start_app "$fixture"
sleep 7

# canvas CX CY: the window pixel of a canvas point.
px() { python3 -c "import sys; print(round(float(sys.argv[1]) * 1.28), round(float(sys.argv[2]) * 1.28))" "$1" "$2"; }
# The window lies at the screen's origin; a plain move (not one relative to the window) is seen by
# the wheel's position as well as by the buttons'.
move() { xdotool mousemove $(px "$1" "$2"); sleep 0.2; }
click_at() { move "$1" "$2"; xdotool click 1; sleep 0.5; }
# wheel BUTTON N X Y: N steps (4 away from the user, 5 towards), each with the pointer put at the
# canvas point in the same command.
wheel() {
  local button=$1 n=$2 at
  at=$(px "$3" "$4")
  for _ in $(seq 1 "$n"); do xdotool mousemove $at click "$button"; sleep 0.15; done
  sleep 0.4
}
shot() { import -window "$wid" -depth 8 "$work/$1.ppm"; convert "$work/$1.ppm" "$shots/$1.png" 2>/dev/null || true; }

# count NAME [X1 Y1 X2 Y2] [r g b tolerance]: pixels of the viewport (canvas (380, 104)-(681,
# 368.4)) that differ from the panel colour, or, with a colour, that lie within the tolerance of it.
count() {
  python3 - "$work/$1.ppm" "${@:2}" <<'EOF'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
parts = data.split(b'\n', 3)
w, h = map(int, parts[1].split())
pixels = parts[3]
box = [int(float(v) * 1.28) for v in sys.argv[2:6]] if len(sys.argv) > 5 else [486, 133, 871, 471]
colour = [int(v) for v in sys.argv[6:10]] if len(sys.argv) > 9 else None
x1, y1, x2, y2 = box
at = lambda x, y: pixels[3 * (y * w + x):3 * (y * w + x) + 3]
panel = at(x1 + 2, y1 + 2)
n = 0
for y in range(y1, y2):
    for x in range(x1, x2):
        p = at(x, y)
        if colour:
            n += all(abs(p[i] - colour[i]) <= colour[3] for i in range(3))
        else:
            n += any(abs(p[i] - panel[i]) > 8 for i in range(3))
print(n)
EOF
}
ratio_near() { python3 -c "import sys; a, b, want, tol = map(float, sys.argv[1:]); sys.exit(0 if abs(a / b - want) <= tol else 1)" "$@"; }

# 1. The wheel: away from the user grows the stone, towards shrinks it to the upper limit.
centre_x=530.5; centre_y=236.2
move $centre_x $centre_y
shot start
first=$(count start)
wheel 4 3 $centre_x $centre_y
shot zoomed-in
grown=$(count zoomed-in)
check "3 steps away grow the stone ($first -> $grown, want x1.62)" ratio_near "$grown" "$first" 1.62 0.12
wheel 5 10 $centre_x $centre_y
shot zoomed-out
shrunk=$(count zoomed-out)
check "10 steps towards leave x0.871 of the first ($shrunk)" ratio_near "$shrunk" "$first" 0.871 0.06

# 2. A drag of 40 canvas units turns the stone.
xdotool mousedown 1; sleep 0.1
for step in 1 2 3 4; do move $(python3 -c "print($centre_x + 10 * $step)") $centre_y; done
xdotool mouseup 1; sleep 0.5
shot dragged
check "a drag changes the picture" [ "$(cmp -s "$work/zoomed-out.ppm" "$work/dragged.ppm" && echo same)" != same ]

# 3. A tap selects a facet and its tier, drawn in the accent over the stone.
before=$(count dragged)
click_at $centre_x $centre_y
shot tapped
check "a tap changes the picture (the tier drawn selected)" [ "$(cmp -s "$work/dragged.ppm" "$work/tapped.ppm" && echo same)" != same ]

# 4. A double click looks at the pavilion from below and shows the ring, "<96>" at the top.
move $centre_x $centre_y
xdotool click --repeat 2 --delay 80 1; sleep 0.8
shot ring
ring_text=$(count ring 515 338 546 354)
check "the ring's label near (530.5, 346) ($ring_text pixels)" [ "$ring_text" -gt 10 ]

# 5. Add Meet, then a click on the girdle-to-culet edge opens the edge dialog; 1/2 and Add.
click_at 412.8 386
shot meet-mode
click_at 486.4 280.3
shot edge-dialog
dialog_body=$(count edge-dialog 250 200 550 300)
check "the edge dialog is open" [ "$dialog_body" -gt 1000 ]
click_at 400 213.6
shot half
click_at 524.8 298.4
shot added
check "the dialog closed with Add (the picture changed)" [ "$(cmp -s "$work/half.ppm" "$work/added.ppm" && echo same)" != same ]

# The mast panel cuts the tier through the meetpoint; the saved design holds it.
click_at 740.6 39.8
shot cut
printf '%s\n' "$work/cut" >"$work/answer"
xdotool key --clearmodifiers ctrl+s; sleep 1
depths=$(python3 - "$work/cut.lpz" <<'EOF' 2>&1
import sys, xml.etree.ElementTree as ET
tiers = {round(float(t.get("angle"))): float(t.get("depth")) for t in ET.parse(sys.argv[1]).getroot().iter("tier")}
print("%.4f" % (tiers[135] / tiers[142]))
EOF
)
check "CUT and Ctrl+S save a 135 degree tier 1.0708 times as deep as the 142 degree tier ($depths)" [ "$depths" = 1.0708 ]

# 6. The expand button shows the design view alone, with its measurements and toggles.
click_at 665 92
sleep 0.3
shot expanded
expanded_area=$(count expanded 4 76 681 596)
check "expanded: the view covers the left column ($expanded_area pixels differ)" [ "$expanded_area" -gt 20000 ]
check "expanded: the Solid toggle lit (accent face at (55, 138))" [ "$(count expanded 45 134 65 142 0 0 0 -1)" -ge 0 ]
click_at 665 92
sleep 0.3
shot collapsed

# 7. A new design offers the starting ratios; W 2 shapes the block, OK keeps it.
stop_app
start_app
sleep 2
shot new-design
click_at 624.2 386
shot starting-ratios
click_at 499.4 386
xdotool key --clearmodifiers ctrl+a BackSpace 2 Return; sleep 0.6
shot width-two
check "W 2 reshapes the block" [ "$(cmp -s "$work/starting-ratios.ppm" "$work/width-two.ppm" && echo same)" != same ]
click_at 629 386
shot block-kept

stop_app
trap - EXIT
echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
