#!/usr/bin/env bash
# The size and yield calculator in the real program under a private Xvfb (1024 x 768 window, UI
# scale 1: one pixel is 1.28 canvas units), on smallest-square.asc, driven by xdotool and aimed by
# the dialog's "Yield:*" rectangles of LAPIZOR_TEST_RECTS, in Dark and Light: Tools > "Size / Yield
# Calculator" opens it centred, a typed Length of 8 and then a typed Weight of 1 set the other
# fields, each read back from the field with Ctrl+C (xclip); a girdle typed in mm keeps its
# thickness over a typed length; an emptied field keeps its value; a drag of the title bar moves
# it. Screenshots in $LAPIZOR_SHOTS (default a temporary folder), named by theme.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

# field NAME: the text of the calculator's field NAME as Ctrl+C copies it (the first press on a
# field selects all of it; a press on the title bar then takes the focus back, so that the next
# press on it is a first press again). The clipboard is emptied first, so that an old text never
# passes.
field() {
  printf '' | xclip -selection clipboard -i
  click_rect "Yield:$1" >/dev/null
  keys ctrl+c
  local text=
  copied() { text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true); [ -n "$text" ]; }
  wait_until 30 copied || true
  click_rect "Yield:title" >/dev/null
  echo "$text"
}
# type_into NAME TEXT: a press on the field (all selected), the text typed over it, then a press
# on the dialog's title bar, which ends the edit.
type_into() {
  click_rect "Yield:$1"
  type_text "$2"
  click_rect "Yield:title"
}
# fields NAME...: the fields' texts, space separated.
fields() {
  local out=() name
  for name in "$@"; do out+=("$(field "$name")"); done
  echo "${out[*]}"
}

# body_colour: the dialog's body as the theme draws it (entry 40), "r,g,b".
body_colour() { if [ "$1" = Dark ]; then echo "54,54,54"; else echo "240,240,240"; fi; }

for theme in ${LAPIZOR_THEMES:-Dark Light}; do
  home=$(new_home "S THEME $theme")
  start_app "$home" "$fixture"

  # 1. Opened from the Tools menu, centred on the canvas (400, 300).
  menu_item Tools 2
  check "$theme: Tools > Size / Yield Calculator opens the calculator" wait_rect "Yield:Length"
  wait_drawn || true
  same "$theme: the window's title bar" "$(rect_of "Yield:title")" "230.0 100.0 570.0 132.0"
  same "$theme: the Length field" "$(rect_of "Yield:Length")" "343.2 220.0 403.2 240.0"
  same "$theme: the SG field" "$(rect_of "Yield:SG")" "459.2 423.3 503.2 443.3"
  same "$theme: the window's body in the theme's colour" "$(canvas_pixel 235 495)" "$(body_colour "$theme")"
  shot "$theme-yield-open"
  same "$theme: at show: Width, Girdle %W, SG, Weight" "$(fields Width Girdle SG Weight)" "10.00 5.04 2.65 3.08"

  # 2. Length 8.
  type_into Length 8
  shot "$theme-yield-length-8"
  same "$theme: Length 8: Width, Crown, Pavilion, Height, Weight" \
    "$(fields Width Crown Pavilion Height Weight)" "8.00 1.00 3.13 4.53 1.57"

  # 3. Then Weight 1.
  type_into Weight 1
  shot "$theme-yield-weight-1"
  same "$theme: Weight 1: Weight, Length, Width" "$(fields Weight Length Width)" "1.00 6.88 6.88"

  # 4. Diamond from the material list (it opens upwards from the canvas's top, one row unit a
  # row, Diamond the 21st) weighs the same stone at SG 3.52; the girdle in "mm" shows its
  # thickness.
  read -r mx1 _ mx2 _ < <(rect_of "Yield:material")
  click_rect "Yield:material"
  shot "$theme-yield-material-list"
  click_at "$(awk -v a="$mx1" -v b="$mx2" 'BEGIN { print (a + b) / 2 - 20 }')" 410
  same "$theme: Diamond: SG, Weight" "$(fields SG Weight)" "3.52 1.33"
  # The unit list opens downwards over its box: "mm" is the row on the box.
  click_rect "Yield:girdle unit"
  click_rect "Yield:girdle unit"
  shot "$theme-yield-girdle-mm"
  same "$theme: the girdle in mm: Girdle" "$(fields Girdle)" "0.35"

  # 5. A girdle of 1 mm keeps its thickness while a length of 20 is typed, though the "2" typed
  # first makes the stone 2 mm wide, where 1 mm is more than a fifth of the width.
  type_into Girdle 1
  type_into Length 20
  shot "$theme-yield-length-20"
  same "$theme: Girdle 1 mm, then Length 20: Girdle, Width, Weight" "$(fields Girdle Width Weight)" \
    "1.00 20.00 32.63"

  # 6. An emptied field, left, shows its value again, and so does every other field.
  click_rect "Yield:Width"
  keys BackSpace
  click_rect "Yield:title"
  same "$theme: Width emptied and left: Width, Length, Weight" "$(fields Width Length Weight)" \
    "20.00 20.00 32.63"

  # 7. The title bar drags the window; released, it stays inside the canvas.
  drag_at 400 110 300 60
  same "$theme: dragged by (-100, -50)" "$(rect_of "Yield:title")" "130.0 50.0 470.0 82.0"
  drag_at 300 60 300 0
  same "$theme: dragged past the canvas's top, it is held inside when released" "$(rect_of "Yield:title")" \
    "130.0 0.0 470.0 32.0"
  click_rect "Yield:close"
  check "$theme: the close button closes it" wait_until 30 eval '[ -z "$(rect_of "Yield:Length")" ]'
  shot "$theme-yield-closed"
  stop_app
done

window_test_end "yield calculator tests"
