# The text and number fields, the number pad and the on-screen keyboard, checked with real
# xdotool clicks and keys. Sourced by scripts/test-extra-toolkit.sh once per theme ($theme), with
# its helpers (start, stop, shot, said, wait_said, pass, fail) and the library's waits: click_px,
# keys and type_text each return once the program has taken their input and drawn a frame after
# it. start has given the window the keyboard focus. Canvas units to window pixels: x 1.28.

# Typing, then copy from one field and paste into the other; the number field.
if start fields "$theme"; then
  click_px 768 173 # text1
  type_text hello
  shot "fields-typed-$theme"
  click_px 768 250 # text2: text1 ends
  wait_said "text1 = hello" && pass "$theme: typed into text1" || fail "$theme: text1 printed $(cat "$out")"
  click_px 768 173 # back: all selected
  keys ctrl+c
  click_px 768 250
  keys ctrl+v
  keys Return
  wait_said "text2 = hello" && pass "$theme: copied and pasted" || fail "$theme: text2 printed $(cat "$out")"
  click_px 672 326 # the number field
  type_text 12.5
  keys Return
  wait_said "number = 12.5" && pass "$theme: the number field reads 12.5" || fail "$theme: number printed $(cat "$out")"
  stop
fi

# The pad: "7", "." and "5" on its keys, then Enter.
if start numpad "$theme"; then
  click_px 429 332 # "7" at canvas (335, 259.25)
  click_px 595 541 # "." at (465, 422.75)
  click_px 512 402 # "5" at (400, 313.75)
  shot "numpad-typed-$theme"
  keys Return
  wait_said "number = 7.5" && pass "$theme: the pad typed 7.5" || fail "$theme: the pad printed $(cat "$out")"
  stop
fi

# The full-screen keyboard: "H", "I", "Done".
if start keyboard "$theme"; then
  click_px 604 387
  click_px 744 299
  shot "keyboard-typed-$theme"
  click_px 922 568
  wait_said 'keyboard "Hi" entered' && pass "$theme: the keyboard gave Hi" || fail "$theme: keyboard printed $(cat "$out")"
  stop
fi

# The small dialog: typing replaces the selected text; the first Enter ends the field's editing,
# the second closes; the limit of 16 holds.
if start keyboard-small "$theme"; then
  type_text "Sapphires of Ceylon"
  shot "keyboard-small-typed-$theme"
  keys Return
  keys Return
  wait_said 'keyboard "Sapphires of Cey" entered' && pass "$theme: the small dialog keeps 16" ||
    fail "$theme: the small dialog printed $(cat "$out")"
  stop
fi
