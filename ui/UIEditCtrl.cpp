#include "ui/UIEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/TextClipboard.h"
#include "ui/TextFieldEditing.h"
#include "ui/ThemePalette.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UISoftKB.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr int EDIT_MAX_CHARS = EDIT_TEXT_CAPACITY - 1;
// A character is typed only while the buffer holds at most this many.
constexpr int EDIT_TYPING_LIMIT = EDIT_MAX_CHARS - 2;

void copyText(char* to, const char* from)
{
    const size_t n = from ? strnlen(from, EDIT_MAX_CHARS) : 0;
    std::memcpy(to, from, n);
    to[n] = 0;
}

bool ctrlHeld() { return focusManager && focusManager->isKeyDown(KEY_CTRL); }

} // namespace

UIEditCtrl::UIEditCtrl(UIControl* listener) : UIControlCollection(listener), textSize(uiSmallTextSize)
{
    lock.init();
}

UIEditCtrl::~UIEditCtrl()
{
    // The keyboard keeps its last listener between uses.
    if (softKeyboard && softKeyboard->listener == this)
        softKeyboard->listener = nullptr;
    lock.destroy();
}

int UIEditCtrl::bufferLength() const { return int(strnlen(editBuffer, EDIT_MAX_CHARS)); }

void UIEditCtrl::report()
{
    if (listener)
        listener->onEvent(this, EVENT_CHANGED, 0);
}

void UIEditCtrl::setText(const char* newText)
{
    MutexGuard guard(lock);
    copyText(text, newText);
    copyText(editBuffer, newText);
}

// The selection may have been made on a shown text longer than the buffer.
void UIEditCtrl::clampToBuffer()
{
    const int length = bufferLength();
    caret = clampedPosition(caret, length);
    selectionStart = clampedPosition(selectionStart, length);
    selectionEnd = clampedPosition(selectionEnd, length);
}

void UIEditCtrl::selectAll()
{
    selectionStart = 0;
    selectionEnd = caret = bufferLength();
}

int UIEditCtrl::charIndexAt(float x)
{
    MutexGuard guard(lock);
    const float left = textLeft(text, textSize, alignment, rect.cx, rect.x1);
    return charBoundaryAt(text, left, textSize, x);
}

UIControl* UIEditCtrl::hitTest(int, float x, float y) { return visible && rect.contains(x, y) ? this : nullptr; }

void UIEditCtrl::onFocusGained()
{
    editing = true;
    armed = false;
    enterPressed = false;
    {
        MutexGuard guard(lock);
        copyText(editBuffer, text);
    }
    selectAll();
}

void UIEditCtrl::onFocusLost()
{
    editing = false;
    armed = false;
    dragSelecting = false;
    report();
}

bool UIEditCtrl::onTouchDown(int, float x, float)
{
    if (armed) {
        dragSelecting = true;
        caret = selectionStart = selectionEnd = std::max(charIndexAt(x), 0);
    } else if (useVirtualKeyboards) {
        openSoftKeyboard();
    }
    armed = true;
    return true;
}

bool UIEditCtrl::onTouchMove(int, float x, float)
{
    if (dragSelecting)
        selectionEnd = caret = clampedPosition(charIndexAt(x), bufferLength());
    return true;
}

bool UIEditCtrl::onTouchUp(int, float, float)
{
    dragSelecting = false;
    return true;
}

// Ctrl with V, C or X: paste, copy, cut (none reports). Other letters are typed as usual.
bool UIEditCtrl::ctrlKey(KeyCode key)
{
    clampToBuffer();
    const TextSpan span = clampedSpan(selectionStart, selectionEnd, bufferLength());
    switch (key) {
    case 'V':
    case 'v': {
        const std::string pasted = pasteFontTextFromClipboard();
        if (pasted.empty())
            return true;
        MutexGuard guard(lock);
        const TextSpan at = span.empty() ? TextSpan{caret, caret} : span;
        const TextSpan clampedAt = clampedSpan(at.s0, at.s1, bufferLength());
        const int inserted = replaceSpan(editBuffer, sizeof editBuffer, clampedAt, pasted.data(), int(pasted.size()));
        caret = std::min(clampedAt.s0 + inserted, EDIT_MAX_CHARS);
        selectionStart = selectionEnd = 0;
        return true;
    }
    case 'C':
    case 'c':
        if (!span.empty())
            copyFontTextToClipboard(editBuffer + span.s0, size_t(span.s1 - span.s0));
        return true;
    case 'X':
    case 'x':
        if (!span.empty()) {
            MutexGuard guard(lock);
            copyFontTextToClipboard(editBuffer + span.s0, size_t(span.s1 - span.s0));
            replaceSpan(editBuffer, sizeof editBuffer, span, nullptr, 0);
            caret = span.s0;
            selectionStart = selectionEnd = 0;
        }
        return true;
    default:
        return false;
    }
}

// Backspace, Delete or a character the font can draw; always reported.
bool UIEditCtrl::editKey(KeyCode key)
{
    const int length = bufferLength();
    const TextSpan span = clampedSpan(selectionStart, selectionEnd, length);
    const bool character = key != KEY_BACKSPACE && key != KEY_DELETE;
    const char ch = char(key);
    clampToBuffer();
    if (!span.empty()) {
        replaceSpan(editBuffer, sizeof editBuffer, span, &ch, character ? 1 : 0);
        caret = span.s0 + (character ? 1 : 0);
        selectionStart = selectionEnd = 0;
    } else if (key == KEY_BACKSPACE) {
        if (caret > 0 && length > 0) {
            replaceSpan(editBuffer, sizeof editBuffer, {caret - 1, caret}, nullptr, 0);
            --caret;
        }
    } else if (key == KEY_DELETE) {
        if (caret < length)
            replaceSpan(editBuffer, sizeof editBuffer, {caret, caret + 1}, nullptr, 0);
    } else if (length <= EDIT_TYPING_LIMIT) {
        replaceSpan(editBuffer, sizeof editBuffer, {caret, caret}, &ch, 1);
        ++caret;
    } else {
        fullFlash = EDIT_FULL_FLASH_SECONDS;
    }
    report();
    return true;
}

bool UIEditCtrl::onKey(KeyCode key)
{
    if (ctrlHeld() && ctrlKey(key))
        return true;
    switch (key) {
    case KEY_ENTER:
        enterPressed = true;
        if (focusManager)
            focusManager->killFocus(this);
        return true;
    case KEY_LEFT:
        selectionStart = selectionEnd = 0;
        caret = std::max(clampedPosition(caret, bufferLength()) - 1, 0);
        return true;
    case KEY_RIGHT:
        selectionStart = selectionEnd = 0;
        caret = clampedPosition(caret + 1, bufferLength());
        return true;
    case KEY_BACKSPACE:
    case KEY_DELETE:
        return editKey(key);
    default:
        if (key < 256 && uiFont && uiFont->hasGlyph(key))
            return editKey(key);
        return false;
    }
}

void UIEditCtrl::draw()
{
    if (!visible)
        return;
    const UIRect& r = rect;
    const float s = textSize;
    fillRect(r, themePalette[backgroundColour]);
    pushClipRect(r);
    if (fullFlash > 0) {
        fillRect(r, withAlphaScaled(flashColour, 4 * fullFlash));
        fullFlash -= frameDelta;
    }
    if (editing) {
        fillRect(r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1, withAlphaScaled(themePalette[editOverlayColour], 0.5f));
    }
    {
        MutexGuard guard(lock);
        copyText(text, editBuffer);
    }
    const float left = textLeft(text, s, alignment, r.cx, r.x1);
    if (uiFont) {
        const RgbaColor& c = themePalette[editing ? editTextColour : textColour];
        uiFont->setTextColor(c.r, c.g, c.b, c.a * textAlpha);
        const float previousWidth = uiFont->maxLineWidth;
        uiFont->maxLineWidth = r.width();
        drawText(left, r.cy - s / 2, s, text, 0);
        uiFont->maxLineWidth = previousWidth;
        uiFont->resetTextColor();
    }
    if (editing) {
        CaretDrawing d;
        d.shown = text;
        d.edited = editBuffer;
        d.left = left;
        d.centreY = r.cy;
        d.size = s;
        d.selection = clampedSpan(selectionStart, selectionEnd, int(strlen(text)));
        d.caret = caret;
        drawSelectionAndCaret(d, caretBlink);
    }
    popClipRect();
}

// The keyboard closed: its text, when there is one, replaces the field's and ends editing.
bool UIEditCtrl::onEvent(UIControl* sender, UIEventCode code, int64_t)
{
    if (!softKeyboard || sender != softKeyboard)
        return false;
    const char* result = softKeyboard->getText();
    if (!result || !*result)
        return true;
    setText(result);
    if (focusManager)
        focusManager->killFocus(this);
    dragSelecting = editing = armed = false;
    report();
    return true;
}

void UIEditCtrl::openSoftKeyboard()
{
    if (!softKeyboard)
        return;
    {
        MutexGuard guard(lock);
        copyText(editBuffer, text);
    }
    selectAll();
    softKeyboard->clear();
    softKeyboard->limit = EDIT_MAX_CHARS;
    softKeyboard->setText(editBuffer);
    softKeyboard->listener = this;
    softKeyboard->show();
}
