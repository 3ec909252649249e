#pragma once
// The animated change of a view's rectangle between two layouts (the design view, the instruction
// list and the render panel): from the rectangle it had to its new target in 0.05 s, a step of
// RATE x frameDelta each frame. Canvas units. UI thread only.
#include <algorithm>

#include "ui/UIRect.h"

// The record of four floats from `from` to `to` at t (held within [0, 1]): from + (to − from) t.
UIRect lerpColor(const UIRect& from, const UIRect& to, float t);

struct RectTransition {
    // Per second of frames: the change takes 1 / 20 s.
    static constexpr float RATE = 20;

    UIRect from, to;
    float progress = 1; // 0 when the change begins, 1 at the target

    // At rest on `rect`: no change under way.
    void rest(const UIRect& rect)
    {
        from = to = rect;
        progress = 1;
    }
    // A change begins from `current` to `target`.
    void start(const UIRect& current, const UIRect& target)
    {
        from = current;
        to = target;
        progress = 0;
    }
    bool moving() const { return progress < 1; }
    // One frame of `seconds`: the progress advanced (held at 1).
    void advance(float seconds) { progress = std::min(1.0f, progress + RATE * seconds); }
    // The rectangle at the progress.
    UIRect current() const { return lerpColor(from, to, progress); }
};
