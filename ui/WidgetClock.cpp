/*
 * Gives time in seconds from a steady clock, which changes to the system date do not move, or from
 * a fixed value; event time follows it unless a scope sets its own.
 */
#include "ui/WidgetClock.h"

#include <atomic>
#include <chrono>

float frameDelta = 0;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Taken when the program's statics are initialised, before main.
const SteadyClock::time_point programStart = SteadyClock::now();

// Atomics: requestFrames reads the clock from worker threads too.
std::atomic<bool> timeFixed {false};
std::atomic<double> fixedSeconds {0};

bool eventTimeSet = false;
double eventSeconds = 0;

} // namespace

double widgetTime()
{
    if (timeFixed.load())
        return fixedSeconds.load();
    return std::chrono::duration<double>(SteadyClock::now() - programStart).count();
}

void setWidgetTimeForTests(double seconds)
{
    // The value goes in before the flag, so a thread that sees the flag newly set does not read
    // the earlier value.
    fixedSeconds.store(seconds);
    timeFixed.store(true);
}

void useRealWidgetTime() { timeFixed.store(false); }

double widgetEventTime() { return eventTimeSet ? eventSeconds : widgetTime(); }

// The old state is saved before the body overwrites it, so nested scopes unwind in turn.
WidgetEventTimeScope::WidgetEventTimeScope(double seconds) : hadTime_(eventTimeSet), previousSeconds_(eventSeconds)
{
    eventTimeSet = true;
    eventSeconds = seconds;
}

WidgetEventTimeScope::~WidgetEventTimeScope()
{
    eventTimeSet = hadTime_;
    eventSeconds = previousSeconds_;
}
