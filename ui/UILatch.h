#pragma once
// The slide-to-confirm control (the delete question of the file operations): a knob dragged
// along a track; reaching the right end confirms.
//
//   press          dragging on
//   move           value = knob centre's place along the track, 0..1; at the end (>= 0.9999)
//                  EVENT_CHANGED, in every move while it stays there
//   release        the knob snaps back to 0 (a press alone or a partial slide never reports)
#include <cstdint>

#include "ui/HsvColor.h"
#include "ui/UIControl.h"

class UILatch : public UIControl {
public:
    explicit UILatch(UIControl* listener = nullptr) : UIControl(listener) { }
    ~UILatch() override = default;

    void resetToDefault() override;
    // Visible and strictly inside the track grown by the hit scales.
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    bool onTouchMove(int pointer, float x, float y) override;
    bool onTouchUp(int pointer, float x, float y) override;
    float getValue() override { return value; }
    void draw() override;

    // Lays the latch out: centre, track width, half height and knob half size t (half width is
    // half the track width).
    void setGeometry(float centreX, float centreY, float trackWidth, float halfHeight, float knobHalf);

    float value = 0;
    float cx = 0, cy = 0;
    float trackWidth = 0, halfWidth = 0, halfHeight = 0;
    float knobHalf = 0; // t
    float pressPosX = 0, pressPosY = 0, currentX = 0, currentY = 0;
    float hitScaleX = 1, hitScaleY = 1;
    RgbaColor knobColour = {1, 1, 1, 1};
    uint8_t dragging = 0;

    // Which chevron is highlighted (0..2) at a time in seconds: the next one every 0.25 s.
    static int highlightedChevron(double seconds);
};
