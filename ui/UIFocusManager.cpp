/*
 * Holds the single focused control and hands the focus over in steps: the old control hears
 * onFocusLost, the input root gains the focus, and a target other than the root then takes it from
 * there. The root is looked up through inputManager at each use, so with no input manager there is
 * simply no root. Handlers run in the middle of a change, so focused is updated before they are
 * called.
 */
#include "ui/UIFocusManager.h"

#include <cstring>

#include "core/model/UiThread.h"
#include "ui/UIInputManager.h"

UIFocusManager* focusManager = nullptr;

namespace {

UIControl* currentRoot() { return inputManager ? inputManager->inputRoot : nullptr; }

} // namespace

UIFocusManager::UIFocusManager()
{
    clearAllKeyMarks();
    clearFocus();
}

void UIFocusManager::clearAllKeyMarks() { std::memset(keyDown, 0, sizeof keyDown); }

void UIFocusManager::keyPress(KeyCode key)
{
    ASSERT_UI_THREAD();
    markKey(key);
    // The step to c->listener happens after onKey returns, so a handler that deletes its own
    // control has to return true.
    for (UIControl* c = focused; c; c = c->listener)
        if (c->onKey(key))
            return;
}

UIControl* UIFocusManager::focusTarget(UIControl* control) const
{
    UIControl* root = currentRoot();
    for (UIControl* c = control; c; c = c->listener)
        if (c == root || c->canTakeFocus())
            return c;
    return nullptr;
}

bool UIFocusManager::setFocus(UIControl* control)
{
    UIControl* target = focusTarget(control);
    if (target == focused)
        return true;
    if (focused)
        killFocus(focused);
    // killFocus hands the focus to the root; when the root is the target it has just heard
    // onFocusGained.
    if (target == focused)
        return true;
    focused = target;
    if (focused)
        focused->onFocusGained();
    return true;
}

void UIFocusManager::killFocus(UIControl* control)
{
    if (control && control != focused)
        return;
    UIControl* lost = focused;
    focused = nullptr;
    if (lost)
        lost->onFocusLost();
    focused = focusTarget(currentRoot());
    if (focused)
        focused->onFocusGained();
}

void UIFocusManager::clearFocus()
{
    UIControl* lost = focused;
    focused = nullptr;
    if (lost)
        lost->onFocusLost();
    if (UIControl* root = currentRoot())
        root->onFocusGained();
    // Cleared a second time because the root's onFocusGained may have set a focus itself.
    focused = nullptr;
    clearAllKeyMarks();
}

void UIFocusManager::forget(UIControl* control)
{
    if (control && focused == control)
        focused = nullptr;
}
