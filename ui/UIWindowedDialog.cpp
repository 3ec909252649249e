#include "ui/UIWindowedDialog.h"

UIControl* UIWindowedDialog::hitTest(int pointer, float x, float y)
{
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    return frame.titleBar.contains(x, y) ? this : nullptr;
}

bool UIWindowedDialog::onTouchDown(int, float x, float y)
{
    frame.beginDrag(x, y);
    return true;
}

bool UIWindowedDialog::onTouchMove(int, float x, float y)
{
    frame.dragTo(x, y);
    return true;
}

bool UIWindowedDialog::onTouchUp(int, float, float)
{
    frame.endDrag();
    return true;
}
