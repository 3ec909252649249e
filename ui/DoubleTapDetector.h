#pragma once
// Tells a double tap: a press less than 0.33 s after the previous press of the same pointer and
// within the tolerance of it on both axes. Times are when the presses happened (widgetEventTime),
// not when they are handled: a slow frame that delays a quick pair, or handles a slow pair close
// together, does not change the answer.
#include <cstdint>

class DoubleTapDetector {
public:
    // Whether this press completes a double tap; in every case it becomes the previous press.
    // The first press ever, and a press at the very instant of the previous one, never do.
    bool check(int pointer, float x, float y);

    double lastPressTime = 0;
    int32_t lastPointer = -1; // -1: no press yet
    float lastX = 0, lastY = 0;
    float tolerance = 5.0f;
};
