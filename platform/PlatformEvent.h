#pragma once
// One window-system event in the form the shell handles, translated from SDL. Positions are client
// pixels (touch positions too, once scaled by the client size); keys carry a virtual-key number of
// the desktop numbering (16 Shift, 17 Ctrl, 18 Alt, 33..40 page and arrow keys, 45 Insert,
// 46 Delete, 48..57 digits, 65..90 letters, 96..105 keypad digits, 112..123 F1..F12) and SDL's
// scan code, which identifies the physical key from press to release.
#include <cstdint>

union SDL_Event;

enum class PlatformEventKind {
    None,        // nothing for the shell (or a mouse event that SDL made from touch)
    Close,       // the window's close button, the quit event, SIGTERM or SIGINT
    Resized,     // width, height: the drawable size in pixels
    FocusLost,   // the window lost the keyboard focus
    MouseDown,   // left button at x, y
    MouseUp,     // left button at x, y
    MouseMove,   // x, y
    Wheel,       // wheelDelta (120 per notch, positive away from the user) at x, y
    TouchDown,   // touchId at touchX, touchY (0..1 of the window)
    TouchMove,
    TouchUp,
    KeyDown,     // virtualKey, scancode, repeat, ctrl, alt
    KeyUp,       // virtualKey, scancode
    Text,        // character: the first code point of typed text; alt
};

struct PlatformEvent {
    PlatformEventKind kind = PlatformEventKind::None;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int wheelDelta = 0;
    int64_t touchId = 0;
    float touchX = 0, touchY = 0;
    int virtualKey = 0;
    int scancode = 0;
    bool repeat = false;
    bool ctrl = false;
    bool alt = false;
    uint32_t character = 0;
};

// The desktop virtual-key number of an SDL key code; 0 for keys without one.
int virtualKeyFromSdl(int32_t sdlKeycode);

// Translates one SDL event. Mouse events that SDL synthesises from touch are dropped (touch
// arrives as touch events), as are buttons other than the left one.
PlatformEvent translateSdlEvent(const SDL_Event& event);

// The first code point of UTF-8 text, 0xFFFD for a damaged sequence, 0 for empty text.
uint32_t firstCodePoint(const char* utf8);
