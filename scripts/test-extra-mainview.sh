#!/usr/bin/env bash
# The main screen in the real program under a private Xvfb (1024 x 768 window, UI scale 1: a
# canvas unit is 1.28 pixels), driven by xdotool: save, save as, export and the flip with undo
# and redo checked in the saved files; a damaged file; New; the help pages through a logging
# xdg-open; the close question; screenshots of every menu in both themes, with and without the
# optional menu items; a menu's row pressed by its label at 800 x 600 and at 1024 x 768. File
# dialogs answer through LAPIZOR_TEST_DIALOG_ANSWER; the program reports where its menu titles,
# menu rows and dialog buttons are through LAPIZOR_TEST_RECTS.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# The helpers of the window scripts: the two runs, fail/pass/check, new_home, start_app, clicks,
# keys, shots, lpz_tiers.
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
before_display() { cc -O2 -o "$work/send-close" "$here/tests/window/send-close.c" -lX11; }
window_test_main lapizor "$@"

# The saved file's root, version, gear and tier angles (rounded, by angle).
lpz_summary() { lpz_tiers --sorted "$1" '{angle:.0f}' '{root} {version} {index[gear]}'; }

# 1. The command line's design, Save As, Save, Export.
# Open answers through the file dialog here (the design file browser has its own script).
home=$(new_home "B USE_SYSTEM_OPEN_DIALOG TRUE")
start_app "$home" "$fixture"
answer "$out/one"
save_keys "$out/one.lpz" ctrl+shift+s
check "Save As writes one.lpz" test -f "$out/one.lpz"
as_read="Lapizor 1000 96 10 20 90 142"
check "one.lpz as read: $(lpz_summary "$out/one.lpz" 2>&1)" [ "$(lpz_summary "$out/one.lpz")" = "$as_read" ]
answer "$out/not-asked"
before=$(stat -c %Y.%s "$out/one.lpz"); rm -f "$out/one.lpz"
save_keys "$out/one.lpz"
check "Ctrl+S rewrites one.lpz in place" test -f "$out/one.lpz"
check "Ctrl+S asks nothing" test ! -e "$out/not-asked.lpz"
answer "$out/"
menu_item File 4
wait_file "$out/one.gem" || true
check "Export to a folder writes one.gem" test -s "$out/one.gem"

# 2. Flip, undo, redo, each saved.
menu_item Edit 5
shot flipped
save_keys "$out/one.lpz"
flipped="Lapizor 1000 96 38 90 160 170"
check "flipped: $(lpz_summary "$out/one.lpz")" [ "$(lpz_summary "$out/one.lpz")" = "$flipped" ]
keys ctrl+z
save_keys "$out/one.lpz"
check "undo: $(lpz_summary "$out/one.lpz")" [ "$(lpz_summary "$out/one.lpz")" = "$as_read" ]
keys ctrl+y
save_keys "$out/one.lpz"
check "redo: $(lpz_summary "$out/one.lpz")" [ "$(lpz_summary "$out/one.lpz")" = "$flipped" ]

# 3. A damaged file: the error, then Save still writes the former design to the former path.
printf '<Lapizor version="1000"><tier' >"$out/damaged.lpz"
answer "$out/damaged.lpz"
keys ctrl+o
check "the error dialog shows" wait_rect OK
shot error-dialog
click_rect OK
check "OK closes the error" wait_until 30 eval '[ -z "$(rect_px OK)" ]'
rm -f "$out/one.lpz"
save_keys "$out/one.lpz"
check "Save after the failed open: $(lpz_summary "$out/one.lpz" 2>&1)" [ "$(lpz_summary "$out/one.lpz")" = "$flipped" ]
keys ctrl+n
answer "$out/"
save_keys "$out/Untitled.lpz"
check "New, then Save writes Untitled.lpz" test -f "$out/Untitled.lpz"

# 4. Help through xdg-open.
: >"$work/xdg-open.log"
menu_item Help 0
menu_item Help 1
check "User's Manual opens" wait_until 30 grep -sqxF "$home/Documents/Lapizor/User Manual.pdf" "$work/xdg-open.log"
check "Tutorials open a web page" wait_line "$work/xdg-open.log" '^https?://'

# 5. Closing with changes asks; "No" keeps running, "Yes" ends with status 0.
menu_item Edit 5
"$work/send-close" "$wid"
check "the close asks" wait_rect Yes
shot quit-question
click_rect No
# Another input taken and drawn after the No: the program went on past it.
wait_input_taken || fail "no input taken after No"
check "No keeps running" kill -0 "$pid"
"$work/send-close" "$wid"
wait_rect Yes && click_rect Yes
status=1
if wait_until 30 eval '! kill -0 "$pid" 2>/dev/null'; then wait "$pid" && status=0 || status=$?; fi
check "Yes ends with status 0" [ "$status" = 0 ]

# 6. The system dialog itself: zenity opens in the designs folder with the design's name, and
#    its answer is saved while the program keeps drawing. The install script installs zenity:
#    without it this part fails.
if ! command -v zenity >/dev/null; then
  fail "zenity is not installed (scripts/install-deps.sh installs it)"
else
  home=$(new_home)
  test_answers=
  start_app "$home" "$fixture"
  test_answers="$work/answer"
  keys ctrl+shift+s
  zid=
  # zenity (GTK) starts slowly on a loaded machine: 30 s at most.
  zenity_shown() { zid=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | head -n1 || true); [ -n "$zid" ]; }
  wait_until 30 zenity_shown || true
  if [ -n "$zid" ]; then
    pass "zenity shows the save dialog"
    sleep 0.5
    import -window root "$shots/zenity-save-as.png" 2>/dev/null || fail "screenshot zenity-save-as"
    xdotool windowfocus "$zid" 2>/dev/null || true
    wait_until 30 eval '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$zid" ]' || fail "zenity never had the focus"
    xdotool key Return
    check "zenity's answer is saved" wait_file "$home/Documents/Lapizor/Designs/smallest-square.lpz"
  else
    fail "no zenity window"
  fi
  stop_app
fi

# 7. Every menu in both themes, with and without the optional items.
for theme in ${LAPIZOR_THEMES:-Dark Light}; do
  for options in off on; do
    lines=("S THEME $theme")
    if [ "$options" = on ]; then lines+=("B ENABLE_SIZER_CHART TRUE" "B ENABLE_SPLIT_STRETCH TRUE"); fi
    home=$(new_home "${lines[@]}")
    start_app "$home" "$fixture"
    for title in File Edit View Tools Help; do
      click_rect "$title"
      shot "menu-$title-$theme-$options"
      click_px 1000 700  # outside the items: the menu closes with no pick
    done
    stop_app
  done
done

# 8. A menu's row pressed by its label, at the program's first window size (a pixel a canvas unit)
#    and at the scripts' own (1.28 pixels a unit): the open Edit menu reports each of its ten rows
#    at the window's scale; a press beside the menu closes it with nothing opened; Edit >
#    "Preferences...", its last row, opens the preferences.
window_size() { window_geometry "$wid" shown && echo "${shown_w}x$shown_h"; }
# row_pitch: the canvas units from the top of "Menu row 0" to that of "Menu row 9", over 9.
row_pitch() {
  awk '$5 " " $6 " " $7 == "Menu row 0" { a = $2 } $5 " " $6 " " $7 == "Menu row 9" { b = $2 } END { printf "%.2f\n", (b - a) / 9 }' "$work/rects"
}
edit_rows=("Menu row 0" "Menu row 1" "Menu row 2" "Menu row 3" "Menu row 4" "Menu row 5" "Menu row 6" "Menu row 7" "Menu row 8" "Menu row 9")
for size in "800 600 1 35.84" "1024 768 1.28 28.00"; do
  read -r width height scale pitch <<<"$size"
  home=$(new_home "I WINDOW_WIDTH $width" "I WINDOW_HEIGHT $height")
  start_app "$home" "$fixture"
  same "${width}x$height: the window's size" "$(window_size)" "${width}x$height"
  same "${width}x$height: pixels per canvas unit" "$px_per_unit" "$scale"
  click_rect Edit
  check "${width}x$height: the open Edit menu reports its ten rows" has_rects "${edit_rows[@]}"
  check "${width}x$height: and no more" eval '! has_rect "Menu row 10"'
  same "${width}x$height: its rows' pitch in canvas units" "$(row_pitch)" "$pitch"
  # The pointer over the last row highlights it: the shot shows where a press by its label lands.
  moves=$(events_taken move)
  # shellcheck disable=SC2046 # the centre's two numbers are two arguments
  xdotool mousemove --window "$wid" $(rect_px "Menu row 9")
  wait_events move $((moves + 1)) "the pointer over the Edit menu's last row"
  shot "menu-Edit-row-9-${width}x$height"
  click_at 790 590
  wait_input_taken
  check "${width}x$height: a press beside the menu closes it" eval '! has_rect "Menu row 0"'
  check "${width}x$height: and opens nothing" eval '! has_rect Theme'
  menu_item Edit 9
  check "${width}x$height: Edit > Preferences... by its row's label opens the preferences" wait_rect Theme
  shot "preferences-${width}x$height"
  click_rect Close
  check "${width}x$height: the preferences close" wait_until 30 eval '! has_rect Theme'
  stop_app
done
ls "$shots" | sed 's/^/screenshot: /'

window_test_end "main view tests"
