/*
 * Edits one line of text held in a fixed buffer, working in character boundaries. charBoundaryAt
 * turns a pointer's x into a boundary for TextSelection; the key functions clamp that selection to
 * the buffer and make their changes through replaceSpan, so cutting to capacity is decided in one
 * place. Drawing clamps the selection to the shown text instead, since that may differ from the
 * buffer.
 */
#include "ui/TextFieldEditing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/draw/Draw2D.h"
#include "ui/BitmapFont.h"
#include "ui/FrameRequests.h"
#include "ui/TextClipboard.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/WidgetClock.h"

namespace {

constexpr double CARET_ON_SECONDS = 0.1;
constexpr double CARET_PERIOD_SECONDS = 0.2;
constexpr double CARET_CLOCK_TOLERANCE_SECONDS = 1e-6;

// Adds up single-character widths, as charBoundaryAt does, so the caret is drawn on the boundaries
// a click can pick. It needs uiFont, which its callers test first, and stops at the terminator
// when count is too large.
float prefixWidth(const char* text, int count, float size)
{
    float width = 0;
    for (int i = 0; i < count && text[i]; ++i) {
        const char one[2] = {text[i], 0};
        width += uiFont->measureText(one, size);
    }
    return width;
}

} // namespace

int clampedPosition(int position, int length) { return std::clamp(position, 0, std::max(length, 0)); }

TextSpan clampedSpan(int selectionStart, int selectionEnd, int length)
{
    TextSpan span;
    span.s0 = clampedPosition(std::min(selectionStart, selectionEnd), length);
    span.s1 = clampedPosition(std::max(selectionStart, selectionEnd), length);
    return span;
}

int charBoundaryAt(const char* text, float left, float size, float x)
{
    if (!uiFont || !text || !*text)
        return 0;
    int count = 0;
    float before = left;
    for (const char* p = text; *p; ++p) {
        const char one[2] = {*p, 0};
        const float after = before + uiFont->measureText(one, size);
        // With characters 10 wide from left 0, x = 14 passes the first middle at 5 but not the
        // second at 15, giving boundary 1; x = 4 passes none, giving -1.
        if ((before + after) * 0.5f > x)
            break;
        ++count;
        before = after;
    }
    return count == 0 ? -1 : count;
}

void TextSelection::selectAllOf(int length)
{
    selectionStart = 0;
    selectionEnd = caret = length;
}

void TextSelection::clampTo(int length)
{
    caret = clampedPosition(caret, length);
    selectionStart = clampedPosition(selectionStart, length);
    selectionEnd = clampedPosition(selectionEnd, length);
}

void TextSelection::beginDragAt(int boundary)
{
    dragSelecting = true;
    caret = selectionStart = selectionEnd = std::max(boundary, 0);
}

// selectionStart stays where the press put it, so dragging left leaves the end below the start;
// clampedSpan puts the two in order before use.
void TextSelection::extendTo(int boundary, int length) { selectionEnd = caret = clampedPosition(boundary, length); }

int replaceSpan(char* buffer, size_t capacity, TextSpan span, const char* insert, int insertLength)
{
    if (capacity == 0)
        return 0;
    const int maxChars = int(capacity) - 1;
    const int length = int(strnlen(buffer, capacity - 1));
    const int s0 = clampedPosition(span.s0, length), s1 = clampedPosition(span.s1, length);
    const int tail = length - s1;
    const int room = maxChars - s0;
    // Capacity 6 holding "abcde", with [1, 2) replaced by "XYZ": room is 4, all 3 go in, 1 of the
    // 3 tail characters stays, and the buffer reads "aXYZc".
    const int inserted = std::clamp(insertLength, 0, room);
    const int keptTail = std::min(tail, room - inserted);
    // The tail moves before the insert is copied, because an insert longer than the span would
    // overwrite its start. Source and destination can overlap, hence memmove.
    std::memmove(buffer + s0 + inserted, buffer + s1, size_t(keptTail));
    if (inserted > 0)
        std::memcpy(buffer + s0, insert, size_t(inserted));
    buffer[s0 + inserted + keptTail] = 0;
    return inserted;
}

bool applyEditKey(char* buffer, size_t capacity, TextSelection& at, KeyCode key, int typingLimit)
{
    const int length = int(strnlen(buffer, capacity - 1));
    at.clampTo(length);
    const TextSpan span = clampedSpan(at.selectionStart, at.selectionEnd, length);
    const bool character = key != KEY_BACKSPACE && key != KEY_DELETE;
    const char ch = char(key);
    // Replacing a selection skips typingLimit: at least one character leaves for the one that
    // comes in, so the text cannot grow.
    if (!span.empty()) {
        replaceSpan(buffer, capacity, span, &ch, character ? 1 : 0);
        at.caret = span.s0 + (character ? 1 : 0);
        at.selectionStart = at.selectionEnd = 0;
    } else if (key == KEY_BACKSPACE) {
        if (at.caret > 0) {
            replaceSpan(buffer, capacity, {at.caret - 1, at.caret}, nullptr, 0);
            --at.caret;
        }
    } else if (key == KEY_DELETE) {
        if (at.caret < length)
            replaceSpan(buffer, capacity, {at.caret, at.caret + 1}, nullptr, 0);
    } else if (length < typingLimit) {
        replaceSpan(buffer, capacity, {at.caret, at.caret}, &ch, 1);
        ++at.caret;
    } else {
        return false;
    }
    return true;
}

bool applyClipboardKey(char* buffer, size_t capacity, TextSelection& at, KeyCode key)
{
    const int maxChars = int(capacity) - 1;
    const int length = int(strnlen(buffer, capacity - 1));
    at.clampTo(length);
    const TextSpan span = clampedSpan(at.selectionStart, at.selectionEnd, length);
    switch (key) {
    case 'V':
    case 'v': {
        const std::string pasted = pasteFontTextFromClipboard();
        if (pasted.empty())
            return true;
        const TextSpan where = span.empty() ? TextSpan {at.caret, at.caret} : span;
        const int inserted = replaceSpan(buffer, capacity, where, pasted.data(), int(pasted.size()));
        // The caret moves by what replaceSpan reports, since a long paste may have been cut to
        // fit.
        at.caret = std::min(where.s0 + inserted, maxChars);
        at.selectionStart = at.selectionEnd = 0;
        return true;
    }
    case 'C':
    case 'c':
        if (!span.empty())
            copyFontTextToClipboard(buffer + span.s0, size_t(span.s1 - span.s0));
        return true;
    case 'X':
    case 'x':
        if (!span.empty()) {
            // Copying comes first, as the removal changes the bytes being copied.
            copyFontTextToClipboard(buffer + span.s0, size_t(span.s1 - span.s0));
            replaceSpan(buffer, capacity, span, nullptr, 0);
            at.caret = span.s0;
            at.selectionStart = at.selectionEnd = 0;
        }
        return true;
    default: return false;
    }
}

float textLeft(const char* text, float size, int alignment, float centreX, float leftX)
{
    if (alignment == 1)
        return leftX + 2;
    const float width = uiFont ? uiFont->measureText(text, size) : 0;
    return centreX - width * 0.5f;
}

CaretDrawing caretDrawingOf(const TextSelection& at, const char* shown, const char* edited, float left, float centreY,
                            float size)
{
    CaretDrawing d;
    d.shown = shown;
    d.edited = edited;
    d.left = left;
    d.centreY = centreY;
    d.size = size;
    // Clamped to the shown text because the box is measured on it; the caret keeps its position in
    // the edited buffer. Only pointers to both texts are kept, so the texts must outlive the
    // record.
    d.selection = clampedSpan(at.selectionStart, at.selectionEnd, int(strlen(shown)));
    d.caret = at.caret;
    return d;
}

bool caretBlinkShows(double& since, double onSeconds, double periodSeconds)
{
    const double now = widgetTime();
    if (since < 0 || since > now)
        since = now;
    // Read a hair late, so that the frame drawn at a change's due time shows the change whatever
    // the rounding of the clock's seconds; the frame is asked for at the change itself.
    const double phase = std::fmod(now - since + CARET_CLOCK_TOLERANCE_SECONDS, periodSeconds);
    const bool shows = phase < onSeconds;
    // At 0.25 s after since, with 0.1 on in every 0.2, phase is about 0.05: the caret shows, and
    // the next frame is asked for in 0.05 s, when it goes out. Adding the tolerance back undoes
    // the shift in phase.
    requestFrameAfter((shows ? onSeconds : periodSeconds) - phase + CARET_CLOCK_TOLERANCE_SECONDS);
    return shows;
}

void drawSelectionAndCaret(const CaretDrawing& d, double& caretSince)
{
    const float top = d.centreY - d.size / 4 - 2, bottom = d.centreY + d.size / 4 + 2;
    if (!d.selection.empty() && uiFont) {
        const float x0 = d.left + prefixWidth(d.shown, d.selection.s0, d.size) - 1;
        const float x1 = d.left + prefixWidth(d.shown, d.selection.s1, d.size) + 1;
        drawTintedQuad(x0, top, x1, bottom, atlasWhitePatch.u1, atlasWhitePatch.v1, atlasWhitePatch.u2,
                       atlasWhitePatch.v2, themePalette[THEME_ACCENT_ALPHA30]);
    }
    // The blink is tested before the font, so its timing and frame requests go on even without
    // one.
    if (caretBlinkShows(caretSince, CARET_ON_SECONDS, CARET_PERIOD_SECONDS) && uiFont) {
        const float x = d.left + prefixWidth(d.edited, d.caret, d.size);
        const RgbaColor& c = themePalette[THEME_CARET];
        drawLine2D(x, top, x, bottom, c.r, c.g, c.b, c.a);
    }
}
