#pragma once
// A vertical scrollbar along the right edge of its rect: a track w wide and a thumb w by 2w.
// Value 0 (top) .. 1 (bottom).
//
//   press inside   dragging; value from the pointer's y; EVENT_CHANGED
//   press outside  accepted and ignored
//   move           while dragging: the same update and report
//   release        dragging off
#include <cstdint>

#include "ui/UIControl.h"
#include "ui/UIRect.h"

class UIVerticalScrollbar : public UIControl {
public:
    explicit UIVerticalScrollbar(UIControl* listener = nullptr) : UIControl(listener) { }
    ~UIVerticalScrollbar() override = default;

    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    float getValue() override { return value; }
    // Clamped to 0..1.
    void setValue(float v) override;
    void draw() override;

    UIRect rect;
    float value = 0;
    float trackWidth = 10; // w
    uint8_t dragging = 0;
    UIRect thumb; // as last drawn

private:
    // The value for a pointer at y: the thumb's centre there, 0 when the rect leaves no travel.
    float valueAt(float y) const;
};
