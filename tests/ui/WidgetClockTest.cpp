/*
 * Checks that widget time follows a real clock or holds a value set by a test. The choice is
 * global, so each test first calls useRealWidgetTime.
 */
#include "ui/WidgetClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(WidgetClockTest, TheRealClockAdvancesWithTimeAndNeverGoesBack)
{
    useRealWidgetTime();
    const double start = widgetTime();
    EXPECT_GE(start, 0.0);
    double last = start;
    for (int i = 0; i < 10000; ++i) {
        const double now = widgetTime();
        ASSERT_GE(now, last);
        last = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(widgetTime() - start, 0.029);
}

TEST(WidgetClockTest, AFixedTimeHoldsAndTheRealClockResumesWhereItWas)
{
    useRealWidgetTime();
    const double before = widgetTime();
    setWidgetTimeForTests(4321.125);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Exact comparison works because 4321.125 has an exact binary form.
    EXPECT_EQ(widgetTime(), 4321.125);
    useRealWidgetTime();
    const double after = widgetTime();
    // The real clock counts from program start and kept running underneath.
    EXPECT_GE(after - before, 0.019);
    // Fails if the real clock resumed from the fixed time.
    EXPECT_LT(after, 4321.0);
}
