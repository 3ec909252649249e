#!/usr/bin/env bash
# Quit requests (SIGTERM) with a modified design in the real program under a private Xvfb (1024 x
# 768 window, UI scale 1), driven through xdotool: at rest, and around the drag recording's save,
# in the five moments where a request used to be lost (the zenity save dialog cancelled or
# answered, the save answered at once with the request 0.15 s or 2 s after the release, the
# request during "Saving animation..."). Each time the one question "You will lose any unsaved
# changes, continue?" shows once nothing covers it, "No" keeps the program running and a second
# request asks again, "Yes" ends it with status 0. While zenity's dialog is open the program draws
# no frame that no event asked for and takes no more CPU than when idle; moved aside, the dialog
# uncovers a part of the window that the program draws again, and the pointer crossing into that
# part, out and back asks for frames and for nothing more. Screenshots in $LAPIZOR_SHOTS (default
# a temporary folder).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"

trichecker="$here/tests/files/samples/trichecker12.asc"
cancel_label="Render:Saving animation... Cancel"

# cpu_ticks: the program's CPU time (every thread: Mesa's rasteriser draws on threads of its own),
# in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# render_rests [LABEL]: the render panel has arrived and shows the last image of its last request
# (its "Render:refined N ..." label, other than LABEL when given: the image of a request made since
# LABEL was read), nothing asks the loop for more frames, and a frame has shown that.
render_rests() {
  local refined
  refined=$(rect_label '^Render:refined ')
  [ -n "$refined" ] && [ "$refined" != "${1:-}" ] && has_rects Render:still Loop:still && drawn
}
# wait_end: end_status becomes the program's exit status once it has ended (30 s at most: the
# exit stops the render threads, each within a limit of its own, and logs what it stopped), or
# "still running".
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_end() {
  end_status=0
  if wait_until 30 ended; then
    wait "$pid" || end_status=$?
    pid=
  else
    end_status="still running"
  fi
}
# end_left_running: a program that a failed check left running gets SIGTERM, a Yes when it asks,
# and a KILL after 30 s ("did not end" then).
end_left_running() {
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  if wait_until 10 has_rect Yes; then click_px $(rect_px Yes) || true; fi
  wait_end
  [ -z "$pid" ] && return 0
  fail "did not end after SIGTERM and Yes"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}
# question_shown: the quit question's buttons are reported and a frame after that report is shown.
question_shown() { has_rects Yes No && drawn; }
# ask_and_answer WHAT: the question shows; "No" keeps the program running and a second SIGTERM
# shows it again; "Yes" then ends with status 0 (the exit's log line on the program's clock).
ask_and_answer() {
  # After the export, which renders its 40 frames on a loaded machine: 120 s at most.
  check "$1: the question shows" wait_until 120 question_shown
  check "$1: the question is not under \"Saving animation...\"" eval '! has_rect "$cancel_label"'
  shot "question-$2"
  click_rect No
  check "$1: No hides the question" wait_until 30 eval '! has_rect Yes && drawn'
  wait_input_taken || fail "$1: no input taken after No"
  check "$1: No keeps the program running" kill -0 "$pid"
  kill -TERM "$pid"
  check "$1: a second request asks again" wait_until 30 question_shown
  click_rect Yes
  wait_end
  same "$1: Yes ends with status" "$end_status" 0
  check "$1: the exit's own account ($(grep '^Exit:' "$home/stderr" | tr '\n' '|'))" grep -q '^Exit: ended in [0-9]* ms$' "$home/stderr"
}
# start_modified: the checker design, flipped twice (the same stone, with the "*"), in the full
# render layout.
start_modified() {
  home=$(new_home)
  start_app "$home" "$trichecker" || return 1
  menu_item Edit 5
  menu_item Edit 5
  open_full_render
}
# record: arms, then a 2 s drag across the image in 20 steps and the release, in one xdotool run
# (the drag keeps its length when starting a process is slow). The save dialog comes after it.
record() {
  click_rect "Render:Record Animation"
  image_drag 2000 20
  xdotool "${drag[@]}"
}
# gif_saved: the export has put a GIF in the animations folder (zenity's answer: the offered name).
gif_saved() { compgen -G "$home/Documents/Lapizor/Animations/*.gif" >/dev/null; }
# zenity_window: the id of zenity's visible window, or nothing.
zid=
zenity_window() { zid=$(xdotool search --onlyvisible --class '[Zz]enity' 2>/dev/null | head -n1 || true); [ -n "$zid" ]; }
# pointer_taken WORD N: the program has taken N events WORD (the pointer entering or leaving its
# window) and shown a frame after them.
pointer_taken() { wait_events "$1" "$2" "the pointer's $1 number $2"; }
# pointer_crossing: zenity's dialog, which opens over the whole window, moved aside (its top left
# corner to the window's centre) with the pointer out of both windows, so that the window's top
# left quarter shows: the program draws that part again. Then the pointer into the uncovered part, out of it and back, each crossing taken:
# the frames that the exposure and the crossings ask for are right, any other frame is drawn by
# itself. A measure of its own: its frames cost CPU that the quiet measure must not see.
pointer_crossing() {
  local mark exposures enters leaves in_x in_y out_x covered exposed
  # In: a point of the quarter the dialog uncovers; out: right of the window, above the dialog.
  in_x=$((app_x + app_w / 8)) in_y=$((app_y + app_h / 8)) out_x=$((app_x + app_w + 40))
  mark=$(frame_log_length) exposures=$(events_taken expose)
  xdotool mousemove "$out_x" "$in_y"
  covered=$(pixel_at "$in_x" "$in_y" root)
  xdotool windowmove "$zid" $((app_x + app_w / 2)) $((app_y + app_h / 2))
  wait_events expose $((exposures + 1)) "the exposure of the uncovered part"
  exposed=$(pixel_at "$in_x" "$in_y" root)
  # A leave of the dialog's mapping still queued is taken before the first enter.
  enters=$(events_taken enter)
  xdotool mousemove "$in_x" "$in_y" && pointer_taken enter $((enters + 1))
  leaves=$(events_taken leave)
  xdotool mousemove "$out_x" "$in_y" && pointer_taken leave $((leaves + 1))
  xdotool mousemove "$in_x" "$in_y" && pointer_taken enter $((enters + 2))
  # The frame of an exposure shows what every later frame shows there, not what was over it.
  same "zenity cancel: the exposed part drawn again (under the dialog: $covered)" "$exposed" \
    "$(pixel_at "$in_x" "$in_y" root)"
  # What the crossings ask for ends with the settling pass of the last one, a pass or two after
  # its frame; a program that draws by itself does so in the seconds after.
  sleep 5
  unasked_swaps "$mark"
  same "zenity cancel: frames the pointer's crossings did not ask for ($log_since)" "$unasked" 0
}

# zenity_key KEY: the key to zenity's window once it has the focus.
zenity_key() {
  xdotool windowfocus "$zid" 2>/dev/null || true
  wait_until 30 eval '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$zid" ]' || fail "zenity never had the focus"
  xdotool key "$1"
}

# 1. At rest: the request asks at once and the program runs on.
if start_modified; then
  kill -TERM "$pid"
  check "at rest: the program runs on under the question" eval 'wait_until 30 question_shown && kill -0 "$pid"'
  ask_and_answer "at rest" rest
  end_left_running
fi

# 2, 3. The zenity save dialog open when the request comes: no frame and no more CPU than idle
# while it is open; the question once zenity is cancelled (2) or answered and the export done (3).
if ! command -v zenity >/dev/null; then
  fail "zenity is not installed (scripts/install-deps.sh installs it)"
else
  for how in cancel save; do
    test_answers=
    if start_modified; then
      wait_until 60 render_rests || fail "zenity $how: the start's render never came to rest"
      refined_before=$(rect_label '^Render:refined ')
      ticks_before=$(cpu_ticks)
      sleep 5
      idle_ticks=$(($(cpu_ticks) - ticks_before))
      window_geometry "$wid" app
      record
      if wait_until 60 zenity_window; then
        # The renders the drag started end; then, until zenity ends, the program draws only what
        # the window system's events ask for (the pointer leaves the window as the dialog maps over
        # it, seconds later on a loaded machine).
        check "zenity $how: the program comes to rest with the dialog open" wait_until 60 render_rests "$refined_before"
        mark=$(frame_log_length) ticks_before=$(cpu_ticks)
        sleep 5
        dialog_ticks=$(($(cpu_ticks) - ticks_before))
        unasked_swaps "$mark"
        same "zenity $how: frames in 5 s with the dialog open that no event asked for ($log_since)" "$unasked" 0
        # Twice the idle figure and a tick a second: what a program that waits takes, far from the
        # cores a drawing loop fills. The dialog's first moments (its start, the focus it takes, the
        # last of the drag's work) can fall in the first 5 s on a loaded machine: over the figure,
        # 5 s more are measured and judged, which a loop that keeps polling fills as well.
        ticks_text=$dialog_ticks
        if [ "$dialog_ticks" -gt $((idle_ticks * 2 + 5)) ]; then
          ticks_before=$(cpu_ticks)
          sleep 5
          dialog_ticks=$(($(cpu_ticks) - ticks_before))
          ticks_text+=", then $dialog_ticks"
        fi
        check "zenity $how: CPU over 5 s with the dialog open ($ticks_text ticks) against 5 s idle ($idle_ticks)" \
          [ "$dialog_ticks" -le $((idle_ticks * 2 + 5)) ]
        [ "$how" != cancel ] || pointer_crossing
        closes=$(events_taken close)
        kill -TERM "$pid"
        check "zenity $how: the request is taken" wait_until 30 events_shown close $((closes + 1))
        check "zenity $how: no question while zenity is open" eval '! has_rect Yes'
        import -window root "$shots/zenity-$how.png" 2>/dev/null || true
        if [ "$how" = cancel ]; then
          zenity_key Escape
        else
          zenity_key Return
          check "zenity save: the GIF is written" wait_until 120 gif_saved
        fi
        ask_and_answer "zenity $how" "zenity-$how"
      else
        fail "zenity $how: no zenity window after the release"
      fi
    fi
    test_answers="$work/answer"
    end_left_running
  done
fi

# 4-6. The save answered at once: the request 0.15 s after the release, during "Saving
# animation..." and 2 s after the release; the question once the export has ended.
for when in 0.15 saving 2; do
  if start_modified; then
    answer "$out/drag-$when.gif"
    record
    if [ "$when" = saving ]; then
      wait_rect "$cancel_label" || fail "no \"Saving animation...\" after the release"
    else
      sleep "$when"
    fi
    kill -TERM "$pid"
    ask_and_answer "SIGTERM $when after the release" "answered-$when"
    check "SIGTERM $when after the release: the export was written" test -s "$out/drag-$when.gif"
  fi
  end_left_running
done

window_test_end "quit tests"
