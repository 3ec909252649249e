#include "ui/TextFieldEditing.h"

#include <algorithm>
#include <cstring>

#include "core/draw/Draw2D.h"
#include "ui/BitmapFont.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/WidgetClock.h"

namespace {

constexpr float CARET_ON_SECONDS = 0.1f;
constexpr float CARET_PERIOD_SECONDS = 0.2f;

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
        if ((before + after) * 0.5f > x)
            break;
        ++count;
        before = after;
    }
    return count == 0 ? -1 : count;
}

int replaceSpan(char* buffer, size_t capacity, TextSpan span, const char* insert, int insertLength)
{
    if (capacity == 0)
        return 0;
    const int maxChars = int(capacity) - 1;
    const int length = int(strnlen(buffer, capacity - 1));
    const int s0 = clampedPosition(span.s0, length), s1 = clampedPosition(span.s1, length);
    const int tail = length - s1;
    const int room = maxChars - s0;
    const int inserted = std::clamp(insertLength, 0, room);
    const int keptTail = std::min(tail, room - inserted);
    std::memmove(buffer + s0 + inserted, buffer + s1, size_t(keptTail));
    if (inserted > 0)
        std::memcpy(buffer + s0, insert, size_t(inserted));
    buffer[s0 + inserted + keptTail] = 0;
    return inserted;
}

float textLeft(const char* text, float size, int alignment, float centreX, float leftX)
{
    if (alignment == 1)
        return leftX + 2;
    const float width = uiFont ? uiFont->measureText(text, size) : 0;
    return centreX - width * 0.5f;
}

void drawSelectionAndCaret(const CaretDrawing& d, float& caretBlink)
{
    const float top = d.centreY - d.size / 4 - 2, bottom = d.centreY + d.size / 4 + 2;
    if (!d.selection.empty() && uiFont) {
        const float x0 = d.left + prefixWidth(d.shown, d.selection.s0, d.size) - 1;
        const float x1 = d.left + prefixWidth(d.shown, d.selection.s1, d.size) + 1;
        drawTintedQuad(x0, top, x1, bottom, atlasWhitePatch.u1, atlasWhitePatch.v1, atlasWhitePatch.u2,
                       atlasWhitePatch.v2, themePalette[THEME_ACCENT_ALPHA30]);
    }
    caretBlink += frameDelta;
    if (caretBlink < CARET_ON_SECONDS && uiFont) {
        const float x = d.left + prefixWidth(d.edited, d.caret, d.size);
        const RgbaColor& c = themePalette[THEME_CARET];
        drawLine2D(x, top, x, bottom, c.r, c.g, c.b, c.a);
    }
    if (caretBlink >= CARET_PERIOD_SECONDS)
        caretBlink = 0;
}
