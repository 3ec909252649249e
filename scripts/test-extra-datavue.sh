#!/usr/bin/env bash
# File > "Open..." through the DataVue browser in the real program under a private Xvfb (1024 x
# 768 window, UI scale 1: one pixel is 1.28 canvas units), driven by xdotool, over a database
# generated into the home folder (tests/window/make-datavue.cpp): two octahedra in category 1,
# the second's text running past the end of its store, and a gear-96 copy of the first in a
# lower-case "gaupdate.sto". LAPIZOR_TEST_OPEN_SOURCE=1 makes Open start at the browser; file
# dialogs answer through LAPIZOR_TEST_DIALOG_ANSWER; the browser reports its rows and buttons
# through LAPIZOR_TEST_RECTS. Screenshots in $LAPIZOR_SHOTS (default a temporary folder).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
before_display() { c++ -std=c++17 -O1 -I"$here" -o "$work/make-datavue" "$here/tests/window/make-datavue.cpp"; }
window_test_main lapizor "$@"

# The palette entries the browser draws with, in the default (dark) theme; the Light theme's below.
PANEL="32,32,32"        # 1
OPTION_PANEL="54,54,54" # 15: a design row
HEADER="80,80,80"       # 17: the band

# The saved file's gear, tier angles (by angle, with facet counts) and title.
summary() { lpz_tiers --sorted "$1" '{angle:.2f}/{facets}' '{index[gear]} {info[title]} |'; }

# The design file chooser is the file dialog here (the design file browser has its own script).
home=$(new_home "B USE_SYSTEM_OPEN_DIALOG TRUE")
mkdir -p "$home/datavue"
"$work/make-datavue" "$home/datavue"
printf 'S DATAVUE_FOLDER %s\n' "$home/datavue" >>"$home/Documents/Lapizor/config"
export LAPIZOR_TEST_OPEN_SOURCE=1
start_app "$home"
click_px 400 400 # the window takes the keys

# 1. Ctrl+O shows the categories under the band.
keys ctrl+o
check "Ctrl+O shows the browser's [parent]" wait_rect Parent
check "the categories listed under the band" wait_rect Row17
shot categories
same "the band at (700, 40) in entry 17" "$(canvas_pixel 700 40)" "$HEADER"

# 2. A tap on the first category lists its two designs, each with its outline.
click_rect Row0
no_row2() { [ -z "$(rect_px Row2)" ]; }
check "a tap on the first category leaves the categories" wait_until 30 no_row2
check "\"01 - Round\" lists Row0 and Row1" wait_until 30 has_rects Row0 Row1
check "and no Row2" no_row2
# The thumbnail thread draws the outline in: the point on it leaves the row's and the panel's fill.
outline_drawn() {
  outline=$(canvas_pixel 36 104)
  [ "$outline" != "$OPTION_PANEL" ] && [ "$outline" != "$PANEL" ]
}
check "01.001's outline through (36, 104)" wait_until 30 outline_drawn
shot round
same "design row 0 at (390, 120) in entry 15" "$(canvas_pixel 390 120)" "$OPTION_PANEL"
same "below the rows (300, 160) in entry 1" "$(canvas_pixel 300 160)" "$PANEL"

# 3. A double click opens 01.001 (the gear-96 copy wins); Save asks for a file.
wait_still "Browser List" || fail "the list never came to rest before the double click on Row0"
double_click_rect Row0
check "the browser closes" wait_rect File
answer "$out/a"
save_keys "$out/a.lpz"
opened=$(summary "$out/a.lpz")
same "the saved design" "$opened" "96 Octahedron test | 45.00/4 135.00/4"
shot opened

# 4. A double click on the damaged design shows the error; the stone stays as it was.
keys ctrl+o
check "Ctrl+O shows the browser again" wait_rect Parent
wait_still "Browser List" || fail "the list never came to rest before the double click on Row1"
double_click_rect Row1
check "the error's OK" wait_rect OK
check "the error on standard error" grep -q "Error: Failed to load selected design" "$home/stderr"
shot error
click_rect OK
save_keys "$out/a.lpz"
same "the next Ctrl+S saves the same stone" "$(summary "$out/a.lpz")" "$opened"

# 5. "[parent]" twice: the categories, then the file dialog, which opens the fixture.
keys ctrl+o
check "Ctrl+O shows the browser" wait_rect Parent
click_rect Parent
check "the first goes up to the categories" wait_rect Row17
answer "$fixture"
click_rect Parent
check "the second closes the browser" wait_rect File
answer "$out/b"
save_keys "$out/b.lpz"
same "the file dialog's design opened" "$(lpz_tiers --sorted "$out/b.lpz" '{angle:.2f}/{facets}')" \
  "10.00/4 20.00/4 90.00/4 142.00/4"
stop_app

# 6. The Light theme: the band, a design row and the panel in its colours, the outline drawn in.
home=$(new_home "B USE_SYSTEM_OPEN_DIALOG TRUE" "S THEME Light")
mkdir -p "$home/datavue"
"$work/make-datavue" "$home/datavue"
printf 'S DATAVUE_FOLDER %s\n' "$home/datavue" >>"$home/Documents/Lapizor/config"
PANEL="240,240,240"
OPTION_PANEL="245,245,245"
HEADER="200,200,200"
start_app "$home"
click_px 400 400
keys ctrl+o
check "Light: Ctrl+O shows the categories" wait_rect Row17
same "Light: the band at (700, 40) in entry 17" "$(canvas_pixel 700 40)" "$HEADER"
shot light-categories
click_rect Row0
check "Light: a tap on the first category leaves the categories" wait_until 30 no_row2
check "Light: \"01 - Round\" lists Row0 and Row1" wait_until 30 has_rects Row0 Row1
check "Light: 01.001's outline through (36, 104)" wait_until 30 outline_drawn
same "Light: design row 0 at (390, 120) in entry 15" "$(canvas_pixel 390 120)" "$OPTION_PANEL"
same "Light: below the rows (300, 160) in entry 1" "$(canvas_pixel 300 160)" "$PANEL"
shot light-round
stop_app
ls "$shots" | sed 's/^/screenshot: /'
window_test_end "DataVue browser tests"
