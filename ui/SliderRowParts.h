#pragma once
// Steps shared by the slider rows of the option panels (the property slider, the clarity and hue
// sliders, the colour picker's bars).
#include <algorithm>

#include "ui/UIControl.h"
#include "ui/UIRect.h"

// Where x lies along a horizontal track: 0 at its left end, 1 at its right, held within 0..1;
// 0 on a track of no width.
inline float trackFraction(const UIRect& track, float x)
{
    const float w = track.width();
    return w > 0 ? std::clamp((x - track.x1) / w, 0.0f, 1.0f) : 0.0f;
}

// The hit test of a visible row with a number field: the field when it is hit, else the row.
inline UIControl* hitRowOrField(UIControl* row, const UIRect& rowRect, UIControl* field, int pointer, float x, float y)
{
    if (!row->visible || !rowRect.contains(x, y))
        return nullptr;
    if (UIControl* hit = field->hitTest(pointer, x, y))
        return hit;
    return row;
}
