#pragma once
// The frame log of scripted runs. With LAPIZOR_FRAME_LOG naming a file, a frame loop writes one
// line per event it takes (frameLogWord) and one per swap ("swap US"), each "WORD US", US the wall
// clock in microseconds since 1970, so that a script can time an injected key or click to the
// frame that shows it and wait for that frame instead of sleeping, and can tell a frame that an
// event asked for from one the program drew by itself. The file is opened (and emptied) at the
// first line; without the variable nothing is written. UI thread only.
#include "platform/PlatformEvent.h"

constexpr const char* FRAME_LOG_ENV = "LAPIZOR_FRAME_LOG";

// The frame log's word for an event the loop takes, one a kind: the input a script sends ("key"
// and "keyup": a key pressed and let go, modifiers too; "text": a character typed; "down" and
// "up": the left button; "move"; "wheel": a notch; "touchdown", "touchmove", "touchup"), what the
// window system tells of the window ("close": the window's close or SIGTERM; "resize";
// "focusin", "focusout"; "enter", "leave": the pointer crossing the window's edge; "expose";
// "shown", "hidden"; "window": any other change of it), "wake" (another thread's work is done:
// no event of the window system's) and "other" (an event the shell has no use for).
const char* frameLogWord(PlatformEventKind kind);

// Writes the line "WHAT US" (flushed at once: the script reads while the program runs).
void logFrameLine(const char* what);
// The line of an event taken.
void logFrameEvent(PlatformEventKind kind);
