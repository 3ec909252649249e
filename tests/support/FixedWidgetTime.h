#pragma once
// The widget clock held at one time for a scope, and running again when the scope ends however
// the test leaves it: for checks of the frames a control asks for, which must not depend on how
// long the machine took between the draw and the check.
#include "ui/WidgetClock.h"

namespace testing_support {

class FixedWidgetTime {
public:
    explicit FixedWidgetTime(double seconds) : seconds_(seconds) { setWidgetTimeForTests(seconds); }
    ~FixedWidgetTime() { useRealWidgetTime(); }
    FixedWidgetTime(const FixedWidgetTime&) = delete;
    FixedWidgetTime& operator=(const FixedWidgetTime&) = delete;

    double seconds() const { return seconds_; }

private:
    double seconds_;
};

} // namespace testing_support
