#!/usr/bin/env bash
# The instructions list in the real program under a private Xvfb, driven by real clicks and keys:
# the heading bands, deleting, dragging, re-cutting and noting a tier of smallest-square.asc, the
# expand button, screenshots in both themes, and the frost slider of ENABLE_FROSTING_SLIDER.
# Saves are answered through LAPIZOR_TEST_DIALOG_ANSWER and read back with Python's XML reader.
# Window 1024 x 768 at UI scale 1: a canvas unit is 1.28 pixels.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# The two runs and wait_window of the window scripts. This script keeps its own fail, pass and
# check (NAME GOT EXPECTED), which count passes too, and its own home folders and clicks.
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"

if [ "${1:-}" != "--under-display" ]; then
  build_target lapizor
  new_work_dir
  rerun_under_display "$work" "${2:-}"
  exit $?
fi

work=$2
shots=${3:-$work/shots}
mkdir -p "$shots"
program="$build/bin/lapizor"
design="$here/../shared/fixtures/gemcad/smallest-square.asc"
[ -f "$design" ] || design="$here/tests/files/samples/smallest-square.asc"
passes=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; passes=$((passes + 1)); }
check() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: got '$2', expected '$3'"; fi; }

# new_home THEME [SETTING_LINE]: a home folder with RootPath set and a 1024 x 768 window at UI
# scale 1, and the further settings line when given.
new_home() {
  local home
  home=$(mktemp -d -p "$work")
  mkdir -p "$home/.config/Morvantic/Lapizor" "$home/Documents/Lapizor"
  printf 'S RootPath %s/Documents/\n' "$home" >"$home/.config/Morvantic/Lapizor/registry"
  printf 'I WINDOW_WIDTH 1024\nI WINDOW_HEIGHT 768\nF UI_SCALE 1\nS THEME %s\n' "$1" >"$home/Documents/Lapizor/config"
  [ -z "${2:-}" ] || printf '%s\n' "$2" >>"$home/Documents/Lapizor/config"
  echo "$home"
}

start_app() {
  local home=$1
  shift
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" LAPIZOR_UNATTENDED=1 LAPIZOR_NO_UPDATE_CHECK=1 \
    LAPIZOR_TEST_DIALOG_ANSWER="$home/answer" LAPIZOR_TEST_RECTS="$home/rects" \
    "$program" "$@" >"$home/stdout" 2>"$home/stderr" &
  pid=$!
}

stop_app() { kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }

# Canvas units to window pixels.
px() { python3 -c "print(round($1 * 1.28))"; }
click() { xdotool mousemove --window "$wid" "$(px "$1")" "$(px "$2")" click 1; sleep 0.3; }
drag() {
  xdotool mousemove --window "$wid" "$(px "$1")" "$(px "$2")" mousedown 1
  sleep 0.2
  local steps=8 i
  for i in $(seq 1 $steps); do
    xdotool mousemove --window "$wid" "$(px "$1 + ($3 - $1) * $i / $steps")" "$(px "$2 + ($4 - $2) * $i / $steps")"
    sleep 0.05
  done
  xdotool mouseup 1
  sleep 0.3
}
key() { xdotool key --window "$wid" "$@"; sleep 0.4; }

pixel() {
  import -window "$wid" "$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -crop "1x1+$(px "$1")+$(px "$2")" \
    -format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]' info:
}
shot() { import -window "$wid" "$shots/$1.png" 2>/dev/null; }

# save HOME: Ctrl+S; the first save of the .asc goes to Save As, answered with HOME/current.lpz,
# and later ones rewrite that file. Prints the saved tiers as "angle:instructions" in file order,
# angles rounded.
save() {
  echo "$1/current.lpz" >"$1/answer"
  rm -f "$1/current.lpz"
  key ctrl+s
  for _ in $(seq 1 30); do [ -s "$1/current.lpz" ] && break; sleep 0.1; done
  python3 - "$1/current.lpz" <<'PY'
import sys, xml.etree.ElementTree as ET
try:
    root = ET.parse(sys.argv[1]).getroot()
except Exception as e:
    print("unreadable"); sys.exit(0)
print(" ".join("%d:%s" % (round(float(t.get("angle"))), t.get("instructions") or "") for t in root.iter("tier")))
PY
}

for theme in Dark Light; do
  home=$(new_home "$theme")
  start_app "$home" "$design"
  if ! wid=$(wait_window '^Lapizor'); then
    fail "$theme: no window (stderr: $(cat "$home/stderr"))"
    continue
  fi
  sleep 1
  shot "list-$theme"
  check "$theme: read as" "$(save "$home")" "90: 142: 20: 10:"

  # The Crown band turns to the accent, the Pavilion band to the plain colour.
  pavilion_before=$(pixel 300 121)
  crown_before=$(pixel 300 174)
  click 100 170
  shot "crown-side-$theme"
  check "$theme: the Crown band takes the Pavilion band's colour" "$(pixel 300 174)" "$pavilion_before"
  check "$theme: the Pavilion band takes the Crown band's colour" "$(pixel 300 121)" "$crown_before"
  click 100 120

  # Delete the first crown row.
  click 100 192.5
  shot "selected-$theme"
  click 50.5 579
  check "$theme: delete" "$(save "$home")" "90: 142: 10:"

  # Drag the first row below the second: the two pavilion-side tiers change places.
  drag 100 139.5 100 176
  check "$theme: drag" "$(save "$home")" "142: 90: 10:"
  key ctrl+z
  key ctrl+z
  check "$theme: two undos" "$(save "$home")" "90: 142: 20: 10:"

  # A note for the first crown tier, typed into its field and ended with Enter.
  click 100 192.5
  sleep 0.3
  shot "note-field-$theme"
  note=$(sed -n 's/^\([0-9.]*\) \([0-9.]*\) \([0-9.]*\) \([0-9.]*\) Note$/\1 \2 \3 \4/p' "$home/rects" | head -n1)
  if [ -n "$note" ]; then
    set -- $note
    click "$(python3 -c "print(($1 + $3) / 2)")" "$(python3 -c "print(($2 + $4) / 2)")"
    click "$(python3 -c "print(($1 + $3) / 2)")" "$(python3 -c "print(($2 + $4) / 2)")"
    xdotool type --window "$wid" --delay 30 "polish last"
    key Return
    shot "note-$theme"
    check "$theme: note saved" "$(save "$home")" "90: 142: 20:polish last 10:"
    click 100 192.5  # the selected row again: deselected
  else
    fail "$theme: no Note rectangle in the dump: $(tr "\n" ";" <"$home/rects")"
  fi

  # Re-cut a crown tier, then Escape.
  click 100 192.5
  click 50.5 545
  shot "recut-$theme"
  check "$theme: Edit Tier takes the tier out" "$(save "$home")" "90: 142: 10:"
  key Escape
  check "$theme: Escape gives it back" "$(save "$home")" "90: 142: 20:polish last 10:"

  # The expand button draws the list up to x 681: the row area's colour reaches x 670, not 690.
  # (The re-cut's preview stays while no mast panel resets it: rows cannot be selected now.)
  area=$(pixel 300 450)
  outside=$(pixel 600 450)
  click 360 92
  sleep 0.5
  shot "expanded-$theme"
  check "$theme: the expanded list covers x 670" "$(pixel 670 450)" "$area"
  [ "$outside" != "$area" ] && pass "$theme: x 600 lay outside the list before" || fail "$theme: x 600 was inside the list"
  [ "$(pixel 690 450)" != "$area" ] && pass "$theme: the list ends before x 690" || fail "$theme: the list reaches x 690"
  stop_app
done

# frostings HOME: Ctrl+S as save does, then each saved tier as "angle:frostings" (its facets'
# distinct frostings, two decimals, joined by "/").
frostings() {
  save "$1" >/dev/null
  python3 - "$1/current.lpz" <<'PY'
import sys, xml.etree.ElementTree as ET
try:
    root = ET.parse(sys.argv[1]).getroot()
except Exception as e:
    print("unreadable"); sys.exit(0)
tiers = []
for t in root.iter("tier"):
    values = sorted({"%.2f" % float(f.get("frosting") or 0) for f in t.iter("facet")})
    tiers.append("%d:%s" % (round(float(t.get("angle"))), "/".join(values)))
print(" ".join(tiers))
PY
}

# With ENABLE_FROSTING_SLIDER a slider stands over the seventh button (x 190..283, y 562..596):
# its track runs over x 194..239 on y 569..589, the number field to its right.
home=$(new_home Dark "B ENABLE_FROSTING_SLIDER TRUE")
start_app "$home" "$design"
if wid=$(wait_window '^Lapizor'); then
  sleep 1
  click 100 192.5 # the first crown row, the 20° tier
  sleep 0.3
  click 205.25 579 # a quarter along the track
  shot "frost-quarter"
  check "frost slider: a quarter" "$(frostings "$home")" "90:0.00 142:0.00 20:0.25 10:0.00"
  drag 200 579 300 579 # past the track's right end
  shot "frost-full"
  check "frost slider: past the end" "$(frostings "$home")" "90:0.00 142:0.00 20:1.00 10:0.00"
  click 100 192.5 # deselected: the panel and the slider slide away
  sleep 0.5
  shot "frost-away"
  stop_app
else
  fail "frost slider: no window (stderr: $(cat "$home/stderr"))"
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
