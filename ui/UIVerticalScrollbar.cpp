/*
 * Turns a pointer's height into a value from 0 to 1 and draws the thumb back at that height. Press
 * and move store the value before they report it, so a listener reads the new one.
 */
#include "ui/UIVerticalScrollbar.h"

#include <algorithm>
#include <cmath>

#include "ui/ThemePalette.h"
#include "ui/WidgetDrawing.h"

namespace {

} // namespace

UIControl* UIVerticalScrollbar::hitTest(int, float x, float y)
{
    return visible && rect.contains(x, y) ? this : nullptr;
}

float UIVerticalScrollbar::valueAt(float y) const
{
    // The thumb's centre stays trackWidth away from both ends: with a rect from 0 to 120 and a
    // trackWidth of 10 the travel is 100, so y 60 gives 0.5.
    const float travel = rect.y2 - rect.y1 - 2 * trackWidth;
    if (!(travel > 0))
        return 0;
    return std::clamp((y - rect.y1 - trackWidth) / travel, 0.0f, 1.0f);
}

bool UIVerticalScrollbar::onTouchDown(int, float x, float y)
{
    if (!rect.contains(x, y))
        return true;
    dragging = 1;
    pressed = 1;
    value = valueAt(y);
    UIControl::onEvent(this, EVENT_CHANGED, 0);
    return true;
}

bool UIVerticalScrollbar::onTouchMove(int, float, float y)
{
    if (!dragging)
        return true;
    value = valueAt(y);
    UIControl::onEvent(this, EVENT_CHANGED, 0);
    return true;
}

bool UIVerticalScrollbar::onTouchUp(int, float, float)
{
    dragging = 0;
    pressed = 0;
    return true;
}

// clamp would let a NaN through, so it is turned into 0 first.
void UIVerticalScrollbar::setValue(float v) { value = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void UIVerticalScrollbar::draw()
{
    if (!visible)
        return;
    bindAtlas();
    const float w = trackWidth;
    fillRect(rect.x2 - w, rect.y1, rect.x2, rect.y2, themePalette[THEME_SCROLL_TRACK]);
    const float centre = rect.y1 + w + value * (rect.y2 - rect.y1 - 2 * w);
    thumb.set(rect.x2 - w, centre - w, rect.x2, centre + w);
    fillRect(thumb, themePalette[THEME_SCROLL_THUMB]);
}
