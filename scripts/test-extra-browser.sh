#!/usr/bin/env bash
# File > "Open..." through the design file browser in the real program under a private Xvfb
# (1024 x 768 window, UI scale 1: one pixel is 1.28 canvas units), driven by xdotool, over a
# folder of copies of the sample designs that HOME_FOLDER names: Ctrl+O shows the browser, real
# clicks enter a folder and go back with "[parent]", a double click opens a design (checked by
# saving it), Cancel closes; a held pointer opens the file operations dialog, on a row and on
# empty space. The browser reports its buttons and rows through LAPIZOR_TEST_RECTS; file
# dialogs answer through LAPIZOR_TEST_DIALOG_ANSWER. Screenshots in $LAPIZOR_SHOTS (default a
# temporary folder).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

samples="$here/tests/files/samples"
out="$work/out"
designs="$work/designs"
mkdir -p "$out" "$designs/more" "$designs/letters" "$designs/.hidden"
for f in cube.gem cut-in.lpz example.asc round-brilliant-73.asc smallest-square.asc trichecker12.asc; do
  cp "$samples/$f" "$designs/"
done
cp "$samples/cube-by-hand.gem" "$samples/trichecker12.asc" "$designs/more/"
# Thirty names from "a" and "zeta.asc": 'Z' scrolls the list 15 lines down.
for i in $(seq 10 39); do cp "$samples/cube.gem" "$designs/letters/a$i.gem"; done
cp "$samples/example.asc" "$designs/letters/zeta.asc"
cp "$samples/cube.gem" "$designs/.dot.gem"
cp "$samples/cube.gem" "$designs/notes.txt"
ln -s "$designs/cube.gem" "$designs/link.gem"
mkfifo "$designs/pipe.asc"

# Two presses 0.1 s apart: a double press of the list.
double_click_rect() {
  wait_rect "$1" || { fail "no '$1' on the screen"; return 1; }
  # shellcheck disable=SC2046
  xdotool mousemove --window "$wid" $(rect_px "$1") click --repeat 2 --delay 100 1
  sleep 0.5
}
# held_press X Y SECONDS (canvas units): the pointer held down, not moved.
held_press() {
  local a b
  read -r a b < <(canvas "$1" "$2")
  xdotool mousemove --window "$wid" "$a" "$b"
  sleep 0.1
  xdotool mousedown 1
  sleep "$3"
  shot "$4"
  xdotool mouseup 1
  sleep 0.4
}
# The rows the browser reports, in order: "Row0 Row1 ...".
rows_shown() { awk '$5 ~ /^Row[0-9]+$/ { print $5 }' "$work/rects" | sort -V | tr '\n' ' ' | sed 's/ $//'; }
# The centre of a labelled rectangle in canvas units.
rect_centre() { awk -v l="$1" '$5 == l { printf "%d %d\n", ($1 + $3) / 2, ($2 + $4) / 2; exit }' "$work/rects"; }

home=$(new_home "S HOME_FOLDER $designs")
start_app "$home"
click_px 400 400 # the window takes the keys

# 1. Ctrl+O lists the folder: "letters" and "more" first, then the six designs; hidden names,
#    the text file, the link and the FIFO are not listed.
keys ctrl+o
check "Ctrl+O shows the browser's [home]" wait_rect Home
sleep 1 # the thumbnail thread draws the outlines in
shot browser
same "the rows of the folder" "$(rows_shown)" "Row0 Row1 Row2 Row3 Row4 Row5 Row6 Row7"
for label in Parent Home Recents Datavue Open Cancel Close; do
  check "the browser reports $label" [ -n "$(rect_px "$label")" ]
done
row0=$(canvas_pixel 300 104)
row1=$(canvas_pixel 300 160)
check "the folder row ($row0) and the design row ($row1) differ" [ "$row0" != "$row1" ]

# 2. A click on the folder row enters it; "[parent]" comes back.
click_rect Row1
for _ in $(seq 1 30); do [ "$(rows_shown)" = "Row0 Row1" ] && break; sleep 0.1; done
same "\"more\" lists its two designs" "$(rows_shown)" "Row0 Row1"
sleep 0.5
shot more
click_rect Parent
for _ in $(seq 1 30); do [ -n "$(rect_px Row7)" ] && break; sleep 0.1; done
same "[parent] lists the folder again" "$(rows_shown)" "Row0 Row1 Row2 Row3 Row4 Row5 Row6 Row7"

# 3. A letter key: in "letters", 'z' scrolls to zeta.asc (row 30, line 15), so row 0 leaves.
click_rect Row0
for _ in $(seq 1 30); do [ -n "$(rect_px Row15)" ] && break; sleep 0.1; done
check "\"letters\" shows row 0" [ -n "$(rect_px Row0)" ]
keys z
sleep 0.5
shot letter-z
check "'z' scrolls row 0 away" [ -z "$(rect_px Row0)" ]
check "and shows zeta.asc's row 30" [ -n "$(rect_px Row30)" ]
click_rect Parent
for _ in $(seq 1 30); do [ -n "$(rect_px Row7)" ] && break; sleep 0.1; done

# 4. A double click on smallest-square.asc (row 6) opens it; Save asks for a file.
double_click_rect Row6
check "the browser closes" wait_rect File
answer "$out/a"
save_keys "$out/a.lpz"
same "the opened design, saved" "$(lpz_tiers --sorted "$out/a.lpz" '{angle:.2f}/{facets}' '{index[gear]}')" \
  "96 10.00/4 20.00/4 90.00/4 142.00/4"
shot opened
check "the instructions list its tiers" wait_rect TierRow3

# 5. Cancel closes the browser; the design stays.
keys ctrl+o
check "Ctrl+O shows the browser again" wait_rect Home
click_rect Cancel
sleep 0.3
shot cancelled
save_keys "$out/a.lpz"
same "after Cancel the same design" "$(lpz_tiers --sorted "$out/a.lpz" '{angle:.2f}/{facets}' '{index[gear]}')" \
  "96 10.00/4 20.00/4 90.00/4 142.00/4"

# 5b. round-brilliant-73.asc (row 5) opened, then opened again twice while it is open: the list
# shows its seven tiers each time.
for again in 0 1 2; do
  keys ctrl+o
  check "Ctrl+O shows the browser ($again)" wait_rect Row5
  double_click_rect Row5
  check "the browser closes after the open ($again)" wait_rect File
  check "the list shows the tiers of round-brilliant-73.asc ($again)" wait_rect TierRow6
done

# 6. A pointer held 1.2 s on a design row opens the file operations dialog over the browser.
keys ctrl+o
check "Ctrl+O shows the browser for the held press" wait_rect Row1
read -r x y < <(rect_centre Row1)
before=$(canvas_pixel "$x" "$y")
held_press "$x" "$y" 1.2 held-row
after=$(canvas_pixel "$x" "$y")
check "the held row is covered ($before, then $after)" [ "$before" != "$after" ]
check "the file operations of a design offer Rename" wait_rect Rename
check "and Delete" wait_rect Delete
stop_app

# 7. Held on empty space below the rows: the file operations of the folder itself.
start_app "$home"
click_px 400 400
keys ctrl+o
check "Ctrl+O shows the browser for the held press on empty space" wait_rect Home
before=$(canvas_pixel 300 400)
held_press 300 400 1.2 held-folder
after=$(canvas_pixel 300 400)
check "the empty list is covered ($before, then $after)" [ "$before" != "$after" ]
check "the folder's file operations offer Create Folder" wait_rect CreateFolder
check "and no Rename" [ -z "$(rect_centre Rename)" ]
stop_app

# pixel_differs X Y RGB: the canvas pixel is no longer RGB.
pixel_differs() { [ "$(canvas_pixel "$1" "$2")" != "$3" ]; }
# 8. The drive selector in both themes: the box ends before [parent], its list opens over the
#    header band with "/" and the home folder readable (screenshots drives-Dark, drives-Light).
for theme in Dark Light; do
  theme_home=$(new_home "S HOME_FOLDER $designs" "S THEME $theme")
  start_app "$theme_home"
  click_px 400 400
  keys ctrl+o
  if wait_rect Drives; then
    pass "Ctrl+O shows the drive selector ($theme)"
    read -r _ _ drives_right _ < <(rect_of Drives)
    read -r parent_left _ _ _ < <(rect_of Parent)
    check "the drive box ends before [parent] ($theme)" \
      awk -v a="$drives_right" -v b="$parent_left" 'BEGIN { exit !(a < b) }'
    shot "drives-closed-$theme"
    closed=$(canvas_pixel 150 74)
    click_rect Drives
    check "the drive list opens below its box ($theme)" wait_until 5 pixel_differs 150 74 "$closed"
    shot "drives-$theme"
  else
    fail "Ctrl+O shows no drive selector ($theme)"
  fi
  stop_app
done
ls "$shots" | sed 's/^/screenshot: /'
window_test_end "design file browser tests"
