#!/usr/bin/env bash
# The manual optimizer in the real program under a private Xvfb (1024 x 768 window, UI scale 1:
# one pixel is 1.28 canvas units), driven by xdotool and aimed by its "OptimizerGrid",
# "OptimizerPreview" and "Apply" rectangles of LAPIZOR_TEST_RECTS: Tools > "Manual Optimizer" on
# smallest-square.asc draws all 25 squares; "Apply" does nothing without a preview; a band over
# squares (0,1)-(1,2) zooms both ranges; a tap on (0,0) then fills the preview and draws the tilt
# curves into the "OptimizerGraph" rectangle, where only the grid was before; "Apply" and Ctrl+S
# save the variant's tiers, Ctrl+Z and Ctrl+S the tiers as read; in Light the grid and a tap's
# curves in its colours; at the first window's 800 x 600, in both themes, the tabs with the graph
# in the preview's square and the rows below it. Screenshots in $LAPIZOR_SHOTS (default a
# temporary folder).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

# Tier angles (three decimals) by angle.
tiers() { lpz_tiers --sorted "$1" '{angle:.3f}'; }
# near_all "A B C" "X Y Z": each angle within 0.01 of its expected one.
near_all() {
  awk -v a="$1" -v b="$2" 'BEGIN { n = split(a, x, " "); m = split(b, y, " "); if (n != m) exit 1;
    for (i = 1; i <= n; i++) if ((x[i] - y[i]) ^ 2 > 0.0001) exit 1 }'
}
# square_centre I J: the canvas centre of square (row I, column J) of the 5 x 5 grid.
square_centre() {
  local x1 y1 x2 y2
  read -r x1 y1 x2 y2 < <(rect_of OptimizerGrid)
  awk -v a="$x1" -v b="$y1" -v c="$x2" -v i="$1" -v j="$2" 'BEGIN { q = (c - a) / 5; printf "%.1f %.1f\n", a + (j + 0.5) * q, b + (i + 0.5) * q }'
}
# squares_drawn: every square's centre differs from the dialog's background (left of the grid).
squares_drawn() {
  local background i j
  import -window "$wid" "$work/grid.png" 2>/dev/null
  background=$(convert "$work/grid.png" -crop "1x1+4+740" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
  for i in 0 1 2 3 4; do
    for j in 0 1 2 3 4; do
      read -r x y < <(square_centre "$i" "$j")
      read -r x y < <(canvas "$x" "$y")
      px=$(convert "$work/grid.png" -crop "1x1+$x+$y" \
        -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
      [ "$px" != "$background" ] || return 1
    done
  done
}
wait_squares() { for _ in $(seq 1 120); do squares_drawn && return 0; sleep 0.5; done; return 1; }
# grid_crop SCREENSHOT OUT: the grid's square of a screenshot.
grid_crop() {
  local x1 y1 x2 y2
  read -r x1 y1 x2 y2 < <(rect_of OptimizerGrid)
  convert "$1" -crop "$(canvas_crop "$x1" "$y1" "$x2" "$y2")" +repage "$2"
}
# grid_changed BEFORE: every square is drawn (squares_drawn takes the screenshot) and the grid
# differs from the one in the screenshot BEFORE in more than a tenth of its pixels.
grid_changed() {
  local changed all
  squares_drawn || return 1
  grid_crop "$work/grid.png" "$work/grid-now.png"
  grid_crop "$1" "$work/grid-before.png"
  changed=$(compare -metric AE "$work/grid-now.png" "$work/grid-before.png" null: 2>&1 || true)
  all=$(identify -format '%[fx:w*h]' "$work/grid-now.png")
  [ "${changed%%.*}" -gt $((all / 10)) ]
}
preview_pixel() {
  local x1 y1 x2 y2
  read -r x1 y1 x2 y2 < <(rect_of OptimizerPreview)
  canvas_pixel "$(awk -v a="$x1" -v c="$x2" 'BEGIN { print (a + c) / 2 }')" "$(awk -v b="$y1" -v d="$y2" 'BEGIN { print b + (d - b) * 0.25 }')"
}
# wait_preview_change BEFORE: the preview's upper middle is no longer that colour.
wait_preview_change() { for _ in $(seq 1 120); do [ "$(preview_pixel)" != "$1" ] && return 0; sleep 0.5; done; return 1; }
# curve_pixels FILE: how many pixels of the graph frame in the screenshot have a curve's colour
# (COS, WINDOW or HEADSHADOW; the ISO curve's grey is also the labels').
curve_pixels() {
  local x1 y1 x2 y2 geometry
  read -r x1 y1 x2 y2 < <(rect_of OptimizerGraph)
  geometry=$(canvas_crop "$x1" "$y1" "$x2" "$y2")
  convert "$1" -crop "$geometry" +repage txt:- | grep -ciE '#(FAFA98|F0B480|F080F0)' || true
}
wait_curves() {
  for _ in $(seq 1 120); do
    import -window "$wid" "$work/graph.png" 2>/dev/null
    [ "$(curve_pixels "$work/graph.png")" -gt 100 ] && return 0
    sleep 0.5
  done
  return 1
}
closed() { for _ in $(seq 1 100); do [ -z "$(rect_px OptimizerGrid)" ] && return 0; sleep 0.1; done; return 1; }
# light_curve_pixels FILE: curve_pixels in the Light theme's colours.
light_curve_pixels() {
  local x1 y1 x2 y2 geometry
  read -r x1 y1 x2 y2 < <(rect_of OptimizerGraph)
  geometry=$(canvas_crop "$x1" "$y1" "$x2" "$y2")
  convert "$1" -crop "$geometry" +repage txt:- | grep -ciE '#(787800|F06E00|DC64DC)' || true
}
# rows_below_preview: each of the three rows starts at or below the preview's bottom.
rows_below_preview() {
  local bottom row top
  bottom=$(rect_of OptimizerPreview | awk '{ print $4 }')
  for row in "Lighting Model" "Refractive Index" "Grid Divisions"; do
    top=$(rect_of "Optimizer:$row" | awk '{ print $2 }')
    [ -n "$top" ] && awk -v t="$top" -v b="$bottom" 'BEGIN { exit !(t >= b) }' || return 1
  done
}
# same_rect A B: the two labelled rectangles are the same.
same_rect() { [ -n "$(rect_of "$1")" ] && [ "$(rect_of "$1")" = "$(rect_of "$2")" ]; }

home=$(new_home "F RENDER_LOW_RES 100" "F RENDER_HIGH_RES 120")
start_app "$home" "$fixture"
click_px 400 400 # the window takes the keys
answer "$out/a"
save_keys "$out/a.lpz"
as_read=$(tiers "$out/a.lpz")
check "the tiers as read: $as_read" near_all "$as_read" "10.000 20.000 90.000 142.000"

menu_item Tools 1
check "Tools > Manual Optimizer shows the grid" wait_rect OptimizerGrid
check "all 25 squares drawn" wait_squares
shot optimizer-grid

click_rect Apply
check "Apply without a preview is taken" wait_input_taken
check "Apply without a preview leaves the optimizer open" wait_rect OptimizerGrid

# A band over (0,1)-(1,2): pavilion 90..100, crown 110..120. Square (0,0) is then pavilion 0.9,
# crown 1.2.
read -r ax ay < <(square_centre 0 1)
read -r bx by < <(square_centre 1 2)
before_zoom="$work/before-zoom.png"
import -window "$wid" "$before_zoom" 2>/dev/null
drag_at "$ax" "$ay" "$bx" "$by"
check "the zoomed grid drawn, unlike the one before" wait_until 60 grid_changed "$before_zoom"
shot optimizer-zoomed

hint=$(preview_pixel)
import -window "$wid" "$work/no-preview.png" 2>/dev/null
same "the graph holds only its grid before a preview" "$(curve_pixels "$work/no-preview.png")" 0
read -r tx ty < <(square_centre 0 0)
click_at "$tx" "$ty"
check "a tap on (0,0) fills the preview" wait_preview_change "$hint"
check "the graph shows the tilt curves" wait_curves
shot optimizer-preview

click_rect Apply
check "Apply closes the optimizer" closed
save_keys "$out/a.lpz"
applied=$(tiers "$out/a.lpz")
check "Apply and Ctrl+S save the variant: $applied" near_all "$applied" "11.947 23.594 90.000 144.887"

keys ctrl+z
save_keys "$out/a.lpz"
undone=$(tiers "$out/a.lpz")
check "Ctrl+Z and Ctrl+S save the tiers as read: $undone" near_all "$undone" "$as_read"
stop_app

# The Light theme: the grid, and a tap's curves in the Light colours.
home=$(new_home "F RENDER_LOW_RES 100" "F RENDER_HIGH_RES 120" "S THEME Light")
start_app "$home" "$fixture"
menu_item Tools 1
check "Light: Tools > Manual Optimizer shows the grid" wait_rect OptimizerGrid
check "Light: all 25 squares drawn" wait_squares
shot Light-optimizer-grid
hint=$(preview_pixel)
read -r tx ty < <(square_centre 2 2)
click_at "$tx" "$ty"
check "Light: a tap on (2,2) fills the preview" wait_preview_change "$hint"
light_curves() {
  for _ in $(seq 1 120); do
    import -window "$wid" "$work/graph.png" 2>/dev/null
    [ "$(light_curve_pixels "$work/graph.png")" -gt 100 ] && return 0
    sleep 0.5
  done
  return 1
}
check "Light: the tilt curves in the Light colours" light_curves
shot Light-optimizer-preview
click_rect Cancel
check "Light: Cancel closes it" closed
stop_app

# The program's first window, 800 x 600 pixels (one pixel a canvas unit), in both themes: too
# short for preview and graph together, so tabs show one of them in the preview's square and the
# three rows stay below it.
for theme in ${LAPIZOR_THEMES:-Dark Light}; do
  home=$(new_home "S THEME $theme" "I WINDOW_WIDTH 800" "I WINDOW_HEIGHT 600")
  start_app "$home" "$fixture"
  menu_item Tools 1
  check "$theme 800 x 600: the optimizer opens with its tabs" wait_rect "Optimizer:Graph tab"
  check "$theme 800 x 600: the preview's rows below it" rows_below_preview
  shot "$theme-optimizer-800-preview"
  click_rect "Optimizer:Graph tab"
  check "$theme 800 x 600: the graph in the preview's square" wait_until 30 same_rect OptimizerGraph OptimizerPreview
  check "$theme 800 x 600: the graph's rows below it" rows_below_preview
  shot "$theme-optimizer-800-graph"
  stop_app
done

window_test_end "optimizer tests"
