/*
 * Turns the window's key events into KeyCodes and hands them to the focus manager. A press either
 * delivers its code at once or leaves its scancode pending, so that the text event after it can
 * deliver the typed character for that key. Both paths end in deliver, which records the code per
 * scancode, and the release looks it up there to clear the same mark. A new press drops a pending
 * key that got no text.
 */
#include "app/KeyTranslation.h"

#include <cstring>

#include "ui/BitmapFont.h"
#include "ui/UIFocusManager.h"

KeyTranslator keyTranslator;

KeyCode namedKeyCode(int v)
{
    switch (v) {
    case VIRTUAL_KEY_SHIFT: return KEY_SHIFT;
    case VIRTUAL_KEY_CTRL: return KEY_CTRL;
    case VIRTUAL_KEY_ALT: return KEY_ALT;
    case VIRTUAL_KEY_PAGE_UP: return KEY_PAGE_UP;
    case VIRTUAL_KEY_PAGE_DOWN: return KEY_PAGE_DOWN;
    case VIRTUAL_KEY_END: return KEY_END;
    case VIRTUAL_KEY_HOME: return KEY_HOME;
    case VIRTUAL_KEY_LEFT: return KEY_LEFT;
    case VIRTUAL_KEY_UP: return KEY_UP;
    case VIRTUAL_KEY_RIGHT: return KEY_RIGHT;
    case VIRTUAL_KEY_DOWN: return KEY_DOWN;
    case VIRTUAL_KEY_INSERT: return KEY_INSERT;
    case VIRTUAL_KEY_DELETE: return KEY_DELETE;
    default:
        if (v >= VIRTUAL_KEY_F1 && v <= VIRTUAL_KEY_F12)
            return functionKey(v - VIRTUAL_KEY_F1 + 1);
        return 0;
    }
}

bool uiFontHasGlyph(uint32_t c)
{
    // Text is a byte string: only codes 0..255 can have a glyph. Without a font, none has.
    return uiFont && c < 256 && uiFont->hasGlyph(int(c));
}

KeyCode characterKeyCode(uint32_t c, bool ctrl)
{
    // Ctrl+C arrives as 3 and becomes 67, 'C'; this must precede the glyph test, which then sees
    // the letter.
    if (ctrl && c >= 1 && c <= 26)
        c += 64;
    if (uiFontHasGlyph(c))
        return KeyCode(c);
    // The control characters of these keys are their virtual-key numbers too.
    switch (c) {
    case VIRTUAL_KEY_BACKSPACE: return KEY_BACKSPACE;
    case VIRTUAL_KEY_TAB: return KEY_TAB;
    case VIRTUAL_KEY_ENTER: return KEY_ENTER;
    case VIRTUAL_KEY_ESCAPE: return KEY_ESCAPE;
    default: return '?';
    }
}

KeyTranslator::KeyTranslator() { forgetHeldKeys(); }

void KeyTranslator::forgetHeldKeys()
{
    std::memset(heldCode_, 0, sizeof heldCode_);
    pendingScancode_ = -1;
}

void KeyTranslator::deliver(KeyCode code, int scancode)
{
    // A scancode outside the table, such as the -1 from text, is still delivered but not
    // remembered.
    if (scancode >= 0 && scancode < SCANCODE_COUNT)
        heldCode_[scancode] = code;
    if (focusManager)
        focusManager->keyPress(code);
}

void KeyTranslator::keyDown(const PlatformEvent& e)
{
    pendingScancode_ = -1;
    const int v = e.virtualKey;
    // Alt's own press goes on, so that it is marked like the other named keys.
    if (e.alt && v != VIRTUAL_KEY_ALT)
        return;
    if (KeyCode named = namedKeyCode(v)) {
        deliver(named, e.scancode);
        return;
    }
    if (v == VIRTUAL_KEY_BACKSPACE || v == VIRTUAL_KEY_TAB || v == VIRTUAL_KEY_ENTER || v == VIRTUAL_KEY_ESCAPE) {
        // Ctrl is passed as false even when held: with true, Tab (9) would become 73, 'I'.
        deliver(characterKeyCode(uint32_t(v), false), e.scancode);
        return;
    }
    const bool ctrl = e.ctrl || (focusManager && focusManager->isKeyDown(KEY_CTRL));
    if (ctrl && v >= 'A' && v <= 'Z') {
        deliver(characterKeyCode(uint32_t(v - 'A' + 1), true), e.scancode);
        return;
    }
    // The character comes with the text event that follows.
    pendingScancode_ = e.scancode;
}

void KeyTranslator::text(const PlatformEvent& e)
{
    if (e.alt || e.character == 0)
        return;
    const KeyCode code = characterKeyCode(e.character, false);
    // The pending key serves one text event; a second one takes the path below.
    if (pendingScancode_ >= 0) {
        deliver(code, pendingScancode_);
        pendingScancode_ = -1;
        return;
    }
    // Text without a key press (an input method): no release will come to clear its mark.
    deliver(code, -1);
    if (focusManager)
        focusManager->clearKeyMark(code);
}

void KeyTranslator::keyUp(const PlatformEvent& e)
{
    if (!focusManager)
        return;
    if (KeyCode named = namedKeyCode(e.virtualKey))
        focusManager->clearKeyMark(named);
    else if (e.virtualKey >= VIRTUAL_KEY_SPACE && e.virtualKey <= VIRTUAL_KEY_LAST_CHARACTER)
        focusManager->clearKeyMark(KeyCode(e.virtualKey));
    // With 'a' typed, the virtual key clears 'A' above and the remembered code clears 'a' here.
    if (e.scancode >= 0 && e.scancode < SCANCODE_COUNT && heldCode_[e.scancode]) {
        focusManager->clearKeyMark(heldCode_[e.scancode]);
        heldCode_[e.scancode] = 0;
    }
    // Released before its text came: later text must not be recorded for this key.
    if (pendingScancode_ == e.scancode)
        pendingScancode_ = -1;
}
