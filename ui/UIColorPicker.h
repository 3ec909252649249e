#pragma once
// The colour row of the render panel: three bars with a number field each, working as hue,
// saturation and value (HSV mode) or as red, green and blue (RGB mode).
//
//   press on the mode column   flips the mode; back to HSV, hue, saturation and value are taken
//                              from the colour again
//   press on a bar             the bar follows the pointer until the release
//   a field reports            its channel is set (held within its range)
// Every change reports EVENT_CHANGED (when report is on); the owner then reads `colour`. In RGB
// mode hue, saturation and value stay as they were until the mode flips back.
#include <cstdint>

#include "ui/HsvColor.h"
#include "ui/UIStackableControl.h"

class UINumericEdit;

class UIColorPicker : public UIStackableControl {
public:
    UIColorPicker(UIControl* listener, const char* label);
    ~UIColorPicker() override;

    // Stores the colour; hue, saturation and value follow it. Reports nothing.
    void setColor(const RgbaColor& c);

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    // Visible and inside the row: the three fields in order, else the picker.
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void draw() override { }

    // 4 row units.
    float getHeight() override;
    void drawAt(float x, float y, float width) override;

    // Where the knob of bar i (0..2) lies for the current values.
    float knobX(int bar) const;

    uint8_t rgbMode = 0;
    uint8_t barDragging[3] = {};
    UIRect modeRect;
    UIRect barRects[3];
    float hue = 0;        // degrees, 0..359.9
    float saturation = 0; // 0..1
    float value = 1;      // 0..1
    RgbaColor pureHue = {1, 0, 0, 1};
    // The colour when the last press began.
    RgbaColor colourCopy = {1, 1, 1, 1};
    RgbaColor colour = {1, 1, 1, 1};
    UINumericEdit* fields[3] = {}; // owned
    uint8_t report = 1;

private:
    // The pure hue and the colour from hue, saturation and value; then the report.
    void updateFromHsv();
    void reportChange();
    // A bar's fraction set from the pointer or a field.
    void setChannel(int bar, float t);
    void layout(float x, float y, float width);
    void drawBars() const;
};
