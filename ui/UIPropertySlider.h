#pragma once
// The labelled slider row of an option panel with a number field on its right.
//
//   press on the track   the value follows the pointer (held within minimum..maximum)
//   release              the drag ends
//   the field reports    its value is set (clamped)
// Every set reports EVENT_CHANGED while reportOnSet is on. The shown value is the value rounded
// (integer mode) or cut to 1 / precision; the knob and the field show it.
#include <cstdint>

#include "ui/UIStackableControl.h"

class UINumericEdit;

class UIPropertySlider : public UIStackableControl {
public:
    UIPropertySlider(UIControl* listener, const char* label);
    ~UIPropertySlider() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    // Visible and inside the row: the number field when it hits, else the slider.
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    float getValue() override { return value; }
    // Clamps to minimum..maximum, updates the shown value, reports. A value that is not a number
    // is ignored.
    void setValue(float x) override;
    void getRange(float& minValue, float& maxValue) const
    {
        minValue = minimum;
        maxValue = maximum;
    }
    void draw() override { }

    // 2 row units, from construction on.
    float getHeight() override;
    void drawAt(float x, float y, float width) override;

    // Where the knob's centre lies on the track for the shown value; the left end when the range
    // is empty.
    float knobX() const;

    UIRect trackRect;
    float value = 0;
    float shownValue = 0;
    float minimum = 0, maximum = 1;
    // Shown values are cut to 1 / precision; 0 leaves them as they are.
    float precision = 0;
    // 1: the shown value is rounded to a whole number.
    int32_t integerMode = 0;
    uint8_t reportOnSet = 1;
    UINumericEdit* field = nullptr; // owned
};
