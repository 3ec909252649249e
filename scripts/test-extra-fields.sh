#!/usr/bin/env bash
# The text and number fields, the number pad and the on-screen keyboard in the toolkit test
# program under a private Xvfb, driven by real xdotool clicks and keys; PNGs of each scene in the
# Dark and the Light theme go to $TOOLKIT_SHOTS (default <build>/toolkit-shots). Canvas units to
# window pixels: x 1.28.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}

if [ "${1:-}" != "--under-display" ]; then
  cmake -S "$here" -B "$build" >/dev/null
  cmake --build "$build" --target lapizor-toolkit -j4 >/dev/null
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  env -u DISPLAY bash "$here/scripts/with-display.sh" bash "$0" --under-display "$work"
  exit $?
fi

work=$2
program="$build/bin/lapizor-toolkit"
shots=${TOOLKIT_SHOTS:-$build/toolkit-shots}
mkdir -p "$shots"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
failures=0
pid=
wid=
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# start SCENE THEME: runs the scene; sets pid, wid (the window, 10 s at most) and out.
start() {
  out="$work/$1-$2.out"
  "$program" "$1" "$2" >"$out" 2>"$work/$1-$2.err" &
  pid=$!
  wid=
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name "^Lapizor toolkit: $1\$" 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { fail "$1 $2: no window ($(cat "$work/$1-$2.err"))"; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.5
}

stop() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

shot() { import -window "$wid" "$shots/$1.png"; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.3; }
keys() { xdotool key --delay 60 "$@"; sleep 0.3; }
typed() { xdotool type --delay 60 "$1"; sleep 0.3; }
said() { grep -qxF "$1" "$out"; }

for theme in dark light; do
  for scene in fields field-selection numpad keyboard keyboard-small; do
    start "$scene" "$theme" || continue
    shot "$scene-$theme"
    stop
  done

  # Typing, then copy from one field and paste into the other.
  if start fields "$theme"; then
    click 768 173          # text1
    typed hello
    shot "fields-typed-$theme"
    click 768 250          # text2: text1 ends
    said "text1 = hello" && pass "$theme: typed into text1" || fail "$theme: text1 printed $(cat "$out")"
    click 768 173          # back: all selected
    keys ctrl+c
    click 768 250
    keys ctrl+v
    keys Return
    said "text2 = hello" && pass "$theme: copied and pasted" || fail "$theme: text2 printed $(cat "$out")"
    click 672 326          # the number field
    typed 12.5
    keys Return
    said "number = 12.5" && pass "$theme: the number field reads 12.5" || fail "$theme: number printed $(cat "$out")"
    stop
  fi

  # The pad: "7", "." and "5" on its keys, then Enter.
  if start numpad "$theme"; then
    click 429 332          # "7" at canvas (335, 259.25)
    click 595 541          # "." at (465, 422.75)
    click 512 402          # "5" at (400, 313.75)
    shot "numpad-typed-$theme"
    keys Return
    said "number = 7.5" && pass "$theme: the pad typed 7.5" || fail "$theme: the pad printed $(cat "$out")"
    stop
  fi

  # The full-screen keyboard: "H", "I", "Done".
  if start keyboard "$theme"; then
    click 604 387
    click 744 299
    shot "keyboard-typed-$theme"
    click 922 568
    said 'keyboard "Hi" entered' && pass "$theme: the keyboard gave Hi" || fail "$theme: keyboard printed $(cat "$out")"
    stop
  fi

  # The small dialog: typing replaces the selected text; the first Enter ends the field's editing,
  # the second closes; the limit of 16 holds.
  if start keyboard-small "$theme"; then
    typed "Sapphires of Ceylon"
    shot "keyboard-small-typed-$theme"
    keys Return
    keys Return
    said 'keyboard "Sapphires of Cey" entered' && pass "$theme: the small dialog keeps 16" ||
      fail "$theme: the small dialog printed $(cat "$out")"
    stop
  fi
done

echo "screenshots in $shots"
[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all field checks passed"
