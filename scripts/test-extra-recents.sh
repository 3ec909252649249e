#!/usr/bin/env bash
# File > "Open..." through the recents browser in the real program under a private Xvfb (1024 x
# 768 window, UI scale 1: one pixel is 1.28 canvas units), driven by xdotool, over a prepared
# recents file: its rows (a deleted design drops out), the ages and locations, an entry opened
# by a tap and "Open" (re-stamped to the top), the recents file after Save As, and "[parent]"
# handing over to the file dialog; a design opened from a generated DataVue database
# (tests/window/make-datavue.cpp) remembered and opened again from the recents.
# LAPIZOR_TEST_OPEN_SOURCE=2 makes Open start at the recents;
# file dialogs answer through LAPIZOR_TEST_DIALOG_ANSWER; the browser reports its rows and
# buttons through LAPIZOR_TEST_RECTS. Screenshots in $LAPIZOR_SHOTS (default a temporary folder).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
before_display() { c++ -std=c++17 -O1 -I"$here" -o "$work/make-datavue" "$here/tests/window/make-datavue.cpp"; }
window_test_main lapizor "$@"

# The recents stamp of the local time now, less $1 seconds: seconds since 2000 with years of 365 days.
stamp_ago() {
  read -r y d h m s < <(date +'%Y %j %H %M %S')
  echo $(((10#$y - 2000) * 31536000 + (10#$d - 1) * 86400 + 10#$h * 3600 + 10#$m * 60 + 10#$s - $1))
}
# age_words LOW HIGH: the browser's words for every age from LOW to HIGH seconds (under an hour),
# as an alternation: "2 minutes ago|3 minutes ago". A row's age is read some time after the
# recents were stamped (a start on a loaded machine takes many seconds): the words of every age
# the program may have seen between the two are right.
age_words() {
  local m words=
  for ((m = $1 / 60; m <= $2 / 60; m++)); do
    case $m in
      0) words+="${words:+|}just now" ;;
      1) words+="${words:+|}1 minute ago" ;;
      *) words+="${words:+|}$m minutes ago" ;;
    esac
  done
  echo "$words"
}
recents_files() { grep '^S FILE_' "$1/Documents/Lapizor/recents" | cut -d' ' -f3- | tr '\n' '|'; }
recents_changed() { [ "$(recents_files "$1")" != "$2" ]; }
wait_recents_change() { wait_until 30 recents_changed "$1" "$2"; }


# A home with three recent designs, two, two hours and one day old; the system dialog, so that
# "[parent]" hands over to the file dialog (the design file browser has its own script).
recents_home() {
  home=$(new_home "B USE_SYSTEM_OPEN_DIALOG TRUE" "$@")
  designs="$home/designs"
  mkdir -p "$designs"
  cp "$here/tests/files/samples/round-brilliant-73.asc" "$designs/round.asc"
  cp "$here/tests/files/samples/trichecker12.asc" "$designs/tri.asc"
  cp "$here/tests/files/samples/example.asc" "$designs/gone.asc"
  stamped=$SECONDS
  cat >"$home/Documents/Lapizor/recents" <<RECENTS
S FILE_0 $designs/round.asc
I DATE_0 $(stamp_ago 120)
S FILE_1 $designs/gone.asc
I DATE_1 $(stamp_ago 7200)
S FILE_2 $designs/tri.asc
I DATE_2 $(stamp_ago 86400)
RECENTS
}
export LAPIZOR_TEST_OPEN_SOURCE=2

# 1. In both themes, Ctrl+O shows the two designs still there, newest first: each row its name,
#    age, location and figures, and its outline drawn in the row's square.
for theme in ${LAPIZOR_THEMES:-Dark Light}; do
  recents_home "S THEME $theme"
  start_app "$home"
  click_px 400 400
  rm "$designs/gone.asc" # deleted after the program read the list: the next show drops it
  keys ctrl+o
  check "$theme: Ctrl+O shows the recents' [parent]" wait_rect Parent
  check "$theme: the summary thread fills in round.asc's figures" wait_until 30 texts_match Row0 "facets"
  check "$theme: and tri.asc's" wait_until 30 texts_match Row1 "facets"
  check "$theme: Row0 and Row1" has_rects Row0 Row1
  check "$theme: the deleted design dropped out" [ -z "$(rect_px Row2)" ]
  same "$theme: the list's first line" "$(awk '$5 == "Row0" { printf "%g %g %g %g", $1, $2, $3, $4 }' "$work/rects")" "8 90 792 160"
  same "$theme: [parent]" "$(awk '$5 == "Parent" { printf "%g %g %g %g", $1, $2, $3, $4 }' "$work/rects")" "8 50 128 90"
  row0=$(texts_in Row0)
  ages=$(age_words 120 $((120 + SECONDS - stamped + 1)))
  check "$theme: Row0 reads round.asc, 2 minutes old or what has passed since ($ages), in designs/ ($row0)" \
    grep -qE "^round\.asc \| Last opened ($ages) \| Location: $designs/ \| L/W = [0-9.]+ \| [0-9]+ facets" <<<"$row0"
  row1=$(texts_in Row1)
  check "$theme: Row1 reads tri.asc, a day old, in designs/ ($row1)" \
    grep -qE "^tri\.asc \| Last opened 1 day ago \| Location: $designs/ \| L/W = " <<<"$row1"
  # The outline in the row's square (its centre 35 units in, 28 units across each way).
  for r in 0 1; do
    read -r _ y1 _ _ < <(rect_of "Row$r")
    y1=${y1%.*}
    check "$theme: Row$r's outline drawn in its square" [ "$(colours_in 20 $((y1 + 10)) 66 $((y1 + 60)))" -gt 1 ]
  done
  shot "$theme-recents"
  stop_app
done

# 1b. A design deleted while the list shows is refused with an error; the design stays and the
#     recents are not re-stamped.
cp "$here/tests/files/samples/example.asc" "$designs/late.asc"
cat >"$home/Documents/Lapizor/recents" <<RECENTS
S FILE_0 $designs/late.asc
I DATE_0 $(stamp_ago 60)
S FILE_1 $designs/round.asc
I DATE_1 $(stamp_ago 120)
RECENTS
start_app "$home"
click_px 400 400
keys ctrl+o
check "Ctrl+O shows late.asc first" wait_until 30 texts_match Row0 "^late\\.asc "
check "round.asc below it" texts_match Row1 "^round\\.asc "
click_rect Row1
click_rect Open
check "round.asc opens from the recents" wait_until 30 has_rects File TierRow6
tiers_before=$(awk '$5 ~ /^TierRow[0-9]+$/' "$work/rects" | wc -l)
keys ctrl+o
check "Ctrl+O shows late.asc second" wait_until 30 texts_match Row1 "^late\\.asc "
rm "$designs/late.asc"
before=$(cat "$home/Documents/Lapizor/recents")
click_rect Row1
click_rect Open
check "opening the deleted late.asc shows the error" wait_rect OK
check "the error on standard error" wait_line "$home/stderr" "Error: Failed to load selected design"
shot "Light-recents-gone"
click_rect OK
check "the error closes" wait_rect File
same "round.asc's tiers still listed" "$(awk '$5 ~ /^TierRow[0-9]+$/' "$work/rects" | wc -l)" "$tiers_before"
same "the recents file unchanged" "$(cat "$home/Documents/Lapizor/recents")" "$before"
stop_app

recents_home
start_app "$home"
click_px 400 400
rm "$designs/gone.asc"
keys ctrl+o
check "Ctrl+O shows the recents again" wait_rect Row1

# 2. A tap on the second line and "Open" open tri.asc; it goes to the top of the file.
before=$(recents_files "$home")
click_rect Row1
click_rect Open
check "the browser closes" wait_rect File
check "the opened entry is re-stamped to the top" wait_recents_change "$home" "$before"
same "the recents after opening" "$(recents_files "$home")" "$designs/tri.asc|$designs/round.asc|"
same "their new first line" "$(head -n1 "$home/Documents/Lapizor/recents")" "S FILE_0 $designs/tri.asc"
check "the instructions list the opened design's tiers" wait_rect TierRow0

answer "$out/a"
save_keys "$out/a.lpz"
check "Ctrl+S of the opened .asc saves a new .lpz" [ -s "$out/a.lpz" ]
check "Save As adds a.lpz to the recents" wait_line "$home/Documents/Lapizor/recents" "^S FILE_0 $out/a.lpz\$"
same "the recents after Save As" "$(recents_files "$home")" "$out/a.lpz|$designs/tri.asc|$designs/round.asc|"

# 2b. round.asc opened from the recents, then opened again twice while it is open (a cutter
#     throwing changes away): the list shows its seven tiers each time.
for again in 0 1 2; do
  row=Row0
  [ "$again" = 0 ] && row=Row2
  keys ctrl+o
  check "Ctrl+O shows the recents ($again)" wait_rect "$row"
  click_rect "$row"
  click_rect Open
  check "the browser closes after the open ($again)" wait_rect File
  check "the list shows the tiers of round.asc ($again)" wait_rect TierRow6
done
same "round.asc heads the recents" "$(recents_files "$home" | cut -d'|' -f1)" "$designs/round.asc"

# 3. "[parent]" hands over to the file dialog, which opens the fixture and adds it.
keys ctrl+o
check "Ctrl+O shows the recents again" wait_rect Parent
check "with their figures" wait_until 30 texts_match Row2 "facets"
shot recents-again
click_rect Row2
answer "$fixture"
click_rect Parent
check "[parent] closes the browser" wait_rect File
check "the file dialog's design is added" wait_line "$home/Documents/Lapizor/recents" "^S FILE_0 $fixture\$"
same "the file dialog's design heads the recents" "$(recents_files "$home" | cut -d'|' -f1)" "$fixture"
answer "$out/b"
save_keys "$out/b.lpz"
same "the file dialog's design opened" "$(lpz_tiers --sorted "$out/b.lpz" '{angle:.2f}/{facets}')" \
  "10.00/4 20.00/4 90.00/4 142.00/4"
# File > Open of round.asc, then twice more while it is open (the file dialog answers with it).
# The design view turned first is turned back by the open's reset: the first frame after the open
# has the view's camera at rest, and it has the design's seven tiers.
camera() { awk '$5 == "Design" && $6 == "view" { print $7, $8, $9 }' "$work/rects"; }
camera_is() { [ "$(camera)" = "$1" ]; }
camera_turned() { ! camera_is "-90.000 0.000 1.4000"; }
answer "$designs/round.asc"
for again in 0 1 2; do
  drag_at 500 250 560 280
  check "a drag turns the design view ($again)" wait_until 30 camera_turned
  menu_item File 1
  wait_until 30 camera_is "-90.000 0.000 1.4000" || true
  same "File > Open of round.asc resets the view ($again)" "$(camera)" "-90.000 0.000 1.4000"
  check "and the list shows its tiers ($again)" wait_rect TierRow6
done
stop_app

# 4. A design opened from the DataVue browser is remembered by its category, number and name,
# and opens again from the recents.
home=$(new_home)
mkdir -p "$home/datavue"
"$work/make-datavue" "$home/datavue"
printf 'S DATAVUE_FOLDER %s\n' "$home/datavue" >>"$home/Documents/Lapizor/config"
LAPIZOR_TEST_OPEN_SOURCE=1 start_app "$home"
click_px 400 400
keys ctrl+o
check "Ctrl+O shows the DataVue browser" wait_rect Parent
click_rect Row0
no_row2() { [ -z "$(rect_px Row2)" ]; }
check "the category lists its two designs" wait_until 30 no_row2
wait_still "Browser List" || fail "the list never came to rest before the double click on Row0"
opened=$SECONDS
double_click_rect Row0
check "the DataVue browser closes" wait_rect File
wait_line "$home/Documents/Lapizor/recents" "^S FILE_0 datavue" || true
same "the recents file" "$(cat "$home/Documents/Lapizor/recents" 2>/dev/null | head -n1)" "S FILE_0 datavue 1 0 Octahedron*test"
stop_app
start_app "$home"
click_px 400 400
keys ctrl+o
check "the recents list it" wait_rect Row0
row0=$(texts_in Row0)
ages=$(age_words 0 $((SECONDS - opened + 1)))
check "its row reads the design's name, its age since it was opened ($ages) and its DataVue category ($row0)" \
  grep -qE "^Octahedron test \| Last opened ($ages) \| Location: Datavue/" <<<"$row0"
shot recents-datavue
wait_still "Browser List" || fail "the list never came to rest before the double click on Row0"
double_click_rect Row0
check "the recents browser closes" wait_rect File
answer "$out/c"
save_keys "$out/c.lpz"
same "the DataVue design opened again" \
  "$(lpz_tiers --sorted "$out/c.lpz" '{angle:.2f}/{facets}' '{index[gear]} {info[title]} |')" \
  "96 Octahedron test | 45.00/4 135.00/4"
stop_app
ls "$shots" | sed 's/^/screenshot: /'
window_test_end "recents browser tests"
