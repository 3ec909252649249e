/*
 * Each press is compared with the stored one and then replaces it.
 */
#include "ui/DoubleTapDetector.h"

#include <cmath>

#include "ui/WidgetClock.h"

namespace {

constexpr double DOUBLE_TAP_SECONDS = 0.33;

} // namespace

bool DoubleTapDetector::check(int pointer, float x, float y)
{
    const double pressTime = widgetEventTime();
    const double since = pressTime - lastPressTime;
    const bool isDouble = lastPointer != -1 && pointer == lastPointer && since > 0 && since < DOUBLE_TAP_SECONDS &&
                          std::fabs(x - lastX) < tolerance && std::fabs(y - lastY) < tolerance;
    // A completed pair still counts as the previous press: three taps 0.2 s apart answer no, yes,
    // yes.
    lastPressTime = pressTime;
    lastPointer = pointer;
    lastX = x;
    lastY = y;
    return isDouble;
}
