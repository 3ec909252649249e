#pragma once
// Steps shared by the slider rows of the option panels (the property slider, the clarity and hue
// sliders, the colour picker's bars).
#include <algorithm>

#include "ui/UIControl.h"
#include "ui/UIRect.h"
#include "ui/UIStackableControl.h"

// Press and release of a slider's track:
//   press on the track   the drag begins (dragging and pressed set); true
//   press beside it      nothing; false
//   release              the drag ends
inline bool beginTrackDrag(UIStackableControl& slider, const UIRect& track, float x, float y)
{
    if (!track.contains(x, y))
        return false;
    slider.dragging = slider.pressed = 1;
    return true;
}

inline void endTrackDrag(UIStackableControl& slider) { slider.dragging = slider.pressed = 0; }

// The two-row-unit row of a labelled slider at (x, y): the label on the upper unit, the track on
// the lower one and the number field two units wide on its right, each 0.2 unit in from the ends.
inline void placeSliderWithField(UIRect& rowRect, UIRect& trackRect, UIRect& fieldRect, float x, float y, float width,
                                 float rowUnit)
{
    const float d = rowUnit, f = 0.2f * d;
    rowRect.set(x, y, x + width, y + 2 * d);
    trackRect.set(x + f, y + d, x + width - 2 * d - f, y + 2 * d);
    fieldRect.set(trackRect.x2 + f, y + d, x + width - f, y + 2 * d);
}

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
