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
designs="$work/designs"
mkdir -p "$designs/more" "$designs/letters" "$designs/.hidden"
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

# held_press X Y LABEL SHOT (canvas units): the pointer held down, not moved, until the file
# operations dialog that the hold opens reports LABEL (one of its rows, "Rename" or
# "CreateFolder") and a frame has shown it; a shot then, and the release. The program times the
# hold from when it takes the press, so a hold timed by this script's clock could end before the
# program's own 0.75 s when the press is taken late: the wait for the dialog is the hold.
held_press() {
  local a b downs ups offered=$3
  read -r a b < <(canvas "$1" "$2")
  downs=$(events_taken down)
  ups=$(events_taken up)
  xdotool mousemove --window "$wid" "$a" "$b"
  sleep 0.1
  xdotool mousedown 1
  wait_until 30 eval 'has_rect "$offered" && drawn' || fail "no '$offered' of the file operations while the press is held"
  shot "$4"
  xdotool mouseup 1
  wait_events down $((downs + 1)) up $((ups + 1)) "the held press's release"
}
# The rows the browser reports, in order: "Row0 Row1 ...".
rows_shown() { awk '$5 ~ /^Row[0-9]+$/ { print $5 }' "$work/rects" | sort -V | tr '\n' ' ' | sed 's/ $//'; }
# The centre of a labelled rectangle in canvas units.
rect_centre() { awk -v l="$1" '$5 == l { printf "%d %d\n", ($1 + $3) / 2, ($2 + $4) / 2; exit }' "$work/rects"; }

rows_are() { [ "$(rows_shown)" = "$1" ]; }
# row_named NAME: the label of the row whose first text is NAME ("Row3"), or nothing.
row_named() {
  local label
  for label in $(rows_shown); do
    case "$(texts_in "$label")" in "$1" | "$1 | "*) echo "$label"; return 0 ;; esac
  done
}

# 1. In both themes, Ctrl+O lists the folder: "letters" and "more" first, then the six designs,
#    each with its name, title and figures and its outline in the row's square; hidden names, the
#    text file, the link and the FIFO are not listed. The Light start goes on below.
for theme in ${LAPIZOR_THEMES:-Dark Light}; do
  home=$(new_home "S HOME_FOLDER $designs" "S THEME $theme")
  start_app "$home"
  click_px 400 400 # the window takes the keys
  keys ctrl+o
  check "$theme: Ctrl+O shows the browser's [home]" wait_rect Home
  check "$theme: the thumbnail thread reads the last design" wait_until 30 texts_match Row7 "facets"
  shot "$theme-browser"
  same "$theme: the rows of the folder" "$(rows_shown)" "Row0 Row1 Row2 Row3 Row4 Row5 Row6 Row7"
  check "$theme: the browser reports its buttons" has_rects Parent Home Recents Datavue Open Cancel Close
  same "$theme: the folders' rows" "$(texts_in Row0) / $(texts_in Row1)" "letters / more"
  row=$(texts_in Row2)
  check "$theme: cube.gem's row: its name, title and figures ($row)" \
    grep -qE '^cube\.gem \| "Title" \| L/W = 1\.000 \| 6 facets \| 96 index \| R\.I\. = 1\.54$' <<<"$row"
  row=$(texts_in Row5)
  check "$theme: round-brilliant-73.asc's row: no title, its figures ($row)" \
    grep -qE '^round-brilliant-73\.asc \| L/W = [0-9.]+ \| 73 facets \| 96 index \| R\.I\. = [0-9.]+$' <<<"$row"
  names=""
  for r in 2 3 4 5 6 7; do names="$names $(texts_in "Row$r" | cut -d'|' -f1 | sed 's/ *$//')"; done
  same "$theme: the designs in order" "$names" " cube.gem cut-in.lpz example.asc round-brilliant-73.asc smallest-square.asc trichecker12.asc"
  for r in 2 5 7; do
    read -r _ y1 _ _ < <(rect_of "Row$r")
    y1=${y1%.*}
    check "$theme: Row$r's outline drawn in its square" [ "$(colours_in 10 $((y1 + 3)) 62 $((y1 + 53)))" -gt 1 ]
  done
  row0=$(canvas_pixel 300 104)
  row1=$(canvas_pixel 300 160)
  check "$theme: the folder row ($row0) and the design row ($row1) differ" [ "$row0" != "$row1" ]
  if [ "$theme" != Light ]; then
    # The file operations dialog in this theme (the Light start goes on to use it below).
    read -r x y < <(rect_centre "$(row_named cube.gem)")
    before=$(canvas_pixel "$x" "$y")
    held_press "$x" "$y" Rename "$theme-held-row"
    check "$theme: a held press on a design row offers Rename" wait_rect Rename
    check "$theme: and Delete" has_rects Delete
    after=$(canvas_pixel "$x" "$y")
    check "$theme: the held row is covered by the dialog ($before, then $after)" [ "$before" != "$after" ]
    stop_app
  fi
done

# 2. A click on the folder row enters it; "[parent]" comes back.
click_rect Row1
wait_until 30 rows_are "Row0 Row1" || true
same "\"more\" lists its two designs" "$(rows_shown)" "Row0 Row1"
check "and reads them" wait_until 30 texts_match Row1 "^trichecker12\\.asc \\| .*facets"
same "their names" "$(texts_in Row0 | cut -d'|' -f1)" "cube-by-hand.gem "
shot more
click_rect Parent
wait_rect Row7 || true
same "[parent] lists the folder again" "$(rows_shown)" "Row0 Row1 Row2 Row3 Row4 Row5 Row6 Row7"

# 3. A letter key: in "letters", 'z' scrolls to zeta.asc (row 30, line 15), so row 0 leaves.
click_rect Row0
check "\"letters\" shows row 15" wait_rect Row15
check "\"letters\" shows row 0" has_rects Row0
keys z
# The glide's end: zeta.asc's row in the list, row 0 gone.
check "and 'z' shows zeta.asc's row 30" wait_until 30 texts_match Row30 "^zeta\\.asc"
no_row0() { [ -z "$(rect_px Row0)" ]; }
check "'z' scrolls row 0 away" wait_until 30 no_row0
shot letter-z
click_rect Parent
wait_rect Row7 || true

# 4. A double click on smallest-square.asc (row 6) opens it; Save asks for a file. Both presses
#    must meet the row where the list rests (a row gliding away between them is no double press).
wait_still "Browser List" || fail "the list never came to rest in the folder"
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
check "Cancel closes the browser" wait_rect File
shot cancelled
save_keys "$out/a.lpz"
same "after Cancel the same design" "$(lpz_tiers --sorted "$out/a.lpz" '{angle:.2f}/{facets}' '{index[gear]}')" \
  "96 10.00/4 20.00/4 90.00/4 142.00/4"

# 5b. round-brilliant-73.asc (row 5) opened, then opened again twice while it is open: the list
# shows its seven tiers each time.
for again in 0 1 2; do
  keys ctrl+o
  check "Ctrl+O shows the browser ($again)" wait_rect Row5
  check "the list comes to rest ($again)" wait_still "Browser List"
  double_click_rect Row5
  check "the browser closes after the open ($again)" wait_rect File
  check "the list shows the tiers of round-brilliant-73.asc ($again)" wait_rect TierRow6
done

# 6. A pointer held on a design row opens the file operations dialog over the browser;
#    its Rename renames cube.gem on disk, and its Delete moves the renamed file to the desktop's
#    trash (XDG_DATA_HOME/Trash), with the original path in the trash's info/.
keys ctrl+o
check "Ctrl+O shows the browser for the held press" wait_rect Row1
row=$(row_named cube.gem)
same "cube.gem's row" "$row" Row2
read -r x y < <(rect_centre "$row")
before=$(canvas_pixel "$x" "$y")
held_press "$x" "$y" Rename Light-held-row
check "the file operations of a design offer Rename" wait_rect Rename
check "and Delete" has_rects Delete
after=$(canvas_pixel "$x" "$y")
check "the held row is covered ($before, then $after)" [ "$before" != "$after" ]
click_rect Rename
# The name field holds the stem "cube": four Backspaces empty it.
keys BackSpace BackSpace BackSpace BackSpace
type_text renamed
shot Light-rename-typed
keys Return
check "Rename renames cube.gem to renamed.gem on disk" wait_file "$designs/renamed.gem"
check "and cube.gem is gone" [ ! -e "$designs/cube.gem" ]
same "the same bytes" "$(cmp "$samples/cube.gem" "$designs/renamed.gem" && echo same)" same
check "the browser lists renamed.gem" wait_until 30 texts_match Row4 "^renamed\\.gem"
row=$(row_named renamed.gem)
read -r x y < <(rect_centre "$row")
held_press "$x" "$y" Delete Light-held-renamed
click_rect Delete
check "Delete asks for the latch" wait_rect Latch
shot Light-delete-confirm
read -r lx1 ly1 lx2 ly2 < <(rect_of Latch)
ly=$(awk -v a="$ly1" -v b="$ly2" 'BEGIN { printf "%d", (a + b) / 2 - 4 }')
drag_at "$(awk -v a="$lx1" 'BEGIN { printf "%d", a + 24 }')" "$ly" "$(awk -v a="$lx2" 'BEGIN { printf "%d", a + 40 }')" "$ly"
trash="$home/.local/share/Trash"
check "the latch moves renamed.gem to the trash" wait_file "$trash/files/renamed.gem"
check "and out of the folder" [ ! -e "$designs/renamed.gem" ]
check "the trash's info names where it was" \
  has_line "$trash/info/renamed.gem.trashinfo" "^Path=$(sed 's/[.[\*^$]/\\&/g' <<<"$designs")/renamed\.gem\$"
check "and when" has_line "$trash/info/renamed.gem.trashinfo" "^DeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}\$"
no_renamed() { [ -z "$(row_named renamed.gem)" ]; }
check "the browser no longer lists it" wait_until 30 no_renamed
shot Light-deleted
stop_app

# 7. Held on empty space below the rows: the file operations of the folder itself (in the Dark
#    theme, whose list and dialog differ at the point held).
home=$(new_home "S HOME_FOLDER $designs")
start_app "$home"
click_px 400 400
keys ctrl+o
check "Ctrl+O shows the browser for the held press on empty space" wait_rect Home
before=$(canvas_pixel 300 400)
held_press 300 400 CreateFolder held-folder
after=$(canvas_pixel 300 400)
check "the empty list is covered ($before, then $after)" [ "$before" != "$after" ]
check "the folder's file operations offer Create Folder" wait_rect CreateFolder
check "and no Rename" [ -z "$(rect_centre Rename)" ]
stop_app

# list_below_drives: the drive selector's open list is at rest, its top at or below the box's top.
list_below_drives() {
  local box list
  box=$(rect_of Drives)
  list=$(rect_of "Drop-Down List:still")
  [ -n "$box" ] && [ -n "$list" ] && awk -v b="$box" -v l="$list" 'BEGIN { split(b, p, " "); split(l, q, " "); exit !(q[2] >= p[2]) }'
}
# 8. The drive selector in both themes: the box ends before [parent], its list opens over the
#    header band with "/" and the home folder readable (screenshots drives-Dark, drives-Light).
for theme in ${LAPIZOR_THEMES:-Dark Light}; do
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
    click_rect Drives
    # The open list reports its rectangle once it has eased to its place.
    check "the drive list opens below its box ($theme)" \
      wait_until 30 list_below_drives
    shot "drives-$theme"
  else
    fail "Ctrl+O shows no drive selector ($theme)"
  fi
  stop_app
done

# 9. In both themes: a double click on a folder enters it once, though the second press lands on
#    the entered folder's first row, a folder too ("Bad/x.asc/"). There Rename offers the held
#    design's name without its extension (screenshots rename-Dark, rename-Light): what is added
#    to it keeps the extension, and a name typed whole with its extension gets it only once.
# folder_shown: the end of the folder the band names, from "Bad/" on.
folder_shown() {
  awk '{ s = $5; for (i = 6; i <= NF; i++) s = s " " $i }
       s ~ /^Text: .*\/$/ { sub(/^Text: .*\/Bad\//, "Bad/", s); print s; exit }' "$work/rects"
}
has_row_named() { [ -n "$(row_named "$1")" ]; }
# rename_held NAME SHOT: a held press on the row of NAME, then "Rename"; the text entry is up.
rename_held() {
  wait_until 30 has_row_named "$1" || { fail "no row of $1"; return 1; }
  local x y
  read -r x y < <(rect_centre "$(row_named "$1")")
  held_press "$x" "$y" Rename "$2"
  wait_rect Rename || { fail "no Rename for $1"; return 1; }
  click_rect Rename
}
for theme in ${LAPIZOR_THEMES:-Dark Light}; do
  top="$work/double-$theme"
  mkdir -p "$top/Bad/x.asc"
  cp "$samples/example.asc" "$top/Bad/example-v2.asc"
  start_app "$(new_home "S HOME_FOLDER $top" "S THEME $theme")"
  click_px 400 400
  keys ctrl+o
  check "$theme: Ctrl+O lists the folder Bad" wait_until 30 has_row_named Bad
  double_click_rect "$(row_named Bad)"
  same "$theme: a double click on Bad enters it once" "$(folder_shown)" "Bad/"
  check "$theme: and lists its folder and its design" wait_until 30 rows_are "Row0 Row1"
  shot "double-click-$theme"
  rename_held example-v2.asc "held-example-$theme"
  shot "rename-$theme"
  keys Right # the caret to the end of the offered name
  type_text "_b"
  keys Return
  check "$theme: Rename offers example-v2, to which _b is added: example-v2_b.asc" wait_file "$top/Bad/example-v2_b.asc"
  check "$theme: and example-v2.asc is gone" [ ! -e "$top/Bad/example-v2.asc" ]
  rename_held example-v2_b.asc "held-example-b-$theme"
  shot "rename-again-$theme"
  type_text "example-v3.asc" # in place of the offered name
  keys Return
  check "$theme: a name typed with its extension keeps it once: example-v3.asc" wait_file "$top/Bad/example-v3.asc"
  same "$theme: the folder's designs" "$(cd "$top/Bad" && ls)" "example-v3.asc"$'\n'"x.asc"
  stop_app
done

ls "$shots" | sed 's/^/screenshot: /'
window_test_end "design file browser tests"
