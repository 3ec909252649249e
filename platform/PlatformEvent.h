#pragma once
// One window-system event in the form the shell handles, translated from SDL. Positions are client
// pixels (touch positions too, once scaled by the client size); keys carry a virtual-key number of
// the desktop numbering (16 Shift, 17 Ctrl, 18 Alt, 33..40 page and arrow keys, 45 Insert,
// 46 Delete, 48..57 digits, 65..90 letters, 96..105 keypad digits, 112..123 F1..F12) and SDL's
// scan code, which identifies the physical key from press to release.
#include <cstdint>

union SDL_Event;

enum class PlatformEventKind {
    None,      // nothing for the shell: a mouse event SDL made from touch, another button, an
               // event of a kind the shell has no use for
    Close,     // the window's close button, the quit event, SIGTERM or SIGINT
    Resized,   // width, height: the drawable size in pixels
    FocusLost, // the window lost the keyboard focus
    MouseDown, // left button at x, y
    MouseUp,   // left button at x, y
    MouseMove, // x, y
    Wheel,     // wheelDelta (120 per notch, positive away from the user) at x, y
    TouchDown, // touchId at touchX, touchY (0..1 of the window)
    TouchMove,
    TouchUp,
    KeyDown, // virtualKey, scancode, repeat, ctrl, alt
    KeyUp,   // virtualKey, scancode
    Text,    // character: the first code point of typed text; alt
    Wake,    // another thread's work is done (wakeFrameLoop, platform/FrameWake.h): draw, no input
    // What the window system tells of the window, which the shell draws a frame for and does
    // nothing else with: the pointer crossing its edge (another window mapped over the pointer
    // makes it leave too), the focus coming, part of it to draw again, mapped or unmapped, and any
    // other change (moved, maximised, restored).
    PointerEntered,
    PointerLeft,
    FocusGained,
    Exposed,
    Shown,
    Hidden,
    WindowChanged,
};

// The desktop virtual-key numbers that `PlatformEvent::virtualKey` carries. Letters are their
// upper-case character ('A'..'Z') and digits their character ('0'..'9'); the keys below have
// names.
enum VirtualKey : int {
    VIRTUAL_KEY_NONE = 0,
    VIRTUAL_KEY_BACKSPACE = 8,
    VIRTUAL_KEY_TAB = 9,
    VIRTUAL_KEY_ENTER = 13,
    VIRTUAL_KEY_SHIFT = 16,
    VIRTUAL_KEY_CTRL = 17,
    VIRTUAL_KEY_ALT = 18,
    VIRTUAL_KEY_ESCAPE = 27,
    VIRTUAL_KEY_SPACE = 32,
    VIRTUAL_KEY_PAGE_UP = 33,
    VIRTUAL_KEY_PAGE_DOWN = 34,
    VIRTUAL_KEY_END = 35,
    VIRTUAL_KEY_HOME = 36,
    VIRTUAL_KEY_LEFT = 37,
    VIRTUAL_KEY_UP = 38,
    VIRTUAL_KEY_RIGHT = 39,
    VIRTUAL_KEY_DOWN = 40,
    VIRTUAL_KEY_INSERT = 45,
    VIRTUAL_KEY_DELETE = 46,
    VIRTUAL_KEY_NUMPAD_0 = 96, // the keypad digits 0..9 are 96..105
    VIRTUAL_KEY_NUMPAD_1 = 97,
    VIRTUAL_KEY_MULTIPLY = 106,
    VIRTUAL_KEY_ADD = 107,
    VIRTUAL_KEY_SUBTRACT = 109,
    VIRTUAL_KEY_DECIMAL = 110,
    VIRTUAL_KEY_DIVIDE = 111,
    VIRTUAL_KEY_F1 = 112, // F1..F12 are 112..123
    VIRTUAL_KEY_F12 = 123,
    VIRTUAL_KEY_LAST_CHARACTER = 127, // 32..127: keys whose number is their character
};

struct PlatformEvent {
    PlatformEventKind kind = PlatformEventKind::None;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int wheelDelta = 0;
    int64_t touchId = 0;
    float touchX = 0, touchY = 0;
    int virtualKey = VIRTUAL_KEY_NONE; // a VirtualKey, or a letter's or digit's character
    int scancode = 0;
    bool repeat = false;
    bool ctrl = false;
    bool alt = false;
    uint32_t character = 0;
    // When the event happened, in milliseconds of platformTicksMs() (0: not known): for mouse and
    // key input the window system's own stamp (GlWindow), else when SDL queued the event. It can
    // lie well before the event is handled: the loop handles one queued event a pass.
    uint32_t timestampMs = 0;
};

// The desktop virtual-key number of an SDL key code; 0 for keys without one.
int virtualKeyFromSdl(int32_t sdlKeycode);

// Translates one SDL event. Mouse events that SDL synthesises from touch are dropped (touch
// arrives as touch events), as are buttons other than the left one.
PlatformEvent translateSdlEvent(const SDL_Event& event);

// The millisecond tick that stamps events: a monotonic count that wraps after about 49 days.
uint32_t platformTicksMs();

// Seconds from the event's stamp to now, never negative; 0 for an event without one (made by
// the program or a test) and for a stamp that lies ahead of the tick.
double platformEventAgeSeconds(const PlatformEvent& event);

// The first code point of UTF-8 text, 0xFFFD for a damaged sequence, 0 for empty text.
uint32_t firstCodePoint(const char* utf8);
