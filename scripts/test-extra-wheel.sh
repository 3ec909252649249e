#!/usr/bin/env bash
# The index wheel and the index gear dialog in the real program under a private Xvfb (1024 x 768
# window, UI scale 1: one pixel is 1.28 canvas units), driven by xdotool: typed rollers, a wheel
# notch, Arbitrary mode with a typed list cut as a tier, gear 77 with "Round to nearest index", then Ctrl+Z,
# each saved and read back from the .lpz (its `index` element and the facets' index angles) by
# Python's own XML parser. The program reports where its controls are through LAPIZOR_TEST_RECTS.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}

# The helpers of the window scripts: the two runs, fail/pass/check, new_home, start_app, clicks,
# keys, shots, lpz_tiers.
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

typed() { type_text "$1"; }
# rect_box LABEL: a labelled rectangle's corners in canvas units, rounded down ("x1 y1 x2 y2").
rect_box() {
  awk -v l="$1" '{ s = $5; for (i = 6; i <= NF; i++) s = s " " $i } s == l { printf "%d %d %d %d\n", $1, $2, $3, $4; exit }' "$work/rects"
}

home=$(new_home)
start_app "$home" "$fixture" || exit 1

# The saved file's gear, base, symmetry and mirror, then whether every facet sits on a tooth of
# the gear (within 0.01) and the sorted distinct index angles rounded to 0.01.
index_summary() {
  local words on angles
  read -r -a words <<<"$(lpz_tiers "$1" '{index_angles}' '{index[gear]} {index[base]} {index[symmetry]} {index[mirror]}')"
  on=$(printf '%s\n' "${words[@]:4}" | awk -v gear="${words[0]}" '{
    teeth = $1 * gear / 360; d = teeth - int(teeth + 0.5); if (d < 0) d = -d; if (d >= 0.01) off = 1
  } END { print off ? "off" : "on" }')
  angles=$(printf '%s\n' "${words[@]:4}" | awk '{ printf "%.2f\n", $1 }' | sort -n -u | tr '\n' ' ')
  echo "${words[*]:0:4} $on ${angles% }"
}
field() { index_summary "$1" | cut -d' ' -f"$2"; }

saved="$out/wheel.lpz"

shot wheel-opened
answer "$out/wheel"
save_keys "$saved" ctrl+shift+s
check "Save As writes wheel.lpz" test -f "$saved"
original=$(index_summary "$saved")
echo "as opened: $original"

# 1. Typed rollers: start 5, symmetry 4, mirror 2.
click_rect "Start index"; typed 5; keys Return
click_rect "Symmetry"; typed 4; keys Return
click_rect "Mirror"; typed 2; keys Return
shot wheel-typed
save_keys "$saved"
check "typed rollers saved: $(index_summary "$saved" | cut -d' ' -f1-4)" \
  [ "$(index_summary "$saved" | cut -d' ' -f1-4)" = "96 5 4 2" ]

# 2. A wheel notch away from the user over the start roller: one tooth on.
# shellcheck disable=SC2046
wheel_px $(rect_px "Start index") 4
save_keys "$saved"
check "the notch gives start 6: $(field "$saved" 2)" [ "$(field "$saved" 2)" = 6 ]

# 3. A typed symmetry out of range beeps and is held at the largest choice.
click_rect "Symmetry"; typed 99; keys Return
check "the beep is logged" wait_line "$home/stderr" '^beep$'
save_keys "$saved"
check "symmetry 99 held at 48: $(field "$saved" 3)" [ "$(field "$saved" 3)" = 48 ]
click_rect "Symmetry"; typed 8; keys Return

# 4. Arbitrary mode: the hint, then a typed list normalised when editing ends.
click_rect "Mode"
shot mode-menu
# The menu's rows lie under the button: "Symmetrical", then "Arbitrary".
read -r x1 _ _ y2 < <(rect_box Mode)
click_at $((x1 + 40)) $((y2 + 42))
shot arbitrary-hint
click_px 500 61
typed "3-1-3-100"
keys Tab
shot arbitrary-list
# The list is kept as 3-1-4 (the repeat dropped, 100 past the gear's 96 teeth is 4): a girdle tier
# (90 degrees) three jumps deep cuts facets at those teeth, 3.75, 11.25 and 15 degrees; Ctrl+Z
# takes it out again.
click_rect "angle field"; typed 90; keys Return
for _ in 1 2 3; do click_rect jump; done
shot arbitrary-cut
click_rect CUT
save_keys "$saved"
cut_tier=$(lpz_tiers "$saved" '{index_angles}' | tr ' ' '\n' | awk '{ printf "%.2f\n", $1 }' | { grep -xE "3.75|11.25|15.00" || true; } | sort -n | tr '\n' ' ')
same "the list 3-1-4 is cut" "${cut_tier% }" "3.75 11.25 15.00"
keys ctrl+z

# 5. Gear 77 with "Round to nearest index".
click_rect "Index gear"
check "the gear dialog opens" wait_rect "New index gear"
click_rect "New index gear"
shot gear-list
# Rows one row unit (20) high from the box's top: "77" is the fourth.
read -r x1 y1 _ _ < <(rect_box "New index gear")
click_at $((x1 + 40)) $((y1 + 70))
check "the remap choice shows" wait_rect "Round to nearest index"
click_rect "Round to nearest index"
shot gear-77-round
click_rect OK
shot gear-77-applied
save_keys "$saved"
rounded=$(index_summary "$saved")
echo "gear 77, rounded: $rounded"
check "gear 77 saved with every facet on a tooth" [ "$(echo "$rounded" | cut -d' ' -f1,5)" = "77 on" ]
check "the wheel follows the new gear: start 77, symmetry 8, mirror 0" \
  [ "$(echo "$rounded" | cut -d' ' -f2-4)" = "0 8 0" ]

# 6. Ctrl+Z brings back the 96 gear and the facets as they were.
keys ctrl+z
shot undone
save_keys "$saved"
undone=$(index_summary "$saved")
check "undo: $undone" [ "$(echo "$undone" | cut -d' ' -f1,5-)" = "$(echo "$original" | cut -d' ' -f1,5-)" ]

stop_app
ls "$shots" | sed 's/^/screenshot: /'
window_test_end "index wheel tests"
