#!/usr/bin/env bash
# Edit > "Preferences..." in the real program under a private Xvfb (1024 x 768 window, UI scale 1:
# one pixel is 1.28 canvas units), driven by real clicks: the dialog's place, the settings its
# close writes and in which order, the stored values it reads (and mends), the precision and theme
# buttons, the folder picker (answered through LAPIZOR_TEST_DIALOG_ANSWER), "Restore defaults"
# and a UI scale outside the hidden slider's range. The dialog reports its controls through
# LAPIZOR_TEST_RECTS. Screenshots in $LAPIZOR_SHOTS (default a temporary folder).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

config_of() { cat "$1/Documents/Lapizor/config"; }
# The settings the close writes, in the file's order.
written() { grep -E '^[A-Z] (PRINT_LAYOUT|THEME|THEME_HL_HUE|INSTRUCTION_ANGLE_PRECISION|USE_VIRTUAL_KEYBOARDS|USE_SYSTEM_OPEN_DIALOG|UI_SCALE|HOME_FOLDER) ' "$1/Documents/Lapizor/config" | tr '\n' '|'; }
# rect LABEL: "x1 y1 x2 y2" in canvas units as the program reported it.
rect() { awk -v l="$1" '$5 == l { printf "%g %g %g %g\n", $1, $2, $3, $4; exit }' "$work/rects"; }
# open_preferences: Edit, then its tenth item (by its row's label, at any UI scale).
open_preferences() {
  menu_item Edit 9
  wait_rect Restore || { fail "no Preferences"; return 1; }
  wait_drawn || true
}
# close_and_wait HOME: the close button, then the wait for the rewritten settings.
close_and_wait() {
  local before
  before=$(stat -c %Y.%s "$1/Documents/Lapizor/config" 2>/dev/null || true)
  click_rect Close
  wait_line "$1/Documents/Lapizor/config" '^F UI_SCALE .*\.' || true
  wait_until 30 eval '[ -z "$(rect_px Restore)" ]' || true
}
# themed_shot THEME NAME: a screenshot of the open dialog, and the check that it is drawn in
# THEME: its body (left of "Restore defaults") dark in Dark and light in Light, and the label
# left of the "Print layout" box standing out from it.
themed_shot() {
  local x1 y1 x2 y2 body label
  shot "$2"
  read -r x1 y1 x2 y2 < <(rect Restore)
  body=$(convert "$shots/$2.png" -crop "1x1+$(awk -v x="$x1" -v y="$y1" 'BEGIN { printf "%d+%d", (x - 40) * 1.28, y * 1.28 }')" \
    -format '%[fx:int(255*(r+g+b)/3+0.5)]' info:)
  if [ "$1" = Dark ]; then
    check "$1 $2: the dialog's body is dark ($body)" [ "$body" -lt 90 ]
  else
    check "$1 $2: the dialog's body is light ($body)" [ "$body" -gt 170 ]
  fi
  read -r x1 y1 x2 y2 < <(rect Layout)
  label=$(convert "$shots/$2.png" -crop "$(awk -v a="$x1" -v b="$y1" -v d="$y2" 'BEGIN { printf "%dx%d+%d+%d", 100 * 1.28, (d - b) * 1.28, (a - 105) * 1.28, b * 1.28 }')" \
    +repage -colorspace gray -depth 8 txt:- | awk -F'[(),]' -v b="$body" 'NR > 1 && ($3 - b > 90 || b - $3 > 90) { n++ } END { print n + 0 }')
  check "$1 $2: \"Print layout\" stands out from the body ($label pixels)" [ "$label" -gt 30 ]
}
# pick_entry LIST I: opens the drop-down and presses entry I (one row unit, 20, each from the box top).
pick_entry() {
  local x1 y1 x2 y2
  read -r x1 y1 x2 y2 < <(rect "$1")
  click_rect "$1"
  click_at "$(awk -v a="$x1" -v b="$x2" 'BEGIN { print (a + b) / 2 }')" "$(awk -v y="$y1" -v i="$2" 'BEGIN { print y + 20 * i + 10 }')"
}

# 1. A fresh settings file: the dialog's place, then what its close writes, in order.
home=$(new_home)
sed -i '/UI_SCALE/d' "$home/Documents/Lapizor/config"
start_app "$home"
click_px 400 400
open_preferences
themed_shot Dark defaults-dark
same "close button" "$(rect Close)" "582 164 616 198"
same "Restore defaults" "$(rect Restore)" "349 402 451 436"
same "precision 1" "$(rect Precision1)" "384 305 404 325"
same "precision 3" "$(rect Precision3)" "432 305 452 325"
check "\"...\" centred at (590.8, 377): $(rect Folder)" awk -v r="$(rect Folder)" 'BEGIN { split(r, a, " "); exit !((a[1] + a[3]) / 2 > 590.3 && (a[1] + a[3]) / 2 < 591.3 && a[2] == 367 && a[4] == 387) }'
close_and_wait "$home"
same "the close writes seven settings in order" "$(written "$home")" \
  "S PRINT_LAYOUT Modern|S THEME Dark|F THEME_HL_HUE 60.000000|I INSTRUCTION_ANGLE_PRECISION 2|B USE_VIRTUAL_KEYBOARDS FALSE|B USE_SYSTEM_OPEN_DIALOG FALSE|F UI_SCALE 1.000000|"
stop_app

# 2. Stored values out of range are read mended and written back so.
home=$(new_home "S THEME light" "F THEME_HL_HUE 400" "S PRINT_LAYOUT CLASSIC" "I INSTRUCTION_ANGLE_PRECISION 0")
start_app "$home"
click_px 400 400
open_preferences
themed_shot Light read-light
close_and_wait "$home"
same "light, hue 360, Classic, precision 1" "$(written "$home")" \
  "F UI_SCALE 1.000000|S THEME Light|F THEME_HL_HUE 360.000000|S PRINT_LAYOUT Classic|I INSTRUCTION_ANGLE_PRECISION 1|B USE_VIRTUAL_KEYBOARDS FALSE|B USE_SYSTEM_OPEN_DIALOG FALSE|"
stop_app

home=$(new_home "F THEME_HL_HUE -5" "S PRINT_LAYOUT xyz" "I INSTRUCTION_ANGLE_PRECISION 7")
start_app "$home"
click_px 400 400
open_preferences
close_and_wait "$home"
same "hue 0, Modern, precision 3" "$(written "$home")" \
  "F UI_SCALE 1.000000|F THEME_HL_HUE 0.000000|S PRINT_LAYOUT Modern|I INSTRUCTION_ANGLE_PRECISION 3|S THEME Dark|B USE_VIRTUAL_KEYBOARDS FALSE|B USE_SYSTEM_OPEN_DIALOG FALSE|"
stop_app

# 3. Clicks: precision 3, the Light theme, Classic, the system dialog, a folder; then the
# defaults, which remove the folder at once and keep the check box.
home=$(new_home)
mkdir -p "$home/designs"
start_app "$home"
click_px 400 400
open_preferences
click_rect Precision3
pick_entry Theme 0
pick_entry Layout 1
click_rect SystemDialog
answer "$home/designs/"
click_rect Folder
wait_line "$home/Documents/Lapizor/config" '^S HOME_FOLDER' || true
same "the picked folder is stored at once" "$(grep '^S HOME_FOLDER' "$home/Documents/Lapizor/config")" \
  "S HOME_FOLDER $home/designs/"
themed_shot Light chosen-light
close_and_wait "$home"
same "the chosen values" "$(written "$home")" \
  "F UI_SCALE 1.000000|S HOME_FOLDER $home/designs/|S PRINT_LAYOUT Classic|S THEME Light|F THEME_HL_HUE 60.000000|I INSTRUCTION_ANGLE_PRECISION 3|B USE_VIRTUAL_KEYBOARDS FALSE|B USE_SYSTEM_OPEN_DIALOG TRUE|"
open_preferences
answer "$home/$(printf 'f%.0s' $(seq 1 300))/"
click_rect Folder
check "the pick of a long folder is taken" wait_input_taken
same "a folder past 259 characters is refused" "$(grep '^S HOME_FOLDER' "$home/Documents/Lapizor/config")" \
  "S HOME_FOLDER $home/designs/"
click_rect Restore
wait_until 30 eval '! grep -q "^S HOME_FOLDER" "$home/Documents/Lapizor/config"' || true
check "Restore defaults removes HOME_FOLDER at once" bash -c "! grep -q HOME_FOLDER '$home/Documents/Lapizor/config'"
wait_drawn || true
themed_shot Dark restored
close_and_wait "$home"
same "the defaults, the check box kept" "$(written "$home")" \
  "F UI_SCALE 1.000000|S PRINT_LAYOUT Modern|S THEME Dark|F THEME_HL_HUE 60.000000|I INSTRUCTION_ANGLE_PRECISION 2|B USE_VIRTUAL_KEYBOARDS FALSE|B USE_SYSTEM_OPEN_DIALOG TRUE|"
stop_app

# 4. A UI scale the hidden slider cannot hold comes back as it was.
home=$(new_home)
sed -i 's/^F UI_SCALE 1$/F UI_SCALE 2/' "$home/Documents/Lapizor/config"
start_app "$home"
click_px 400 400
open_preferences
shot scale-2
close_and_wait "$home"
same "UI_SCALE 2 stays 2" "$(grep '^F UI_SCALE' "$home/Documents/Lapizor/config")" "F UI_SCALE 2.000000"
stop_app
ls "$shots" | sed 's/^/screenshot: /'
window_test_end "preferences tests"
