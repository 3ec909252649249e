#!/usr/bin/env bash
# Drag recording in the real program under a private Xvfb (1024 x 768 window, UI scale 1: one
# pixel is 1.28 canvas units), driven by the real pointer through xdotool: "Record Animation" in
# the full layout shows the red frame and its invitation; a drag over the image is saved as an
# animated GIF (the save dialog answered through LAPIZOR_TEST_DIALOG_ANSWER), read back with
# ImageMagick and gifsicle; "Saving animation..." and its "Cancel"; RENDERVIEW_RECORDING_FPS 0;
# SIGTERM during an export. Screenshots in $LAPIZOR_SHOTS (default a temporary folder).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

trichecker="$here/tests/files/samples/trichecker12.asc"
cancel_label="Render:Saving animation... Cancel"

# red_pixels FILE X1 Y1 X2 Y2: how many clearly red pixels a screenshot has in a canvas box.
red_pixels() {
  local geometry
  geometry=$(canvas_crop "$2" "$3" "$4" "$5")
  convert "$1" -crop "$geometry" +repage -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 && $3 + 0 > 150 && $4 + 0 < 70 && $5 + 0 < 70 { n++ } END { print n + 0 }'
}
# start_full HOME: the program on the checker design, in the full layout (View > "Render").
start_full() {
  start_app "$1" "$trichecker" || return 1
  open_full_render
}
# record MILLISECONDS STEPS GIF [SHOT]: arms, then drags across the image in STEPS even steps over
# that long (image_drag) and releases; the save dialog answers GIF. The steps are few enough for
# the program, which takes one event a frame pass, to keep up. SHOT: a screenshot once the program
# reports that it records (its "Render:recording" rectangle) and has drawn so.
record() {
  local photographer=
  answer "$3"
  click_rect "Render:Record Animation"
  image_drag "$1" "$2"
  if [ -n "${4:-}" ]; then
    (if wait_until 60 has_line "$work/rects" ' Render:recording$'; then
      wait_next_frame || echo "  (no frame shown after Render:recording)"
      shot "$4"
    else
      echo "  (no Render:recording seen)"
    fi) &
    photographer=$!
  fi
  xdotool "${drag[@]}"
  if [ -n "$photographer" ]; then wait "$photographer" || true; fi
}
# wait_saved GIF: true once the writer has put the file in place (120 s at most: every frame is
# ray-traced at the "High Resolution" size on a loaded machine).
wait_saved() {
  for _ in $(seq 1 1200); do [ -e "$1" ] && return 0; sleep 0.1; done
  return 1
}
# wait_no_dialog: true once "Saving animation..." is gone (10 s at most).
wait_no_dialog() {
  for _ in $(seq 1 100); do
    grep -qF "$cancel_label" "$work/rects" || return 0
    sleep 0.1
  done
  return 1
}
# wait_frames_written GIF BYTES: true once the writer's file beside GIF holds that many bytes.
wait_frames_written() {
  local size
  for _ in $(seq 1 600); do
    size=$(stat -c %s "$1".tmp-* 2>/dev/null | head -n1 || true)
    [ -n "$size" ] && [ "$size" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
frame_count() { identify -format '%T\n' "$1" | grep -c .; }
decodes() { gifsicle "$1" -o /dev/null; }
# frames_differ GIF: the first and the last frames, composed, differ in many pixels.
frames_differ() {
  convert "$1" -coalesce "$out/frame-%d.png"
  local last
  last=$(($(frame_count "$1") - 1))
  cp "$out/frame-0.png" "$shots/gif-first.png"
  cp "$out/frame-$last.png" "$shots/gif-last.png"
  [ "$(compare -metric AE "$out/frame-0.png" "$out/frame-$last.png" null: 2>&1 || true)" -gt 500 ]
}
# armed_frame_shown Y1 Y2: a fresh screenshot has the red frame's left edge beside the image.
armed_frame_shown() { shot armed && [ "$(red_pixels "$shots/armed.png" 4 "$1" 9 "$2")" -gt 50 ]; }
# in_range VALUE LOW HIGH
in_range() { [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }

# 1. Arming, a 2 s drag at the default 20 samples a second, the GIF and no dialog left.
home=$(new_home)
if start_full "$home"; then
  read -r x1 y1 x2 y2 < <(image_box)
  shot before-arming
  same "nothing red before arming" "$(red_pixels "$shots/before-arming.png" 4 "$y1" 9 "$y2")" 0
  click_rect "Render:Record Animation"
  check "armed: the red frame's left edge" wait_until 30 armed_frame_shown "$y1" "$y2"
  shot armed
  # The invitation under the image's square (the frame's bottom edge is the square's).
  below=$(awk -v b="$y2" 'BEGIN { print b + 2 }')
  below_end=$(awk -v b="$y2" 'BEGIN { print b + 24 }')
  check "armed: \"Drag image to begin recording\" in red under the image" \
    [ "$(red_pixels "$shots/armed.png" 10 "$below" "$x2" "$below_end")" -gt 40 ]
  gif="$out/drag.gif"
  record 2000 20 "$gif" recording
  check "recording: the screenshot taken while the program recorded" [ -s "$shots/recording.png" ]
  check "recording: the invitation is gone" [ "$(red_pixels "$shots/recording.png" 10 "$below" "$x2" "$below_end")" = 0 ]
  if wait_saved "$gif"; then
    check "no dialog stays once the export has ended" wait_no_dialog
    wait_drawn || true
    shot saved
    read -r count <<<"$(frame_count "$gif")"
    total=$(identify -format '%T\n' "$gif" | awk '{ s += $1 } END { print s }')
    # The program takes the press and the release as it gets to them, so the drag it records may
    # last longer or shorter than the 2 s sent; whatever it lasted, the GIF's delays add up to it,
    # with a frame each 0.05 s of it: no delay is shorter, and a sampler that a loaded machine
    # wakes late gives a frame a longer one (how many are late is the machine's, not the
    # program's), so at most 10 hundredths a frame on the whole.
    check "a drag gives a frame each 0.05 s of it ($count frames over $total hundredths)" \
      awk -v n="$count" -v t="$total" 'BEGIN { exit !(n >= 2 && n * 5 <= t && n * 10 >= t) }'
    same "every frame 400 x 400" "$(identify -format '%w %h\n' "$gif" | sort -u)" "400 400"
    check "no delay below 5 (a sample waits at least 0.05 s; $(identify -format '%T ' "$gif"))" [ -z "$(identify -format '%T\n' "$gif" | awk '$1 < 5')" ]
    check "the GIF loops for ever" grep -q "loop forever" <(gifsicle --info "$gif")
    check "gifsicle decodes every frame" decodes "$gif"
    check "the stone turns from the first frame to the last" frames_differ "$gif"
  else
    fail "the 2 s drag was never saved"
  fi
  stop_app
fi

# 2. "Saving animation...", its "Cancel" and SIGTERM during an export (at 720 x 720 and 16
# bounces, so that it lasts): the GIF keeps the frames written and decodes; after SIGTERM the
# program ends with status 0, the export stopped before its last frame as the program logs it.
home=$(new_home "F RENDER_HIGH_RES 720" "I RENDER_NUM_BOUNCES 16")
if start_full "$home"; then
  gif="$out/cancelled.gif"
  record 3000 30 "$gif"
  check "\"Saving animation...\" shows while the export runs" wait_rect "$cancel_label"
  shot saving
  # The frames the program recorded of the drag (a fast machine samples all of its 3 s, a loaded
  # one fewer): a cancelled GIF has fewer.
  recorded=$(rect_label '^Render:export of [0-9]+ frames$' | tr -dc 0-9)
  if wait_frames_written "$gif" 4000; then
    click_rect "$cancel_label"
    if wait_saved "$gif"; then
      read -r count <<<"$(frame_count "$gif")"
      check "Cancel leaves a shorter GIF ($count frames of the ${recorded:-(unreported)} recorded)" \
        in_range "$count" 1 $((${recorded:-1} - 1))
      same "the cancelled GIF's frames are 720 x 720" "$(identify -format '%w %h\n' "$gif" | sort -u)" "720 720"
      check "the cancelled GIF decodes" decodes "$gif"
      check "no dialog stays after Cancel" wait_no_dialog
    else
      fail "the cancelled export left no file"
    fi
  else
    fail "the 3 s drag's export never showed its dialog or wrote frames"
  fi

  gif="$out/terminated.gif"
  record 3000 30 "$gif"
  if wait_rect "$cancel_label" && wait_frames_written "$gif" 4000; then
    kill -TERM "$pid"
    status=0
    # 30 s for the end on a loaded machine; whether the exit stopped the export or waited it out
    # is the program's own account ("Exit: the recording's export stopped after N of M frames").
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      fail "SIGTERM during an export: still running after 30 s"
      stop_app
    else
      wait "$pid" || status=$?
      pid=
      same "SIGTERM during an export: status" "$status" 0
      stopped=$(sed -n "s/^Exit: the recording's export stopped after \([0-9]*\) of \([0-9]*\) frames, in [0-9]* ms$/\1 \2/p" "$home/stderr")
      check "SIGTERM during an export stopped it before its last frame ($(grep '^Exit:' "$home/stderr" | tr '\n' '|'))" \
        awk -v s="$stopped" 'BEGIN { split(s, f, " "); exit !(s != "" && f[1] < f[2]) }'
      check "the GIF of an export ended by SIGTERM decodes ($(frame_count "$gif" 2>/dev/null || echo no) frames)" decodes "$gif"
    fi
  else
    fail "the export to be ended by SIGTERM never wrote frames"
    stop_app
  fi
fi

# 3. RENDERVIEW_RECORDING_FPS 0 is one sample a second: a 2.5 s drag gives frames of 1 s each, as
# many as the seconds the program saw the drag take (2 when it took the press and release on time).
# No delay is shorter; a loaded machine may give the sampler its turn late (a delay of 172 has been
# seen beside stress-ng), which is the machine's, so only the mean is bounded, at 2 s as above.
home=$(new_home "I RENDERVIEW_RECORDING_FPS 0")
if start_full "$home"; then
  gif="$out/slow.gif"
  record 2500 10 "$gif"
  if wait_saved "$gif"; then
    delays=$(identify -format '%T ' "$gif")
    check "RENDERVIEW_RECORDING_FPS 0: every frame's delay is a second or a late sampler's more ($delays)" \
      awk -v d="$delays" 'BEGIN { n = split(d, t, " "); s = 0; for (i = 1; i <= n; i++) { if (t[i] < 100) exit 1; s += t[i] }
        exit !(n >= 1 && s <= 200 * n) }'
    check "the slow GIF decodes" decodes "$gif"
  else
    fail "the slow drag was never saved"
  fi
  stop_app
fi

window_test_end "drag recording tests"
