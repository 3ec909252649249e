#pragma once
// The window procedure: window events become calls of the control toolkit.
//
//   resize (non-empty)    cancel every press, store the client size, recompute virtualHeight
//                         and the metrics, lay the main screen out; an empty area: nothing
//   focus loss            the focused control loses the focus, every key mark is cleared
//   close / quit / SIGTERM one path: confirmQuit when the design has unsaved changes, else the
//                         loop ends
//   left button           pointer 0 (press, release); moves with the button down move it
//   move, no button       input mode mouse, hover tracking
//   wheel                 notches = -(delta) / 120 truncated, to the input root
//   touch                 input mode touch; contacts take pointers 0..9
// Mouse events that the system made from touch never get here (touch is seen once).
#include <cstdint>

#include "platform/PlatformEvent.h"
#include "platform/ShellRequests.h"

constexpr int TOUCH_POINTER_COUNT = 10;

// The left mouse button holds pointer 0.
extern uint8_t mouseButtonDown;
// The system contact id held by each touch pointer 0..9; -1 when free.
extern int64_t touchContactIds[TOUCH_POINTER_COUNT];

// Client pixels to canvas units: x * CANVAS_WIDTH / clientWidth, y * virtualHeight / clientHeight.
float canvasX(float pixelX);
float canvasY(float pixelY);

// Press, move and release of a pointer at a client position in pixels.
void onPointerDown(int pointer, float pixelX, float pixelY);
void onPointerMove(int pointer, float pixelX, float pixelY);
void onPointerUp(int pointer, float pixelX, float pixelY);

// Wheel notches of a delta of 120 per step (positive away from the user): -1 for one step away,
// 0 for a partial step.
int wheelNotches(int wheelDelta);

// One touch point.
void onTouchInput(const PlatformEvent& event);

// Marks every touch pointer free.
void resetTouchContacts();

// When the event happened on the widgets' clock: now less its age in the queue (now for an
// event without a stamp). Both clocks are monotonic, so an age of seconds carries over to well within a millisecond.
double widgetTimeOfEvent(const PlatformEvent& event);

// Handles one event that is not a key event, with widgetEventTime() at the event's time.
void wndProc(const PlatformEvent& event);

// The frame loop's message step: keys to the key translation, the rest to wndProc.
void handleWindowMessage(const PlatformEvent& event);
