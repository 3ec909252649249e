#!/usr/bin/env bash
# The window scripts' readers of the rectangles file and the frame log (scripts/window-test-lib.sh)
# over canned files: one table of cases, run once with each awk the machine has, since Debian's
# awk (mawk) differs from the others where it matters (a number past 2^31 printed as "%.6g", so
# that a frame's microsecond stamp read as 1.797e+15 never counts a frame as drawn). No display,
# no program: what the readers make of files the program writes.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The rectangles of one frame, as ui/TestRects.cpp writes them: canvas units with one decimal,
# labels with spaces, texts reported by the browsers, state labels.
cat >"$work/rects.canned" <<'EOF'
8.0 76.0 401.0 132.0 Row0
8.0 132.0 401.0 188.0 Row2
100.0 80.0 200.0 90.0 Text: "Title"
20.0 100.0 60.0 110.0 Text: L/W = 1.000
20.0 80.0 60.0 90.0 Text: cube.gem
20.0 140.0 60.0 150.0 Text: other
400.0 300.0 500.0 400.0 Render:refined 3 0.0 -20.0
-10.5 0.0 10.5 20.0 Light Path:still
100.0 200.0 300.0 250.0 Save As...
100.0 135.7 201.4 171.5 Menu row 3
EOF
# A frame log (app/Application.cpp): one line per input event taken, "swap US" per frame shown,
# with microsecond stamps of the wall clock (past 2^31, as every real one is).
cat >"$work/frames.canned" <<'EOF'
key 1797000000100000
down 1797000000150000
up 1797000000200000
swap 1797000000300000
down 1797000000350000
up 1797000000400000
key 1797000000420000
swap 1797000000500123
text 1797000000600000
EOF
# A quiet time's frame log: the frames of an event's pass and of the settling pass after it, and
# frames the program drew by itself, one after a wake.
cat >"$work/frames.quiet" <<'EOF'
down 1797000000100000
up 1797000000110000
swap 1797000000120000
swap 1797000000130000
swap 1797000000140000
leave 1797000000150000
swap 1797000000160000
swap 1797000000170000
swap 1797000000180000
wake 1797000000190000
swap 1797000000200000
move 1797000000210000
wake 1797000000220000
swap 1797000000230000
swap 1797000000240000
EOF

# rects_at SECONDS: the canned rectangles written at that time (the file's stamp), the canned log.
rects_at() {
  cp "$work/rects.canned" "$work/rects"
  cp "$work/frames.canned" "$work/frames"
  touch -d "@$1" "$work/rects"
}
no_files() { rm -f "$work/rects" "$work/frames"; }
quiet_log() { cp "$work/frames.quiet" "$work/frames"; }
# config_of HOME: its settings file's lines, joined by commas.
config_of() { tr '\n' , <"$1/Documents/Lapizor/config"; }
# unasked_after MARK: what unasked_swaps finds after line MARK ("UNASKED: LOG").
unasked_after() { unasked_swaps "$1"; echo "$unasked: $log_since"; }
yes_no() { if "$@"; then echo yes; else echo no; fi; }

# What the case does (a command line, eval'd after its setup) => what it prints.
cases=(
  "rects_at 1797000000.4; rect_px Row0 => 261 133"
  "rects_at 1797000000.4; rect_px 'Light Path:still' => 0 12"
  "rects_at 1797000000.4; rect_px Row1 => "
  "rects_at 1797000000.4; rect_of 'Save As...' => 100.0 200.0 300.0 250.0"
  "rects_at 1797000000.4; yes_no has_rect 'Save As...' => yes"
  "rects_at 1797000000.4; yes_no has_rect Save => no"
  "rects_at 1797000000.4; yes_no has_rects Row0 Row2 'Light Path:still' => yes"
  "rects_at 1797000000.4; yes_no has_rects Row0 Row1 => no"
  "rects_at 1797000000.4; rect_label '^Render:refined ' => Render:refined 3 0.0 -20.0"
  "rects_at 1797000000.4; rect_label '^Nothing' => "
  "rects_at 1797000000.4; rect_labels | sed -n '2p;8p' | tr '\\n' , => Row2,Light Path:still,"
  "rects_at 1797000000.4; texts_in Row0 => cube.gem | \"Title\" | L/W = 1.000"
  "rects_at 1797000000.4; texts_in Row2 => other"
  "rects_at 1797000000.4; texts_in Row1 => "
  "rects_at 1797000000.4; swaps => 2"
  "rects_at 1797000000.4; echo \$(events_taken up) \$(events_taken key) \$(events_taken text) \$(events_taken wheel) => 2 2 1 0"
  "rects_at 1797000000.4; yes_no events_shown up 2 => yes"
  "rects_at 1797000000.4; yes_no events_shown key 2 => yes"
  "rects_at 1797000000.4; yes_no events_shown up 3 => no"
  "rects_at 1797000000.4; yes_no events_shown text 1 => no"
  "rects_at 1797000000.4; yes_no events_shown down 2 up 2 key 2 => yes"
  "rects_at 1797000000.4; yes_no events_shown key 2 text 1 => no"
  "rects_at 1797000000.4; yes_no events_shown up 0 key 1 => yes"
  "rects_at 1797000000.4; events_shown down 1 up 1; echo \$events_seen => 2"
  "rects_at 1797000000.5; yes_no drawn => yes"
  "rects_at 1797000000.5001; yes_no drawn => yes"
  "rects_at 1797000000.5002; yes_no drawn => no"
  "rects_at 1797000000.6; yes_no drawn => no"
  "no_files; yes_no has_rect Row0 => no"
  "no_files; echo \$(swaps) \$(events_taken up) => 0 0"
  "no_files; yes_no events_shown up 1 => no"
  "no_files; yes_no drawn => no"
  "quiet_log; frame_log_length => 15"
  "quiet_log; unasked_after 0 => 3: down 1, up 1, swap 9, leave 1, wake 2, move 1"
  "quiet_log; unasked_after 5 => 2: leave 1, swap 6, wake 2, move 1"
  "quiet_log; unasked_after 6 => 2: swap 6, wake 2, move 1"
  "quiet_log; unasked_after 9 => 1: wake 2, swap 3, move 1"
  "quiet_log; unasked_after 11 => 0: move 1, wake 1, swap 2"
  "quiet_log; unasked_after 15 => 0: "
  "rects_at 1797000000.4; unasked_after 0 => 0: key 2, down 2, up 2, swap 2, text 1"
  "no_files; unasked_after 0 => 0: "
  "no_files; frame_log_length => 0"
  "no_files; canvas 100 50 => 128 64"
  "no_files; canvas_crop 10 20 110 70 => 128x64+13+26"
  "no_files; canvas_crop 10 20 110 70 2 => 124x60+15+28"
  "no_files; presses_of ctrl+s Return ctrl+shift+z => 6"
  "rects_at 1797000000.4; rect_px 'Menu row 3' => 192 196"
  "rects_at 1797000000.4; px_per_unit=1; rect_px 'Menu row 3' => 150 153"
  "rects_at 1797000000.4; px_per_unit=1; rect_px Row0 => 204 104"
  "rects_at 1797000000.4; px_per_unit=1.6; rect_px Row0 => 327 166"
  "no_files; px_per_unit=1; canvas 100 50 => 100 50"
  "no_files; px_per_unit=1.6; canvas 100 50 => 160 80"
  "no_files; px_per_unit=1; canvas_crop 10 20 110 70 2 => 96x46+12+22"
  "no_files; px_per_unit=1.6; canvas_crop 10 20 110 70 => 160x80+16+32"
  "no_files; echo \$(px_per_unit_for 800) \$(px_per_unit_for 1024) \$(px_per_unit_for 1280) => 1 1.28 1.6"
  "no_files; config_of \"\$(new_home)\" => I WINDOW_WIDTH 1024,I WINDOW_HEIGHT 768,F UI_SCALE 1,"
  "no_files; config_of \"\$(new_home 'S THEME Dark')\" => I WINDOW_WIDTH 1024,I WINDOW_HEIGHT 768,F UI_SCALE 1,S THEME Dark,"
  "no_files; config_of \"\$(new_home 'I WINDOW_WIDTH 800' 'I Window_Height 600')\" => F UI_SCALE 1,I WINDOW_WIDTH 800,I Window_Height 600,"
)

awks=()
for name in mawk gawk original-awk nawk busybox; do
  path=$(command -v "$name" 2>/dev/null) || continue
  [ "$name" != busybox ] || "$path" awk 'BEGIN {}' 2>/dev/null || continue
  awks+=("$path")
done
[ "${#awks[@]}" -gt 0 ] || { echo "FAIL: no awk found"; exit 1; }

for awk_path in "${awks[@]}"; do
  # The library calls "awk": here it is this one.
  bin="$work/bin-$(basename "$awk_path")"
  mkdir -p "$bin"
  if [ "$(basename "$awk_path")" = busybox ]; then
    printf '#!/bin/sh\nexec %s awk "$@"\n' "$awk_path" >"$bin/awk"
    chmod +x "$bin/awk"
  else
    ln -sf "$awk_path" "$bin/awk"
  fi
  for c in "${cases[@]}"; do
    run=${c%% => *}
    want=${c#* => }
    got=$(PATH="$bin:$PATH" eval "$run" 2>&1 || true)
    same "$(basename "$awk_path"): $run" "$got" "$want"
  done
done
window_test_end "window library parsers"
