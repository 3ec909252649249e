/*
 * Splits each pointer gesture between the title-bar drag and the subclass's body hooks: when the
 * press starts a drag, the frame takes the moves and the release.
 */
#include "ui/UIWindowedDialog.h"

#include "ui/CloseButtonPlace.h"

UIControl* UIWindowedDialog::hitTest(int pointer, float x, float y)
{
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    if (frame.titleBar.contains(x, y))
        return this;
    return takesBodyPresses() && frame.window.contains(x, y) ? this : nullptr;
}

bool UIWindowedDialog::onTouchDown(int pointer, float x, float y)
{
    if (!frame.beginDrag(x, y))
        onBodyTouchDown(pointer, x, y);
    return true;
}

bool UIWindowedDialog::onTouchMove(int pointer, float x, float y)
{
    if (frame.dragging())
        frame.dragTo(x, y);
    else
        onBodyTouchMove(pointer, x, y);
    return true;
}

bool UIWindowedDialog::onTouchUp(int pointer, float x, float y)
{
    // Read before endDrag ends the drag; read later, the body would receive the drag's release.
    const bool dragged = frame.dragging();
    frame.endDrag();
    if (!dragged)
        onBodyTouchUp(pointer, x, y);
    return true;
}

void UIWindowedDialog::layoutWindow(float width, float height)
{
    // The rect and the close button take their place from the window, so it is laid out first.
    frame.layout(width / 2, height / 2);
    rect = frame.window;
    placeCloseButton();
}

void UIWindowedDialog::placeCloseButton() { placeCloseButtonIn(closeButton, frame.window); }
