#!/usr/bin/env bash
# The render panel in the real program under a private Xvfb (1024 x 768 window, UI scale 1: one
# pixel is 1.28 canvas units), driven by xdotool and aimed by the panel's "Render:*" rectangles
# of LAPIZOR_TEST_RECTS: both layouts in Dark and Light (screenshots in $LAPIZOR_SHOTS, default a
# temporary folder), the expand button, a drag and a double tap, "Save Image" (answered through
# LAPIZOR_TEST_DIALOG_ANSWER), a lighting-model folder of the user's own, a damaged materials
# file, and the settings written at exit.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

brilliant="$here/tests/files/samples/round-brilliant-73.asc"
trichecker="$here/tests/files/samples/trichecker12.asc"
# image_crop FILE: the inside of the rendered image (2 pixels in from its edges) as a PNG.
image_crop() {
  local x1 y1 x2 y2
  read -r x1 y1 x2 y2 < <(rect_of "Render:image")
  import -window "$wid" "$work/whole.png" 2>/dev/null
  convert "$work/whole.png" -crop "$(canvas_crop "$x1" "$y1" "$x2" "$y2" 2)" +repage "$1"
}
# refined_count: how many final images the panel has shown (its "Render:refined N X Y"
# rectangle, there while the image shown is the last of the last request and no press holds the
# panel), 0 while none is.
refined_count() { rect_label '^Render:refined ' | awk '{ print $2 + 0 }'; }
refined_after() { rect_label "^Render:refined [0-9]+ $2\$" | awk -v n="$1" '{ found = $2 > n } END { exit !found }'; }
# settled FILE [COUNT [ANGLES]]: the image once the panel reports a final image after the COUNT
# it had reported before the input (default 0), rendered at ANGLES ("X Y", one decimal, default
# any), and a frame has shown it (180 s at most: a render on a loaded machine). A failure says
# what the panel reported.
settled() {
  if ! wait_until 180 refined_after "${2:-0}" "${3:-.*}"; then
    echo "  (the panel reports '$(rect_label '^Render:refined ')', wanted a count above ${2:-0} at ${3:-any angles})"
    return 1
  fi
  wait_drawn || echo "  (no frame logged after the rectangles; the crop is taken as it is)"
  image_crop "$1"
}
# differing A B: how many pixels of two images differ.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# centred FILE: the stone (what is not the corner's background) has its centre within a tenth of
# the image's side of the image's centre, and covers at least a third of its width.
centred() {
  local w h box
  read -r w h < <(identify -format '%w %h\n' "$1")
  box=$(convert "$1" -fuzz 6% -trim -format '%w %h %X %Y' info:)
  awk -v w="$w" -v h="$h" -v b="$box" 'BEGIN { split(b, a, " "); gsub(/\+/, "", a[3]); gsub(/\+/, "", a[4]);
    cx = a[3] + a[1] / 2; cy = a[4] + a[2] / 2;
    exit !(a[1] > w / 3 && (cx - w / 2) ^ 2 < (w / 10) ^ 2 && (cy - h / 2) ^ 2 < (h / 10) ^ 2) }'
}
# centre_colour FILE: "r g b" of the image's centre pixel.
centre_colour() {
  convert "$1" -gravity center -crop 1x1+0+0 +repage -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}
# dominant CHANNEL FILE: the stone's centre is clearly of that colour (1 red, 3 blue).
dominant() {
  centre_colour "$2" | awk -v c="$1" '{ v = $c; o = ($1 + $2 + $3 - v) / 2; exit !(v > 60 && v > 2 * o) }'
}
# row_in_panel: the "Lighting Model" row ends inside the option panel (above 592).
row_in_panel() { rect_of "Render:Lighting Model" | awk '{ exit !($4 < 592) }'; }
render_keys() { sed -n 's/^[A-Z] \(RENDER_[A-Z_]*\) .*/\1/p' "$1/Documents/Lapizor/config" | sort | tr '\n' ' '; }

# 1. Both layouts in both themes; expand, drag, double tap, "Save Image"; the keys at exit.
for theme in ${LAPIZOR_THEMES:-Dark Light}; do
  for design in "$brilliant" "$trichecker"; do
    name=$(basename "$design" .asc)
    home=$(new_home "S THEME $theme")
    start_app "$home" "$design" || continue
    check "$theme $name: the panel beside the design view" wait_rect "Render:view"
    same "$theme $name: the panel's rectangle" "$(rect_of "Render:view")" "380.0 403.6 681.0 596.0"
    settled "$out/beside.png" 0 "0.0 0.0" || fail "$theme $name: the picture never settled"
    check "$theme $name: the stone centred beside the design view" centred "$out/beside.png"
    shot "$theme-$name-beside"
    click_rect "Render:expand"
    check "$theme $name: expand shows Save Image" wait_rect "Render:Save Image"
    wait_until 30 eval '[ "$(rect_of Render:view)" = "4.0 76.0 681.0 596.0" ]' || true
    same "$theme $name: the full layout" "$(rect_of "Render:view")" "4.0 76.0 681.0 596.0"
    check "$theme $name: the option rows listed" wait_rect "Render:Material"
    settled "$out/first.png" || fail "$theme $name: the full picture never settled"
    check "$theme $name: the stone centred in the full layout" centred "$out/first.png"
    shot "$theme-$name-full"
    if [ "$name" = round-brilliant-73 ]; then
      read -r x1 y1 x2 y2 < <(rect_of "Render:image")
      cx=$(awk -v a="$x1" -v b="$x2" 'BEGIN { print (a + b) / 2 }')
      cy=$(awk -v a="$y1" -v b="$y2" 'BEGIN { print (a + b) / 2 }')
      before=$(refined_count)
      drag_at "$cx" "$cy" "$(awk -v a="$cx" 'BEGIN { print a + 40 }')" "$cy"
      # 40 units right turn the stone about 20 degrees on Y (0.5 a unit, pixels rounded).
      settled "$out/dragged.png" "$before" "0.0 (19|20|21)\.[0-9]" || fail "$theme: the dragged picture never settled"
      check "$theme: a 40-unit drag changes the picture" [ "$(differing "$out/first.png" "$out/dragged.png")" -gt 100 ]
      shot "$theme-$name-dragged"
      read -r px py < <(canvas "$cx" "$cy")
      before=$(refined_count)
      "${gesture_priority[@]}" xdotool mousemove --window "$wid" "$px" "$py" click --repeat 2 --delay 60 1
      settled "$out/back.png" "$before" "0.0 0.0" || fail "$theme: the double tap never turned the stone back"
      same "$theme: a double tap brings the first picture back (pixels differing)" \
        "$(differing "$out/first.png" "$out/back.png")" 0
      answer "$out/saved-$theme.png"
      click_rect "Render:Save Image"
      if wait_file "$out/saved-$theme.png"; then
        # The file's own header (colour type 2: RGB, 8 bits), not what the pixels could be stored as.
        same "$theme: Save Image writes a 400 x 400 RGB PNG" \
          "$(identify -format '%m %w %h %[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig]' "$out/saved-$theme.png")" \
          "PNG 400 400 2 8"
        corners=$(for g in NorthWest NorthEast SouthWest SouthEast; do
          convert "$out/saved-$theme.png" -gravity "$g" -crop 1x1+0+0 +repage -format '%[pixel:p{0,0}] ' info:
        done)
        check "$theme: the saved image is cornered by the background ($corners)" \
          [ "$(echo "$corners" | tr ' ' '\n' | sort -u | grep -c .)" = 1 ]
        check "$theme: the saved image shows a stone" centred "$out/saved-$theme.png"
      else
        fail "$theme: Save Image wrote nothing"
      fi
    fi
    stop_app
    same "$theme $name: exit writes the eight render keys and no other" "$(render_keys "$home")" \
      "RENDER_BG_COLOR RENDER_HEADSHADOW_COLOR RENDER_HEADSHADOW_HALFANGLE RENDER_HIGH_RES RENDER_LOW_RES RENDER_NUM_BOUNCES RENDER_SEPARATE_WINDOW_COLOR RENDER_WINDOW_COLOR "
  done
done

# 2. The user's own lighting models: a red "Random", a blue "Sky" and files that are no models;
# a damaged materials file.
home=$(new_home)
models="$home/Documents/Lapizor/LightingModels"
mkdir -p "$models"
convert -size 256x256 xc:red PNG24:"$models/Random.png"
convert -size 256x256 xc:blue PNG24:"$models/Sky.PNG"
convert -size 16x16 xc:green PNG24:"$models/Small.png"
echo "not a picture" >"$models/Fake.png"
echo "notes" >"$models/readme.txt"
(cd "$models" && md5sum ./* | sort) >"$out/models-before"
printf '<materials><material name="Broken"' >"$home/Documents/Lapizor/materials.xml"
start_app "$home" "$brilliant" && {
  check "the panel is there" wait_rect "Render:view"
  settled "$out/red.png" || fail "the red picture never settled"
  check "the stone is red ($(centre_colour "$out/red.png"))" dominant 1 "$out/red.png"
  shot lighting-red
  (cd "$models" && md5sum ./* | sort) >"$out/models-after"
  check "nothing is written into a folder of models" cmp -s "$out/models-before" "$out/models-after"
  check "the damaged materials file is kept as materials.xml.bak" \
    cmp -s "$home/Documents/Lapizor/materials.xml.bak" <(printf '<materials><material name="Broken"')
  click_rect "Render:expand"
  wait_rect "Render:Lighting Model" || fail "no Lighting Model row"
  # The rows are read where the panel's glide to the full layout puts them.
  wait_still Render || fail "the panel never came to rest in its full layout"
  # The row is below the option panel: the list is scrolled to its end first.
  read -r ox1 oy1 ox2 oy2 < <(rect_of "Render:Material")
  read -r px py < <(canvas "$(awk -v a="$ox1" -v b="$ox2" 'BEGIN { print (a + b) / 2 }')" "$oy2")
  # Every notch taken and the list at rest before its rows are read: a notch still to come would
  # move the box away from the clicks below.
  wheel_px "$px" "$py" 5 25
  wait_still Render || fail "the option list never came to rest after its scroll"
  wait_until 30 row_in_panel || true
  read -r lx1 ly1 lx2 ly2 < <(rect_of "Render:Lighting Model")
  if awk -v y="$ly2" 'BEGIN { exit !(y < 592) }'; then
    lx=$(awk -v a="$lx1" -v b="$lx2" 'BEGIN { print (a + b) / 2 }')
    # The box is the lower half of the row; the drop-down opens on it, one 20-unit row an entry:
    # "Random", then "Sky".
    click_at "$lx" "$(awk -v a="$ly1" -v b="$ly2" 'BEGIN { print a + (b - a) * 0.75 }')"
    # The entry is picked only from a drawn list: the click that opens it is taken first.
    wait_input_taken || fail "the click on the Lighting Model box was not taken"
    wait_still "Drop-Down List" || fail "the Lighting Model list never came to rest"
    shot lighting-list
    before=$(refined_count)
    click_at "$lx" "$(awk -v a="$ly1" -v b="$ly2" 'BEGIN { print a + (b - a) / 2 + 30 }')"
    settled "$out/blue.png" "$before" || fail "the blue picture never settled"
    check "the stone is blue once Sky is chosen ($(centre_colour "$out/blue.png"))" dominant 3 "$out/blue.png"
    shot lighting-blue
  else
    fail "the option list did not scroll to Lighting Model (row at $ly1-$ly2)"
  fi
  stop_app
}

window_test_end "render panel tests"
