#pragma once
// An invisible clickable rectangle (menu items, hot areas of panels). It draws nothing itself: the
// owner draws the highlight from flashValue, which jumps to flashStart at a press and decays.
//
//   press          flash, long-press timing on, press time; toggles the bound flag; EVENT_CHANGED
//   draw           flash decays by 40 a second (not below 0.99); with long press enabled, the
//                  first draw more than 1.125 s after the press reports EVENT_LONG_PRESS (once)
//   release        long-press timing off
//
// With a bound flag, setValue lets a continuous value drive the flag with hysteresis (see there).
#include <cstdint>

#include "ui/UIControl.h"
#include "ui/UIRect.h"

class UIClickRect : public UIControl {
public:
    explicit UIClickRect(UIControl* listener = nullptr) : UIControl(listener) { }
    ~UIClickRect() override = default;

    // Enabled and inside the rect (inclusive).
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    // 1 or 0 with a bound flag, else 0.
    float getValue() override;
    // Only with a bound flag: the direction of x against the last value is kept. Once a direction
    // is known from an earlier call, a clear flag turns on at x >= 0.99 (or x >= 0.9 when the
    // direction has just turned), a set flag turns off at x <= 0.01 (or x <= 0.1 when it has just
    // turned); a change sets the flag to x >= 0.5 and reports EVENT_CHANGED. The first call only
    // records the value and the direction.
    void setValue(float value) override;
    void getRange(float& minValue, float& maxValue) const;
    int getValueKind() const { return boundFlag ? 2 : 0; }
    void draw() override;

    UIRect rect;
    float flashValue = FLASH_REST;
    float flashStart = 4.0f;
    double pressTime = 0;
    uint8_t longPressTiming = 0;
    uint8_t enabled = 1;
    uint8_t longPressEnabled = 0;
    // Not owned; toggled by a press and driven by setValue.
    bool* boundFlag = nullptr;
    float lastValue = 0.5f;
    int32_t lastDirection = -1; // -1 none, 0 falling, 1 rising

    static constexpr float FLASH_REST = 0.99f;
};
