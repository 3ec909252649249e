#!/usr/bin/env bash
# The mast panel in the real program under a private Xvfb (1024 x 768 window, UI scale 1: one
# pixel is 1.28 canvas units), driven by xdotool: a tangent ratio applied, a tier cut at a typed
# angle and a dragged depth (then CUT again with nothing previewed), each checked in the saved
# .lpz; a re-cut ended by CANCEL; screenshots of every mode of the panel (in $LAPIZOR_SHOTS, default a temporary folder).
# File dialogs answer through LAPIZOR_TEST_DIALOG_ANSWER; the panel reports its buttons through
# LAPIZOR_TEST_RECTS.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# The helpers of the window scripts: the two runs, fail/pass/check, new_home, start_app, clicks,
# keys, shots, lpz_tiers.
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

# Tier angles (two decimals) with their facet counts, by angle.
tiers() { lpz_tiers --sorted "$1" '{angle:.2f}/{facets}'; }
has_tier() { tiers "$1" | tr ' ' '\n' | awk -F/ -v lo="$2" -v hi="$3" '$1 >= lo && $1 <= hi { found = 1 } END { exit !found }'; }

# 1. Scale Z: the pavilion's tangent doubled.
home=$(new_home)
start_app "$home" "$fixture"
click_px 400 400  # the window takes the keys
answer "$out/a"
save_keys "$out/a.lpz"
check "Ctrl+S writes a.lpz" test -f "$out/a.lpz"
read_tiers=$(tiers "$out/a.lpz")
check "a.lpz as read: $read_tiers" [ "$read_tiers" = "10.00/4 20.00/4 90.00/4 142.00/4" ]
shot mode0
keys ctrl+t
check "Ctrl+T shows APPLY" wait_rect APPLY
shot mode1
drag_at 712.75 324.96 712.75 232.46
shot mode1-dragged
click_rect APPLY
save_keys "$out/a.lpz"
scaled=$(tiers "$out/a.lpz")
check "tangent applied: $scaled" has_tier "$out/a.lpz" 121.6 123.6
check "crown and girdle unchanged: $scaled" [ "$(echo "$scaled" | tr ' ' '\n' | grep -cE '^(10.00|20.00|90.00)/4$')" = 3 ]

# 2. The tool modes of the Edit menu, each left with CANCEL.
menu_item Edit 2
check "rotate by index shows APPLY" wait_rect APPLY
shot mode2
click_rect "Split P - C"
shot mode2-split-locked
drag_at 768.25 306.1 768.25 230
shot mode2-split-locked-moved
click_rect CANCEL
menu_item Edit 4
check "resize girdle shows APPLY" wait_rect APPLY
shot mode3
click_rect CANCEL
menu_item Edit 6
check "scale X-Y shows APPLY" wait_rect APPLY
shot mode5
click_rect CANCEL
save_keys "$out/a.lpz"
check "the CANCELs changed nothing" [ "$(tiers "$out/a.lpz")" = "$scaled" ]
# 3. A tier at a typed angle and a dragged depth; a second CUT changes nothing.
click_rect "angle field"
type_text 50
keys Return
drag_at 768.25 129.2 768.25 396.2
shot mode0-depth
click_rect CUT
save_keys "$out/a.lpz"
cut=$(tiers "$out/a.lpz")
check "one tier more: $cut" [ "$(echo "$cut" | wc -w)" = 5 ]
check "the new tier at 130 degrees: $cut" has_tier "$out/a.lpz" 129.995 130.005
check "the girdle kept: $cut" grep -q "90.00/4" <<<"$cut"
click_rect CUT
save_keys "$out/a.lpz"
check "a second CUT changes nothing" [ "$(tiers "$out/a.lpz")" = "$cut" ]

# 4. "jump" then "+meet": one meetpoint centres the angle slider and hides the depth.
drag_at 768.25 129.2 768.25 200
click_rect jump
click_rect +meet
check "the meetpoint hides jump" wait_until 30 eval '[ -z "$(rect_px jump)" ]'
shot mode0-meetpoint
click_rect RESET
check "RESET brings the depth back" wait_rect jump

stop_app

home=$(new_home "B ENABLE_SPLIT_STRETCH TRUE" "S THEME Light")
start_app "$home" "$fixture"
shot mode0-light

# 5. A tier re-cut from the list ends with CANCEL at the depth the tier had: the tier comes back.
click_at 78 207.8   # the row of tier "b" (10 degrees)
wait_still Instructions || fail "the tier-button panel never came to rest"
click_at 50 541.4   # "Edit Tier"
check "a re-cut reads CANCEL" wait_rect CANCEL
check "the mast is in cut mode" wait_rect CUT
shot mode0-recut
click_rect CANCEL
answer "$out/b"
save_keys "$out/b.lpz"
check "CANCEL of the re-cut restores the tiers: $(tiers "$out/b.lpz" 2>&1)" \
  [ "$(tiers "$out/b.lpz")" = "10.00/4 20.00/4 90.00/4 142.00/4" ]
menu_item Edit 8
check "split and stretch shows APPLY" wait_rect APPLY
drag_at 740.5 310 740.5 250
shot mode6-light
click_rect CANCEL
stop_app

ls "$shots" | sed 's/^/screenshot: /'
window_test_end "mast tests"
