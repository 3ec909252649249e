#pragma once
// Keyboard events of the window become KeyCodes for the focus manager.
//
//   named key (Shift, Ctrl, Alt, arrows, page keys, Home, End, Insert, Delete, F1..F12)
//                       -> its KEY_ code, at every press (auto-repeat included)
//   Backspace, Tab, Enter (both), Escape -> KEY_BACKSPACE, KEY_TAB, KEY_ENTER, KEY_ESCAPE
//   Ctrl + letter       -> the upper-case letter
//   any other key       -> the character it types (the text event that follows the press),
//                          '?' when the UI font cannot draw it
//   Alt + a key         -> nothing (left to the system)
//
// Each physical key remembers the code its press marked down, and its release clears exactly
// that mark (as well as the mark of its named code or virtual key), so that shifted, lower-case
// and keypad characters never leave a stale mark. Losing the window focus forgets every key.
#include <cstdint>

#include "platform/PlatformEvent.h"
#include "ui/KeyCode.h"

// The KEY_ code of a named virtual key; 0 for any other key.
KeyCode namedKeyCode(int virtualKey);

// The code of a typed character: Ctrl with 1..26 gives 'A'..'Z'; a character the UI font can
// draw is itself; 8, 9, 13, 27 become KEY_BACKSPACE, KEY_TAB, KEY_ENTER, KEY_ESCAPE; anything else
// becomes '?'.
KeyCode characterKeyCode(uint32_t character, bool ctrl);

// Whether the UI font (uiFont) has a glyph of its own for the character; false without a font.
bool uiFontHasGlyph(uint32_t character);

class KeyTranslator {
public:
    KeyTranslator();
    void keyDown(const PlatformEvent& event);
    void keyUp(const PlatformEvent& event);
    void text(const PlatformEvent& event);
    // The window lost the keyboard focus: no key is held any more.
    void forgetHeldKeys();

private:
    void deliver(KeyCode code, int scancode);

    static constexpr int SCANCODE_COUNT = 512;
    // The code that each physical key's press marked down; 0 when none.
    KeyCode heldCode_[SCANCODE_COUNT];
    // The key whose character is expected in the next text event; -1 none.
    int pendingScancode_ = -1;
};

// The translator of the program's window (UI thread only).
extern KeyTranslator keyTranslator;
