#pragma once
// Wakes the frame loop's wait from any thread: a finished render job or a tool thread's result
// shows in the next pass, without frames drawn while the work is out. One SDL user event of a
// type registered for it, at most one in the queue at a time (a burst of finished jobs wakes the
// loop once; the pass that takes it draws, and what it collects asks for more passes itself).
// Nothing happens before SDL's events have started or after they have stopped.

// Any thread.
void wakeFrameLoop();

// Whether `sdlType` is the wake's event type; the translation of the event calls it, and taking
// the event lets the next wakeFrameLoop push another.
bool takeFrameWake(unsigned sdlType);

// The loop's pacing sleep: up to `microseconds`, cut short when a wake is queued or comes
// meanwhile, so that the pass that shows the work begins at once. Only a wake cuts it short:
// input still waits for its paced pass.
void sleepUnlessWoken(long long microseconds);

// How many wakes were pushed since the program began (tests and benchmarks).
unsigned long frameWakesPushed();
