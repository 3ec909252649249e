#pragma once
// The vertical slider of the mast panel: a coarse value v in the range a (bottom) .. b (top),
// snapped to a step, and a fine mode in which the same travel sets a small offset o in g .. h
// instead, so that an angle or a depth can be set to a hundredth. The value is v + o.
//
//   press             a double tap (0.33 s, 5 units) resets to the default; else a drag starts
//   move              the pointer's place along the track sets o (fine) or the snapped v
//   release           the offset is folded into v (fine mode); EVENT_CHANGED
//   wheel             over the track: v moves by the increment per notch (also in fine mode)
// A range may run downwards (a > b): values are held between the two ends either way, and a
// range of no length puts the knob at its low end.
#include <cstdint>

#include "ui/DoubleTapDetector.h"
#include "ui/UIControl.h"

class UIPrecisionSlider : public UIControl {
public:
    explicit UIPrecisionSlider(UIControl* listener = nullptr);
    ~UIPrecisionSlider() override = default;

    void resetToDefault() override;
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    void onWheel(int notches, float x, float y) override;
    // v + o.
    float getValue() override { return coarse + offset; }
    // v = value held in the coarse range, o = 0, report.
    void setValue(float value) override;
    void draw() override;

    // Stores the track (centre, width, length) and places the knob.
    void setGeometry(float centreX, float centreY, float width, float length);
    // Turning fine mode off snaps v + o to the step and clears o.
    void setFineMode(bool on);
    // With a step: the nearest multiple, halves away from zero; without: x.
    float snapToStep(float x) const;

    float coarse = 0;                    // v
    float rangeBottom = 0, rangeTop = 1; // a, b
    float fineBottom = 0, fineTop = 1;   // g, h
    float offset = 0;                    // o
    float defaultValue = 0;
    float step = 0; // s; 0 = no snapping
    float cx = 0, cy = 0, width = 0, length = 0;
    float knobY = 0;
    float pressPosX = 0, pressPosY = 0, lastX = 0, lastY = 0;
    int32_t fineMode = 0;
    uint8_t showTicks = 0;
    uint8_t report = 1;
    uint8_t dragging = 0;
    DoubleTapDetector doubleTap;

private:
    void placeKnob();
    void reportChange();
    float clampToRange(float value) const;
};
