#pragma once
// An area that keeps presses from reaching whatever lies beneath it. It draws nothing: the owner
// draws what is shown there. Hit for every point of its rect (inclusive), visible or not; accepts
// presses and swallows every event its children report.
#include "ui/UIControlCollection.h"

class UIToolbar : public UIControlCollection {
public:
    explicit UIToolbar(UIControl* listener = nullptr) : UIControlCollection(listener) { }

    bool onEvent(UIControl*, UIEventCode, int64_t) override { return true; }
    UIControl* hitTest(int, float x, float y) override { return rect.contains(x, y) ? this : nullptr; }
    bool onTouchDown(int, float, float) override { return true; }
    void draw() override { }
};
