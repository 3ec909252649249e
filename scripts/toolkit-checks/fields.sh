# The text and number fields, the number pad and the on-screen keyboard, checked with real
# xdotool clicks and keys. Sourced by scripts/test-extra-toolkit.sh once per theme ($theme), with
# its helpers (start, stop, shot, said, pass, fail). Canvas units to window pixels: x 1.28.

click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.3; }
keys() { xdotool key --delay 60 "$@"; sleep 0.3; }
typed() { xdotool type --delay 60 "$1"; sleep 0.3; }
# Keys go to the focused window.
focused_start() { start "$@" && { xdotool windowfocus --sync "$wid" 2>/dev/null || true; }; }

# Typing, then copy from one field and paste into the other; the number field.
if focused_start fields "$theme"; then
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
if focused_start numpad "$theme"; then
  click 429 332          # "7" at canvas (335, 259.25)
  click 595 541          # "." at (465, 422.75)
  click 512 402          # "5" at (400, 313.75)
  shot "numpad-typed-$theme"
  keys Return
  said "number = 7.5" && pass "$theme: the pad typed 7.5" || fail "$theme: the pad printed $(cat "$out")"
  stop
fi

# The full-screen keyboard: "H", "I", "Done".
if focused_start keyboard "$theme"; then
  click 604 387
  click 744 299
  shot "keyboard-typed-$theme"
  click 922 568
  said 'keyboard "Hi" entered' && pass "$theme: the keyboard gave Hi" || fail "$theme: keyboard printed $(cat "$out")"
  stop
fi

# The small dialog: typing replaces the selected text; the first Enter ends the field's editing,
# the second closes; the limit of 16 holds.
if focused_start keyboard-small "$theme"; then
  typed "Sapphires of Ceylon"
  shot "keyboard-small-typed-$theme"
  keys Return
  keys Return
  said 'keyboard "Sapphires of Cey" entered' && pass "$theme: the small dialog keeps 16" ||
    fail "$theme: the small dialog printed $(cat "$out")"
  stop
fi
