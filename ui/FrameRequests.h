#pragma once
// What keeps the frame loop drawing. The loop draws a pass only when the screen may have changed:
// an event came (it draws the pass that takes it and one more, for a layout that pass's draw
// made, and no longer), or something that moves by itself asked for frames here. So whatever an
// event starts that goes on moving or changes later by the clock (a flash, a glide, a blinking
// caret, a held press, a list easing to its scroll) asks for itself. A control asks next to
// its animation, in its own code, for as long as it moves: requestFrames(seconds) keeps the loop
// drawing every pass until one begins `seconds` after now on the widget clock or later (the
// latest deadline asked for wins), so that a slow draw never loses the frame after it. A control
// that moves every frame asks again for the next frame each frame it draws; one that waits for a
// moment (a long press) asks each frame until then; one that changes only now and then (a
// blinking caret) asks for the one frame of its next change (requestFrameAfter).
//
// Work that another thread does (a render job, a tool thread) asks for no frames while it is out:
// its end wakes the loop (wakeFrameLoop, platform/FrameWake.h), whose next pass draws the result.
// A client whose work stays out for long asks for one look now and then (requestFrameAfter), which
// also bounds what a wake that never comes could cost.
//
// Any thread: a worker whose result must show may ask too (the loop looks at least every 100 ms).

// Keeps frames coming until widgetTime() + seconds (nothing for seconds <= 0).
void requestFrames(double seconds);
// Whether frames were asked for until after `now` (seconds on the widget clock).
bool framesRequestedAt(double now);
// The latest deadline asked for (seconds on the widget clock; negative when none ever was).
double framesRequestedUntil();
// Forgets every request (tests).
void clearFrameRequests();

// One frame drawn once `seconds` have passed on the widget clock, with no frames asked for
// before it; any pass that draws sooner serves it (a control that still needs it asks again as it
// draws). The earliest asked for wins. requestFrameAfter(0): the next pass draws, and only it.
void requestFrameAfter(double seconds);
// When the frame asked for by requestFrameAfter is due (widget clock seconds; negative when none).
double frameDueAt();
// A pass that draws serves the frame asked for (the loop calls it as the draw begins).
void takeFrameDue();

// How far ahead a control that moves every frame asks each frame it draws: the next pass or two.
constexpr double NEXT_FRAME_SECONDS = 0.05;
// requestFrames(NEXT_FRAME_SECONDS).
void requestNextFrame();
