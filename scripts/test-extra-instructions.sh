#!/usr/bin/env bash
# The instructions list in the real program under a private Xvfb, driven by real clicks and keys:
# the heading bands, deleting, dragging, re-cutting and noting a tier of smallest-square.asc, the
# expand button, screenshots in both themes, and the frost slider of ENABLE_FROSTING_SLIDER.
# Saves are answered through LAPIZOR_TEST_DIALOG_ANSWER and read back with Python's XML reader.
# Window 1024 x 768 at UI scale 1: a canvas unit is 1.28 pixels.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# The helpers of the window scripts: the two runs, fail/pass/check/same, new_home, start_app,
# shots, canvas_pixel, lpz_tiers. The clicks, drags and keys below are this script's own: canvas
# points rounded to the nearest pixel, keys sent to the window.
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

# Canvas units to window pixels, of an arithmetic expression.
px() { awk "BEGIN { printf \"%d\\n\", ($1) * 1.28 + 0.5 }"; }
click() { click_px "$(px "$1")" "$(px "$2")"; }
drag() {
  local downs ups
  downs=$(events_taken down)
  ups=$(events_taken up)
  xdotool mousemove --window "$wid" "$(px "$1")" "$(px "$2")" mousedown 1
  sleep 0.2
  local steps=8 i
  for i in $(seq 1 $steps); do
    xdotool mousemove --window "$wid" "$(px "$1 + ($3 - $1) * $i / $steps")" "$(px "$2 + ($4 - $2) * $i / $steps")"
    sleep 0.05
  done
  xdotool mouseup 1
  wait_events down $((downs + 1)) up $((ups + 1)) "the drag's release"
}
key() { keys "$@"; }
# select_row Y: a click on the list's row at canvas height Y, and the wait until the tier-button
# panel that slides in with a selection has arrived (a click on it aims at where it stays).
select_row() {
  click 100 "$1"
  wait_still Instructions || fail "the panel never came to rest after the row at $1"
}

# save HOME: Ctrl+S; the first save of the .asc goes to Save As, answered with HOME/current.lpz,
# and later ones rewrite that file. Prints the saved tiers as "angle:instructions" in file order,
# angles rounded.
save() {
  answer "$1/current.lpz"
  rm -f "$1/current.lpz"
  key ctrl+s
  wait_until 30 test -s "$1/current.lpz" || true
  lpz_tiers "$1/current.lpz" '{angle:.0f}:{instructions}'
}

for theme in ${LAPIZOR_THEMES:-Dark Light}; do
  home=$(new_home "S THEME $theme")
  start_app "$home" "$fixture" || continue
  check "$theme: the tiers listed" wait_rect TierRow3
  wait_still Instructions || fail "$theme: the list never came to rest"
  shot "list-$theme"
  same "$theme: read as" "$(save "$home")" "90: 142: 20: 10:"

  # The Crown band turns to the accent, the Pavilion band to the plain colour.
  pavilion_before=$(canvas_pixel 300 121)
  crown_before=$(canvas_pixel 300 174)
  click 100 170
  shot "crown-side-$theme"
  same "$theme: the Crown band takes the Pavilion band's colour" "$(canvas_pixel 300 174)" "$pavilion_before"
  same "$theme: the Pavilion band takes the Crown band's colour" "$(canvas_pixel 300 121)" "$crown_before"
  click 100 120

  # Delete the first crown row.
  select_row 192.5
  shot "selected-$theme"
  click 50.5 579
  same "$theme: delete" "$(save "$home")" "90: 142: 10:"

  # Drag the first row below the second: the two pavilion-side tiers change places.
  drag 100 139.5 100 176
  same "$theme: drag" "$(save "$home")" "142: 90: 10:"
  key ctrl+z
  key ctrl+z
  same "$theme: two undos" "$(save "$home")" "90: 142: 20: 10:"

  # A note for the first crown tier, typed into its field and ended with Enter.
  select_row 192.5
  wait_rect Note || true
  shot "note-field-$theme"
  note=$(sed -n 's/^\([0-9.]*\) \([0-9.]*\) \([0-9.]*\) \([0-9.]*\) Note$/\1 \2 \3 \4/p' "$work/rects" | sed -n 1p)
  if [ -n "$note" ]; then
    set -- $note
    click "$(python3 -c "print(($1 + $3) / 2)")" "$(python3 -c "print(($2 + $4) / 2)")"
    click "$(python3 -c "print(($1 + $3) / 2)")" "$(python3 -c "print(($2 + $4) / 2)")"
    type_text "polish last"
    key Return
    shot "note-$theme"
    same "$theme: note saved" "$(save "$home")" "90: 142: 20:polish last 10:"
    click 100 192.5  # the selected row again: deselected
  else
    fail "$theme: no Note rectangle in the dump: $(tr "\n" ";" <"$work/rects")"
  fi

  # Re-cut a crown tier, then Escape.
  select_row 192.5
  click 50.5 545
  shot "recut-$theme"
  same "$theme: Edit Tier takes the tier out" "$(save "$home")" "90: 142: 10:"
  key Escape
  same "$theme: Escape gives it back" "$(save "$home")" "90: 142: 20:polish last 10:"

  # The expand button draws the list up to x 681: the row area's colour reaches x 670, not 690.
  # (The re-cut's preview stays while no mast panel resets it: rows cannot be selected now.)
  area=$(canvas_pixel 300 450)
  outside=$(canvas_pixel 600 450)
  click 360 92
  pixel_is() { [ "$(canvas_pixel "$1" "$2")" = "$3" ]; }
  wait_until 30 pixel_is 670 450 "$area" || true # the list's glide to its expanded width
  shot "expanded-$theme"
  same "$theme: the expanded list covers x 670" "$(canvas_pixel 670 450)" "$area"
  [ "$outside" != "$area" ] && pass "$theme: x 600 lay outside the list before" || fail "$theme: x 600 was inside the list"
  [ "$(canvas_pixel 690 450)" != "$area" ] && pass "$theme: the list ends before x 690" || fail "$theme: the list reaches x 690"
  stop_app
done

# frostings HOME: Ctrl+S as save does, then each saved tier as "angle:frostings" (its facets'
# distinct frostings, two decimals, joined by "/").
frostings() {
  save "$1" >/dev/null
  lpz_tiers "$1/current.lpz" '{angle:.0f}:{frostings}'
}

# With ENABLE_FROSTING_SLIDER a slider stands over the seventh button (x 190..283, y 562..596):
# its track runs over x 194..239 on y 569..589, the number field to its right.
home=$(new_home "S THEME Dark" "B ENABLE_FROSTING_SLIDER TRUE")
if start_app "$home" "$fixture"; then
  check "frost slider: the tiers listed" wait_rect TierRow3
  click 100 192.5 # the first crown row, the 20° tier
  wait_still Instructions || fail "frost slider: the slider never came to rest"
  click 205.25 579 # a quarter along the track
  shot "frost-quarter"
  same "frost slider: a quarter" "$(frostings "$home")" "90:0.00 142:0.00 20:0.25 10:0.00"
  drag 200 579 300 579 # past the track's right end
  shot "frost-full"
  same "frost slider: past the end" "$(frostings "$home")" "90:0.00 142:0.00 20:1.00 10:0.00"
  click 100 192.5 # deselected: the panel and the slider slide away
  wait_still Instructions || fail "frost slider: the panel never came to rest"
  shot "frost-away"
  stop_app
fi

window_test_end "instructions tests"
