/*
 * Reads SDL's performance counter and turns its ticks into microseconds for pacing.
 */
#include "platform/Clock.h"

#include <SDL.h>

#include <thread>

int64_t readClockCounter() { return int64_t(SDL_GetPerformanceCounter()); }

int64_t readClockFrequency()
{
    const int64_t f = int64_t(SDL_GetPerformanceFrequency());
    // At least 1, so dividing by the result is defined.
    return f > 0 ? f : 1;
}

int64_t ticksToMicroseconds(int64_t ticks, int64_t frequency)
{
    if (frequency <= 0)
        return 0;
    const int64_t seconds = ticks / frequency;
    const int64_t rest = ticks % frequency; // |rest| < frequency, so rest * 1e6 fits
    // 2500 ticks at 1000 Hz: 2 seconds and 500 ticks left give 2000000 + 500000.
    return seconds * 1000000 + rest * 1000000 / frequency;
}

void sleepMicroseconds(int64_t microseconds)
{
    if (microseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}
