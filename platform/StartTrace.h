#pragma once
// Where a start's time goes. With LAPIZOR_START_LOG naming a file, each step of the start is
// written there as it ends, one line "STEP US": US the system's monotonic clock (CLOCK_MONOTONIC)
// in microseconds, one clock for every process, so that the parent that spawned the program
// subtracts its own time of the spawn (tests/window/start-timer.c, scripts/start-loop.sh).
// Without the variable nothing is written and a mark costs one flag test. A step name is one
// word. The trace ends with the step of the first frame; marks after it write nothing.
// UI thread only.

// The step `step` has ended now.
void markStartStep(const char* step);
// The first frame is on the screen: its step is written and the log closed.
void endStartTrace();
