#pragma once
// Keyboard focus and the key-down marks.
//
// Focus walks the listener chain from a control up to the first one that can take focus,
// stopping at the input root (which is taken even when it cannot). A key goes to the focused
// control's onKey, then up its listener chain until one handles it; without a focused control
// it goes nowhere, but its mark is still set. Every call through the focused control is guarded:
// after clearFocus (window focus loss) nothing is focused.
#include <cstdint>

#include "ui/KeyCode.h"
#include "ui/UIControl.h"

class UIFocusManager {
public:
    // Starts like clearFocus: nothing focused, no key marked.
    UIFocusManager();
    UIFocusManager(const UIFocusManager&) = delete;
    UIFocusManager& operator=(const UIFocusManager&) = delete;

    // Marks the key down and offers it along the focus chain.
    void keyPress(KeyCode key);
    // Focuses the control (through the walk above); always true.
    bool setFocus(UIControl* control);
    // When the control is the focused one (or null is given): it loses the focus and the input
    // root takes it. A control that is not focused: nothing.
    void killFocus(UIControl* control);
    // The focused control loses the focus, the input root hears onFocusGained, then nothing is
    // focused and every key mark is cleared.
    void clearFocus();

    bool isKeyDown(KeyCode key) const { return key < KEY_MARK_COUNT && keyDown[key] != 0; }
    void markKey(KeyCode key)
    {
        if (key < KEY_MARK_COUNT)
            keyDown[key] = 1;
    }
    void clearKeyMark(KeyCode key)
    {
        if (key < KEY_MARK_COUNT)
            keyDown[key] = 0;
    }
    void clearAllKeyMarks();

    // Drops a control that is being deleted.
    void forget(UIControl* control);

    UIControl* focused = nullptr;
    // One byte per KeyCode below KEY_MARK_COUNT; Shift and Ctrl tests are one load.
    uint8_t keyDown[KEY_MARK_COUNT];

private:
    UIControl* focusTarget(UIControl* control) const;
};

// The one focus manager; created by createApplicationObjects (and by tests), UI thread only.
extern UIFocusManager* focusManager;
