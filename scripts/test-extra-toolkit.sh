#!/usr/bin/env bash
# The toolkit's controls in a real window under a private Xvfb, driven by xdotool: every scene of
# the toolkit test program in the Dark and the Light theme is photographed (PNGs in
# $TOOLKIT_SHOTS, default <build>/toolkit-shots), and clicks, drags and pixels are checked against
# what the program prints. Canvas units to window pixels: x 1.28.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}

# The helpers of the window scripts: the two runs, fail/pass/check, wait_window, pixel_at.
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
LAPIZOR_SHOTS=${TOOLKIT_SHOTS:-${LAPIZOR_SHOTS:-$build/toolkit-shots}}
window_test_main lapizor-toolkit "$@"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"

# start SCENE THEME: runs the scene and waits for its window (wid) and its first frame (the
# program's "first frame" line). A start that shows no window fails at once, with the program's
# last lines.
start() {
  out="$work/$1-$2.out"
  "$program" "$1" "$2" >"$out" 2>"$work/$1-$2.err" &
  pid=$!
  if ! wid=$(wait_window "^Lapizor toolkit: $1\$"); then
    fail "$1 $2: no window ($(no_window_report "$work/$1-$2.err"))"
    return 1
  fi
  for _ in $(seq 1 300); do said "first frame" && break; sleep 0.1; done
  sleep 0.5
  # Each scene is photographed as it opens, at its first start in each theme.
  if [ -z "${photographed[$1-$2]:-}" ]; then
    shot "$1-$2"
    photographed[$1-$2]=1
  fi
}
declare -A photographed=()

stop() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# near A B [T]: colours within T (default 2) on every channel.
near() {
  local IFS=, tolerance=${3:-2}
  read -r r1 g1 b1 <<<"$1"
  read -r r2 g2 b2 <<<"$2"
  for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
    [ "${d#-}" -le "$tolerance" ] || return 1
  done
}

# within A B T: numbers within T of each other (false when A is empty).
within() { [ -n "$1" ] && awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }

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
  # Kind 1: "Yes" prints 1 and the dialog is gone.
  if start message-yes-no "$theme"; then
    bar=$(pixel_at 512 395)
    xdotool mousemove --window "$wid" 468 427 click 1
    sleep 0.4
    shot "message-yes-no-after-$theme"
    said "message result 1" && pass "$theme: Yes gives 1" || fail "$theme: Yes printed $(cat "$out")"
    [ "$(pixel_at 512 395)" != "$bar" ] && pass "$theme: the dialog is gone" || fail "$theme: the window body is still drawn"
    stop
  fi

  # Kind 2 "Delete?": slid home it closes with 1; let go short of the end it stays open.
  if start message-latch "$theme"; then
    drag 423 417 605 417
    said "message result 1" && pass "$theme: latch slid home" || fail "$theme: latch home printed $(cat "$out")"
    stop
  fi
  if start message-latch "$theme"; then
    bar=$(pixel_at 512 340)
    drag 423 417 596 417
    shot "message-latch-short-$theme"
    grep -q "message result" "$out" && fail "$theme: a short slide closed the dialog" || pass "$theme: a short slide stays open"
    [ "$(pixel_at 512 340)" = "$bar" ] && pass "$theme: still drawn" || fail "$theme: the latch dialog vanished"
    stop
  fi

  # Progress at 0.5: the fill ends between x 473 and 476; "Cancel" cancels the job and closes.
  if start progress "$theme"; then
    accent=$(sed -n 's/^palette 6 //p' "$out")
    panel=$(sed -n 's/^palette 1 //p' "$out")
    near "$(pixel_at 473 407)" "$accent" && pass "$theme: filled at 473" || fail "$theme: pixel 473,407 is $(pixel_at 473 407), accent $accent"
    near "$(pixel_at 476 407)" "$panel" && pass "$theme: empty at 476" || fail "$theme: pixel 476,407 is $(pixel_at 476 407), panel $panel"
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

  # Property rows: the drop-down of 5 opens over the panel and row 2 is picked; the drop-down of
  # 40 scrolls (two wheel steps towards the user); a press outside closes it with a report.
  if start property-rows "$theme"; then
    xdotool mousemove --window "$wid" 128 166 click 1
    sleep 0.4
    shot "property-rows-open-$theme"
    xdotool mousemove --window "$wid" 128 218 click 1
    sleep 0.4
    said "short selection 2" && pass "$theme: drop-down of 5 picks row 2" || fail "$theme: drop-down printed $(cat "$out")"
    xdotool mousemove --window "$wid" 128 380 click 1
    sleep 0.3
    xdotool click 5
    sleep 0.1
    xdotool click 5
    sleep 0.5
    shot "property-rows-scrolled-$theme"
    xdotool mousemove --window "$wid" 900 700 click 1
    sleep 0.4
    said "long selection 0" && pass "$theme: a press outside reports and closes" \
      || fail "$theme: press outside printed $(cat "$out")"
    # The third radio row, then the check box.
    xdotool mousemove --window "$wid" 100 313 click 1
    sleep 0.3
    xdotool mousemove --window "$wid" 100 200 click 1
    sleep 0.4
    said "check System 1" && said "check Show the girdle 1" && pass "$theme: radio and check box" \
      || fail "$theme: rows printed $(cat "$out")"
    shot "property-rows-checked-$theme"
    stop
  fi

  # Colour rows: the hue bar is green at 142,141; the mode column switches to RGB (1, 0.5, 0).
  if start colour-rows "$theme"; then
    near "$(pixel_at 142 141)" "0,255,0" 10 && pass "$theme: hue bar green at 142,141" \
      || fail "$theme: hue bar pixel 142,141 is $(pixel_at 142 141)"
    xdotool mousemove --window "$wid" 15 64 click 1
    sleep 0.4
    said "fields 255 128 0" && pass "$theme: RGB fields" || fail "$theme: RGB printed $(cat "$out")"
    shot "colour-rows-rgb-$theme"
    stop
  fi
  # Bar 1 pressed half way gives hue 180; the clarity track's middle gives 75.
  if start colour-rows "$theme"; then
    xdotool mousemove --window "$wid" 179 38 click 1
    sleep 0.3
    xdotool mousemove --window "$wid" 179 218 click 1
    sleep 0.4
    hue=$(sed -n 's/^picker hue \([0-9.]*\) .*/\1/p' "$out" | tail -n1)
    clarity=$(sed -n 's/^clarity \([0-9.]*\)$/\1/p' "$out" | tail -n1)
    within "$hue" 180 0.5 && pass "$theme: bar 1 gives hue $hue" || fail "$theme: bar 1 printed $(cat "$out")"
    within "$clarity" 75 0.5 && pass "$theme: clarity $clarity at the middle" || fail "$theme: clarity printed $(cat "$out")"
    shot "colour-rows-pressed-$theme"
    stop
  fi

  # The checks of other control families, one file each, run with the helpers above.
  for checks in "$here"/scripts/toolkit-checks/*.sh; do
    [ -e "$checks" ] && source "$checks"
  done

  # The scenes no check above has started: a start each, for its photograph.
  for scene in $("$program" --list | awk '{print $1}'); do
    [ -n "${photographed[$scene-$theme]:-}" ] && continue
    start "$scene" "$theme" || continue
    stop
  done
done

echo "screenshots in $shots"
window_test_end "toolkit tests"
