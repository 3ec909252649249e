#!/usr/bin/env bash
# The toolkit's controls in a real window under a private Xvfb, driven by xdotool: every scene of
# the toolkit test program in the Dark and the Light theme is photographed (PNGs in
# $TOOLKIT_SHOTS, default <build>/toolkit-shots), and clicks, drags and pixels are checked against
# what the program prints. Canvas units to window pixels: x 1.28.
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

# start SCENE THEME: runs the scene; sets pid and wid (the window, 10 s at most).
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
  sleep 0.5
}

stop() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

shot() { import -window "$wid" "$shots/$1.png"; }

# rgb X Y: "r,g,b" of a window pixel.
rgb() {
  import -window "$wid" "$work/pixel.png" 2>/dev/null
  convert "$work/pixel.png" -crop "1x1+$1+$2" -format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]' info:
}

# near A B: colours within 2 on every channel.
near() {
  local IFS=,
  read -r r1 g1 b1 <<<"$1"
  read -r r2 g2 b2 <<<"$2"
  for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
    [ "${d#-}" -le 2 ] || return 1
  done
}

drag() { # drag X1 Y1 X2 Y2: press, move in steps, release
  xdotool mousemove --window "$wid" "$1" "$2" mousedown 1
  sleep 0.1
  for step in 1 2 3 4; do
    xdotool mousemove --window "$wid" $(($1 + ($3 - $1) * step / 4)) $(($2 + ($4 - $2) * step / 4))
    sleep 0.05
  done
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
}

said() { grep -qxF "$1" "$out"; }

for theme in dark light; do
  # Every scene photographed as it opens.
  for scene in $("$program" --list | awk '{print $1}'); do
    start "$scene" "$theme" || continue
    shot "$scene-$theme"
    stop
  done

  # Kind 1: "Yes" prints 1 and the dialog is gone.
  if start message-yes-no "$theme"; then
    bar=$(rgb 512 395)
    xdotool mousemove --window "$wid" 468 427 click 1
    sleep 0.4
    shot "message-yes-no-after-$theme"
    said "message result 1" && pass "$theme: Yes gives 1" || fail "$theme: Yes printed $(cat "$out")"
    [ "$(rgb 512 395)" != "$bar" ] && pass "$theme: the dialog is gone" || fail "$theme: the window body is still drawn"
    stop
  fi

  # Kind 2 "Delete?": slid home it closes with 1; let go short of the end it stays open.
  if start message-latch "$theme"; then
    drag 423 417 605 417
    said "message result 1" && pass "$theme: latch slid home" || fail "$theme: latch home printed $(cat "$out")"
    stop
  fi
  if start message-latch "$theme"; then
    bar=$(rgb 512 340)
    drag 423 417 596 417
    shot "message-latch-short-$theme"
    grep -q "message result" "$out" && fail "$theme: a short slide closed the dialog" || pass "$theme: a short slide stays open"
    [ "$(rgb 512 340)" = "$bar" ] && pass "$theme: still drawn" || fail "$theme: the latch dialog vanished"
    stop
  fi

  # Progress at 0.5: the fill ends between x 473 and 476; "Cancel" cancels the job and closes.
  if start progress "$theme"; then
    accent=$(sed -n 's/^palette 6 //p' "$out")
    panel=$(sed -n 's/^palette 1 //p' "$out")
    near "$(rgb 473 407)" "$accent" && pass "$theme: filled at 473" || fail "$theme: pixel 473,407 is $(rgb 473 407), accent $accent"
    near "$(rgb 476 407)" "$panel" && pass "$theme: empty at 476" || fail "$theme: pixel 476,407 is $(rgb 476 407), panel $panel"
    xdotool mousemove --window "$wid" 790 407 click 1
    sleep 0.4
    said "job cancel" && said "progress closed" && pass "$theme: Cancel" || fail "$theme: Cancel printed $(cat "$out")"
    stop
  fi

  # The menu: a hovered row, then a press on "Open..." picks it.
  if start menu "$theme"; then
    xdotool mousemove --window "$wid" 180 172
    sleep 0.3
    shot "menu-hovered-$theme"
    xdotool mousemove --window "$wid" 180 100 click 1
    sleep 0.3
    said "menu selected 1 id 101" && pass "$theme: menu pick" || fail "$theme: menu printed $(cat "$out")"
    stop
  fi

  # The precision slider at 0: dragged from the bottom to the middle it reports 45.
  if start precision "$theme"; then
    drag 512 512 512 384
    shot "precision-dragged-$theme"
    [ "$(grep '^precision ' "$out" | tail -n1)" = "precision changed 45.00" ] && pass "$theme: precision 45" \
      || fail "$theme: precision printed $(grep '^precision' "$out" | tail -n3 | tr '\n' ' ')"
    stop
  fi

  # The checks of other control families, one file each, run with the helpers above.
  for checks in "$here"/scripts/toolkit-checks/*.sh; do
    [ -e "$checks" ] && source "$checks"
  done
done

echo "screenshots in $shots"
if [ "$failures" -ne 0 ]; then
  echo "toolkit tests: $failures failed"
  exit 1
fi
echo "toolkit tests: all passed"
