#!/usr/bin/env bash
# The light path viewer in the real program under a private Xvfb (1024 x 768 window, UI scale 1:
# one pixel is 1.28 canvas units), on smallest-square.asc, driven by real clicks and keys and
# aimed by its "Light Path:*" rectangles of LAPIZOR_TEST_RECTS: Tools > "Light Path Viewer" opens
# it with its frame, area and buttons in place; a real Ctrl-click at the model point (0.5, 0)
# seen from above draws the path in the light path colour along y 316 from the click leftwards
# to where it leaves the stone and nowhere right of the click; Ctrl+D clears it; '2' turns the
# view to the front; the wheel zooms; the close button gives the main screen back. Screenshots
# in $LAPIZOR_SHOTS (default a temporary folder), in Dark and Light (Light: the opening and the
# path only: the first theme gets every check).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

# row FILE Y: the pixels of row Y of a screenshot, one "x r g b" a line.
row() {
  convert "$1" -crop "1024x1+0+$2" +repage -depth 8 txt:- |
    awk -F'[,:() ]+' 'NR > 1 { print $1, $3, $4, $5 }'
}
# coloured_span BEFORE AFTER Y COLOUR: the first and the last x of row Y where the AFTER shot
# differs from BEFORE and has the colour "r g b" (within 24 a channel), and how many such pixels.
coloured_span() {
  paste -d' ' <(row "$1" "$3") <(row "$2" "$3") |
    awk -v c="$4" 'BEGIN { split(c, k, " "); first = -1; last = -1 }
      ($2 != $6 || $3 != $7 || $4 != $8) && ($6 - k[1]) ^ 2 < 576 && ($7 - k[2]) ^ 2 < 576 && ($8 - k[3]) ^ 2 < 576 {
        if (first < 0) first = $1; last = $1; n++ }
      END { printf "%d %d %d\n", first, last, n }'
}
# colour_count FILE COLOUR: how many pixels of the shot have the colour "r g b" (within 24 a channel).
colour_count() {
  convert "$1" -depth 8 txt:- | awk -F'[,:() ]+' -v c="$2" 'BEGIN { split(c, k, " ") }
    NR > 1 && ($3 - k[1]) ^ 2 < 576 && ($4 - k[2]) ^ 2 < 576 && ($5 - k[3]) ^ 2 < 576 { n++ } END { print n + 0 }'
}
# differing A B: how many pixels of two images differ.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# still: the viewer reports its view at its target ("Light Path:still": no easing left, so the
# frames from here on are alike until the next input).
still() { [ -n "$(rect_label '^Light Path:still$')" ]; }
# settle NAME: a shot once the viewer reports its view still and a frame has shown that (30 s at
# most; the input before has been taken and drawn, see click_px and keys).
settle() {
  wait_until 30 still || return 1
  wait_drawn || return 1
  shot "$1"
}
# ctrl_click_at X Y (canvas units): a real click with Ctrl held; each step waits until the program
# has taken it, so that the press comes while the program holds Ctrl down and the release of Ctrl
# is taken before what follows (the Fire button is tinted while Ctrl is held).
ctrl_click_at() {
  local x y downs lets_go
  read -r x y < <(canvas "$1" "$2")
  downs=$(events_taken key)
  lets_go=$(events_taken keyup)
  xdotool mousemove --window "$wid" "$x" "$y"
  xdotool keydown ctrl
  wait_events key $((downs + 1)) "Ctrl pressed"
  click_px "$x" "$y"
  xdotool keyup ctrl
  wait_events keyup $((lets_go + 1)) "Ctrl let go"
}
themes=${LAPIZOR_THEMES:-Dark Light}
full_theme=${themes%% *}
for theme in $themes; do
  if [ "$theme" = Dark ]; then path_colour="240 180 128"; else path_colour="240 110 0"; fi
  home=$(new_home "S THEME $theme")
  start_app "$home" "$fixture" || continue
  menu_item Tools 3
  check "$theme: Tools > Light Path Viewer opens the viewer" wait_rect "Light Path:area"
  same "$theme: the frame" "$(rect_of "Light Path:frame")" "20.0 0.0 780.0 600.0"
  same "$theme: the title strip" "$(rect_of "Light Path:title")" "20.0 0.0 780.0 32.0"
  same "$theme: the 3-D area" "$(rect_of "Light Path:area")" "134.0 50.0 666.0 582.0"
  same "$theme: Fire|Ray" "$(rect_of "Light Path:Fire|Ray")" "28.5 45.0 113.5 79.0"
  same "$theme: Clear|Rays" "$(rect_of "Light Path:Clear|Rays")" "28.5 96.0 113.5 130.0"
  same "$theme: Top|View" "$(rect_of "Light Path:Top|View")" "691.0 45.0 776.0 79.0"
  same "$theme: Front|View" "$(rect_of "Light Path:Front|View")" "691.0 96.0 776.0 130.0"
  same "$theme: Side|View" "$(rect_of "Light Path:Side|View")" "691.0 147.0 776.0 181.0"
  same "$theme: the close button" "$(rect_of "Light Path:close")" "742.0 4.0 776.0 38.0"
  settle "$theme-open" || fail "$theme: the opened view never settled"

  # The model point (0.5, 0) from above at zoom 1.5 is canvas (488.67, 316); the path runs along
  # y 316 leftwards to x 233.4, where it leaves through the crown: pixels 299..625 of row 404
  # (the arrowheads, in the outline colour, cover a few of them).
  ctrl_click_at 488.67 316
  settle "$theme-ray" || fail "$theme: the fired ray never settled"
  read -r first last count < <(coloured_span "$shots/$theme-open.png" "$shots/$theme-ray.png" 404 "$path_colour")
  check "$theme: the path is drawn along y 316 ($count pixels in the path colour)" [ "$count" -ge 250 ]
  check "$theme: the path leaves the stone at x 233.4 (first pixel $first)" [ "$first" -ge 297 -a "$first" -le 302 ]
  check "$theme: nothing of the path right of the click (last pixel $last)" [ "$last" -le 627 ]
  if [ "$theme" != "$full_theme" ]; then
    # The other themes: the look and the path's colour only, to keep the script short.
    stop_app
    continue
  fi

  keys ctrl+d
  settle "$theme-cleared" || fail "$theme: the cleared view never settled"
  same "$theme: Ctrl+D clears the path (pixels differing from before the ray)" \
    "$(differing "$shots/$theme-open.png" "$shots/$theme-cleared.png")" 0

  keys 2
  settle "$theme-front" || fail "$theme: the front view never settled"
  check "$theme: '2' turns the stone to the front view" \
    [ "$(differing "$shots/$theme-open.png" "$shots/$theme-front.png")" -gt 2000 ]
  # Fired at the area's centre from the front, the ray runs into the screen through the pavilion
  # and is turned up through the stone: a path across the stone's height.
  ctrl_click_at 400 316
  settle "$theme-front-ray" || fail "$theme: the front ray never settled"
  front_count=$(colour_count "$shots/$theme-front-ray.png" "$path_colour")
  check "$theme: a ray fired from the front is drawn ($front_count pixels in the path colour)" [ "$front_count" -ge 150 ]
  keys 1
  keys ctrl+d

  # "Show transmission angle": the same ray again, now with the escape cones at the surfaces
  # inside the stone.
  click_rect "Light Path:Show transmission angle"
  ctrl_click_at 488.67 316
  settle "$theme-cones" || fail "$theme: the cones never settled"
  check "$theme: the escape cones are drawn where the path meets the facets inside" \
    [ "$(differing "$shots/$theme-ray.png" "$shots/$theme-cones.png")" -gt 500 ]

  # The wheel over the area: three notches one way, then six the other. One way zooms in, the
  # other comes back to the widest view (zoom 1.5) and stops there.
  wheel_at 400 316 4 3
  settle "$theme-wheel-up" || fail "$theme: the view never settled after the wheel"
  wheel_at 400 316 5 6
  settle "$theme-wheel-down" || fail "$theme: the view never settled after the wheel"
  up=$(differing "$shots/$theme-cones.png" "$shots/$theme-wheel-up.png")
  down=$(differing "$shots/$theme-cones.png" "$shots/$theme-wheel-down.png")
  check "$theme: the wheel zooms ($up and $down pixels differ from before)" [ "$up" -gt 2000 -o "$down" -gt 2000 ]
  check "$theme: the wheel stops at the widest view" [ "$up" = 0 -o "$down" = 0 ]

  click_rect "Light Path:close"
  check "$theme: the close button gives the main screen back" wait_until 30 eval '[ -z "$(rect_of "Light Path:area")" ]'
  stop_app
done

window_test_end "light path tests"
