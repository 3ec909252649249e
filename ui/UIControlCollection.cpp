/*
 * Passes drawing, wheel steps and hit tests on to the children, and moves the focus along a
 * separate tab order. Only focusNext keeps state between calls: the item it last chose.
 */
#include "ui/UIControlCollection.h"

#include <algorithm>

#include "ui/UIFocusManager.h"

UIControl* UIControlCollection::hitTest(int pointer, float x, float y)
{
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    return rect.contains(x, y) ? this : nullptr;
}

void UIControlCollection::onWheel(int notches, float x, float y)
{
    for (UIControl* child : children)
        child->onWheel(notches, x, y);
}

void UIControlCollection::draw()
{
    for (UIControl* child : children)
        child->draw();
}

void UIControlCollection::focusNext()
{
    UIControl* focused = focusManager ? focusManager->focused : nullptr;
    auto inTabOrder = [this](UIControl* c) { return std::find(tabOrder.begin(), tabOrder.end(), c); };
    // The item that really has the focus wins; the remembered one serves when the focus is
    // elsewhere.
    UIControl* current = (focused && inTabOrder(focused) != tabOrder.end()) ? focused : currentTabItem;

    // The old focus is dropped before the search, so it is gone even when no item can take it.
    if (focusManager)
        focusManager->killFocus(focused);
    if (tabOrder.empty())
        return;

    const size_t n = tabOrder.size();
    UIControl* found = nullptr;
    auto at = current ? inTabOrder(current) : tabOrder.end();
    if (at != tabOrder.end()) {
        // Look after the current item, wrapping, and stop before coming back to it; a tab order
        // of one item looks at that item.
        const size_t j = size_t(at - tabOrder.begin());
        // With three items and the current one at index 2, the loop tries 0 and then 1. With one
        // item, (0 + 1) % 1 leads back to it.
        const size_t steps = n == 1 ? 1 : n - 1;
        for (size_t k = 1; k <= steps && !found; ++k) {
            UIControl* c = tabOrder[(j + k) % n];
            if (c->canTakeFocus())
                found = c;
        }
    } else {
        for (size_t k = 0; k < n && !found; ++k)
            if (tabOrder[k]->canTakeFocus())
                found = tabOrder[k];
    }
    if (!found)
        return;
    currentTabItem = found;
    if (focusManager)
        focusManager->setFocus(found);
}
