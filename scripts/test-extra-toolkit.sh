#!/usr/bin/env bash
# Toolkit scenes in a real window under a private Xvfb, driven with xdotool: the property rows
# (drop-downs, check boxes, radio rows, slider) and the colour rows (picker, hue bar), in the Dark
# and the Light theme. Clicks are checked against what the program prints and against pixels;
# the screenshots are kept in $LAPIZOR_SHOTS (default <build>/toolkit-shots) for looking at.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}

if [ "${1:-}" != "--under-display" ]; then
  cmake -S "$here" -B "$build" >/dev/null
  cmake --build "$build" --target lapizor_toolkit -j4 >/dev/null
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  env -u DISPLAY bash "$here/scripts/with-display.sh" bash "$0" --under-display "$work"
  exit $?
fi

work=$2
program="$build/bin/lapizor_toolkit"
shots=${LAPIZOR_SHOTS:-$build/toolkit-shots}
mkdir -p "$shots"
failures=0
pid=
wid=

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# start SCENE THEME: a fresh program showing the scene; sets pid and wid.
start() {
  local home
  home=$(mktemp -d -p "$work")
  : >"$work/out"
  local flag=
  [ "$2" = light ] && flag=--light
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    "$program" "$1" $flag >"$work/out" 2>"$work/err" &
  pid=$!
  wid=
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name '^Lapizor toolkit$' 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { fail "no window for $1 $2: $(cat "$work/err")"; return 1; }
  sleep 0.5
}

stop() {
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { fail "no end after SIGTERM"; kill -KILL "$pid"; }
  wait "$pid" 2>/dev/null || true
  # The next window must not be confused with this one.
  for _ in $(seq 1 50); do xdotool search --name '^Lapizor toolkit$' >/dev/null 2>&1 || break; sleep 0.1; done
}

click() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.1
  xdotool click 1
  sleep 0.3
}

shot() { import -window "$wid" "$shots/$1.png"; }

# pixel X Y: "r g b" of a client pixel.
pixel() {
  import -window "$wid" "$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -crop "1x1+$1+$2" -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}

near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }

for theme in dark light; do
  # The drop-down of 5: opened over the panel, then row 2 chosen.
  if start panel $theme; then
    shot "panel-$theme"
    click 128 166
    shot "panel-open-$theme"
    click 128 218
    grep -qx 'short selection 2' "$work/out" && pass "drop-down of 5 picks row 2 ($theme)" \
      || fail "drop-down of 5 ($theme) printed: $(cat "$work/out")"
    # The drop-down of 40: it scrolls; two wheel steps towards the user, then a look.
    click 128 380
    xdotool click 5; sleep 0.1; xdotool click 5; sleep 0.5
    shot "panel-scroll-$theme"
    click 900 700
    grep -qx 'long selection 0' "$work/out" && pass "a press outside reports and closes ($theme)" \
      || fail "press outside ($theme) printed: $(cat "$work/out")"
    # The radio rows: the third one, then the check box.
    click 100 313
    click 100 200
    grep -qx 'check System 1' "$work/out" && grep -qx 'check Show the girdle 1' "$work/out" \
      && pass "radio and check box ($theme)" || fail "rows ($theme) printed: $(cat "$work/out")"
    shot "panel-checked-$theme"
    stop
  fi

  # The picker's mode column: RGB, with the fields of (1, 0.5, 0).
  if start colour $theme; then
    shot "colour-$theme"
    px=$(pixel 142 141)
    set -- $px
    near "$1" 0 10 && near "$2" 255 10 && near "$3" 0 10 && pass "hue bar green at 142,141 ($theme)" \
      || fail "hue bar pixel 142,141 is $px ($theme)"
    click 15 64
    grep -qx 'fields 255 128 0' "$work/out" && pass "RGB fields ($theme)" || fail "RGB ($theme) printed: $(cat "$work/out")"
    shot "colour-rgb-$theme"
    stop
  fi

  # Bar 1 clicked half way: hue 180.
  if start colour $theme; then
    click 179 38
    # The clarity track (14..266 by 160..180 units) at its middle: 75.
    click 179 218
    clarity=$(sed -n 's/^clarity \([0-9.]*\)$/\1/p' "$work/out" | tail -n1)
    [ -n "$clarity" ] && near "$clarity" 75 0.5 && pass "clarity $clarity at the middle ($theme)" \
      || fail "clarity ($theme) printed: $(cat "$work/out")"
    hue=$(sed -n 's/^picker hue \([0-9.]*\) .*/\1/p' "$work/out" | tail -n1)
    [ -n "$hue" ] && near "$hue" 180 0.5 && pass "bar 1 gives hue $hue ($theme)" \
      || fail "bar 1 ($theme) printed: $(cat "$work/out")"
    shot "colour-hue180-$theme"
    stop
  fi
done

echo "screenshots in $shots"
if [ "$failures" -ne 0 ]; then
  echo "toolkit tests: $failures failed"
  exit 1
fi
echo "toolkit tests: all passed"
