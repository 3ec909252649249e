#pragma once
// The editing steps that the text field and the number field share: character boundaries under
// the pointer, the caret and selection with their pointer drag, the selection span, replacing a
// span of a fixed buffer, the edit and clipboard keys, and the selection box and caret drawn over
// an edited line.
//
// Buffers are fixed char arrays holding the font's 8-bit codes and a terminating zero; every
// function keeps the terminator and never reads or writes past `capacity`.
#include <cstddef>
#include <cstdint>

#include "ui/KeyCode.h"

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

// The caret and selection of an edited line, in character boundaries of the edited buffer, and
// whether a pointer drag moves them. Both fields hold one (as a base, so that their owners and
// tests reach the members by the fields' own names).
//   armed press    caret and an empty selection at the press, the drag begins
//   move           while dragging, the selection's end and the caret follow the pointer
//   release        ends the drag
struct TextSelection {
    int32_t selectionStart = 0, selectionEnd = 0;
    int32_t caret = 0;
    bool dragSelecting = false;

    // All of a text of `length` characters, the caret at its end.
    void selectAllOf(int length);
    // Caret and both ends within 0..length: the selection may have been made on a shown text
    // longer than the edited buffer.
    void clampTo(int length);
    // A press at `boundary` (-1 before the first character counts as 0) starts a drag there.
    void beginDragAt(int boundary);
    // The selection's end and the caret at `boundary`, within 0..length.
    void extendTo(int boundary, int length);
};

// Replaces buffer[s0, s1) (s0 <= s1 <= its length) by the first insertLength characters of insert,
// keeping at most capacity - 1 characters in all: the inserted text is cut first, then the tail.
// Returns how many characters were inserted.
int replaceSpan(char* buffer, size_t capacity, TextSpan span, const char* insert, int insertLength);

// Backspace, Delete or a typed character applied to buffer (capacity bytes) at `at`, after
// clamping it to the buffer: a selection is replaced by the character or by nothing; otherwise
// Backspace removes the character before the caret, Delete the one after it, and a character is
// inserted at the caret while the buffer holds fewer than typingLimit characters. False only
// when a character was refused for that limit.
bool applyEditKey(char* buffer, size_t capacity, TextSelection& at, KeyCode key, int typingLimit);

// The clipboard keys (with Ctrl) on buffer, after clamping `at` to it: V pastes the clipboard's
// text (in the font's codes) over the selection or at the caret, C copies the selection, X cuts
// it. False for any other key, which changes nothing but the clamping.
bool applyClipboardKey(char* buffer, size_t capacity, TextSelection& at, KeyCode key);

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

// The drawing inputs of a line shown from `left`, with `at`'s selection clamped to the shown text.
CaretDrawing caretDrawingOf(const TextSelection& at, const char* shown, const char* edited, float left, float centreY,
                            float size);

// A caret that blinks by the widget clock: shown for onSeconds at the start of every periodSeconds
// from `since` (the widget clock when it first showed; negative until then, when this call sets
// it, and set again should the clock go back before it). Asks for the one frame of its next
// change (requestFrameAfter), none in between. Whether it shows now.
bool caretBlinkShows(double& since, double onSeconds, double periodSeconds);

// The selection box (THEME_ACCENT_ALPHA30) and the caret line (THEME_CARET) while the caret shows:
// caretBlinkShows from caretSince, 0.1 s on in every 0.2 s (five blinks a second).
void drawSelectionAndCaret(const CaretDrawing& d, double& caretSince);
