/*
 * Turns pointer and wheel input into a value held in two parts, coarse and offset, and draws the
 * track, ticks and knob. A press only starts the drag; moves write coarse, or offset in fine mode,
 * and the release folds offset into coarse. Pointer, wheel and setValue changes end in
 * reportChange, which is silent while report is 0; setFineMode changes the parts without
 * reporting. knobY is derived from them again at every visible draw.
 */
#include "ui/UIPrecisionSlider.h"

#include <algorithm>
#include <cmath>

#include "ui/ThemePalette.h"
#include "ui/WidgetDrawing.h"

namespace {

constexpr float TRACK_WIDTH = 4;
constexpr float TICK_HEIGHT = 2;
constexpr float FINE_WHEEL_INCREMENT = 0.01f;
constexpr float FREE_WHEEL_INCREMENT = 0.025f;

// Where value lies from low (0) to high (1); 0 for a range of no length.
float fractionOf(float value, float low, float high)
{
    const float span = high - low;
    return span != 0 ? (value - low) / span : 0.0f;
}

} // namespace

UIPrecisionSlider::UIPrecisionSlider(UIControl* listener) : UIControl(listener) { doubleTap.tolerance = 5.0f; }

float UIPrecisionSlider::clampToRange(float value) const
{
    // NaN would pass through std::clamp unchanged, so it becomes the lower end here. The ends are
    // ordered with min and max because std::clamp needs low <= high, which a downward range does
    // not give.
    if (std::isnan(value))
        return std::min(rangeBottom, rangeTop);
    return std::clamp(value, std::min(rangeBottom, rangeTop), std::max(rangeBottom, rangeTop));
}

float UIPrecisionSlider::snapToStep(float x) const
{
    if (step == 0)
        return x;
    // Half a step is added away from zero, then the quotient is cut. With step 0.25, 0.4 gives
    // 0.525 / 0.25 = 2.1, cut to 2, so 0.5; -0.375 gives exactly -2, so -0.5.
    const double s = step, half = x > 0 ? s / 2 : x < 0 ? -s / 2 : 0;
    return float(std::trunc((double(x) + half) / s) * s);
}

void UIPrecisionSlider::placeKnob()
{
    const float fraction =
        fineMode ? fractionOf(offset, fineBottom, fineTop) : fractionOf(coarse, rangeBottom, rangeTop);
    // Canvas y grows downwards, so fraction 0 lies at the track's lower end: with cy 100, length
    // 80 and fraction 0.25 the knob is at 120.
    knobY = cy + length / 2 - fraction * length;
}

void UIPrecisionSlider::setGeometry(float centreX, float centreY, float trackWidth, float trackLength)
{
    cx = centreX;
    cy = centreY;
    width = trackWidth;
    length = trackLength;
    placeKnob();
}

void UIPrecisionSlider::reportChange()
{
    if (report)
        UIControl::onEvent(this, EVENT_CHANGED, 0);
}

void UIPrecisionSlider::setValue(float value)
{
    coarse = clampToRange(value);
    offset = 0;
    reportChange();
}

void UIPrecisionSlider::resetToDefault()
{
    setValue(defaultValue);
    // Ends the drag, so that moves of the second tap do not pull the value off the default.
    dragging = 0;
}

void UIPrecisionSlider::setFineMode(bool on)
{
    fineMode = on ? 1 : 0;
    if (!on) {
        // With coarse 2, offset 0.3 and step 0.5, the sum 2.3 becomes 2.5.
        coarse = snapToStep(coarse + offset);
        offset = 0;
    }
}

UIControl* UIPrecisionSlider::hitTest(int, float x, float y)
{
    if (!visible)
        return nullptr;
    const bool across = std::fabs(x - cx) < width / 2;
    const bool along = y > cy - length / 2 - width / 4 && y < cy + length / 2 + width / 4;
    return across && along ? this : nullptr;
}

bool UIPrecisionSlider::onTouchDown(int p, float x, float y)
{
    if (doubleTap.check(p, x, y)) {
        resetToDefault();
        return true;
    }
    pressPosX = lastX = x;
    pressPosY = lastY = y;
    dragging = 1;
    pressed = 1;
    return true;
}

bool UIPrecisionSlider::onTouchMove(int, float x, float y)
{
    if (!dragging)
        return true;
    lastX = x;
    lastY = y;
    // A pointer beyond the track counts as at its end, and a track without length gives 0 instead
    // of a division by zero.
    const float fraction = length > 0 ? std::clamp((cy + length / 2 - y) / length, 0.0f, 1.0f) : 0.0f;
    if (fineMode)
        offset = fineBottom + (fineTop - fineBottom) * fraction;
    else
        coarse = snapToStep(rangeBottom + (rangeTop - rangeBottom) * fraction);
    reportChange();
    return true;
}

bool UIPrecisionSlider::onTouchUp(int, float, float)
{
    dragging = 0;
    if (fineMode) {
        // The value stays the same, but the knob returns to where offset 0 lies in the fine range.
        coarse += offset;
        offset = 0;
    }
    reportChange();
    pressed = 0;
    return true;
}

void UIPrecisionSlider::onWheel(int notches, float x, float y)
{
    if (!visible || std::fabs(x - cx) > 1.2f * width / 2 || std::fabs(y - cy) > length / 2)
        return;
    const float increment = fineMode ? FINE_WHEEL_INCREMENT : step != 0 ? step : FREE_WHEEL_INCREMENT;
    // One notch away from the user (-1) raises the value when larger values lie higher.
    const float change = float(notches) * increment;
    // In a range 0 .. 10 with step 0.5, notch -1 makes change -0.5 and raises coarse by 0.5; in 10
    // .. 0 it lowers it. The result is clamped but not snapped, so a value between steps keeps its
    // distance from them.
    coarse = clampToRange(rangeTop > rangeBottom ? coarse - change : coarse + change);
    reportChange();
}

void UIPrecisionSlider::draw()
{
    if (!visible)
        return;
    placeKnob();
    bindAtlas();
    const RgbaColor& track = themePalette[THEME_SLIDER_TRACK];
    const float top = cy - length / 2;
    fillRect(cx - TRACK_WIDTH / 2, top, cx + TRACK_WIDTH / 2, cy + length / 2, track);
    if (!fineMode && showTicks && step != 0) {
        // Ticks closer than a unit would merge into a bar: their count is held to the length.
        const double n = std::min(std::floor(std::fabs(double(rangeTop - rangeBottom)) / std::fabs(double(step))),
                                  std::max(0.0, double(length)));
        // n intervals need n + 1 ticks: range 0 .. 10 with step 0.5 draws 21. The n >= 1 test also
        // keeps the division by n from meeting zero.
        for (int i = 0; n >= 1 && i <= int(n); ++i) {
            const float y = top + float(i) * length / float(n);
            fillRect(cx - width / 4, y - TICK_HEIGHT / 2, cx + width / 4, y + TICK_HEIGHT / 2, track);
        }
    }
    const float knobHalfHeight = (fineMode ? 0.3f : 0.6f) * width / 2;
    fillRect(cx - width / 2, knobY - knobHalfHeight, cx + width / 2, knobY + knobHalfHeight,
             themePalette[THEME_SLIDER_KNOB]);
}
