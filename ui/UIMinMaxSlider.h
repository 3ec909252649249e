#pragma once
// A range slider: a low and a high value chosen with two knobs along a track (horizontal, or
// vertical with values growing upwards) and two number fields in percent. The owner lays it out
// and draws it every frame with drawAt; draw itself draws nothing.
//
//   press on the track   captures, for this pointer, the knob strictly nearer to the press (the
//                        high knob when both are as near), then moves it
//   move                 every knob this pointer holds follows it; EVENT_CHANGED
//   release              this pointer's knobs are let go; EVENT_CHANGED
//   a field reports      its value becomes the low or high value, held within the invariant
// Invariant: minimum <= low <= high - 1 and low + 1 <= high <= maximum (where the span allows).
// Captures are per pointer, so two fingers drag both knobs at once.
#include <cstdint>

#include "ui/UIControl.h"
#include "ui/UIInputManager.h"
#include "ui/UIRect.h"

class UINumericEdit;

class UIMinMaxSlider : public UIControl {
public:
    UIMinMaxSlider(UIControl* listener, const char* label);
    ~UIMinMaxSlider() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value) override;
    // Visible and in the row: the low field, the high field, else the slider.
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void draw() override { }

    // Lays out and draws at (x, y) with the length along the slider (nothing when invisible).
    void drawAt(float x, float y, float length);

    // The low and high values held within the invariant.
    void setLow(float value);
    void setHigh(float value);

    UIRect rowRect, trackRect;
    float lowKnob = 0, highKnob = 0; // along the slider, canvas units
    float low = 80, high = 120;
    float minimum = 50, maximum = 200;
    UINumericEdit* lowField = nullptr;  // owned
    UINumericEdit* highField = nullptr; // owned
    uint8_t vertical = 0;
    uint8_t lowCaptured[UI_POINTER_LIMIT] = {};
    uint8_t highCaptured[UI_POINTER_LIMIT] = {};
    uint8_t report = 1;

private:
    void reportChange();
    // Where a value lies along the track (canvas units); the low end for a span of no length.
    float knobPosition(float value) const;
    void layout(float x, float y, float length);
    void drawTrack() const;
};
