#include "app/KeyTranslation.h"

#include <cstring>

#include "ui/BitmapFont.h"
#include "ui/UIFocusManager.h"

KeyTranslator keyTranslator;

KeyCode namedKeyCode(int v)
{
    switch (v) {
    case 16: return KEY_SHIFT;
    case 17: return KEY_CTRL;
    case 18: return KEY_ALT;
    case 33: return KEY_PAGE_UP;
    case 34: return KEY_PAGE_DOWN;
    case 35: return KEY_END;
    case 36: return KEY_HOME;
    case 37: return KEY_LEFT;
    case 38: return KEY_UP;
    case 39: return KEY_RIGHT;
    case 40: return KEY_DOWN;
    case 45: return KEY_INSERT;
    case 46: return KEY_DELETE;
    default:
        if (v >= 112 && v <= 123)
            return functionKey(v - 111);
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
    if (ctrl && c >= 1 && c <= 26)
        c += 64;
    if (uiFontHasGlyph(c))
        return KeyCode(c);
    switch (c) {
    case 8: return KEY_BACKSPACE;
    case 9: return KEY_TAB;
    case 13: return KEY_ENTER;
    case 27: return KEY_ESCAPE;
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
    if (scancode >= 0 && scancode < SCANCODE_COUNT)
        heldCode_[scancode] = code;
    if (focusManager)
        focusManager->keyPress(code);
}

void KeyTranslator::keyDown(const PlatformEvent& e)
{
    pendingScancode_ = -1;
    const int v = e.virtualKey;
    if (e.alt && v != 18)
        return;
    if (KeyCode named = namedKeyCode(v)) {
        deliver(named, e.scancode);
        return;
    }
    if (v == 8 || v == 9 || v == 13 || v == 27) {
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
    else if (e.virtualKey >= 32 && e.virtualKey <= 127)
        focusManager->clearKeyMark(KeyCode(e.virtualKey));
    if (e.scancode >= 0 && e.scancode < SCANCODE_COUNT && heldCode_[e.scancode]) {
        focusManager->clearKeyMark(heldCode_[e.scancode]);
        heldCode_[e.scancode] = 0;
    }
    if (pendingScancode_ == e.scancode)
        pendingScancode_ = -1;
}
