/*
 * Edits a number as text while keeping the last readable value beside it. Gaining the focus or
 * opening the number pad copies the shown text into typedText and selects it; each editing key
 * then changes typedText, and readTypedText parses it and reports to the listener. While the field
 * is active draw copies typedText to shownText, otherwise it formats the value there, and pointer
 * positions are measured on shownText. Losing the focus or closing the pad ends the editing with
 * one more report.
 */
#include "ui/UINumericEdit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/ThemePalette.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UINumpad.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr int NUMERIC_MAX_CHARS = NUMERIC_TEXT_CAPACITY - 1;
// A character is typed only while the text is shorter than this.
constexpr int NUMERIC_TYPING_LIMIT = 30;

bool ctrlHeld() { return focusManager && focusManager->isKeyDown(KEY_CTRL); }

// Cuts the text to the capacity and always ends it with a zero, so the target needs room for
// NUMERIC_TEXT_CAPACITY characters.
void copyBounded(char* to, const char* from)
{
    const size_t n = strnlen(from, NUMERIC_MAX_CHARS);
    std::memcpy(to, from, n);
    to[n] = 0;
}

} // namespace

// Reads the number a text begins with and ignores what follows, so "80%" gives 80. This matters
// because editing starts from the formatted text, suffix included. On failure out is left as it
// was.
bool readLeadingNumber(const char* text, float& out)
{
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // std::from_chars accepts no leading plus, so it is skipped here. In "+-5" it is kept, and the
    // digit test then refuses the text.
    if (*p == '+' && p[1] != '-')
        ++p;
    const char* digits = p + (*p == '-' ? 1 : 0);
    if (!std::isdigit(static_cast<unsigned char>(*digits)) && *digits != '.')
        return false; // also keeps out "nan" and "inf"
    double number = 0;
    // A lone "." passes the test above but fails here, as does a number too large for a double.
    const auto result = std::from_chars(p, p + std::strlen(p), number, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    // A text such as "1e39" fits a double but not a float, and converting it would be undefined.
    if (!std::isfinite(number) || std::fabs(number) > double(std::numeric_limits<float>::max()))
        return false;
    out = float(number);
    return true;
}

UINumericEdit::UINumericEdit(UIControl* listener) : UIControlCollection(listener), textSize(uiSmallTextSize)
{
    numpad = new UINumpad(this, this);
}

UINumericEdit::~UINumericEdit() { delete numpad; }

bool UINumericEdit::padOpen() const { return numpad && numpad->open; }

int UINumericEdit::typedLength() const { return int(strnlen(typedText, NUMERIC_MAX_CHARS)); }

void UINumericEdit::report()
{
    if (listener)
        listener->onEvent(this, EVENT_CHANGED, 0);
}

void UINumericEdit::formatValue(char* out) const
{
    char number[NUMERIC_TEXT_CAPACITY];
    // An owner's format takes one float; the output is cut at the buffer's size.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(number, sizeof number, format, double(value));
#pragma GCC diagnostic pop
    const size_t n = strnlen(number, NUMERIC_MAX_CHARS);
    // The suffix gets only the room the number left, and is dropped entirely when the number fills
    // the buffer.
    const size_t tail = std::min(strnlen(suffix, NUMERIC_MAX_CHARS), size_t(NUMERIC_MAX_CHARS) - n);
    std::memcpy(out, number, n);
    std::memcpy(out + n, suffix, tail);
    out[n + tail] = 0;
}

void UINumericEdit::readTypedText()
{
    // An empty text is reported, and getValue then yields 0. Other unreadable text, such as a lone
    // "-", also makes the field invalid but is not reported, so the listener is not called for a
    // half-typed number.
    if (typedText[0] == 0) {
        valid = false;
        report();
        return;
    }
    float number = 0;
    if (readLeadingNumber(typedText, number)) {
        valid = true;
        value = number;
        report();
    } else {
        valid = false;
    }
}

void UINumericEdit::selectAll() { selectAllOf(typedLength()); }

int UINumericEdit::charIndexAt(float x) const
{
    // Uses the same text, size and left edge as draw, so the index matches the characters on
    // screen.
    return charBoundaryAt(shownText, textLeft(shownText, textSize, 0, rect.cx, rect.x1), textSize, x);
}

UIControl* UINumericEdit::hitTest(int, float x, float y)
{
    return visible && hitTestable && rect.contains(x, y) ? this : nullptr;
}

const char* UINumericEdit::getText()
{
    // While the field is active, a selection of any length makes the whole text read as empty.
    const bool selecting = (editing || padOpen()) && selectionStart != selectionEnd;
    return selecting ? "" : shownText;
}

float UINumericEdit::getValue() { return valid ? value : 0; }

void UINumericEdit::setValue(float v)
{
    // Owners may set the value every frame, as UIMinMaxSlider does; during editing that must not
    // replace what is being typed.
    if (!editing)
        value = v;
}

void UINumericEdit::onFocusGained()
{
    editing = true;
    armed = false;
    formatValue(shownText);
    copyBounded(typedText, shownText);
    // Comes after the copy, because the selection's length is taken from typedText.
    selectAll();
}

void UINumericEdit::onFocusLost()
{
    // Opening the field's own pad moves the focus to the pad; the field goes on editing.
    if (padOpen())
        return;
    editing = false;
    armed = false;
    report();
}

bool UINumericEdit::onEvent(UIControl* sender, UIEventCode code, int64_t)
{
    if (sender != numpad || code != EVENT_CLOSED)
        return false;
    // Remembered before the flags are cleared. They are cleared before the report, so a listener
    // that calls setValue in answer is not ignored.
    const bool wasEditing = editing;
    dragSelecting = editing = armed = false;
    // The listener hears the end of the editing that the pad kept going.
    if (wasEditing)
        report();
    return true;
}

bool UINumericEdit::onTouchDown(int, float x, float)
{
    // The first press only arms the field, opening the pad if virtual keyboards are in use; later
    // presses place the caret and start a drag selection.
    if (armed) {
        beginDragAt(charIndexAt(x));
    } else if (useVirtualKeyboards) {
        copyBounded(typedText, shownText);
        selectAll();
        numpad->allowMinus = (flags & NUMERIC_ALLOW_MINUS) != 0;
        numpad->allowPoint = (flags & NUMERIC_ALLOW_POINT) != 0;
        // Set before show, which moves the focus to the pad; onFocusLost then leaves the editing
        // running.
        editing = true;
        numpad->show();
        selectAll();
    }
    armed = true;
    return true;
}

bool UINumericEdit::onTouchMove(int, float x, float)
{
    if (dragSelecting)
        extendTo(charIndexAt(x), typedLength());
    return true;
}

bool UINumericEdit::onTouchUp(int, float, float)
{
    dragSelecting = false;
    return true;
}

void UINumericEdit::onWheel(int notches, float x, float y)
{
    if (visible && rect.contains(x, y))
        stepValue(notches);
}

void UINumericEdit::stepValue(int notches)
{
    // Editing has to end first, because setValue does nothing while it lasts.
    if (focusManager)
        focusManager->killFocus(this);
    dragSelecting = false;
    // Positive notches lower the value: from 100 with a step of 1, 2 notches give 98 and -1 gives
    // 101. No limits are applied here; the listener has to hold the value in range.
    setValue(getValue() - float(notches) * step);
    report();
}

// Ctrl with V, C or X pastes, copies or cuts; every key with Ctrl is then taken and read.
bool UINumericEdit::ctrlKey(KeyCode key)
{
    applyClipboardKey(typedText, sizeof typedText, *this, key);
    readTypedText();
    return true;
}

bool UINumericEdit::acceptsCharacter(KeyCode key) const
{
    if (key >= '0' && key <= '9')
        return true;
    if (key == '-')
        return (flags & NUMERIC_ALLOW_MINUS) != 0;
    if (key != '.' || !(flags & NUMERIC_ALLOW_POINT))
        return false;
    // One point: none may stand in what stays outside the selection.
    const TextSpan span = clampedSpan(selectionStart, selectionEnd, typedLength());
    // With "1.5" fully selected a new point is accepted, since it replaces the old one; with
    // nothing selected it is refused.
    for (int i = 0; typedText[i]; ++i)
        if (typedText[i] == '.' && (i < span.s0 || i >= span.s1))
            return false;
    return true;
}

void UINumericEdit::editKey(KeyCode key)
{
    applyEditKey(typedText, sizeof typedText, *this, key, NUMERIC_TYPING_LIMIT);
    // Parsed after every edit, so the listener follows the typing and does not wait for Enter.
    readTypedText();
}

bool UINumericEdit::onKey(KeyCode key)
{
    if (key != KEY_CTRL && ctrlHeld())
        return ctrlKey(key);
    switch (key) {
    case KEY_ENTER:
        // Enter on an empty field means 0: the value becomes valid again and typedText gets its
        // formatted form.
        if (typedText[0] == 0) {
            value = 0;
            valid = true;
            formatValue(typedText);
        }
        if (focusManager)
            focusManager->killFocus(this);
        dragSelecting = false;
        report();
        return true;
    case KEY_LEFT:
    case KEY_RIGHT:
        // The arrows drop the selection and move from the caret's own position, not from an edge
        // of the selection; at either end of the text the caret stays put.
        selectionStart = selectionEnd = 0;
        caret = clampedPosition(caret + (key == KEY_LEFT ? -1 : 1), typedLength());
        return true;
    case KEY_BACKSPACE:
    case KEY_DELETE: editKey(key); return true;
    default:
        // An unaccepted key returns false, which tells the caller that the field did not use it.
        if (!acceptsCharacter(key))
            return false;
        editKey(key);
        return true;
    }
}

void UINumericEdit::draw()
{
    if (!visible)
        return;
    const UIRect& r = rect;
    const float s = textSize;
    const bool active = editing || padOpen();
    fillRect(r, themePalette[backgroundColour]);
    // Must be matched by the popClipRect at the end; a return added in between would leave the
    // clip in force.
    pushClipRect(r);
    if (active) {
        fillRect(r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1, withAlphaScaled(themePalette[editOverlayColour], 0.5f));
        // Keeps shownText equal to the typed text, so that charIndexAt and getText see what is on
        // screen.
        copyBounded(shownText, typedText);
    } else {
        formatValue(shownText);
    }
    const float left = textLeft(shownText, s, 0, r.cx, r.x1);
    setFontColour(themePalette[active ? editTextColour : textColour]);
    drawText(left, r.cy - s / 2, s, shownText, 0);
    resetFontColour();
    if (active)
        drawSelectionAndCaret(caretDrawingOf(*this, shownText, typedText, left, r.cy, s), caretSince);
    popClipRect();
}
