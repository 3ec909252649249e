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

// Seconds between the last two passes of the frame loop; written by the application each pass.
extern float frameDelta;
