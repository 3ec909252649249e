/*
 * Supplies the default behaviour of a control: reports climb the listener chain, touches are
 * accepted and tracked in `pressed`, and the rest does nothing or gives a neutral answer. A
 * subclass that overrides the touch handlers has to call these to keep `pressed` current.
 */
#include "ui/UIControl.h"

#include "ui/UIFocusManager.h"
#include "ui/UIInputManager.h"

UIControl::~UIControl()
{
    // Either manager may be null, in which case there is nothing to forget.
    if (inputManager)
        inputManager->forget(this);
    if (focusManager)
        focusManager->forget(this);
}

void UIControl::setLabel(const char* text) { label = text; }
void UIControl::resetToDefault() { }

bool UIControl::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    // A listener without its own override forwards again, so the climb ends at the first one that
    // answers itself.
    return listener ? listener->onEvent(sender, code, value) : false;
}

void UIControl::onHoverEnter(float, float) { }
void UIControl::onHoverMove(float, float) { }
void UIControl::onHoverLeave(float, float) { }

bool UIControl::onTouchDown(int, float, float)
{
    pressed = 1;
    return true;
}

bool UIControl::onTouchMove(int, float, float) { return true; }

bool UIControl::onTouchUp(int, float, float)
{
    pressed = 0;
    return true;
}

void UIControl::onWheel(int, float, float) { }
bool UIControl::onKey(KeyCode) { return false; }
bool UIControl::canTakeFocus() { return false; }
const char* UIControl::getText() { return nullptr; }
void UIControl::onFocusGained() { }
void UIControl::onFocusLost() { }
void UIControl::onDesignChanged() { }
float UIControl::getValue() { return 0; }
void UIControl::setValue(float) { }
