#pragma once
// The number pad a number field opens with useVirtualKeyboards: a full-canvas dialog with a
// movable window holding the display, "<" and the keys 0..9, "-" and ".". Keys go to the field
// (its target) as typed characters; the pad holds the keyboard focus while open and hands every
// hardware key but Enter to the field.
//
//   press on a key       the key types into the field
//   press in title bar   starts a drag (every later pad opens where this one was left)
//   press in the window  nothing
//   press outside        closes the pad and acts at once on the control beneath
//   Enter, close button  closes the pad
#include "ui/KeyButtons.h"
#include "ui/UIDialog.h"

class UIImageSelector;

class UINumpad : public UIDialog {
public:
    UINumpad(UIControl* listener, UIControl* target);
    ~UINumpad() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    bool onKey(KeyCode key) override;
    bool canTakeFocus() override { return open != 0; }
    const char* getText() override;
    void draw() override;
    void show() override;
    // Remembers the centre for every pad (also when not open); when open, gives the input root
    // back and reports EVENT_CLOSED.
    void close() override;

    // Places the window and every key from the centre and the UI metrics.
    void layout();

    UIRect windowRect, titleRect;
    UIPoint centre;
    TitleBarDrag drag;
    bool allowMinus = true, allowPoint = true;
    UIControl* target = nullptr;
    UIImageSelector* digitKeys[10] = {};
    UIImageSelector* backspaceKey = nullptr;
    UIImageSelector* minusKey = nullptr;
    UIImageSelector* pointKey = nullptr;
    // The display box of the typed text.
    UIRect displayRect;
};

// Shared by every pad: set once any pad has been dragged, with the centre where the last pad
// closed.
extern bool numpadMoved;
extern UIPoint numpadPosition;
