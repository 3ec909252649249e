#pragma once
// The high-resolution clock of the frame loop and its pacing sleep.
#include <cstdint>

// The counter and its ticks per second (both positive).
int64_t readClockCounter();
int64_t readClockFrequency();

// Whole microseconds in a tick count, exact for any count and any frequency up to 9.2e12 Hz:
// whole seconds and the remainder are converted apart, so the product never overflows (a plain
// ticks * 1000000 would overflow after about three hours of a nanosecond counter).
int64_t ticksToMicroseconds(int64_t ticks, int64_t frequency);

// Sleeps the given microseconds (nothing when not positive).
void sleepMicroseconds(int64_t microseconds);
