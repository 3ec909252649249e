#include "ui/WidgetClock.h"

#include <gtest/gtest.h>

TEST(WidgetClockTest, FixedTimeHoldsUntilRealTimeReturns)
{
    setWidgetTimeForTests(4321.125);
    EXPECT_EQ(widgetTime(), 4321.125);
    EXPECT_EQ(widgetTime(), 4321.125);
    useRealWidgetTime();
    double first = widgetTime();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 4321.0); // counts from program start, not from boot
    EXPECT_GE(widgetTime(), first);
}

TEST(WidgetClockTest, KeepsMillisecondsAfterMonthsOfRunning)
{
    // 60 days in seconds plus a millisecond stays distinct (a float of ticks would not).
    double later = 60.0 * 86400.0;
    setWidgetTimeForTests(later + 0.001);
    EXPECT_GT(widgetTime() - later, 0.0009);
    useRealWidgetTime();
}
