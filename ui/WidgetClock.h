#pragma once
// The clock the widgets read for flashes, long presses, double taps and animations.
//
// Seconds since program start as a double: fine to the microsecond for centuries and never
// wrapping, so the 0.33 s, 0.75 s and 1.125 s rules of the controls hold however long the program
// runs. Tests fix it with setWidgetTimeForTests and return to the real clock with useRealWidgetTime.
// Set on the main thread only; read from any thread.

// Seconds since program start (or the value fixed for tests).
double widgetTime();
// Fixes widgetTime() at seconds until useRealWidgetTime() is called.
void setWidgetTimeForTests(double seconds);
// Returns widgetTime() to the real clock.
void useRealWidgetTime();

// When the pointer event being handled happened, on widgetTime's clock: under load an event can
// wait in the queue for several slow passes, so rules about the time between two presses read
// this, not widgetTime(). widgetTime() while no event is being handled (a press the program or a
// test makes itself).
double widgetEventTime();

// Sets widgetEventTime() while one event is handled (the window procedure holds one for each
// event); the previous value, or none, comes back when it ends. Tests hold one to say when their
// events happened.
class WidgetEventTimeScope {
public:
    explicit WidgetEventTimeScope(double seconds);
    ~WidgetEventTimeScope();
    WidgetEventTimeScope(const WidgetEventTimeScope&) = delete;
    WidgetEventTimeScope& operator=(const WidgetEventTimeScope&) = delete;

private:
    bool hadTime_;
    double previousSeconds_;
};

// Seconds between the last two passes of the frame loop; written by the application each pass.
extern float frameDelta;
