/*
 * Maps a drag along the track to a value from 0 to 1 and reports when the knob reaches the right
 * end. Moves are not checked against the track's bounds, so a drag may leave it; the value is
 * clamped instead. onTouchMove and draw use the same geometry in opposite directions, which keeps
 * the knob's centre under the pointer between the two stops.
 */
#include "ui/UILatch.h"

#include <algorithm>
#include <cmath>

#include "core/draw/Draw2D.h"
#include "ui/AtlasLayout.h"
#include "ui/FrameRequests.h"
#include "ui/ThemePalette.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

// Slightly below 1 to leave room for rounding; on a travel of 160 units it is reached 0.016 units
// before the stop.
constexpr float HOME_VALUE = 0.9999f;
constexpr float CHEVRON_SIZE = 24;
constexpr double CHEVRON_STEP_SECONDS = 0.25;
// Palette entries of the track (and chevrons' colour) and of the chevrons.

} // namespace

void UILatch::setGeometry(float centreX, float centreY, float width, float halfH, float knobHalfSize)
{
    cx = centreX;
    cy = centreY;
    // Both widths are stored: hit test and drag use halfWidth, the drawn knob uses trackWidth.
    // Change them together.
    trackWidth = width;
    halfWidth = width / 2;
    halfHeight = halfH;
    knobHalf = knobHalfSize;
}

void UILatch::resetToDefault() { value = 0; }

UIControl* UILatch::hitTest(int, float x, float y)
{
    if (!visible)
        return nullptr;
    return std::fabs(x - cx) < halfWidth * hitScaleX && std::fabs(y - cy) < halfHeight * hitScaleY ? this : nullptr;
}

bool UILatch::onTouchDown(int, float x, float y)
{
    pressPosX = currentX = x;
    pressPosY = currentY = y;
    dragging = 1;
    pressed = 1;
    return true;
}

bool UILatch::onTouchMove(int, float x, float y)
{
    currentX = x;
    currentY = y;
    // With cx 200, halfWidth 100 and knobHalf 20 the travel is 160 and the knob's centre runs from
    // 120 to 280, so a pointer at 200 gives 0.5.
    const float travel = 2 * halfWidth - 2 * knobHalf;
    // A track no longer than the knob has no travel: the value stays 0.
    value = travel > 0 ? std::clamp((x - (cx - halfWidth + knobHalf)) / travel, 0.0f, 1.0f) : 0.0f;
    if (value >= HOME_VALUE)
        UIControl::onEvent(this, EVENT_CHANGED, 0);
    return true;
}

bool UILatch::onTouchUp(int, float, float)
{
    value = 0;
    dragging = 0;
    pressed = 0;
    return true;
}

int UILatch::highlightedChevron(double seconds)
{
    // At 0.6 s two whole steps have passed, so chevron 2 is lit; at 0.8 s the third step wraps to
    // 0. The remainder is taken as a double, so a large clock value cannot overflow the int.
    const double steps = std::floor(std::max(0.0, seconds) / CHEVRON_STEP_SECONDS);
    return int(std::fmod(steps, 3.0));
}

void UILatch::draw()
{
    if (!visible)
        return;
    bindAtlas();
    fillRect(cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight, themePalette[THEME_DIALOG_BUTTON]);

    const AtlasUV chevron = atlasUv(ATLAS_PLAY);
    const RgbaColor& c = themePalette[THEME_DIALOG_BUTTON_CAPTION];
    const int lit = highlightedChevron(widgetTime());
    requestNextFrame(); // the lit chevron runs along the track while the latch shows
    for (int i = 0; i < 3; ++i) {
        const float x = cx + float(i - 1) * halfWidth / 2;
        const float a = c.a * (i == lit ? 0.25f : 0.1f);
        drawTexturedQuad(x - CHEVRON_SIZE / 2, cy - CHEVRON_SIZE / 2, x + CHEVRON_SIZE / 2, cy + CHEVRON_SIZE / 2,
                         chevron.u1, chevron.v1, chevron.u2, chevron.v2, c.r, c.g, c.b, a);
    }

    const float knobX = cx - halfWidth + knobHalf + value * (trackWidth - 2 * knobHalf);
    fillRect(knobX - knobHalf + 2, cy - halfHeight + 2, knobX + knobHalf - 2, cy + halfHeight - 2, knobColour);
}
