#!/usr/bin/env bash
# The design view in the real program under a private Xvfb (1024 x 768 window, UI scale 1: one
# pixel is 1.28 canvas units), driven by xdotool with smallest-square.asc on the command line:
# the wheel zooms (the stone's pixels counted), a drag turns the stone, a tap selects a tier, a
# double click looks along the axis and shows the index ring, a meetpoint picked on an edge
# through the edge dialog shows "Clear 1 meet" and cuts a tier through it, expand and collapse
# move the view, and the starting ratios shape a new block; the camera and the rectangle are read
# from the rectangles file, the designs from the saved .lpz. Screenshots are kept in LAPIZOR_SHOTS
# when given.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}

# The helpers of the window scripts: the two runs, fail/pass/check, new_home, start_app, clicks,
# keys, shots, lpz_tiers.
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

# The window at the screen's origin and the pointer entering it from outside, so that the
# window has the mouse's focus and the wheel's position is known.
enter_window() {
  xdotool windowmove "$wid" 0 0
  xdotool mousemove 1200 1000; sleep 0.3
}

home=$(new_home)
trap 'kill -TERM $pid 2>/dev/null || true' EXIT
start_app "$home" "$fixture"
enter_window
check "the start's frames settle" wait_still "Design View"

# The window lies at the screen's origin; a plain move (not one relative to the window) is seen by
# the wheel's position as well as by the buttons'.
# shellcheck disable=SC2046
move() { xdotool mousemove $(canvas "$1" "$2"); sleep 0.2; }
# wheel BUTTON N X Y: N steps (4 away from the user, 5 towards), each with the pointer put at the
# canvas point in the same command, and the wait until the program has taken them all and the
# view is still.
wheel() {
  local button=$1 n=$2 at turns
  at=$(canvas "$3" "$4")
  turns=$(events_taken wheel)
  for _ in $(seq 1 "$n"); do xdotool mousemove $at click "$button"; sleep 0.15; done
  wait_events wheel $((turns + n)) "$n notches of the wheel"
  wait_still "Design View" || fail "the view never came to rest after $n notches of the wheel"
}
# snap NAME: the window in 8-bit PPM for counting, and as PNG among the shots.
snap() { import -window "$wid" -depth 8 "$work/$1.ppm"; convert "$work/$1.ppm" "$shots/$1.png" 2>/dev/null || true; }
# pixel NAME X Y: "r g b" of the canvas point.
pixel() {
  python3 - "$work/$1.ppm" "$2" "$3" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(b'\n', 3)
w = int(parts[1].split()[0])
x, y = (int(float(v) * 1.28) for v in sys.argv[2:4])
print(*parts[3][3 * (y * w + x):3 * (y * w + x) + 3])
EOF
}

# count NAME [X1 Y1 X2 Y2 [accent]]: pixels of the box (canvas units; the viewport (380, 104)-(681,
# 368.4) by default) that differ from the panel colour at the box's top-left corner, or with
# "accent" those of the theme's yellow accent (red and green well above blue).
count() {
  python3 - "$work/$1.ppm" "${@:2}" <<'EOF'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
parts = data.split(b'\n', 3)
w, h = map(int, parts[1].split())
pixels = parts[3]
box = [int(float(v) * 1.28) for v in sys.argv[2:6]] if len(sys.argv) > 5 else [486, 133, 871, 471]
x1, y1, x2, y2 = box
accent = len(sys.argv) > 6 and sys.argv[6] == 'accent'
at = lambda x, y: pixels[3 * (y * w + x):3 * (y * w + x) + 3]
panel = at(x1 + 2, y1 + 2)
n = 0
for y in range(y1, y2):
    for x in range(x1, x2):
        p = at(x, y)
        if accent:
            n += p[0] - p[2] > 40 and p[1] - p[2] > 40
        else:
            n += any(abs(p[i] - panel[i]) > 8 for i in range(3))
print(n)
EOF
}
# view_camera: the design view's turn about X and Z and its zoom, as it reports them.
view_camera() { awk '$5 == "Design" && $6 == "view" { print $7, $8, $9; exit }' "$work/rects"; }
# view_rect: the design view's rectangle (canvas units, one decimal).
view_rect() { awk '$5 == "Design" && $6 == "view" { printf "%.1f %.1f %.1f %.1f\n", $1, $2, $3, $4; exit }' "$work/rects"; }
ratio_near() { python3 -c "import sys; a, b, want, tol = map(float, sys.argv[1:]); sys.exit(0 if abs(a / b - want) <= tol else 1)" "$@"; }

# 1. The wheel: away from the user grows the stone, towards shrinks it to the upper limit.
centre_x=530.5; centre_y=236.2
move $centre_x $centre_y
snap start
first=$(count start)
wheel 4 3 $centre_x $centre_y
snap zoomed-in
grown=$(count zoomed-in)
check "3 steps away grow the stone ($first -> $grown, want x1.62)" ratio_near "$grown" "$first" 1.62 0.12
wheel 5 10 $centre_x $centre_y
snap zoomed-out
shrunk=$(count zoomed-out)
check "10 steps towards leave x0.871 of the first ($shrunk)" ratio_near "$shrunk" "$first" 0.871 0.06

# 2. A drag of 40 canvas units to the right turns the stone about its axis by half a degree a unit
#    times the zoom, and not about X. The view reports its camera and rectangle in the rectangles
#    file ("Design view RX RZ ZOOM").
read -r rx0 rz0 zoom0 <<<"$(view_camera)"
ups=$(events_taken up)
xdotool mousedown 1; sleep 0.1
for step in 1 2 3 4; do move $(python3 -c "print($centre_x + 10 * $step)") $centre_y; done
xdotool mouseup 1
wait_events up $((ups + 1)) "the drag's release"
snap dragged
read -r rx1 rz1 _ <<<"$(view_camera)"
# The pointer moves in whole pixels: 40 units are 51 pixels, 39.84 units.
check "the drag turns the stone by 0.5 x zoom x 39.84 degrees about Z (X $rx0 -> $rx1, Z $rz0 -> $rz1, zoom $zoom0)" \
  python3 -c "import sys; a, b, c, d, z = map(float, sys.argv[1:]); turn = (d - c + 180) % 360 - 180; \
sys.exit(0 if abs(turn - 0.5 * z * 39.84) <= 0.5 * z * 1.3 and abs((b - a + 180) % 360 - 180) < 1e-3 else 1)" "$rx0" "$rx1" "$rz0" "$rz1" "$zoom0"

# 3. A tap selects a facet and its tier, drawn in the accent over the stone.
click_at $centre_x $centre_y
unlit=$(count dragged 380 104 681 368.4 accent)
tier_lit() { snap tapped; lit=$(count tapped 380 104 681 368.4 accent); [ "$lit" -gt 2000 ]; }
wait_until 30 tier_lit || true
check "a tap draws its tier in the accent ($unlit -> $lit pixels)" [ "$lit" -gt 2000 -a "$unlit" -lt 100 ]

# 4. A double click looks at the pavilion from below and shows the ring, "<96>" at the top.
move $centre_x $centre_y
# The two presses from a process ahead of the loaded machine's work, as double_click_rect sends them.
"${gesture_priority[@]}" xdotool click --repeat 2 --delay 80 1
ring_shown() { snap ring; ring_text=$(count ring 515 338 546 354); [ "$ring_text" -gt 10 ]; }
wait_until 30 ring_shown || true
check "the ring's label near (530.5, 346) ($ring_text pixels)" [ "$ring_text" -gt 10 ]

# 5. Add Meet, then a click on the girdle-to-culet edge opens the edge dialog; 1/2 and Add.
click_at 412.8 386
snap meet-mode
click_at 486.4 280.3
snap edge-dialog
dialog_body=$(count edge-dialog 250 200 550 300)
check "the edge dialog is open" [ "$dialog_body" -gt 1000 ]
click_at 400 213.6
snap half
click_at 524.8 298.4
snap added
before=$(pixel meet-mode 455 380)
after=$(pixel added 455 380)
check "Add closed the dialog and \"Clear 1 meet\" shows ($before -> $after)" \
  [ "$after" != "$before" -a "$(count added 250 200 550 300)" -lt "$dialog_body" ]

# The mast panel cuts the tier through the meetpoint; the saved design holds it.
click_at 740.6 39.8
snap cut
printf '%s\n' "$work/cut" >"$work/answer"
save_keys "$work/cut.lpz"
depths=$(lpz_tiers "$work/cut.lpz" '{angle:.0f}={depth!r}' | tr ' ' '\n' \
  | awk -F= '{ depth[$1] = $2 } END { if (depth[135] == "" || depth[142] == "") print "no 135 and 142 degree tiers"; else printf "%.4f\n", depth[135] / depth[142] }')
check "CUT and Ctrl+S save a 135 degree tier 1.0708 times as deep as the 142 degree tier ($depths)" [ "$depths" = 1.0708 ]

# 6. The expand button shows the design view alone, with its measurements and toggles; a second
#    press puts it back beside the other views.
beside=$(view_rect)
click_at 665 92
# The render panel moves into the expanded view as its inset, at the same pace.
{ wait_still "Design View" && wait_still Render; } || fail "the expanded view never came to rest"
snap expanded
same "expanded: the view's rectangle" "$(view_rect)" "4.0 76.0 681.0 596.0"
expanded_area=$(count expanded 4 76 681 596)
check "expanded: the view covers the left column ($expanded_area pixels differ)" [ "$expanded_area" -gt 20000 ]
check "expanded: Solid lit, Hidden|Lines not ($(pixel expanded 36 134) / $(pixel expanded 36 236))" \
  [ "$(pixel expanded 36 134)" != "$(pixel expanded 36 236)" ]
click_at 665 92
{ wait_still "Design View" && wait_still Render; } || fail "the collapsed view never came to rest"
snap collapsed
same "collapsed: the view's rectangle as before ($beside)" "$(view_rect)" "$beside"

# 7. A new design offers the starting ratios; W 2 shapes the block, OK keeps it: the saved design
#    is a block 1 wide, 2 long and 1 high (the faces along y at 1, those along x, the table and the
#    bottom at 0.5).
stop_app
start_app "$home"
enter_window
check "the new start's frames settle" wait_still "Design View"
snap new-design
click_at 624.2 386
snap starting-ratios
click_at 499.4 386
keys ctrl+a BackSpace 2 Return
snap width-two
click_at 629 386
snap block-kept
answer "$work/block"
save_keys "$work/block.lpz"
same "W 2 and OK keep the block" "$(lpz_tiers "$work/block.lpz" '{angle:.0f}={depth!r}:{index_angles}')" \
  "180=0.5:0.0 90=1.0:0.0 180.0 90=0.5:90.0 270.0 0=0.5:0.0"

stop_app
trap - EXIT
window_test_end "design view tests"
