#pragma once
// Key codes delivered to UIControl::onKey. A character is its own code (Ctrl with a letter
// arrives as the upper-case letter); named keys sit at multiples of 0x100 above the characters.
#include <cstdint>

using KeyCode = uint16_t;

constexpr KeyCode KEY_SHIFT = 0x100;
constexpr KeyCode KEY_CTRL = 0x200;
constexpr KeyCode KEY_ENTER = 0x300;
constexpr KeyCode KEY_ESCAPE = 0x400;
constexpr KeyCode KEY_TAB = 0x500;
constexpr KeyCode KEY_ALT = 0x600;
constexpr KeyCode KEY_BACKSPACE = 0x700;
constexpr KeyCode KEY_INSERT = 0x800;
constexpr KeyCode KEY_HOME = 0x900;
constexpr KeyCode KEY_DELETE = 0xA00;
constexpr KeyCode KEY_END = 0xB00;
constexpr KeyCode KEY_PAGE_UP = 0xC00;
constexpr KeyCode KEY_PAGE_DOWN = 0xD00;
constexpr KeyCode KEY_LEFT = 0xE00;
constexpr KeyCode KEY_RIGHT = 0xF00;
constexpr KeyCode KEY_UP = 0x1000;
constexpr KeyCode KEY_DOWN = 0x1100;
constexpr KeyCode KEY_F1 = 0x2100;
constexpr KeyCode KEY_F2 = 0x2200;
constexpr KeyCode KEY_F3 = 0x2300;
constexpr KeyCode KEY_F4 = 0x2400;
constexpr KeyCode KEY_F5 = 0x2500;
constexpr KeyCode KEY_F6 = 0x2600;
constexpr KeyCode KEY_F7 = 0x2700;
constexpr KeyCode KEY_F8 = 0x2800;
constexpr KeyCode KEY_F9 = 0x2900;
constexpr KeyCode KEY_F10 = 0x2A00;
constexpr KeyCode KEY_F11 = 0x2B00;
constexpr KeyCode KEY_F12 = 0x2C00;

// The function key Fn, n = 1..12.
constexpr KeyCode functionKey(int n) { return KeyCode(KEY_F1 + (n - 1) * 0x100); }

// The key-down table covers every code below this.
constexpr int KEY_MARK_COUNT = 0x7FFF;
