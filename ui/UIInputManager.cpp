/*
 * Routes pointer, hover and wheel input from the root to the control concerned. A press hit-tests
 * the root, moves the focus and captures the hit control, which then gets that pointer's moves and
 * release without further hit tests. Handlers may change the root, end pointers or delete controls
 * during a call, so captures are cleared before onTouchUp and compared again after other touch
 * calls; forget has to run for a control being deleted.
 */
#include "ui/UIInputManager.h"

#include "ui/UIFocusManager.h"

UIInputManager* inputManager = nullptr;
int32_t touchMode = 0;
int32_t useVirtualKeyboards = 0;

namespace {

bool validPointer(int p) { return p >= 0 && p < UI_POINTER_LIMIT; }

} // namespace

void createInputManagers()
{
    // The focus manager's constructor looks up the root through inputManager, which is still null
    // at this point, so no control is notified.
    focusManager = new UIFocusManager();
    inputManager = new UIInputManager();
}

void deleteInputManagers()
{
    delete inputManager;
    inputManager = nullptr;
    delete focusManager;
    focusManager = nullptr;
}

void UIInputManager::dispatchTouchDown(int p, float x, float y)
{
    if (!validPointer(p))
        return;
    Pointer& ptr = pointers[p];
    ptr.active = 1;
    ptr.x = x;
    ptr.y = y;
    if (!inputRoot)
        return;
    UIControl* hit = inputRoot->hitTest(p, x, y);
    if (!hit)
        return;
    if (focusManager)
        focusManager->setFocus(hit);
    ptr.captured = hit;
    hit->pointer = p;
    hit->pressX = x;
    hit->pressY = y;
    // A refused press gets no onTouchUp. The pointer stays active, so its next move hit-tests and
    // presses again. The comparison leaves alone a capture that changed during the call.
    if (!hit->onTouchDown(p, x, y) && ptr.captured == hit)
        ptr.captured = nullptr;
}

void UIInputManager::dispatchTouchMove(int p, float x, float y)
{
    if (!validPointer(p) || !pointers[p].active)
        return;
    Pointer& ptr = pointers[p];
    ptr.x = x;
    ptr.y = y;
    if (UIControl* c = ptr.captured) {
        // If the handler ended all pointers, the control has already had its onTouchUp, and if it
        // was deleted, forget cleared the capture; in both cases the comparison prevents another
        // call.
        if (!c->onTouchMove(p, x, y) && ptr.captured == c) {
            ptr.captured = nullptr;
            c->onTouchUp(p, x, y);
        }
        return;
    }
    dispatchTouchDown(p, x, y);
}

void UIInputManager::dispatchTouchUp(int p, float x, float y)
{
    if (!validPointer(p) || !pointers[p].active)
        return;
    Pointer& ptr = pointers[p];
    ptr.active = 0;
    UIControl* c = ptr.captured;
    ptr.captured = nullptr;
    if (c)
        c->onTouchUp(p, x, y);
}

void UIInputManager::endAllPointers()
{
    // An onTouchUp below may set a new root and so enter this method again. Restoring the saved
    // value keeps the flag true for the rest of the outer loop.
    const bool outer = endingPointers;
    endingPointers = true;
    for (int p = 0; p < UI_POINTER_LIMIT; ++p) {
        Pointer& ptr = pointers[p];
        if (!ptr.active)
            continue;
        UIControl* c = ptr.captured;
        ptr.captured = nullptr;
        ptr.active = 0;
        if (c)
            c->onTouchUp(p, ptr.x, ptr.y);
    }
    endingPointers = outer;
    if (hovered)
        hovered->onHoverLeave(pointers[0].x, pointers[0].y);
}

void UIInputManager::cancelAllTouches() { endAllPointers(); }

void UIInputManager::dispatchHover(float x, float y)
{
    if (!inputRoot)
        return;
    UIControl* hit = inputRoot->hitTest(0, x, y);
    if (!hit)
        return;
    if (hit != hovered) {
        UIControl* old = hovered;
        hovered = hit;
        if (old)
            old->onHoverLeave(x, y);
        // The leave may have deleted the new control (forget clears hovered then).
        if (hovered == hit)
            hit->onHoverEnter(x, y);
    }
    if (hovered)
        hovered->onHoverMove(x, y);
}

void UIInputManager::dispatchWheel(int notches, float x, float y)
{
    if (inputRoot)
        inputRoot->onWheel(notches, x, y);
}

void UIInputManager::setRoot(UIControl* control)
{
    // Presses end while inputRoot is still the old root, so their handlers run before the change.
    if (inputRoot)
        endAllPointers();
    // Assigned before setFocus, because the focus walk stops at inputRoot even if that control
    // cannot take the focus.
    inputRoot = control;
    if (focusManager && control)
        focusManager->setFocus(control);
}

void UIInputManager::forget(UIControl* control)
{
    if (!control)
        return;
    if (inputRoot == control)
        inputRoot = nullptr;
    if (hovered == control)
        hovered = nullptr;
    for (Pointer& ptr : pointers)
        if (ptr.captured == control)
            ptr.captured = nullptr;
}

void setInputRoot(UIControl* control)
{
    if (inputManager)
        inputManager->setRoot(control);
}

void cancelAllTouches()
{
    if (inputManager)
        inputManager->cancelAllTouches();
}
