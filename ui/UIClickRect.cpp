/*
 * Handles presses on a rectangle, with a fading flash, long-press timing and an optional bound
 * flag. A press starts the flash and the timer, and draw advances both, so it keeps requesting
 * frames while either is running. The flag can also follow a continuous value through setValue,
 * whose result depends on the previous calls.
 */
#include "ui/UIClickRect.h"

#include <algorithm>

#include "ui/FrameRequests.h"
#include "ui/WidgetClock.h"

namespace {

constexpr float FLASH_DECAY_PER_SECOND = 40;
constexpr double LONG_PRESS_SECONDS = 1.125;

} // namespace

UIControl* UIClickRect::hitTest(int, float x, float y) { return enabled && rect.contains(x, y) ? this : nullptr; }

bool UIClickRect::onTouchDown(int, float, float)
{
    flashValue = flashStart;
    longPressTiming = 1;
    pressed = 1;
    pressTime = widgetTime();
    // The flag changes before the event, so a listener that reads it gets the new state.
    if (boundFlag)
        *boundFlag = !*boundFlag;
    UIControl::onEvent(this, EVENT_CHANGED, 0);
    return true;
}

bool UIClickRect::onTouchUp(int, float, float)
{
    longPressTiming = 0;
    pressed = 0;
    return true;
}

float UIClickRect::getValue() { return boundFlag && *boundFlag ? 1.0f : 0.0f; }

void UIClickRect::getRange(float& minValue, float& maxValue) const
{
    minValue = 0;
    maxValue = 1;
}

void UIClickRect::setValue(float x)
{
    if (!boundFlag)
        return;
    // An unchanged value keeps the previous direction.
    int32_t direction = lastDirection;
    if (x > lastValue)
        direction = 1;
    else if (x < lastValue)
        direction = 0;
    if (lastDirection != -1) {
        const bool turned = direction != lastDirection;
        // With the flag clear and the last direction falling, a rise from 0.5 to 0.92 turns it on;
        // had the value already been rising, it would need 0.99.
        const bool change = *boundFlag ? (x <= 0.01f || (x <= 0.1f && turned)) : (x >= 0.99f || (x >= 0.9f && turned));
        if (change) {
            *boundFlag = x >= 0.5f;
            UIControl::onEvent(this, EVENT_CHANGED, 0);
        }
    }
    lastDirection = direction;
    lastValue = x;
}

void UIClickRect::draw()
{
    flashValue = std::max(FLASH_REST, flashValue - FLASH_DECAY_PER_SECOND * frameDelta);
    // The flash fades frame by frame; a held press is timed by the draws.
    if (flashValue > FLASH_REST || (longPressTiming && longPressEnabled))
        requestNextFrame();
    if (longPressTiming && longPressEnabled && widgetTime() - pressTime > LONG_PRESS_SECONDS) {
        // Cleared before the event, so one press reports at most once.
        longPressTiming = 0;
        pressTime = widgetTime();
        UIControl::onEvent(this, EVENT_LONG_PRESS, 0);
    }
}
