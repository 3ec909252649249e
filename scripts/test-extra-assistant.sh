#!/usr/bin/env bash
# The cutting assistant and the notes editor in the real program under a private Xvfb, driven by
# real clicks and keys on smallest-square.asc: the notes' fields set and saved into the .lpz
# `info` and AUTHOR_NAME into the settings; the assistant's current facet in the accent, Begin
# taking it away, and a crown row dragged above the other swapping the crown tiers in the saved
# file. Screenshots of both dialogs in both themes. Window 1024 x 768 at UI scale 1: a canvas
# unit is 1.28 pixels.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}

# The helpers of the window scripts: the two runs, fail/pass/check/same, new_home, start_app,
# clicks, keys, shots, canvas_pixel, lpz_tiers.
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

# A design left modified asks before quitting: after a grace period the program is killed.
quit_app() {
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
trap 'if [ -n "$pid" ]; then quit_app; fi' EXIT

# save HOME: Ctrl+S (also under a dialog); the first save of the .asc goes to Save As, answered
# with HOME/current.lpz, later ones rewrite that file. The keys are taken when keys returns; the
# file may take longer on a loaded machine.
save() {
  answer "$1/current.lpz"
  rm -f "$1/current.lpz"
  keys ctrl+s
  # The file is put in place whole (written beside it, then renamed).
  wait_until 180 test -s "$1/current.lpz" || true
}

# saved HOME WHAT: "tiers" (rounded angles in file order) or an attribute of the saved `info`.
saved() {
  if [ "$2" = tiers ]; then
    lpz_tiers "$1/current.lpz" '{angle:.0f}'
  else
    lpz_tiers "$1/current.lpz" '' "{info[$2]}"
  fi
}

# type_into LABEL TEXT: one press focuses the field with all of its text selected; the typed
# text replaces it and Enter ends the edit.
type_into() {
  click_rect "$1" || return 0
  type_text "$2"
  keys Return
}

for theme in ${LAPIZOR_THEMES:-Dark Light}; do
  home=$(new_home "S THEME $theme")
  start_app "$home" "$fixture" || continue

  # ---- Info / Comments (Edit menu) ----
  menu_item Edit 8
  shot "notes-open-$theme"
  wait_rect "Notes header 1" && pass "$theme: opens in Header 1" || fail "$theme: not in Header 1 mode"
  click_rect "Notes mode"
  click_at 156 199 # "Author/Date", the drop-down's first row over the box
  type_into "Notes author" "Ann Cutter"
  type_into "Notes date" "Dec 2026"
  type_into "Notes size min" "5.4"
  type_into "Notes size max" "7.5"
  click_rect "Notes shape"
  click_at 249 356 # "Oval", the drop-down's third row from the box's top
  footer=$(printf 'f%.0s' $(seq 1 300))
  type_into "Notes footer 1" "$footer"
  shot "notes-filled-$theme"
  click_rect "Set"
  save "$home"
  same "$theme: author" "$(saved "$home" author)" "Ann Cutter"
  same "$theme: date" "$(saved "$home" date)" "Dec 2026"
  same "$theme: no header1 beside them" "$(saved "$home" header1)" ""
  same "$theme: sizes" "$(saved "$home" size_min) $(saved "$home" size_max)" "5 8"
  same "$theme: shape" "$(saved "$home" shape)" "Oval"
  same "$theme: footer cut to 255" "$(saved "$home" footer1)" "$(printf 'f%.0s' $(seq 1 255))"
  grep -q '^S AUTHOR_NAME Ann Cutter$' "$home/Documents/Lapizor/config" && pass "$theme: AUTHOR_NAME" \
    || fail "$theme: config: $(grep AUTHOR "$home/Documents/Lapizor/config")"

  # ---- Cutting Assistant (Tools menu) ----
  menu_item Tools 4
  wait_rect "Next Facet" || fail "$theme: the assistant did not open"
  wait_drawn || true
  shot "assistant-begin-$theme"
  begin=$(canvas_pixel 167 120)
  click_rect "Next Facet"
  shot "assistant-first-facet-$theme"
  facet=$(canvas_pixel 167 120)
  [ "$facet" != "$begin" ] && pass "$theme: the current facet is drawn in the accent ($facet)" \
    || fail "$theme: the preview did not change at the first facet ($begin)"
  click_rect "Begin"
  same "$theme: Begin takes the accent away" "$(canvas_pixel 167 120)" "$begin"
  same "$theme: tiers before" "$(saved "$home" tiers)" "90 142 20 10"
  from=$(awk '$5 " " $6 " " $7 == "Step row 3" { print $1 + 4, ($2 + $4) / 2 }' "$work/rects")
  to=$(awk '$5 " " $6 " " $7 == "Step row 2" { print $1 + 4, $2 }' "$work/rects")
  if [ -n "$from" ] && [ -n "$to" ]; then
    # shellcheck disable=SC2086
    drag_at $from $to
    shot "assistant-dragged-$theme"
    save "$home"
    same "$theme: the crown tiers swapped" "$(saved "$home" tiers)" "90 142 10 20"
  else
    fail "$theme: no step rows in $(tr "\n" ";" <"$work/rects")"
  fi
  quit_app
done

echo "screenshots in $shots"
window_test_end "assistant tests"
