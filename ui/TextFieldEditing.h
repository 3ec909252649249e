#pragma once
// The editing steps that the text field and the number field share: character boundaries under
// the pointer, the selection span, replacing a span of a fixed buffer, and the selection box and
// caret drawn over an edited line.
//
// Buffers are fixed char arrays holding the font's 8-bit codes and a terminating zero; every
// function keeps the terminator and never reads or writes past `capacity`.
#include <cstddef>

// A selection [s0, s1) inside a text of some length, s0 <= s1.
struct TextSpan {
    int s0 = 0, s1 = 0;
    bool empty() const { return s0 == s1; }
};

// The span of the selection (start, end in either order) clamped to 0..length, so that a
// selection made on a longer shown text never reaches past the edited buffer's terminator.
TextSpan clampedSpan(int selectionStart, int selectionEnd, int length);

// Clamps a character position to 0..length.
int clampedPosition(int position, int length);

// The character boundary nearest to canvas x in the text drawn from `left` at `size` with uiFont:
// the number of leading characters whose middle lies at or left of x; -1 when x lies before the
// middle of the first character. 0 without a font or for an empty text.
int charBoundaryAt(const char* text, float left, float size, float x);

// Replaces buffer[s0, s1) (s0 <= s1 <= its length) by the first insertLength characters of insert,
// keeping at most capacity - 1 characters in all: the inserted text is cut first, then the tail.
// Returns how many characters were inserted.
int replaceSpan(char* buffer, size_t capacity, TextSpan span, const char* insert, int insertLength);

// Left end of a one-line text drawn in rect-centred or left-aligned form, as both fields place
// it: alignment 0 centred on centreX, 1 from leftX + 2.
float textLeft(const char* text, float size, int alignment, float centreX, float leftX);

// Inputs of the selection box and caret of an edited line.
struct CaretDrawing {
    const char* shown = nullptr;  // the text as drawn
    const char* edited = nullptr; // the buffer being edited (the caret is measured on it)
    float left = 0, centreY = 0, size = 0;
    TextSpan selection;
    int caret = 0;
};

// The selection box (palette entry 9) and the caret line (entry 21) while caretBlink is below
// 0.1 s; caretBlink advances by frameDelta and restarts at 0.2 s (five blinks a second).
void drawSelectionAndCaret(const CaretDrawing& d, float& caretBlink);
