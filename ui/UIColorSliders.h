#pragma once
// Two one-value rows over atlas strips: the hue bar of the preferences (0..360) and the labelled
// "Clarity" slider of the render panel with its number field.
//
//   press on the track   the value follows the pointer (held within its range) until the release
//   the field reports    (clarity) its value is set, held within minimum..maximum
// Both report EVENT_CHANGED while report is on. A press beside the track does nothing.
#include <cstdint>

#include "ui/UIStackableControl.h"

class UINumericEdit;

class UIHueSlider : public UIStackableControl {
public:
    explicit UIHueSlider(UIControl* listener) : UIStackableControl(listener) { }

    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    float getValue() override { return hue; }
    // Stores the hue as it is: no clamp, no report.
    void setValue(float v) override { hue = v; }
    void draw() override { }

    // 1 row unit.
    float getHeight() override;
    void drawAt(float x, float y, float width) override;

    float knobX() const;

    UIRect trackRect;
    float hue = 0; // degrees
    uint8_t report = 1;
};

class UIClaritySlider : public UIStackableControl {
public:
    explicit UIClaritySlider(UIControl* listener);
    ~UIClaritySlider() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    // Visible and inside the row: the field first, else the slider.
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void draw() override { }

    // 2 row units.
    float getHeight() override;
    void drawAt(float x, float y, float width) override;

    // The left end when the range is empty.
    float knobX() const;

    UIRect trackRect;
    float value = 0, minimum = 0, maximum = 1;
    UINumericEdit* field = nullptr; // owned
    uint8_t report = 1;

private:
    void setClamped(float v);
};
