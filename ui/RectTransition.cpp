/*
 * Blends two rectangles edge by edge: x1 going from 10 to 30 gives 15 at t = 0.25.
 */
#include "ui/RectTransition.h"

UIRect lerpColor(const UIRect& from, const UIRect& to, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return UIRect(from.x1 + (to.x1 - from.x1) * t, from.y1 + (to.y1 - from.y1) * t, from.x2 + (to.x2 - from.x2) * t,
                  from.y2 + (to.y2 - from.y2) * t);
}
