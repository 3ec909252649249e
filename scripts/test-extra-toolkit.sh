#!/usr/bin/env bash
# The toolkit's controls in a real window under a private Xvfb, driven by xdotool: every scene of
# the toolkit test program in the Dark and the Light theme is photographed (PNGs in
# $TOOLKIT_SHOTS, default <build>/toolkit-shots), and clicks, drags and pixels are checked against
# what the program prints. Canvas units to window pixels: x 1.28.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}

# The helpers of the window scripts: the two runs, fail/pass/check, wait_window, pixel_at, and the
# waits on the frame log (click_px, keys, type_text, wheel_px, wait_events, wait_next_frame).
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
LAPIZOR_SHOTS=${TOOLKIT_SHOTS:-${LAPIZOR_SHOTS:-$build/toolkit-shots}}
window_test_main lapizor-toolkit "$@"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"

# start SCENE THEME: runs the scene with its frame log (work/frames, read by the library's waits:
# click_px, keys, type_text, wheel_px, wait_events) and waits for its window (wid), its "first
# frame" line, the frame after it (which shows what the scene's start opened) and the keyboard
# focus. A start that shows no window or no first frame fails at once, with the program's last
# lines.
start() {
  scene="$1 $2"
  out="$work/$1-$2.out"
  rm -f "$work/frames"
  LAPIZOR_FRAME_LOG="$work/frames" "$program" "$1" "$2" >"$out" 2>"$work/$1-$2.err" &
  pid=$!
  if ! wid=$(wait_window "^Lapizor toolkit: $1\$"); then
    fail "$scene: no window ($(no_window_report "$work/$1-$2.err"))"
    pid=
    return 1
  fi
  if ! wait_said "first frame"; then
    fail "$scene: no first frame in 30 s ($(no_window_report "$work/$1-$2.err"))"
    pid=
    return 1
  fi
  wait_next_frame || fail "$scene: no frame after the first in 30 s"
  xdotool windowfocus "$wid" 2>/dev/null || true
  wait_until 30 focused || fail "$scene: the window never had the focus"
  # Each scene is photographed as it opens, at its first start in each theme.
  if [ -z "${photographed[$1-$2]:-}" ]; then
    shot "$1-$2"
    photographed[$1-$2]=1
  fi
}
declare -A photographed=()

# ended: the program has exited (gone, or a zombie the shell has not reaped yet).
ended() {
  local _pid _name state
  { read -r _pid _name state _ <"/proc/$pid/stat"; } 2>/dev/null || return 0
  [ "$state" = Z ]
}
# stop: SIGTERM (which closes the window as a close does) and at most 30 s for the exit; a
# program still running then is a failure, shown with its last lines, and is killed.
stop() {
  kill -TERM "$pid" 2>/dev/null || true
  if ! wait_until 30 ended; then
    fail "$scene: did not end after SIGTERM (last lines: $(tail -n 3 "$out" | tr '\n' '|'))"
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
  pid=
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

# drag X1 Y1 X2 Y2 (pixels): press, four moves, release, sent as one xdotool chain at a hand's
# pace (its pauses are the gesture's, not waits), and the wait until the program has taken the
# release and drawn a frame after it.
drag() {
  local ups chain=() step
  ups=$(events_taken up)
  chain=(mousemove --window "$wid" "$1" "$2" mousedown 1 sleep 0.1)
  for step in 1 2 3 4; do
    chain+=(mousemove --window "$wid" $(($1 + ($3 - $1) * step / 4)) $(($2 + ($4 - $2) * step / 4)) sleep 0.05)
  done
  xdotool "${chain[@]}" sleep 0.1 mouseup 1
  wait_events up $((ups + 1)) "the drag from $1,$2 to $3,$4"
}

# said LINE: the program has printed the line; wait_said LINE: true once it has (30 s at most:
# reports come from the pass that takes the input, which a loaded machine may run late).
said() { grep -qxF -- "$1" "$out"; }
wait_said() { wait_until 30 said "$1"; }
# last_line PREFIX: the program's last line that starts with PREFIX.
last_line() { awk -v p="$1" 'index($0, p) == 1 { l = $0 } END { print l }' "$out"; }

# The themes as the other suites name them (LAPIZOR_THEMES), in the toolkit program's words.
themes=${LAPIZOR_THEMES:-Dark Light}
for theme in ${themes,,}; do
  # Kind 1: "Yes" prints 1 and the dialog is gone (the frame after the report no longer draws it).
  if start message-yes-no "$theme"; then
    bar=$(pixel_at 512 395)
    click_px 468 427
    wait_said "message result 1" && pass "$theme: Yes gives 1" || fail "$theme: Yes printed $(cat "$out")"
    wait_next_frame || true
    shot "message-yes-no-after-$theme"
    [ "$(pixel_at 512 395)" != "$bar" ] && pass "$theme: the dialog is gone" || fail "$theme: the window body is still drawn"
    stop
  fi

  # Kind 2 "Delete?": slid home it closes with 1; let go short of the end it stays open (read once
  # the program has taken the release and drawn the frame after it).
  if start message-latch "$theme"; then
    drag 423 417 605 417
    wait_said "message result 1" && pass "$theme: latch slid home" || fail "$theme: latch home printed $(cat "$out")"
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
    click_px 790 407
    wait_said "job cancel" && wait_said "progress closed" && pass "$theme: Cancel" || fail "$theme: Cancel printed $(cat "$out")"
    stop
  fi

  # The menu: a hovered row (photographed once the program has taken a Shift sent after the
  # move, so the move before it too), then a press on "Open..." picks it.
  if start menu "$theme"; then
    xdotool mousemove --window "$wid" 180 172
    wait_input_taken || fail "$theme: the Shift after the hover was not taken"
    shot "menu-hovered-$theme"
    click_px 180 100
    wait_said "menu selected 1 id 101" && pass "$theme: menu pick" || fail "$theme: menu printed $(cat "$out")"
    stop
  fi

  # The precision slider at 0: dragged from the bottom to the middle it reports 45.
  if start precision "$theme"; then
    drag 512 512 512 384
    shot "precision-dragged-$theme"
    [ "$(last_line 'precision ')" = "precision changed 45.00" ] && pass "$theme: precision 45" \
      || fail "$theme: precision printed $(grep '^precision' "$out" | tail -n3 | tr '\n' ' ')"
    stop
  fi

  # Property rows: the drop-down of 5 opens over the panel and row 2 is picked; the drop-down of
  # 40 scrolls (two wheel steps towards the user); a press outside closes it with a report.
  if start property-rows "$theme"; then
    click_px 128 166
    shot "property-rows-open-$theme"
    click_px 128 218
    wait_said "short selection 2" && pass "$theme: drop-down of 5 picks row 2" || fail "$theme: drop-down printed $(cat "$out")"
    click_px 128 380
    wheel_px 128 380 5 2
    shot "property-rows-scrolled-$theme"
    click_px 900 700
    wait_said "long selection 0" && pass "$theme: a press outside reports and closes" \
      || fail "$theme: press outside printed $(cat "$out")"
    # The third radio row, then the check box.
    click_px 100 313
    click_px 100 200
    wait_said "check System 1" && wait_said "check Show the girdle 1" && pass "$theme: radio and check box" \
      || fail "$theme: rows printed $(cat "$out")"
    shot "property-rows-checked-$theme"
    stop
  fi

  # Colour rows: the hue bar is green at 142,141; the mode column switches to RGB (1, 0.5, 0).
  if start colour-rows "$theme"; then
    near "$(pixel_at 142 141)" "0,255,0" 10 && pass "$theme: hue bar green at 142,141" \
      || fail "$theme: hue bar pixel 142,141 is $(pixel_at 142 141)"
    click_px 15 64
    wait_said "fields 255 128 0" && pass "$theme: RGB fields" || fail "$theme: RGB printed $(cat "$out")"
    shot "colour-rows-rgb-$theme"
    stop
  fi
  # Bar 1 pressed half way gives hue 180; the clarity track's middle gives 75 (read once the
  # program has taken both clicks and drawn the frame after the second).
  if start colour-rows "$theme"; then
    click_px 179 38
    click_px 179 218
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
  for scene_name in $(timeout 30 "$program" --list | awk '{print $1}'); do
    [ -n "${photographed[$scene_name-$theme]:-}" ] && continue
    start "$scene_name" "$theme" || continue
    stop
  done
done

echo "screenshots in $shots"
window_test_end "toolkit tests"
