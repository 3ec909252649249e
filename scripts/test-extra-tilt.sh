#!/usr/bin/env bash
# Tools > "Tilt Performance" in the real program under a private Xvfb (1024 x 768 window, UI
# scale 1: one pixel is 1.28 canvas units), driven by xdotool and aimed by the dialog's "Tilt:*"
# and "Result:*" rectangles of LAPIZOR_TEST_RECTS, over the sample square with a range of 10
# degrees at 100 x 100 (animation 120 x 120): the dialog's place, a whole sweep, "Save graph
# results" (the PNG against the screen, its curves, the values table, the clipboard), "Window"
# unticked, "Export high resolution animation", the "Result" player and its GIF (read by
# ImageMagick and gifsicle), and the choices stored at exit; then in the Light theme the curves'
# colours after a sweep and the player. Screenshots in $LAPIZOR_SHOTS.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

# wait_label LABEL SECONDS: true once the rectangle is on the screen.
wait_label() {
  for _ in $(seq 1 $(($2 * 10))); do [ -n "$(rect_px "$1")" ] && return 0; sleep 0.1; done
  return 1
}
# crop_px FILE X1 Y1 X2 Y2 OUT: the canvas rectangle of a picture of the window, in pixels.
crop_px() {
  convert "$1" -crop "$(canvas_crop "$2" "$3" "$4" "$5")" +repage "$6"
}
# colour_count FILE COLOUR: how many pixels have exactly that colour.
colour_count() {
  convert "$1" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:
}
# row_values FILE ANGLE: ISO COS WINDOW HEADSHADOW of the table's row for the angle.
row_values() { awk -F'\t' -v a="$2" 'NR > 2 && $1 == a { print $2, $3, $4, $5 }' "$1"; }
# near GOT EXPECTED: four numbers each within 0.1 of the expected ones.
near() {
  awk -v g="$1" -v e="$2" 'BEGIN { n = split(g, x, " "); split(e, y, " "); if (n != 4) exit 1;
    for (i = 1; i <= 4; i++) { d = x[i] - y[i]; if (d > 0.11 || d < -0.11) exit 1 } }'
}

# level_with_play: the frame slider's track has its middle on the play button's middle.
level_with_play() {
  local t p
  t=$(rect_of "Result:slider" | awk '{ print ($2 + $4) / 2 }')
  p=$(rect_of "Result:play" | awk '{ print ($2 + $4) / 2 }')
  same "$1: the frame slider level with the play button (track middle $t, button middle $p)" "$t" "$p"
}
# legend_count FILE BOX COLOUR: pixels of that colour in the legend beside the tick box BOX.
legend_count() {
  local x1 y1 x2 y2
  read -r x1 y1 x2 y2 < <(rect_of "$2")
  crop_px "$1" "$x2" "$y1" "$(awk -v a="$x2" 'BEGIN { print a + 120 }')" "$y2" "$work/legend.png"
  colour_count "$work/legend.png" "$3"
}

WINDOW_CURVE="rgb(240,180,128)" # the Dark theme's entry of the window curve
home=$(new_home "F PERFORMANCE_TILT_ANGLE_RANGE 10" "F RENDER_LOW_RES 100" "F RENDER_HIGH_RES 120" \
  "B PERFORMANCE_TILT_EXPORT_GRAPH_VALUES TRUE")
start_app "$home" "$fixture"

# 1. Tools > "Tilt Performance": centred, the table-less square says "No table".
menu_item Tools 0
check "the dialog opens" wait_rect "Tilt:dialog"
same "the dialog centred" "$(rect_of "Tilt:dialog")" "81.0 80.0 719.0 520.0"
same "the graph frame" "$(rect_of "Tilt:graph")" "366.0 135.0 715.0 404.0"
check "no Table Values box without a table" test -z "$(rect_px "Tilt:Table Values")"
check "a whole sweep: 21 slots measured" wait_label "Tilt:points 21" 90
shot "tilt-dialog"

# 2. "Save graph results": the PNG as the screen shows it, with its curves; the table; the clipboard.
answer "$out/graph.png"
click_rect "Tilt:save"
check "the graph PNG" wait_file "$out/graph.png"
check "the values table" wait_file "$out/graph.txt"
import -window "$wid" "$work/screen.png" 2>/dev/null
same "the PNG's size" "$(identify -format '%wx%h' "$out/graph.png")" "444x436"
same "an 8-bit RGB PNG" "$(identify -format '%[channels] %z' "$out/graph.png")" "srgb 8"
# The screen's region from x 468 and 768 - 159 - 436 = 173 px down; only the sweep's marker has
# moved since (a line of the graph's height at most twice).
convert "$work/screen.png" -crop 444x436+468+173 +repage "$work/screen-graph.png"
moved=$(compare -metric AE "$out/graph.png" "$work/screen-graph.png" null: 2>&1 || true)
check "the PNG is the screen ($moved pixels moved)" test "${moved%%.*}" -lt 1200
convert "$out/graph.png" -crop 444x344+0+0 +repage "$work/graph-only.png"
window_pixels=$(colour_count "$work/graph-only.png" "$WINDOW_CURVE")
check "the window curve in the PNG ($window_pixels pixels)" test "$window_pixels" -gt 100
same "the table's first line" "$(sed -n 1p "$out/graph.txt")" "smallest-square"
same "the table's header" "$(sed -n 2p "$out/graph.txt")" \
  "$(printf 'ANGLE\tISO\tCOS\tWINDOW\tHEADSHADOW\tT_ISO\tT_COS\tT_WINDOW\tT_HEADSHADOW')"
same "21 rows" "$(($(wc -l <"$out/graph.txt") - 2))" 21
check "row 0: $(row_values "$out/graph.txt" 0)" near "$(row_values "$out/graph.txt" 0)" "63.1 43.5 36.1 0.6"
for a in -1 1; do
  check "row $a: $(row_values "$out/graph.txt" $a)" near "$(row_values "$out/graph.txt" $a)" "57.0 41.5 41.9 0.9"
done
for a in -10 10; do
  check "row $a: $(row_values "$out/graph.txt" $a)" near "$(row_values "$out/graph.txt" $a)" "57.9 43.0 41.6 0.5"
done
xclip -o -selection clipboard >"$work/clipboard.txt" 2>/dev/null || true
check "the clipboard holds the table" cmp -s "$work/clipboard.txt" "$out/graph.txt"

# 3. "Window" unticked: its curve goes.
click_rect "Tilt:Window"
check "the click on Window is taken" wait_input_taken
import -window "$wid" "$work/unticked.png" 2>/dev/null
read -r x1 y1 x2 y2 < <(rect_of "Tilt:graph")
crop_px "$work/unticked.png" "$x1" "$y1" "$x2" "$y2" "$work/unticked-graph.png"
same "no window curve once unticked" "$(colour_count "$work/unticked-graph.png" "$WINDOW_CURVE")" 0
shot "tilt-window-unticked"

# 4. "Export high resolution animation", the player, "Save animation".
click_rect "Tilt:export"
check "the player opens after the animation" wait_label "Result:dialog" 120
same "the player centred" "$(rect_of "Result:dialog")" "232.0 60.0 568.0 540.0"
same "its image" "$(rect_of "Result:image")" "236.0 107.0 564.0 435.0"
level_with_play Dark
wait_drawn || true
shot "tilt-result"
answer "$out/tilt.gif"
click_rect "Result:save"
check "the GIF" wait_file "$out/tilt.gif"
same "40 frames of 120 x 120" "$(identify -format '%wx%h\n' "$out/tilt.gif" | sort | uniq -c | awk '{ print $1, $2 }')" \
  "40 120x120"
info=$(gifsicle --info "$out/tilt.gif" 2>&1 || true)
check "it loops" grep -q "loop forever" <<<"$info"
same "every delay 0.03 s" "$(grep -o 'delay [0-9.]*s' <<<"$info" | sort -u)" "delay 0.03s"
convert "$out/tilt.gif" -coalesce "$work/frame-%02d.png"
cp "$work/frame-00.png" "$work/frame-10.png" "$shots/"
# One image, written twice: each frame's palette is cut from the pixels that changed since the
# frame before, so the two copies differ only by the quantisation.
alike=$(compare -fuzz 4% -metric AE "$work/frame-01.png" "$work/frame-19.png" null: 2>&1 || true)
check "frames 1 and 19 alike, -1 out and back ($alike pixels)" test "${alike%%.*}" -lt 50
differ=$(compare -fuzz 4% -metric AE "$work/frame-00.png" "$work/frame-10.png" null: 2>&1 || true)
check "frames 0 and 10 differ ($differ pixels)" test "${differ%%.*}" -gt 1000

# 5. The player and the dialog closed; the choices stored at exit.
click_rect "Result:close"
gone() { wait_until 30 eval '[ -z "$(rect_px "Result:dialog")" ]'; }
check "back to the dialog" gone
click_rect "Tilt:close"
wait_until 10 eval '[ -z "$(rect_px Tilt:dialog)" ]' || fail "the tilt dialog did not close"
stop_app
config="$home/Documents/Lapizor/config"
same "Window stored unticked" "$(awk '$2 == "PERFORMANCE_TILT_SHOW_WINDOW" { print $3 }' "$config")" FALSE
same "ISO stored ticked" "$(awk '$2 == "PERFORMANCE_TILT_SHOW_ISO" { print $3 }' "$config")" TRUE
same "the range stored" "$(awk '$2 == "PERFORMANCE_TILT_ANGLE_RANGE" { print $3 + 0 }' "$config")" 10

# 6. The Light theme: the curves in its colours after a whole sweep, the COS curve and its legend
# dark enough to read on the light graph and dialog; the player.
COS_CURVE_LIGHT="rgb(120,120,0)"
home=$(new_home "S THEME Light" "F PERFORMANCE_TILT_ANGLE_RANGE 10" "F RENDER_LOW_RES 100" "F RENDER_HIGH_RES 120")
start_app "$home" "$fixture"
menu_item Tools 0
check "Light: the dialog opens" wait_rect "Tilt:dialog"
check "Light: a whole sweep" wait_label "Tilt:points 21" 90
shot "Light-tilt-dialog"
read -r x1 y1 x2 y2 < <(rect_of "Tilt:graph")
crop_px "$shots/Light-tilt-dialog.png" "$x1" "$y1" "$x2" "$y2" "$work/light-graph.png"
cos_pixels=$(colour_count "$work/light-graph.png" "$COS_CURVE_LIGHT")
check "Light: the COS curve in its dark olive ($cos_pixels pixels)" test "$cos_pixels" -gt 100
window_pixels=$(colour_count "$work/light-graph.png" "rgb(240,110,0)")
check "Light: the window curve in its orange ($window_pixels pixels)" test "$window_pixels" -gt 100
legend=$(legend_count "$shots/Light-tilt-dialog.png" "Tilt:COS Brightness" "$COS_CURVE_LIGHT")
check "Light: \"COS Brightness\" in the curve's colour ($legend pixels)" test "$legend" -gt 20
click_rect "Tilt:export"
check "Light: the player opens after the animation" wait_label "Result:dialog" 120
level_with_play Light
wait_drawn || true
shot "Light-tilt-result"
click_rect "Result:close"
gone() { wait_until 30 eval '[ -z "$(rect_px "Result:dialog")" ]'; }
check "Light: back to the dialog" gone
click_rect "Tilt:close"
wait_until 10 eval '[ -z "$(rect_px Tilt:dialog)" ]' || fail "the tilt dialog did not close"
stop_app

window_test_end "tilt tests"
