#include "ui/KeyButtons.h"

#include <algorithm>

#include "ui/ThemePalette.h"
#include "ui/UIMetrics.h"

namespace {

constexpr float CANVAS_WIDTH = 800;

float clampedAxis(float c, float half, float extent)
{
    if (2 * half >= extent)
        return extent / 2;
    return std::clamp(c, half, extent - half);
}

} // namespace

UIImageSelector* createKeyButton(UIControl* listener, const char* caption)
{
    auto* key = new UIImageSelector(listener, 0, 0, 0, 0);
    key->setCaption(caption, uiTextSize, themePalette[THEME_BUTTON_CAPTION]);
    return key;
}

void placeKey(UIImageSelector* key, float cx, float cy, float halfWidth, float halfHeight)
{
    key->setGeometry(cx, cy, 2 * halfWidth, 2 * halfHeight);
}

void styleKey(UIImageSelector* key, float captionSize)
{
    key->tint = themePalette[THEME_BUTTON_FACE];
    key->captionColour = themePalette[THEME_BUTTON_CAPTION];
    key->captionSize = captionSize;
}

UIPoint clampedWindowCentre(UIPoint centre, float halfWidth, float halfHeight)
{
    return {clampedAxis(centre.x, halfWidth, CANVAS_WIDTH), clampedAxis(centre.y, halfHeight, virtualHeight)};
}

void followDrag(UIPoint& centre, UIPoint& lastPointer, float x, float y)
{
    centre.x += x - lastPointer.x;
    centre.y += y - lastPointer.y;
    lastPointer = {x, y};
}
