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

if [ "${1:-}" != "--under-display" ]; then
  cmake -S "$here" -B "$build" >/dev/null
  cmake --build "$build" --target lapizor -j4 >/dev/null
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  env -u DISPLAY bash "$here/scripts/with-display.sh" bash "$0" --under-display "$work" "${2:-}"
  exit $?
fi

work=$2
shots=${3:-$work/shots}
mkdir -p "$shots"
program="$build/bin/lapizor"
design="$here/../shared/fixtures/gemcad/smallest-square.asc"
[ -f "$design" ] || design="$here/tests/files/samples/smallest-square.asc"
source "$here/scripts/window-test-helpers.sh"

# save HOME: Ctrl+S (also under a dialog); the first save of the .asc goes to Save As, answered
# with HOME/current.lpz, later ones rewrite that file.
save() {
  echo "$1/current.lpz" >"$1/answer"
  rm -f "$1/current.lpz"
  key ctrl+s
  for _ in $(seq 1 100); do [ -s "$1/current.lpz" ] && break; sleep 0.1; done
  sleep 0.3
}

# saved HOME WHAT: "tiers" (rounded angles in file order) or an attribute of the saved `info`.
saved() {
  python3 - "$1/current.lpz" "$2" <<'PY'
import sys, xml.etree.ElementTree as ET
try:
    root = ET.parse(sys.argv[1]).getroot()
except Exception:
    print("unreadable"); sys.exit(0)
if sys.argv[2] == "tiers":
    print(" ".join("%d" % round(float(t.get("angle"))) for t in root.iter("tier")))
else:
    info = root.find("info")
    print("" if info is None else info.get(sys.argv[2], ""))
PY
}

# at HOME LABEL: the centre of the rectangle the program reported under that label.
at() {
  awk -v label="$2" '{ l = $5; for (i = 6; i <= NF; i++) l = l " " $i; if (l == label) { print ($1 + $3) / 2, ($2 + $4) / 2; exit } }' "$1/rects"
}
tap() {
  local c
  c=$(at "$1" "$2")
  if [ -z "$c" ]; then fail "no rectangle '$2'"; return 0; fi
  set -- $c
  click "$1" "$2"
}
# type_into HOME LABEL TEXT: one press focuses the field with all of its text selected; the typed
# text replaces it and Enter ends the edit.
type_into() {
  tap "$1" "$2"
  xdotool type --window "$wid" --delay 8 "$3"
  key Return
}

trap 'if [ -n "$pid" ]; then stop_app; fi' EXIT

for theme in ${LAPIZOR_THEMES:-Dark Light}; do
  home=$(new_home "$theme")
  start_app "$home" "$design"
  if ! wid=$(wait_window); then
    fail "$theme: no window (stderr: $(cat "$home/stderr"))"
    continue
  fi
  sleep 1

  # ---- Info / Comments (Edit menu) ----
  click 64 12
  click 113 259
  shot "notes-open-$theme"
  [ -n "$(at "$home" "Notes header 1")" ] && pass "$theme: opens in Header 1" || fail "$theme: not in Header 1 mode"
  tap "$home" "Notes mode"
  click 156 199  # "Author/Date", the drop-down's first row over the box
  type_into "$home" "Notes author" "Ann Cutter"
  type_into "$home" "Notes date" "Dec 2026"
  type_into "$home" "Notes size min" "5.4"
  type_into "$home" "Notes size max" "7.5"
  tap "$home" "Notes shape"
  click 249 356  # "Oval", the third row of the drop-down below the box's top
  footer=$(printf 'f%.0s' $(seq 1 300))
  type_into "$home" "Notes footer 1" "$footer"
  shot "notes-filled-$theme"
  tap "$home" "Set"
  shot "notes-set-$theme"
  save "$home"
  check "$theme: author" "$(saved "$home" author)" "Ann Cutter"
  check "$theme: date" "$(saved "$home" date)" "Dec 2026"
  check "$theme: no header1 beside them" "$(saved "$home" header1)" ""
  check "$theme: sizes" "$(saved "$home" size_min) $(saved "$home" size_max)" "5 8"
  check "$theme: shape" "$(saved "$home" shape)" "Oval"
  check "$theme: footer cut to 255" "$(saved "$home" footer1)" "$(printf 'f%.0s' $(seq 1 255))"
  grep -q '^S AUTHOR_NAME Ann Cutter$' "$home/Documents/Lapizor/config" && pass "$theme: AUTHOR_NAME" \
    || fail "$theme: config: $(grep AUTHOR "$home/Documents/Lapizor/config")"

  # ---- Cutting Assistant (Tools menu) ----
  click 165 12
  click 203 148
  sleep 1
  shot "assistant-begin-$theme"
  begin=$(pixel 167 120)
  tap "$home" "Next Facet"
  shot "assistant-first-facet-$theme"
  facet=$(pixel 167 120)
  [ "$facet" != "$begin" ] && pass "$theme: the current facet is drawn in the accent ($facet)" \
    || fail "$theme: the preview did not change at the first facet ($begin)"
  tap "$home" "Begin"
  check "$theme: Begin takes the accent away" "$(pixel 167 120)" "$begin"
  check "$theme: tiers before" "$(saved "$home" tiers)" "90 142 20 10"
  from=$(at "$home" "Step row 3")
  to=$(at "$home" "Step row 2")
  if [ -n "$from" ] && [ -n "$to" ]; then
    set -- $from $to
    drag "$1" "$2" "$3" "$(python3 -c "print($4 - 8)")"
    shot "assistant-dragged-$theme"
    save "$home"
    check "$theme: the crown tiers swapped" "$(saved "$home" tiers)" "90 142 10 20"
  else
    fail "$theme: no step rows in $(tr "\n" ";" <"$home/rects")"
  fi
  stop_app
done

echo "screenshots in $shots"
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
