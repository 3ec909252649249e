#!/usr/bin/env bash
# The falling-gem game in the real program under a private Xvfb (1024 x 768 window, UI scale 1:
# one pixel is 1.28 canvas units), driven by real keys and clicks over smallest-square.asc: the
# hidden key sequence opens it (a third Home does not), the loading, the intro, play with a gem
# clicked away, game over and a retry, Escape back to the main screen as it was with GAME_HS
# stored, the note words opening it with the note kept, and a hand-edited GAME_HS read as zero;
# in Dark and in Light the black canvas and a close mark that is light on it. The game reports its
# state on its canvas rectangle of LAPIZOR_TEST_RECTS ("Game:stateS:levelL:scoreN:highH"), each
# falling gem's square ("Game:gemI"), its close button ("Game:close") and, once the game over
# takes a click to retry, "Game:retry".
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LAPIZOR_BUILD:-$here/build}
# shellcheck source=scripts/window-test-lib.sh
source "$here/scripts/window-test-lib.sh"
window_test_main lapizor "$@"
# The game advances a fixed step each frame (games/FallingGemEasterEgg.h), so that where its gems
# are when a click arrives depends on the frames drawn, not on the machine's speed.
# 0.004 s a frame: slower than the clock at the loop's pace of 10 ms, so that a click that the
# program takes many frames late still meets its gem (hit_a_gem).
game_step=0.004
app_launcher=(env "LAPIZOR_GAME_STEP=$game_step")

key() { keys "$@"; }
# The hidden sequence: Home Home Enter Enter Tab Alt Tab Alt q z.
sequence() { for k in Home Home Return Return Tab Alt_L Tab Alt_L q z; do key "$k"; done; }

# game_label: the game's state line, or nothing while it is not shown.
game_label() { sed -n 's/^[-0-9. ]* \(Game:state.*\)$/\1/p' "$work/rects" 2>/dev/null | head -n1; }
# wait_game PATTERN [FRAMES]: true once the state line matches the extended regular expression;
# false once the program has shown FRAMES (100) more frames without it, or none for 30 s. The game
# moves a fixed step a frame, so its intro and a gem's fall last a number of frames whatever the
# machine's speed: the bound is in frames too.
wait_game() {
  local limit=$(($(swaps) + ${2:-100})) shown last_shown=-1 still_since
  while :; do
    game_label | grep -Eq "$1" && return 0
    shown=$(swaps)
    [ "$shown" -le "$limit" ] || return 1
    if [ "$shown" != "$last_shown" ]; then
      last_shown=$shown
      still_since=$(now_us)
    elif [ $(($(now_us) - still_since)) -gt 30000000 ]; then
      return 1
    fi
    nap 0.1
  done
}
# game_shows PATTERN: the state line matches now.
game_shows() { game_label | grep -Eq "$1"; }
# wait_no_game: true once no state line is shown (30 s at most).
wait_no_game() { wait_until 30 eval '[ -z "$(game_label)" ]'; }
# wait_main_rest: the main screen's list and design view have come to rest and a frame shows them.
wait_main_rest() { wait_still Instructions && wait_still "Design View"; }
stored_hs() { sed -n 's/^S GAME_HS \(.*\)$/\1/p' "$1/Documents/Lapizor/config"; }
config_of() { echo "$1/Documents/Lapizor/config"; }
# black_at X Y...: every canvas point is black.
black_at() {
  while [ $# -gt 1 ]; do
    [ "$(canvas_pixel "$1" "$2")" = "0,0,0" ] || return 1
    shift 2
  done
}
# light_mark FILE LABEL: how many pixels of the labelled rectangle are light (each channel above 100).
light_mark() {
  local x1 y1 x2 y2
  read -r x1 y1 x2 y2 < <(rect_of "$2")
  convert "$1" -crop "$(canvas_crop "$x1" "$y1" "$x2" "$y2")" +repage -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 && $3 + 0 > 100 && $4 + 0 > 100 && $5 + 0 > 100 { n++ } END { print n + 0 }'
}
# gem_rect I: the canvas square "x1 y1 x2 y2" of falling gem I, or nothing.
gem_rect() { awk -v l="Game:gem$1" '$5 == l { print $1, $2, $3, $4; exit }' "$work/rects"; }
# lowest_gem: "y2 y1 X Y" of the lowest falling gem with room below it (canvas units) and the
# client pixel X Y 2 units inside its bottom edge, the way it falls; nothing when there is none.
# One process: the time from this read to the click is what hit_a_gem must allow for.
lowest_gem() {
  awk '$5 ~ /^Game:gem/ && $2 > 0 && $4 < 460 && $4 > y2 { y2 = $4; y1 = $2; x = ($1 + $3) / 2 }
    END { if (y2 != "") printf "%s %s %d %d\n", y2, y1, x * 1.28 + 0.5, (y2 - 2) * 1.28 + 0.5 }' "$work/rects" 2>/dev/null
}
# gem_or_game_over: a gem to aim at shows, or the game has ended.
gem_or_game_over() { [ -n "$(lowest_gem)" ] || game_label | grep -q '^Game:state4'; }
# swaps_before_down N: how many frames the program had shown when it took its Nth left-button
# press (its frame log).
swaps_before_down() { awk -v n="$1" '$1 == "swap" { s++ } $1 == "down" && ++d == n { print s + 0; exit }' "$work/frames"; }
# label_field NAME: the number after NAME in the game's state line (score, level).
label_field() { game_label | sed -n "s/.*:$1\([0-9]*\).*/\1/p"; }
# hit_a_gem: while the game plays, clicks the lowest falling gem (lowest_gem), and judges each click by the program's own records. The program runs with a
# fixed game step (LAPIZOR_GAME_STEP, game_step seconds a frame: app_launcher below), so a gem
# falls at most (30 level + 120) x 1.25 x game_step units a frame; the frame log tells how many frames the program
# drew from before the squares were read to the press. A click that those frames cannot have
# carried out of the gem's square must score (a miss takes a point back instead); one taken later
# proves nothing. A game that has ended meanwhile is started again once it takes a click (its
# "Game:retry"). True once 3 such clicks have all scored (or at least one, after 20 clicks or
# 60 rounds); false as soon as one has not.
hit_a_gem() {
  local box px py tries=0 sure=0 rounds=0 shown downs score after level lag lags="" reach h
  # rounds: every pass, a retry or a read that found no gem in play too, so that the loop ends.
  while [ "$tries" -lt 20 ] && [ "$sure" -lt 3 ] && [ $((rounds += 1)) -le 60 ]; do
    if game_label | grep -q '^Game:state4'; then
      wait_until 120 has_rect Game:retry || true
      click_at 400 450
      wait_game 'state3:' 1000 || true
      continue
    fi
    wait_until 30 gem_or_game_over || break
    # Only the clicks change the score and the level, so they are read before the squares.
    score=$(label_field score)
    level=$(label_field level)
    downs=$(events_taken down)
    shown=$(swaps)
    box=$(lowest_gem)
    [ -n "$box" ] || continue
    read -r _ _ px py <<<"$box"
    # click_px returns once the program has drawn a frame after the release, so the score the
    # press gave is in the rectangles by then.
    click_px "$px" "$py"
    tries=$((tries + 1))
    lag=$(($(swaps_before_down $((downs + 1))) - shown))
    game_label | grep -q "^Game:state3:level$level:" || continue
    lags+=" $lag"
    read -r h reach < <(awk -v b="$box" -v k="$lag" -v l="$level" -v t="$game_step" 'BEGIN { split(b, q, " ");
      printf "%.1f %.1f\n", q[1] - q[2], k * (30 * l + 120) * 1.25 * t }')
    awk -v r="$reach" -v h="$h" 'BEGIN { exit !(r < h - 3) }' || continue
    after=$(label_field score)
    [ -n "$after" ] || continue
    sure=$((sure + 1))
    if [ "$after" -le "$score" ]; then
      echo "  (a click $lag frames after the read, the gem at most $reach of its $h units on, did not score: $(game_label))"
      return 1
    fi
  done
  echo "  ($tries clicks, $sure of them sure to meet their gem, all scored; frames from read to press:$lags)"
  [ "$sure" -ge 1 ]
}
# high_follows: the best score shown is at least 1 and at least the score.
high_follows() { game_label | sed 's/.*:score\([0-9]*\):high\([0-9]*\)$/\1 \2/' | awk '{ exit !($2 >= 1 && $2 >= $1) }'; }

# ---- The key sequence, a game played through, Escape ----

home=$(new_home "S THEME Dark")
if start_app "$home" "$fixture"; then
  wait_main_rest || fail "the main screen never came to rest"
  shot "main-before"
  before=$(canvas_pixel 400 300)
  before_list=$(canvas_pixel 100 140)

  sequence
  check "the sequence opens the game" wait_game 'state[01]:'
  shot "loading"
  check "the canvas is black" black_at 20 60 400 120 780 590
  # The sprites load on a thread of their own, timed by the clock, not by frames.
  check "the sprites load and the intro follows" wait_until 60 game_shows 'state1:'
  wait_drawn
  shot "intro"

  click_at 400 450
  check "a click starts level 1" wait_game 'state[23]:level0:'
  # The intro lasts 250 frames.
  check "play begins after the level intro" wait_game 'state3:' 1000
  wait_drawn
  shot "play"
  check "a falling gem clicked away scores" hit_a_gem
  check "the high score follows" high_follows
  # A fall lasts 900 to 1,750 frames.
  check "a gem reaching the floor ends the game" wait_game 'state4:' 5000
  check "a click retries after the game over's first second" wait_until 120 has_rect Game:retry
  shot "game-over"
  check "the close button shows at game over" wait_rect "Game:close"
  check "Dark: the close mark is light on the black canvas" [ "$(light_mark "$shots/game-over.png" Game:close)" -gt 40 ]
  high=$(game_label | sed 's/.*:high//')

  click_at 400 450
  check "a click after a second retries at level 1 with score 0" wait_game 'state[23]:level0:score0:'
  key Escape
  check "Escape closes the game" wait_no_game
  wait_main_rest || fail "the main screen never came to rest after the game"
  shot "main-after"
  same "the main screen is back as it was" "$(canvas_pixel 400 300)" "$before"
  same "the list is back as it was" "$(canvas_pixel 100 140)" "$before_list"
  stored=$(stored_hs "$home")
  check "GAME_HS is 8 hex digits" grep -Eq '^[0-9A-F]{8}$' <<<"$stored"

  sequence
  check "shown again, the best score comes back" wait_game "state[01]:.*:high$high\$"
  key Escape
  wait_no_game || true
  stop_app
fi

# ---- The close button, a fresh best score of zero, and a hand-edited GAME_HS ----

home=$(new_home "S THEME Light")
if start_app "$home" "$fixture"; then
  wait_main_rest || fail "the main screen never came to rest"
  sequence
  check "fresh home: the game opens at high 0" wait_game 'state[01]:.*:high0$'
  key Escape
  wait_no_game || true
  zero=$(stored_hs "$home")
  check "a best score of 0 is stored" grep -Eq '^[0-9A-F]{8}$' <<<"$zero"
  # Tab moves the focus into the panels, which take Enter: the check comes last in this run.
  taken=$(keys_taken)
  for k in Home Home Home Return Return Tab Alt_L Tab Alt_L q z; do key "$k"; done
  check "the eleven keys are taken" wait_keys_taken $((taken + 11))
  check "a third Home opens nothing" test -z "$(game_label)"
  stop_app
  # One digit of a stored best score changed by hand.
  edited=$(python3 -c "import sys; s = sys.argv[1]; d = '0123456789ABCDEF'; print(s[:3] + d[(d.index(s[3]) + 1) % 16] + s[4:])" "${stored:-00000000}")
  sed -i "s/^S GAME_HS .*/S GAME_HS $edited/" "$(config_of "$home")"
  if start_app "$home" "$fixture"; then
    wait_main_rest || fail "the main screen never came to rest"
    sequence
    check "an edited GAME_HS reads as 0" wait_game 'state[01]:.*:high0$'
    check "Light: the canvas is black" black_at 20 60 400 120 780 590
    check "the game loads" wait_until 60 game_shows 'state1:'
    wait_drawn
    shot "intro-light"
    click_at 400 450
    wait_game 'state3:' 1000 || true
    # Played to its end without a hit, then the close button.
    check "game over" wait_game 'state4:' 5000
    wait_until 120 has_rect Game:retry || true
    shot "game-over-light"
    check "Light: the close mark is light on the black canvas" [ "$(light_mark "$shots/game-over-light.png" Game:close)" -gt 40 ]
    click_rect "Game:close"
    check "the close button closes the game" wait_no_game
    same "the edited value is overwritten with the stored zero" "$(stored_hs "$home")" "$zero"
    stop_app
  fi
fi

# ---- The note words ----

home=$(new_home "S THEME Dark")
if start_app "$home" "$fixture"; then
  wait_main_rest || fail "the main screen never came to rest"
  click_at 100 192.5 # the first crown row: its note field shows
  wait_still Instructions || fail "the row's panel never came to rest"
  note=$(sed -n 's/^\([0-9.]*\) \([0-9.]*\) \([0-9.]*\) \([0-9.]*\) Note$/\1 \2 \3 \4/p' "$work/rects" | sed -n 1p)
  if [ -n "$note" ]; then
    # shellcheck disable=SC2086
    set -- $note
    nx=$(awk -v a="$1" -v c="$3" 'BEGIN { print (a + c) / 2 }')
    ny=$(awk -v b="$2" -v d="$4" 'BEGIN { print (b + d) / 2 }')
    click_at "$nx" "$ny"
    click_at "$nx" "$ny"
    taken=$(keys_taken)
    type_text polish
    key Return
    check "the note and its Enter are taken" wait_keys_taken $((taken + 7))
    check "a plain note opens nothing" test -z "$(game_label)"
    # The note words, typed over it in any case.
    click_at "$nx" "$ny"
    click_at "$nx" "$ny"
    for _ in $(seq 1 8); do key BackSpace; done
    type_text HheeTataqz
    key Return
    check "the note words open the game" wait_game 'state[01]:'
    shot "note-words"
    key Escape
    check "Escape closes it" wait_no_game
    answer "$home/noted.lpz"
    key ctrl+s
    wait_file "$home/noted.lpz" || true
    same "the tier keeps its note" "$(lpz_tiers "$home/noted.lpz" '{instructions}' | tr -s ' ' | sed 's/^ *//; s/ *$//')" "polish"
  else
    fail "no Note rectangle: $(tr '\n' ';' <"$work/rects")"
  fi
  stop_app
fi

window_test_end "game tests"
