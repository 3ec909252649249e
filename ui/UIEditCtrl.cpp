/*
 * Edits a text held in two buffers: keys change editBuffer, and draw copies it into `text`, which
 * is what gets shown and measured. Gaining the focus reloads editBuffer and selects all of it;
 * losing the focus ends editing and reports. A press either arms the field, opening the soft
 * keyboard where those are in use, or, once armed, starts a selection drag. The lock covers the
 * copies between the buffers, and reports are sent without it.
 */
#include "ui/UIEditCtrl.h"

#include <algorithm>
#include <cstring>

#include "ui/BitmapFont.h"
#include "ui/ClipStack.h"
#include "ui/FrameRequests.h"
#include "ui/ThemePalette.h"
#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"
#include "ui/UIMetrics.h"
#include "ui/UISoftKB.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

// One byte of the capacity is kept for the closing zero.
constexpr int EDIT_MAX_CHARS = EDIT_TEXT_CAPACITY - 1;
// A character is typed only while the buffer holds fewer than this many.
constexpr int EDIT_TYPING_LIMIT = EDIT_MAX_CHARS - 1;

// Cuts a longer text to EDIT_MAX_CHARS and turns null into an empty one. The target has to hold
// EDIT_TEXT_CAPACITY bytes.
void copyText(char* to, const char* from)
{
    const size_t n = from ? strnlen(from, EDIT_MAX_CHARS) : 0;
    std::memcpy(to, from, n);
    to[n] = 0;
}

bool ctrlHeld() { return focusManager && focusManager->isKeyDown(KEY_CTRL); }

} // namespace

UIEditCtrl::UIEditCtrl(UIControl* listener) : UIControlCollection(listener), textSize(uiSmallTextSize) { lock.init(); }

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
    // No caller holds the lock here, so a listener can answer with setText, which takes it.
    if (listener)
        listener->onEvent(this, EVENT_CHANGED, 0);
}

void UIEditCtrl::setText(const char* newText)
{
    MutexGuard guard(lock);
    // Both buffers are filled because draw copies editBuffer over `text`; a change to `text` alone
    // would be gone after the next visible draw.
    copyText(text, newText);
    copyText(editBuffer, newText);
}

void UIEditCtrl::selectAll() { selectAllOf(bufferLength()); }

int UIEditCtrl::charIndexAt(float x)
{
    MutexGuard guard(lock);
    // Measures the text as last drawn, with the same arguments as draw, so the index fits the
    // characters under the pointer.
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
    // Has to follow the copy, since the selection takes its length from editBuffer.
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
    // `armed` is set only after this test, so the first press after gaining the focus leaves the
    // whole text selected and a later one places the caret.
    if (armed)
        beginDragAt(charIndexAt(x));
    else if (useVirtualKeyboards)
        openSoftKeyboard();
    armed = true;
    return true;
}

bool UIEditCtrl::onTouchMove(int, float x, float)
{
    if (dragSelecting)
        extendTo(charIndexAt(x), bufferLength());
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
    MutexGuard guard(lock);
    return applyClipboardKey(editBuffer, sizeof editBuffer, *this, key);
}

// Backspace, Delete or a character the font can draw; always reported.
bool UIEditCtrl::editKey(KeyCode key)
{
    // A key that could not be applied starts the flash that draw then fades out.
    if (!applyEditKey(editBuffer, sizeof editBuffer, *this, key, EDIT_TYPING_LIMIT))
        fullFlash = EDIT_FULL_FLASH_SECONDS;
    report();
    return true;
}

bool UIEditCtrl::onKey(KeyCode key)
{
    // A Ctrl combination that ctrlKey does not take falls through to the ordinary keys below.
    if (ctrlHeld() && ctrlKey(key))
        return true;
    switch (key) {
    case KEY_ENTER:
        // Set before killFocus, so that a listener hearing the report from onFocusLost can already
        // see that Enter ended the editing.
        enterPressed = true;
        if (focusManager)
            focusManager->killFocus(this);
        return true;
    case KEY_LEFT:
        selectionStart = selectionEnd = 0;
        // The caret is held to the text before the step, as setText may have shortened it: caret 9
        // in a text of 4 goes to 3, not 8.
        caret = std::max(clampedPosition(caret, bufferLength()) - 1, 0);
        return true;
    case KEY_RIGHT:
        selectionStart = selectionEnd = 0;
        caret = clampedPosition(caret + 1, bufferLength());
        return true;
    case KEY_BACKSPACE:
    case KEY_DELETE: return editKey(key);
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
    // Keeps long text and the flash inside the field; the popClipRect at the end has to match it.
    pushClipRect(r);
    if (fullFlash > 0) {
        // The alpha falls with the time left: 0.1 seconds gives a factor of 0.4.
        fillRect(r, withAlphaScaled(flashColour, 4 * fullFlash));
        fullFlash -= frameDelta;
        requestNextFrame(); // the flash fades frame by frame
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
        // The font is shared, so its line width limit is put back for the texts drawn after this
        // one.
        const float previousWidth = uiFont->maxLineWidth;
        uiFont->maxLineWidth = r.width();
        drawText(left, r.cy - s / 2, s, text, 0);
        uiFont->maxLineWidth = previousWidth;
        uiFont->resetTextColor();
    }
    if (editing)
        drawSelectionAndCaret(caretDrawingOf(*this, text, editBuffer, left, r.cy, s), caretSince);
    popClipRect();
}

// The keyboard closed: its text, when there is one, replaces the field's and ends editing.
bool UIEditCtrl::onEvent(UIControl* sender, UIEventCode code, int64_t)
{
    if (!softKeyboard || sender != softKeyboard)
        return false;
    const char* result = softKeyboard->getText();
    // An empty result leaves the field as it was but still counts as handled.
    if (!result || !*result)
        return true;
    // The new text is in place before killFocus, so a report from onFocusLost already finds it.
    // The flags and the report below do not depend on the field having had the focus.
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
    // The same keyboard serves other fields, so the old content, limit and listener are replaced
    // before it is shown.
    softKeyboard->clear();
    softKeyboard->limit = EDIT_MAX_CHARS;
    softKeyboard->setText(editBuffer);
    softKeyboard->listener = this;
    softKeyboard->show();
}
